#pragma once
// FollowCam: the camera rig of the world. It follows the avatar with smoothing and never turns;
// its direct child `CameraArm`, a spring arm holding the camera, sets the zoom, which the mouse
// wheel and a two-finger pinch change. It reads pointer events before anyone and consumes none.
// Whatever is drawn between the camera and the avatar fades out while it is in the way.
#include <string>
#include <utility>
#include <vector>

#include "engine/gui/input_handler.h"
#include "engine/world3d/nodes/node3d.h"
#include "engine/world3d/nodes/spring_arm3d.h"
#include "game/world/sight_fader.h"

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
    /// How much of a mesh in the way between the camera and the avatar still shows (0..1).
    double sight_fade_alpha = 0.3;
    /// Seconds such a mesh takes to fade out, and back in once it is clear.
    double sight_fade_time = 0.2;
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
    void _process(double delta) override;
    void _exit_tree() override { sight_.restore_all(); }

  private:
    void set_zoom(double length);
    void clear_sight(double delta);

    engine::WeakRef<engine::Node3D> target_;
    std::vector<std::pair<int, engine::Vector2>> touches_;
    double last_pinch_ = -1.0;
    SightFader sight_;
};

}  // namespace pelko
