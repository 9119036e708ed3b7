#pragma once
// The places that give: the bed (sleep, at night), berry bushes and collectibles (one take a
// day per resource id through the world clock) and the well (fills the one bucket, a few
// times a day). Every take is one transaction of items and day counter in one save.
#include <string>

#include "engine/core/math.h"
#include "engine/gui/controls.h"
#include "game/world/economy/economy_area.h"

namespace pelko {

struct BedSettings {
    std::string prompt_label = "Dormir";
    std::string prompt_localization_key = "world.sleep.prompt";
    bool debug_sleep = false;
};

class BedInteraction : public EconomyArea, public SleepCandidate {
  public:
    BedInteraction();
    BedSettings settings;

    Offer activate_sleep() override;
    std::optional<std::string> get_prompt_label() override;
    engine::Node3D* get_prompt_anchor() override;

  protected:
    void _exit_tree() override;
    void player_entered(engine::Node3D* body) override;
    void player_left() override;
    void interact() override { activate_sleep(); }
    bool apply_setting(const std::string& key, const engine::Variant& value) override;
};

/// Resource id of an area left blank in the scene: its node name trimmed, lower case, spaces
/// as "_".
std::string resource_id_from_name(const std::string& node_name);

/// What the bush and the collectible share: the day's resync, the look, the one-shot flag.
class DailyTakeArea : public EconomyArea, public PortalCandidate {
  public:
    const std::string& resource_id() const { return resource_id_; }
    /// Taken for today (or, without the world clock, for this scene load).
    bool is_taken() const { return taken_; }
    /// The code-built look (null before start).
    engine::Node3D* look() const { return look_; }

    Offer activate(PortalActivation way) override;

  protected:
    DailyTakeArea(std::string name, EconomyAreaTraits traits);
    void _ready() override;

    /// Whether the day clock counts this area's takes.
    virtual bool uses_day_clock() const { return true; }
    virtual std::string configured_resource_id() const = 0;
    virtual void build_look(engine::Node3D& root) = 0;
    virtual const char* look_name() const = 0;
    /// Height of the look's origin above the shape child (or the area).
    virtual double look_lift() const = 0;
    virtual void take() = 0;
    /// Shows or hides a fallback control while the avatar is inside.
    virtual void set_fallback_shown(bool shown) { (void)shown; }

    bool available_today() const;
    /// Reads the day's state again and shows the look, the prompt and the fallback to match.
    void sync_daily_state();
    /// After a successful take.
    void taken_once(bool one_shot);
    /// One take through the world clock (or `fallback` without it); the write's result.
    bool give(const std::string& item_id, int64_t amount);

    bool taken_ = false;
    std::string resource_id_;
    engine::Node3D* look_ = nullptr;  // a child made here, never freed separately
};

struct BerryBushSettings {
    std::string button_name = "BerryButton";
    std::string button_label = "Recolter baie";
    std::string button_localization_key = "world.collect.red_berry";
    std::string resource_id;
    int64_t berry_amount = 3;
    bool one_shot = true;
    engine::Vector2 button_size{306, 90};
    engine::Vector2 button_bottom_right_margin{24, 88};
    bool debug_interaction = false;
    /// Node name of the current scene's interface layer that receives a created button.
    std::string interface_layer_name = "UI";
};

class BerryBushInteraction : public DailyTakeArea {
  public:
    BerryBushInteraction();
    BerryBushSettings settings;

    std::optional<std::string> get_prompt_label() override;
    engine::Node3D* get_prompt_anchor() override;
    /// The fallback button (only without a host), else null.
    engine::Button* fallback_button() const { return button_.get(); }
    void pick_berries() { take(); }

  protected:
    void _ready() override;
    void player_entered(engine::Node3D* body) override;
    void player_left() override;
    void interact() override { take(); }
    bool apply_setting(const std::string& key, const engine::Variant& value) override;
    std::string configured_resource_id() const override { return settings.resource_id; }
    void build_look(engine::Node3D& root) override;
    const char* look_name() const override { return "DailyBerryVisuals"; }
    double look_lift() const override { return 0.52; }
    void take() override;
    void set_fallback_shown(bool shown) override;

  private:
    void setup_fallback_button();
    void retext_button();
    engine::WeakRef<engine::Button> button_;
};

struct CollectibleSettings {
    std::string item_id;
    int64_t item_amount = 1;
    std::string prompt_label = "Ramasser";
    std::string prompt_localization_key;
    std::string resource_id;
    bool one_shot = true;
    bool use_daily_reset = true;
    engine::Color visual_color{0.7, 0.9, 0.4};
    bool debug_interaction = false;
};

class CollectibleItemInteraction : public DailyTakeArea, public InteractionSignals {
  public:
    CollectibleItemInteraction();
    CollectibleSettings settings;

    std::optional<std::string> get_prompt_label() override;
    std::shared_ptr<const engine::Texture> get_prompt_icon() override;
    engine::Node3D* get_prompt_anchor() override;
    void collect_item() { take(); }

  protected:
    void player_entered(engine::Node3D* body) override;
    void player_left() override;
    void interact() override { take(); }
    bool apply_setting(const std::string& key, const engine::Variant& value) override;
    bool uses_day_clock() const override { return settings.use_daily_reset; }
    std::string configured_resource_id() const override { return settings.resource_id; }
    void build_look(engine::Node3D& root) override;
    const char* look_name() const override { return "CollectibleVisuals"; }
    double look_lift() const override { return 0.55; }
    void take() override;
};

struct WellSettings {
    std::string button_name;
    std::string button_label = "Prendre de l'eau";
    std::string button_localization_key = "world.well.take_water";
    std::string resource_id = "well_water";
    int64_t daily_fill_limit = 3;
    bool debug_interaction = false;
};

/// The outcome of the well's four checks, shared by the fill and the prompt.
enum class WellState { BucketFull, NeedBucket, Empty, Ready };

class WellInteraction : public EconomyArea, public PortalCandidate, public InteractionSignals {
  public:
    static constexpr double MESSAGE_SECONDS = 2.8;

    WellInteraction();
    WellSettings settings;

    Offer activate(PortalActivation way) override;
    std::optional<std::string> get_prompt_label() override;
    std::shared_ptr<const engine::Texture> get_prompt_icon() override;
    engine::Node3D* get_prompt_anchor() override;
    void collect_water();
    /// The checks as the bag and the day stood at the last change.
    WellState state();
    /// Number of times the bag was read for the checks (the label must not read it per frame).
    int bag_reads() const { return bag_reads_; }

  protected:
    void _ready() override;
    void player_entered(engine::Node3D* body) override;
    void player_left() override;
    void interact() override { collect_water(); }
    bool apply_setting(const std::string& key, const engine::Variant& value) override;

  private:
    WellState read_state();
    void mark_stale() { stale_ = true; }
    void setup_fallback_button();
    void retext_button();

    engine::WeakRef<engine::Button> button_;
    WellState cached_ = WellState::NeedBucket;
    bool stale_ = true;
    int bag_reads_ = 0;
};

}  // namespace pelko
