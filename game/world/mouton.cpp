/*
 * Runs a talking character that can also walk. Set-up resolves the child nodes into weak
 * references and connects the area's signals, which keep one flag telling whether the avatar is
 * near; that flag gates both the interact action and the dialogue signal. Each physics step
 * applies gravity, takes horizontal speed from the keys, else from the agent's route, else brakes,
 * then slides the body and poses the model. The order matters: the slide uses the velocity just
 * written, and the hop uses the speed the slide really achieved.
 */
#include "game/world/mouton.h"

#include <algorithm>
#include <cmath>

#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/gui/viewport.h"
#include "engine/input/input_map.h"
#include "engine/world3d/nodes/collision_shape3d.h"
#include "game/core/loc_text.h"
#include "game/core/scene_paths.h"

namespace pelko {

using engine::Vector2;
using engine::Vector3;

namespace {

constexpr const char* DEFAULT_DIALOGUE = "Bêêê ! Tu veux dessiner avec moi ?";

const engine::FieldTable<MoutonSettings> MOUTON_TUNING{
    "Mouton",
    {{"speed", &MoutonSettings::speed, engine::FieldRule::range(0.0, 100.0)},
     {"gravity", &MoutonSettings::gravity, engine::FieldRule::range(0.0, 1000.0)},
     {"turn_smooth", &MoutonSettings::turn_smooth, engine::FieldRule::range(0.0, 1000.0)},
     {"camera_path", &MoutonSettings::camera_path},
     {"keyboard_controlled", &MoutonSettings::keyboard_controlled}}};

// The strength of an action, or 0 when the input map does not define it.
double strength(const char* action) {
    if (!engine::InputMap::singleton().has_action(action)) return 0.0;
    return engine::Input::singleton().get_action_strength(action);
}

}  // namespace

Mouton::Mouton() : Mouton("Mouton") {}

Mouton::Mouton(std::string name) : engine::CharacterBody3D(std::move(name)) {
    character_name = "Mouton";
    // Set here without touching own_dialogue_text_, so request_dialogue still replaces this line
    // with the one for the current language.
    dialogue_text = DEFAULT_DIALOGUE;
    minigame_scene_path = scene_paths::DRAW;
}

bool Mouton::set_value(const std::string& key, const engine::Variant& value) {
    if (MOUTON_TUNING.apply(settings, key, value)) return true;
    // Words given by the scene are shown as written, in every language.
    if (key == "character_name") {
        character_name = value.as_string();
        return true;
    }
    if (key == "dialogue_text") {
        dialogue_text = value.as_string();
        // From now on request_dialogue leaves the text alone, even if the scene gave an empty
        // string or the default line.
        own_dialogue_text_ = true;
        return true;
    }
    if (key == "minigame_scene_path") {
        minigame_scene_path = value.as_string();
        return true;
    }
    return engine::CharacterBody3D::set_value(key, value);
}

void Mouton::_ready() {
    model_ = dynamic_cast<engine::Node3D*>(find_child(MODEL_NAME, false));
    // The placement is read once and animate builds each pose from it, so a transform given to the
    // model later is overwritten at the next step.
    if (engine::Node3D* model = model_.get())
        model_rest_ = model->get_transform();
    else
        engine::log_warning("Mouton: Model introuvable. Le PNJ fonctionnera sans animation.");

    agent_ = dynamic_cast<engine::NavigationAgent3D*>(find_child(AGENT_NAME, false));
    if (engine::NavigationAgent3D* agent = agent_.get()) {
        agent->set_path_desired_distance(0.2);
        agent->set_target_desired_distance(0.2);
    } else {
        engine::log_warning("Mouton: NavigationAgent3D introuvable, marche automatique coupee.");
    }

    if (!settings.camera_path.empty())
        camera_ = dynamic_cast<engine::Camera3D*>(get_node(settings.camera_path));
    // Without a camera there are no axes to walk along. Switching the setting off makes key_input
    // return zero, while walking by route stays possible.
    if (settings.keyboard_controlled && !camera_) {
        engine::log_error("Mouton: camera_path invalide alors que keyboard_controlled = true");
        settings.keyboard_controlled = false;
    }

    auto* area = dynamic_cast<engine::Area3D*>(find_child(AREA_NAME, false));
    area_ = area;
    // Without an area neither signal is connected, so player_near_ stays false and no talk is ever
    // offered. The model, agent and camera are resolved above, so walking still works.
    if (!area) {
        engine::log_error("Mouton: InteractionArea introuvable");
        return;
    }
    bool shaped = false;
    for (engine::Node* child : area->get_children())
        if (auto* shape = dynamic_cast<engine::CollisionShape3D*>(child);
            shape && shape->has_shape())
            shaped = true;
    if (!shaped)
        engine::log_error("Mouton: InteractionArea sans CollisionShape3D, ajoute une forme.");
    // The test keeps a second run of _ready from adding another handler, which would announce each
    // arrival twice.
    if (!area->body_entered.is_connected_to(this))
        area->body_entered.connect(this, [this](engine::Node3D* b) { on_area_entered(b); });
    if (!area->body_exited.is_connected_to(this))
        area->body_exited.connect(this, [this](engine::Node3D* b) { on_area_exited(b); });
}

void Mouton::on_area_entered(engine::Node3D* body) {
    if (!is_player_body(body)) return;
    // The flag changes before the signal goes out, so a listener that calls request_dialogue at
    // once already counts as near.
    player_near_ = true;
    interaction_available.emit(this);
}

void Mouton::on_area_exited(engine::Node3D* body) {
    if (!is_player_body(body)) return;
    player_near_ = false;
    interaction_unavailable.emit(this);
}

// The text is looked up on each request, so a change of language shows at the next talk. Done
// comes back even when nobody is near and no signal was sent, so the result does not tell whether
// a dialogue was asked for.
Offer Mouton::request_dialogue() {
    if (!own_dialogue_text_)
        dialogue_text = loc_text(get_tree(), "world.sheep.dialogue", DEFAULT_DIALOGUE);
    if (player_near_) dialogue_requested.emit(this);
    return Offer::Done;
}

void Mouton::_unhandled_input(const engine::InputEvent& event) {
    // An event that does not start a talk is left unhandled for others.
    if (!player_near_ || !event.is_action_pressed("interact")) return;
    request_dialogue();
    if (engine::Viewport* vp = engine::Viewport::for_tree(get_tree())) vp->set_input_as_handled();
}

void Mouton::set_target_position(Vector3 position) {
    engine::NavigationAgent3D* agent = agent_.get();
    if (!agent) return;
    agent->set_target_position(position);
    // Only a request for the keys to give way: the next step with a movement key held clears it
    // again.
    using_agent_ = true;
}

// Gives x to the right and y forward, each from -1 to 1 for strengths of 0 to 1; opposite keys
// held equally cancel out.
Vector2 Mouton::key_input() const {
    if (!settings.keyboard_controlled || !camera_) return {};
    const double x = strength("move_right") - strength("move_left");
    // Two names for walking back: the stronger counts, never both added.
    const double back = std::max(strength("move_backward"), strength("move_back"));
    return {x, strength("move_forward") - back};
}

void Mouton::step(double delta) {
    // Written as a negation so that NaN is refused along with zero and negative steps.
    if (!(delta > 0.0)) return;
    // The fall gains speed while in the air: with gravity 18.0, a step of 0.1 s adds 1.8 units per
    // second. On the floor only downward speed is cleared; an upward one is kept.
    if (!is_on_floor())
        velocity.y -= settings.gravity * delta;
    else if (velocity.y < 0.0)
        velocity.y = 0.0;

    const Vector2 input = key_input();
    // The axes are tested one by one, so 0.04 on both counts as released.
    if (std::fabs(input.x) > KEY_DEADZONE || std::fabs(input.y) > KEY_DEADZONE) {
        // Keys end the route for good: letting go of them brakes, it does not resume the walk.
        using_agent_ = false;
        // The route is dropped: the agent's target becomes where the sheep stands.
        if (engine::NavigationAgent3D* agent = agent_.get())
            agent->set_target_position(get_global_position());
        walk_by_keys(input, delta);
    } else if (using_agent_) {
        walk_route(delta);
    } else {
        slow_down(delta);
    }
    move_and_slide(delta);
    animate(delta);
}

void Mouton::walk_by_keys(Vector2 input, double delta) {
    engine::Camera3D* cam = camera_.get();
    if (!cam) return;
    Vector3 forward, right;
    flat_camera_axes(*cam, forward, right);
    Vector3 dir = right * input.x + forward * input.y;
    // Normalising makes the speed the same however far a stick is pushed, and keeps diagonals from
    // being faster: right and forward together give about 0.707 of the speed along each axis. The
    // length test avoids dividing by almost nothing.
    if (dir.length() > 0.001) dir = dir.normalized();
    velocity.x = dir.x * settings.speed;
    velocity.z = dir.z * settings.speed;
    turn_toward(dir, delta);
}

void Mouton::walk_route(double delta) {
    engine::NavigationAgent3D* agent = agent_.get();
    if (!agent || agent->is_navigation_finished()) {
        // Velocity is left as it was for this step; braking begins with the next one, now that the
        // flag is down.
        using_agent_ = false;
        return;
    }
    Vector3 dir = agent->get_next_path_position() - get_global_position();
    // Height is left to gravity and the slide, so a path point above or below does not shorten the
    // horizontal pace.
    dir.y = 0.0;
    // This close, the direction would be mostly noise and the sheep would twitch. The route stays
    // active, so walking goes on once the agent gives a farther point.
    if (dir.length() < 0.05) {
        slow_down(delta);
        return;
    }
    dir = dir.normalized();
    velocity.x = dir.x * settings.speed;
    velocity.z = dir.z * settings.speed;
    turn_toward(dir, delta);
}

void Mouton::slow_down(double delta) {
    // The braking grows with the walking speed: at 4.0, a step of 0.02 s passes 0.8, a fifth of
    // full speed.
    brake_horizontal(velocity, settings.speed * 10.0 * delta);
}

void Mouton::turn_toward(Vector3 direction, double delta) {
    const Vector3 r = get_rotation();
    // Only the yaw changes; the tilt on the other two axes is kept.
    set_rotation(Vector3(r.x, eased_yaw(r.y, direction, settings.turn_smooth, delta), r.z));
}

void Mouton::animate(double delta) {
    engine::Node3D* model = model_.get();
    if (!model) return;
    // The achieved speed is used, not the wanted one, so a sheep pushing against a wall does not
    // hop. Standing resets the clock, and the next walk starts its hop from the beginning.
    const Vector3 real = get_real_velocity();
    if (Vector2(real.x, real.z).length() > 0.1)
        walk_time_ += delta * HOP_RATE;
    else
        walk_time_ = 0.0;
    // The hop rides on the model's own placement in the scene; it never replaces it.
    model->set_transform(hop_placement(model_rest_, walk_time_));
}

}  // namespace pelko
