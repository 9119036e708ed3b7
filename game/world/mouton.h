#pragma once
// Mouton: the sheep of the farm, a villager that invites the child to colour. When the avatar
// steps into its `InteractionArea` the world shows the talk button; the dialogue's play button
// opens the colouring game from the world. The sheep also knows how to walk (by keyboard along
// the camera's view, or along a route of its path-finding agent), falls under gravity and hops
// while it walks; with its defaults it only stands where the scene put it.
#include <string>

#include "engine/gui/input_handler.h"
#include "engine/world3d/nodes/area3d.h"
#include "engine/world3d/nodes/camera3d.h"
#include "engine/world3d/nodes/character_body3d.h"
#include "engine/world3d/nodes/navigation_agent3d.h"
#include "game/world/walk_motion.h"
#include "game/world/world_guests.h"

namespace pelko {

/// Tuning of the sheep (scene values of the same names).
struct MoutonSettings {
    /// Walking speed (units per second).
    double speed = 4.0;
    /// Downward acceleration while off the floor.
    double gravity = 18.0;
    /// Rate of the turn toward the walking direction (per second).
    double turn_smooth = 12.0;
    /// Camera whose axes orient keyboard walking (relative to the sheep).
    std::string camera_path;
    /// Walk from the movement actions.
    bool keyboard_controlled = false;
};

class Mouton : public engine::CharacterBody3D,
               public engine::InputHandler,
               public InteractableCharacter {
  public:
    static constexpr const char* MODEL_NAME = "Model";
    static constexpr const char* AREA_NAME = "InteractionArea";
    static constexpr const char* AGENT_NAME = "NavigationAgent3D";
    static constexpr double HOP_HEIGHT = pelko::HOP_HEIGHT;
    /// Input length below which the keys count as released.
    static constexpr double KEY_DEADZONE = 0.05;

    Mouton();
    explicit Mouton(std::string name);

    MoutonSettings settings;

    bool set_value(const std::string& key, const engine::Variant& value) override;

    /// Sends `dialogue_requested` while the avatar stands near; nothing otherwise.
    Offer request_dialogue() override;
    /// Walks toward `position` along the agent's route (nothing without an agent).
    void set_target_position(engine::Vector3 position);

    bool player_near() const { return player_near_; }
    bool using_agent() const { return using_agent_; }
    double walk_time() const { return walk_time_; }
    /// One fixed-rate step (public so that tests can step without the tree's clock).
    void step(double delta);

  protected:
    void _ready() override;
    void _physics_process(double delta) override { step(delta); }
    void _unhandled_input(const engine::InputEvent& event) override;

  private:
    // The scene's own words are shown as written; the default line follows the language.
    bool own_dialogue_text_ = false;
    engine::Vector2 key_input() const;
    void walk_by_keys(engine::Vector2 input, double delta);
    void walk_route(double delta);
    void slow_down(double delta);
    void turn_toward(engine::Vector3 direction, double delta);
    void animate(double delta);
    void on_area_entered(engine::Node3D* body);
    void on_area_exited(engine::Node3D* body);

    engine::WeakRef<engine::Node3D> model_;
    engine::Transform3D model_rest_;
    engine::WeakRef<engine::NavigationAgent3D> agent_;
    engine::WeakRef<engine::Camera3D> camera_;
    engine::WeakRef<engine::Area3D> area_;
    bool player_near_ = false;
    bool using_agent_ = false;
    double walk_time_ = 0.0;
};

}  // namespace pelko
