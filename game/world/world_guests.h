#pragma once
// What the world map and the things placed in its scene offer each other. The world map is the
// `PromptHost`; portals and areas register as `PortalCandidate`s while the avatar stands in
// them, beds as `SleepCandidate`s, villagers talk through `InteractableCharacter`, and the stick
// and the world root steer the avatar through `AvatarControl`. Every operation a guest may lack
// has a default that answers `Offer::NotOffered`, so the host keeps its fallback for it.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/math.h"
#include "engine/core/signal.h"

namespace engine {
class Node;
class Node3D;
class Texture;
}  // namespace engine

namespace pelko {

/// Whether a guest offers an optional operation (and so ran it).
enum class Offer { Done, NotOffered };

/// The world map, as its guests reach it.
class PromptHost {
  public:
    virtual ~PromptHost() = default;
    /// A node that is no 3D node is ignored; `player_body` is not used.
    virtual void register_portal_candidate(engine::Node* node,
                                           engine::Node* player_body = nullptr) = 0;
    virtual void unregister_portal_candidate(engine::Node* node) = 0;
    virtual void register_sleep_candidate(engine::Node* node,
                                          engine::Node* player_body = nullptr) = 0;
    virtual void unregister_sleep_candidate(engine::Node* node) = 0;
    /// The banner at the top of the screen for `duration` seconds (at least 0.25).
    virtual void show_world_message(const std::string& message, double duration = 3.0) = 0;
    /// Night into the next morning; by day only the evening message.
    virtual void start_sleep_sequence(engine::Node* source = nullptr) = 0;
    /// Brings the bag bar (and the open bag window) up to date after a change of the bag.
    virtual void refresh_inventory_ui() = 0;
};

/// What both floating prompts read of the node they float over.
class PromptGuest {
  public:
    virtual ~PromptGuest() = default;
    /// The node above which the prompt floats and to which the distance is measured; null
    /// leaves the host's fallbacks (its `PromptAnchor` child and the others).
    virtual engine::Node3D* get_prompt_anchor() { return nullptr; }
    /// The caption, read every frame while shown; nullopt when the guest has none.
    virtual std::optional<std::string> get_prompt_label() { return std::nullopt; }
    /// A picture left of the caption; null for none.
    virtual std::shared_ptr<const engine::Texture> get_prompt_icon() { return nullptr; }
};

/// The ways a candidate can be activated, in the order the host tries them.
enum class PortalActivation {
    ActivatePortal,
    ActivateInteraction,
    OpenMinigame,
    OpenDiscover,
    OpenChampsGame,
    OpenPlace,
};

/// A portal or interaction area registered with `register_portal_candidate`.
class PortalCandidate : public virtual PromptGuest {
  public:
    /// Runs that activation when the candidate offers it.
    virtual Offer activate(PortalActivation way) {
        (void)way;
        return Offer::NotOffered;
    }
};

/// A bed registered with `register_sleep_candidate`.
class SleepCandidate : public virtual PromptGuest {
  public:
    virtual Offer activate_sleep() { return Offer::NotOffered; }
};

/// Guests that, without a host, tell the scene directly that the avatar can or can no longer
/// act with them (each signal carries the guest itself).
class InteractionSignals {
  public:
    virtual ~InteractionSignals() = default;
    engine::Signal<engine::Node*> interaction_available;
    engine::Signal<engine::Node*> interaction_unavailable;
};

/// A villager that talks through the dialogue panel.
class InteractableCharacter : public InteractionSignals {
  public:
    /// Sent with the villager once its texts are ready.
    engine::Signal<engine::Node*> dialogue_requested;

    /// Prepares the texts and sends `dialogue_requested`; the talk button needs it.
    virtual Offer request_dialogue() { return Offer::NotOffered; }
    virtual std::optional<std::string> get_character_name() { return std::nullopt; }
    virtual std::optional<std::string> get_prompt_label() { return std::nullopt; }
    /// The panel's action button; the result is not used by the host.
    virtual Offer execute_dialogue_action(const std::string& action_id) {
        (void)action_id;
        return Offer::NotOffered;
    }

    // The texts the host reads (trimmed) into the dialogue request; empty means none.
    std::string character_name;
    std::string dialogue_text;
    std::string minigame_scene_path;
    std::string dialogue_action_label;
    std::string dialogue_action_id;
    std::string interaction_prompt_label;
};

/// How the world root and the stick steer the avatar.
class AvatarControl {
  public:
    virtual ~AvatarControl() = default;
    /// x to the right of the view, y forward; longer than 1 is scaled to 1.
    virtual Offer set_touch_direction(engine::Vector2 direction) = 0;
    virtual Offer clear_touch_direction() { return Offer::NotOffered; }
    /// Click-to-move target on the ground.
    virtual Offer set_target_position(engine::Vector3 position) {
        (void)position;
        return Offer::NotOffered;
    }
    /// Still walking to a click-to-move target.
    virtual bool has_move_target() const { return false; }
};

/// The host of a guest: from `guest`'s parent upward (from `guest` itself with
/// `include_self`), the first node that is a `PromptHost`; else the current scene when it is
/// one; else null.
PromptHost* find_prompt_host(const engine::Node* guest, bool include_self = false);

/// True for the avatar's body: every portal, area and villager reacts only to bodies of the
/// group "player".
bool is_player_body(const engine::Node* body);

/// The group the avatar joins.
inline constexpr const char* PLAYER_GROUP = "player";

}  // namespace pelko
