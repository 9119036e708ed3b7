/*
 * Keeps a camera rig gliding after its target, lets the wheel or a two-finger pinch change the arm
 * length, and fades what stands between camera and target. _ready finds the target and the arm;
 * each frame then moves the rig first and works out the sight lines from its new place. Zoom is
 * stored nowhere but in the arm's own length, and changes made here pass through set_zoom, which
 * holds them within the limits. Without a target or an arm, following and fading do nothing.
 */
#include "game/world/follow_cam.h"

#include <algorithm>
#include <cmath>

#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/world3d/nodes/collision_object3d.h"

namespace pelko {

using engine::Vector2;
using engine::Vector3;

FollowCam::FollowCam() : engine::Node3D("FollowCam") {}

namespace {
const engine::FieldTable<FollowCamSettings> RIG_TUNING{
    "FollowCam",
    {{"target_path", &FollowCamSettings::target_path},
     {"smooth", &FollowCamSettings::smooth, engine::FieldRule::range(0.0, 1000.0)},
     {"rig_height", &FollowCamSettings::rig_height, engine::FieldRule::range(-100.0, 100.0)},
     {"zoom_min", &FollowCamSettings::zoom_min, engine::FieldRule::range(0.1, 1000.0)},
     {"zoom_max", &FollowCamSettings::zoom_max, engine::FieldRule::range(0.1, 1000.0)},
     {"zoom_speed_wheel", &FollowCamSettings::zoom_speed_wheel,
      engine::FieldRule::range(-100.0, 100.0)},
     {"zoom_speed_pinch", &FollowCamSettings::zoom_speed_pinch,
      engine::FieldRule::range(-10.0, 10.0)},
     {"sight_fade_alpha", &FollowCamSettings::sight_fade_alpha, engine::FieldRule::range(0.0, 1.0)},
     {"sight_fade_time", &FollowCamSettings::sight_fade_time,
      engine::FieldRule::range(0.0, 10.0)}}};
}  // namespace

// The rig's own settings are tried first; other keys go on to the base node.
bool FollowCam::set_value(const std::string& key, const engine::Variant& value) {
    if (RIG_TUNING.apply(settings, key, value)) return true;
    return engine::Node3D::set_value(key, value);
}

// Looked up by name on each call, among direct children only. It is null if the child is missing
// or is not a spring arm, so callers must check.
engine::SpringArm3D* FollowCam::arm() const {
    return dynamic_cast<engine::SpringArm3D*>(find_child("CameraArm", false));
}

double FollowCam::zoom() const {
    engine::SpringArm3D* a = arm();
    return a ? a->get_length() : 0.0;
}

void FollowCam::set_zoom(double length) {
    if (engine::SpringArm3D* a = arm())
        a->set_length(engine::clamp_safe(length, settings.zoom_min, settings.zoom_max));
}

// Needs the target and the CameraArm child in place. Either one missing is logged, and the rig
// goes on without it.
void FollowCam::_ready() {
    target_ = settings.target_path.empty()
                  ? nullptr
                  : dynamic_cast<engine::Node3D*>(get_node(settings.target_path));
    if (!target_)
        engine::log_error(
            "FollowCam: target_path invalide. Assigne le joueur/poulet dans l'Inspector.");
    if (engine::SpringArm3D* a = arm()) {
        // Puts the length set in the scene through the zoom limits, so the view starts within
        // them.
        set_zoom(a->get_length());
        // The arm must not collide with the avatar it looks at, or her own body would shorten it.
        // A target that is not a collision object needs no exclusion.
        if (auto* body = dynamic_cast<engine::CollisionObject3D*>(target_.get()))
            a->add_excluded_object(body);
    } else {
        engine::log_error("FollowCam: CameraArm (SpringArm3D) doit etre un enfant direct");
    }
    // Start on the avatar rather than gliding in from the scene's placement.
    if (engine::Node3D* t = target_.get())
        set_global_position(t->get_global_position() + Vector3(0, settings.rig_height, 0));
}

// Covers a share of the remaining distance that depends on elapsed time, not on the number of
// frames. With smooth at 10, one step of 0.1 s covers about 63 percent, and two steps of 0.05 s
// cover the same. A smooth of 0 leaves the rig where it is, and a negative delta counts as 0.
void FollowCam::follow(double delta) {
    engine::Node3D* t = target_.get();
    if (!t || !arm()) return;
    const Vector3 goal = t->get_global_position() + Vector3(0, settings.rig_height, 0);
    const double f = 1.0 - std::exp(-settings.smooth * std::max(0.0, delta));
    const Vector3 p = get_global_position();
    set_global_position(p + (goal - p) * f);
}

void FollowCam::_process(double delta) {
    follow(delta);
    clear_sight(delta);
}

// Lines from the camera to the avatar's feet, body, head and comb, and to either side of her
// body. What they cross fades out rather than pulling the arm in: shortening the arm for a
// roof she walks under would bring the camera down onto her, until she filled the screen, and
// the view would jump at every arch and tree she passes.
void FollowCam::clear_sight(double delta) {
    engine::Node3D* t = target_.get();
    engine::SpringArm3D* a = arm();
    engine::Node3D* cam = nullptr;
    // The first 3D node under the arm is taken as the camera, so another one placed before it
    // would be used instead.
    if (a)
        for (engine::Node* c : a->get_children())
            if ((cam = dynamic_cast<engine::Node3D*>(c))) break;
    if (!t || !cam || !get_parent()) return;
    const Vector3 eye = cam->get_global_position(), feet = t->get_global_position();
    // The camera's own right axis, so the two side lines stay left and right of her on screen from
    // whatever angle. Normalizing keeps the offset at 0.4 even if the camera is scaled.
    const Vector3 side = cam->get_global_transform().basis.get_column(0).normalized() * 0.4;
    std::vector<engine::SightLines3D::Segment> lines;
    for (double h : {0.2, 0.45, 0.98, 1.3}) lines.push_back({eye, feet + Vector3(0, h, 0)});
    lines.push_back({eye, feet + Vector3(0, 0.55, 0) + side});
    lines.push_back({eye, feet + Vector3(0, 0.55, 0) - side});
    // Copied each frame, so a changed setting takes effect on the next update.
    sight_.faded_alpha = settings.sight_fade_alpha;
    sight_.fade_time = settings.sight_fade_time;
    sight_.update(get_parent(), t, lines, delta);
}

void FollowCam::_input(const engine::InputEvent& event) {
    using K = engine::InputEvent::Kind;
    switch (event.kind()) {
        case K::MouseButton: {
            const auto& m = static_cast<const engine::InputEventMouseButton&>(event);
            if (!m.pressed) break;
            if (m.button == engine::MouseButton::WheelUp)
                set_zoom(zoom() - settings.zoom_speed_wheel);
            if (m.button == engine::MouseButton::WheelDown)
                set_zoom(zoom() + settings.zoom_speed_wheel);
            break;
        }
        case K::ScreenTouch: {
            const auto& t = static_cast<const engine::InputEventScreenTouch&>(event);
            // Fingers are matched by index, so a repeated press moves the known finger instead of
            // adding it twice.
            auto it = std::find_if(touches_.begin(), touches_.end(),
                                   [&](const auto& p) { return p.first == t.index; });
            if (t.pressed) {
                if (it == touches_.end())
                    touches_.emplace_back(t.index, t.pos);
                else
                    it->second = t.pos;
            } else {
                if (it != touches_.end()) touches_.erase(it);
                // Lifting a finger ends the pinch. Otherwise the next one would be measured
                // against the old distance and the zoom would jump.
                last_pinch_ = -1.0;
            }
            break;
        }
        case K::ScreenDrag: {
            const auto& d = static_cast<const engine::InputEventScreenDrag&>(event);
            auto it = std::find_if(touches_.begin(), touches_.end(),
                                   [&](const auto& p) { return p.first == d.index; });
            if (it != touches_.end()) it->second = d.pos;
            // Only exactly two fingers make a pinch; with one or three the stored distance is
            // dropped.
            if (touches_.size() != 2) {
                last_pinch_ = -1.0;
                break;
            }
            const double dist = touches_[0].second.distance_to(touches_[1].second);
            // The first drag of a pinch only records the distance, as -1 means there is none yet.
            // Later ones zoom by the change: from 200 to 250 apart at a speed of 0.01 shortens the
            // arm by 0.5, so spreading the fingers moves closer.
            if (last_pinch_ > 0.0)
                set_zoom(zoom() - (dist - last_pinch_) * settings.zoom_speed_pinch);
            last_pinch_ = dist;
            break;
        }
        default:
            break;
    }
}

}  // namespace pelko
