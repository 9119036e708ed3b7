#pragma once
// The common ground of every place of the world's economy (beds, bushes, collectibles, the
// well) and of every villager: a trigger that hears the avatar only, finds the world map by
// walking up at each use, answers "interact" while the avatar stands inside (consuming it or
// passing it on), refreshes the bag after a change, and says once when its shape is missing.
#include <string>
#include <string_view>

#include "engine/core/field_table.h"
#include "engine/gui/input_handler.h"
#include "engine/world3d/nodes/area3d.h"
#include "engine/world3d/nodes/collision_shape3d.h"
#include "game/world/world_guests.h"

namespace pelko {

class DayCycleManager;

/// The failed-save line of the world's villagers and of the well (never translated).
inline constexpr const char* WORLD_SAVE_FAILED_TEXT = "Sauvegarde impossible. Reessaie.";

/// How an area looks for its host and treats "interact".
struct EconomyAreaTraits {
    const char* class_name;
    /// The walk up starts at the parent (bed, villagers) rather than at the area.
    bool host_from_parent = false;
    /// "interact" is marked consumed after the area acted (all but the well).
    bool consumes_interact = true;
    /// The shape warning fires when the area has no child at all (well, villagers) rather
    /// than when the named shape child is missing (bush, collectible).
    bool warn_only_without_children = false;
};

class EconomyArea : public engine::Area3D, public engine::InputHandler {
  public:
    /// Node name of the child that gives the trigger its volume (and the looks their base).
    static constexpr const char* DEFAULT_SHAPE_NAME = "CollisionShape3D";

    bool is_player_inside() const { return player_inside_; }
    const char* class_name() const { return traits_.class_name; }

    /// "shape_name" for every area; other keys go to the area's own table, then the engine.
    bool set_value(const std::string& key, const engine::Variant& value) override;

  protected:
    EconomyArea(std::string name, EconomyAreaTraits traits);

    void _ready() override;
    void _unhandled_input(const engine::InputEvent& event) override;

    virtual void player_entered(engine::Node3D* body) = 0;
    virtual void player_left() = 0;
    /// What "interact" does while the avatar is inside.
    virtual void interact() = 0;
    /// The area's own scene values; false for a key it does not know.
    virtual bool apply_setting(const std::string& key, const engine::Variant& value) = 0;

    /// The world map, looked up afresh (never cached: the scene may change around it).
    PromptHost* host() const;
    /// The world map when it is the current scene (bag refresh and world messages go there).
    PromptHost* current_scene_host() const;
    DayCycleManager* day_clock() const;
    /// The scene this area belongs to: the current scene, or while the scene is still being
    /// entered (before it becomes current), the area's top ancestor below the root.
    engine::Node* owning_scene() const;
    engine::CollisionShape3D* shape_child() const;
    /// The shape child's position raised by `lift`, else `lift` above the area's origin.
    engine::Vector3 look_origin(double lift) const;

    /// The text of `key` (blank key or no text service: `fallback`). A key no table holds
    /// never reaches the screen: with a blank fallback the answer is then blank too.
    std::string text(std::string_view key, std::string_view fallback) const;
    void refresh_bag() const;
    void show_scene_message(const std::string& message, double seconds) const;

    bool player_inside_ = false;
    std::string shape_name_ = DEFAULT_SHAPE_NAME;

  private:
    void on_body_entered(engine::Node3D* body);
    void on_body_exited(engine::Node3D* body);

    EconomyAreaTraits traits_;
};

/// Settings every villager shares beside the name and prompt fields of
/// `InteractableCharacter` (the texts used when the keys give nothing).
struct VillagerSettings {
    std::string character_name_key;
    std::string interaction_prompt_key;
    bool debug_interaction = false;
};

/// A villager: talks through the world's dialogue panel, registers while the avatar is in
/// its ring and, without a host, tells the scene through its two availability signals.
class Villager : public EconomyArea, public PortalCandidate, public InteractableCharacter {
  public:
    VillagerSettings villager;

    Offer activate(PortalActivation way) override;
    std::optional<std::string> get_prompt_label() override;
    std::optional<std::string> get_character_name() override;
    engine::Node3D* get_prompt_anchor() override;

  protected:
    Villager(std::string name, EconomyAreaTraits traits, std::string default_name,
             std::string default_prompt, VillagerSettings defaults);

    void player_entered(engine::Node3D* body) override;
    void player_left() override;
    void interact() override { request_dialogue(); }
    bool apply_setting(const std::string& key, const engine::Variant& value) override;
    virtual bool apply_own_setting(const std::string& key, const engine::Variant& value) = 0;
    /// Sends the prepared texts to the host.
    void send_dialogue() { dialogue_requested.emit(this); }
};

}  // namespace pelko
