#pragma once
// FollowCam: the camera rig of the world. It follows the avatar with smoothing and never turns;
// its direct child `CameraArm`, a spring arm holding the camera, sets the zoom, which the mouse
// wheel and a two-finger pinch change. It reads pointer events before anyone and consumes none.
#include <string>
#include <utility>
#include <vector>

#include "engine/gui/input_handler.h"
#include "engine/world3d/nodes/node3d.h"
#include "engine/world3d/nodes/spring_arm3d.h"

namespace pelko {

struct FollowCamSettings {
    /// The avatar (relative to the rig).
    std::string target_path;
    double smooth = 10.0;
    double rig_height = 1.2;
    double zoom_min = 1.2;
    double zoom_max = 14.0;
    double zoom_speed_wheel = 0.8;
    double zoom_speed_pinch = 0.02;
};

class FollowCam : public engine::Node3D, public engine::InputHandler {
  public:
    FollowCam();

    FollowCamSettings settings;

    engine::SpringArm3D* arm() const;
    /// The arm's length, the zoom (0 without an arm).
    double zoom() const;
    /// Fingers known to the pinch, in order of arrival.
    const std::vector<std::pair<int, engine::Vector2>>& touches() const { return touches_; }
    double last_pinch_distance() const { return last_pinch_; }
    /// Moves toward the avatar by one frame of `delta` seconds.
    void follow(double delta);

    bool set_value(const std::string& key, const engine::Variant& value) override;

  protected:
    void _input(const engine::InputEvent& event) override;
    void _ready() override;
    void _process(double delta) override { follow(delta); }

  private:
    void set_zoom(double length);

    engine::WeakRef<engine::Node3D> target_;
    std::vector<std::pair<int, engine::Vector2>> touches_;
    double last_pinch_ = -1.0;
};

}  // namespace pelko
