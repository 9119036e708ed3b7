#pragma once
// Whether the 3D world under the interface must be drawn again. The world is drawn only when
// what the camera sees changed: a moving camera, avatar or prop at the display's rate, a change
// of light alone (a lamp's flicker, the day's light) at a low rate, and nothing at all while
// the world stands still, so a farm left alone costs next to no CPU.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/transform3d.h"

namespace engine {
class Camera3DView;
struct MeshData;
struct RenderInstance3D;
class SceneTree;
struct RenderWorld3D;
}  // namespace engine

namespace pelko {

class WorldRedraw {
  public:
    /// Shortest time between two frames drawn for a change of light alone (seconds).
    static constexpr double SLOW_CHANGE_SECONDS = 0.1;
    /// After a movement the world is looked at again this often, for this long: a walk has
    /// steps in which no physics tick fell, and they must not put the loop to sleep.
    static constexpr double RECHECK_SECONDS = 1.0 / 120.0;
    static constexpr double SETTLE_SECONDS = 0.25;

    /// Looks at the current scene's world after a step at `now` (seconds): true when it must
    /// be drawn now. A change of light that comes too soon waits; `due_in` says how long.
    bool needs_frame(const engine::SceneTree& tree, double now);
    /// The same for a world already gathered, seen through `camera`.
    bool needs_frame(const engine::RenderWorld3D& world, const engine::Camera3DView& camera,
                     double now);
    /// Seconds within which the world should be looked at again without an event: a waiting
    /// change of light, or a movement that may go on; negative when it may rest.
    double due_in(double now) const;
    /// The next look draws whatever it sees (a new scene, a lost frame).
    void forget() {
        known_ = false;
        unrendered_ = true;
    }
    /// Whether the world changed since the last call: a frame drawn for the interface alone
    /// shows the 3D view it drew last.
    bool take_world_change() { return std::exchange(unrendered_, false); }

    /// Movements smaller than these draw nothing: far below a pixel, and the size of the
    /// settling a body makes on the ground in each physics tick.
    static constexpr double PLACE_TOLERANCE = 1e-3;  ///< units
    static constexpr double TURN_TOLERANCE = 1e-4;   ///< share of a unit axis
    /// Nor does a thing that moved or turned less than this on the screen since it was last
    /// drawn: a planet that spins by a hair each frame is drawn once it shows.
    static constexpr double PIXEL_TOLERANCE = 0.5;

  private:
    /// How far a point of the mesh lies from the mesh's own origin, at most (units).
    double mesh_reach(const engine::RenderInstance3D& instance);
    /// Whether something moved or turned enough to show since the last drawn frame.
    bool moved_since_drawn(const engine::RenderWorld3D& world, const engine::Camera3DView& camera,
                           const std::vector<engine::Transform3D>& places);

    /// Each mesh's reach, kept while the mesh lives.
    struct Reach {
        std::weak_ptr<const engine::MeshData> mesh;
        double reach = 0.0;
    };
    std::unordered_map<const engine::MeshData*, Reach> reaches_;
    /// What was drawn last: where every instance and the camera stood, and a digest of all else
    /// (meshes, looks, visibility, then the lights and the environment).
    std::vector<engine::Transform3D> places_;
    std::vector<engine::Transform3D> scratch_;  ///< this look's, kept for its memory
    uint64_t looks_ = 0;
    uint64_t light_ = 0;
    bool known_ = false;
    bool unrendered_ = true;
    bool light_waiting_ = false;
    double drawn_at_ = 0.0;
    double settles_at_ = 0.0;
};

}  // namespace pelko
