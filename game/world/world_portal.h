#pragma once
// A trigger area that opens one scene while the avatar stands in it: from the world's prompt,
// from the action "interact" (not consumed, so other areas hear it too) or at once on entry
// when it starts by itself. The five kinds behave alike; what differs lives in one row of a
// table. The hand-off gives the navigation service the pose in which the avatar comes back.
#include <string>

#include "engine/core/field_table.h"
#include "engine/gui/controls.h"
#include "engine/gui/input_handler.h"
#include "engine/world3d/nodes/area3d.h"
#include "game/world/world_guests.h"

namespace pelko {

enum class PortalKind { Aquarium, Champs, Discover, Drawing, Place };

/// What differs between the kinds.
struct PortalKindInfo {
    const char* prefix;  // log prefix and class name
    const char* default_target;
    const char* label_key;
    const char* default_label;
    PortalActivation opener;
    const char* entry_line;    // null: none
    const char* exit_line;     // null: none
    const char* opening_line;  // null: none
    /// Name of the scene's own button that stands in for the prompt; null: `button_name`.
    const char* fallback_button;
};
const PortalKindInfo& portal_kind_info(PortalKind kind);

/// The scene settings of a portal.
struct PortalSettings {
    std::string target_scene_path;
    std::string prompt_label;
    std::string localization_key;
    bool auto_start = false;
    bool debug_portal = false;
    /// `PlacePortal`'s label when `prompt_label` is blank, and its fallback button's caption.
    std::string button_label = "Entrer";
    /// `PlacePortal`'s fallback button in the scene; empty: none is looked for.
    std::string button_name;
};

/// Where and facing which way the avatar comes back (yaw in radians, in the world).
struct ReturnPose {
    engine::Vector3 position;
    double yaw = 0.0;
};

class WorldPortal : public engine::Area3D, public engine::InputHandler, public PortalCandidate {
  public:
    WorldPortal(PortalKind kind, std::string name);

    PortalSettings settings;

    PortalKind kind() const { return kind_; }
    bool is_player_inside() const { return player_inside_; }
    /// The hand-off has started; further requests are ignored until it is refused.
    bool is_opening() const { return opening_; }

    /// Opens the target (the same whichever way it is asked for).
    void open();
    /// The pose the avatar comes back in, as it stands now.
    ReturnPose return_pose() const;
    /// The scene's button that opens this portal when no world hosts its prompt (found once
    /// at start), or null.
    engine::Button* fallback_button() const { return fallback_button_.get(); }

    Offer activate(PortalActivation way) override;
    std::optional<std::string> get_prompt_label() override;

    bool set_value(const std::string& key, const engine::Variant& value) override;

  protected:
    void _ready() override;
    void _exit_tree() override;
    void _physics_process(double delta) override;
    void _unhandled_input(const engine::InputEvent& event) override;

  private:
    void on_body_entered(engine::Node3D* body);
    void on_body_exited(engine::Node3D* body);
    void open_direct(const std::string& target, const ReturnPose& pose);
    void find_fallback_button();
    void caption_fallback_button();
    std::string prefix() const { return portal_kind_info(kind_).prefix; }

    PortalKind kind_;
    bool player_inside_ = false;
    engine::WeakRef<engine::Node3D> player_body_;
    engine::WeakRef<engine::Button> fallback_button_;
    bool opening_ = false;
    // Physics ticks seen since start: an avatar reported inside before the second tick was
    // placed there by the world, and an automatic portal must not bounce it straight back.
    int ticks_ = 0;
};

class AquariumPortal : public WorldPortal {
  public:
    AquariumPortal() : WorldPortal(PortalKind::Aquarium, "AquariumPortal") {}
};
class ChampsPortal : public WorldPortal {
  public:
    ChampsPortal() : WorldPortal(PortalKind::Champs, "ChampsPortal") {}
};
class DiscoverPortal : public WorldPortal {
  public:
    DiscoverPortal() : WorldPortal(PortalKind::Discover, "DiscoverPortal") {}
};
class DrawingPortal : public WorldPortal {
  public:
    DrawingPortal() : WorldPortal(PortalKind::Drawing, "DrawingPortal") {}
};
class PlacePortal : public WorldPortal {
  public:
    PlacePortal() : WorldPortal(PortalKind::Place, "PlacePortal") {}
};

/// Named values the portals leave on the scene tree for the screens they open.
inline constexpr const char* CHAMPS_LAUNCH_CONTEXT = "champs_launch_context";
inline constexpr const char* DISCOVER_BACK_SCENE_PATH = "discover_back_scene_path";

}  // namespace pelko
