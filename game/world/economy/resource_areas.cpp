/*
 * Implements the places that give something: a bed that starts the night's sleep, bushes and
 * collectibles taken through a daily limit, and a well that swaps an empty bucket for a full one.
 * Entering offers the area to the host, or to a button or signal without one; activation then
 * checks the conditions again before changing the bag. When a day clock is in use it holds the
 * truth about what is still available, and its signals bring looks, offers and caches back in
 * step. The bag display is refreshed only after a change that succeeded.
 */
#include "game/world/economy/resource_areas.h"

#include <algorithm>
#include <cctype>

#include "engine/canvas/canvas_layer.h"
#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/scene/scene_tree.h"
#include "engine/world3d/nodes/static_batching.h"
#include "game/core/day_cycle_manager.h"
#include "game/core/item_ids.h"
#include "game/core/loc_text.h"
#include "game/core/pelko_localization.h"
#include "game/core/player_inventory.h"
#include "game/core/save_game.h"
#include "game/data/item_catalog.h"
#include "game/ui/ui_style.h"
#include "game/world/economy/economy_looks.h"
#include "game/world/world_map.h"

namespace pelko {

namespace {

using engine::Dictionary;
using engine::Node3D;
using engine::Variant;

engine::Node3D* child_3d(const engine::Node& n, const char* name) {
    return dynamic_cast<engine::Node3D*>(n.find_child(name, false));
}

// The strings in these tables are the keys that `set_value()` receives, so renaming one silently
// cuts off the scenes that still use the old key.
const engine::FieldTable<BedSettings> BED_FIELDS{
    "BedInteraction",
    {{"prompt_label", &BedSettings::prompt_label},
     {"prompt_localization_key", &BedSettings::prompt_localization_key},
     {"debug_sleep", &BedSettings::debug_sleep}}};

const engine::FieldTable<BerryBushSettings> BERRY_FIELDS{
    "BerryBushInteraction",
    {{"button_name", &BerryBushSettings::button_name},
     {"button_label", &BerryBushSettings::button_label},
     {"button_localization_key", &BerryBushSettings::button_localization_key},
     {"resource_id", &BerryBushSettings::resource_id},
     {"berry_amount", &BerryBushSettings::berry_amount},
     {"one_shot", &BerryBushSettings::one_shot},
     {"button_size", &BerryBushSettings::button_size},
     {"button_bottom_right_margin", &BerryBushSettings::button_bottom_right_margin},
     {"debug_interaction", &BerryBushSettings::debug_interaction},
     {"interface_layer_name", &BerryBushSettings::interface_layer_name}}};

const engine::FieldTable<CollectibleSettings> COLLECTIBLE_FIELDS{
    "CollectibleItemInteraction",
    {{"item_id", &CollectibleSettings::item_id},
     {"item_amount", &CollectibleSettings::item_amount},
     {"prompt_label", &CollectibleSettings::prompt_label},
     {"prompt_localization_key", &CollectibleSettings::prompt_localization_key},
     {"resource_id", &CollectibleSettings::resource_id},
     {"one_shot", &CollectibleSettings::one_shot},
     {"use_daily_reset", &CollectibleSettings::use_daily_reset},
     {"visual_color", &CollectibleSettings::visual_color},
     {"debug_interaction", &CollectibleSettings::debug_interaction}}};

const engine::FieldTable<WellSettings> WELL_FIELDS{
    "WellInteraction",
    {{"button_name", &WellSettings::button_name},
     {"button_label", &WellSettings::button_label},
     {"button_localization_key", &WellSettings::button_localization_key},
     {"resource_id", &WellSettings::resource_id},
     {"daily_fill_limit", &WellSettings::daily_fill_limit},
     {"debug_interaction", &WellSettings::debug_interaction}}};

Dictionary one_item(const std::string& id, int64_t amount) {
    return Dictionary{{id, Variant(amount)}};
}

}  // namespace

// " Berry Bush 2 " becomes "berry_bush_2". Only outer blanks are trimmed and only inner spaces
// turn into underscores. Two nodes whose names reduce to the same id share one daily resource.
std::string resource_id_from_name(const std::string& node_name) {
    std::string id = engine::trim(node_name);
    for (char& c : id) {
        if (c == ' ') c = '_';
        // The cast matters: `std::tolower` is undefined for negative values, which bytes of
        // accented letters can be where `char` is signed.
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return id;
}

// --- Bed -------------------------------------------------------------------------------------

BedInteraction::BedInteraction()
    : EconomyArea("BedInteraction", {"BedInteraction", true, true, true}) {}

bool BedInteraction::apply_setting(const std::string& key, const Variant& value) {
    return BED_FIELDS.apply(settings, key, value);
}

void BedInteraction::player_entered(Node3D* body) {
    if (PromptHost* h = host()) h->register_sleep_candidate(this, body);
}

void BedInteraction::player_left() {
    if (PromptHost* h = host()) h->unregister_sleep_candidate(this);
}

// Leaving the tree need not come with a body exit, so the bed withdraws itself here, before the
// base class runs and while the host can still be found by walking up. The call is made whether or
// not the bed was registered, so the host must accept both.
void BedInteraction::_exit_tree() {
    if (PromptHost* h = host()) h->unregister_sleep_candidate(this);
    EconomyArea::_exit_tree();
}

// Done means the request was answered, not that sleep began: by day, or without a clock, the
// answer is just a message. At night the host runs its sequence; with no host the clock moves to
// the new day directly.
Offer BedInteraction::activate_sleep() {
    DayCycleManager* clock = day_clock();
    PromptHost* h = host();
    if (!clock || !clock->is_night()) {
        if (h)
            h->show_world_message(
                loc_text(get_tree(), "world.sleep_evening", "Pelko pourra dormir ce soir."), 2.0);
        return Offer::Done;
    }
    if (settings.debug_sleep) engine::log_info("BedInteraction: sleep requested");
    if (h)
        h->start_sleep_sequence(this);
    else
        clock->start_new_day_after_sleep();
    return Offer::Done;
}

std::optional<std::string> BedInteraction::get_prompt_label() {
    return text(settings.prompt_localization_key, settings.prompt_label);
}

Node3D* BedInteraction::get_prompt_anchor() {
    if (Node3D* a = child_3d(*this, "PromptAnchor")) return a;
    return this;
}

// --- Daily takes -----------------------------------------------------------------------------

DailyTakeArea::DailyTakeArea(std::string name, EconomyAreaTraits traits)
    : EconomyArea(std::move(name), traits) {}

// Settings must be complete by now: the resource id and the look are read once here. The closing
// sync gives a resource already used today its hidden state from the start.
void DailyTakeArea::_ready() {
    EconomyArea::_ready();
    resource_id_ = engine::trim(configured_resource_id());
    // A blank setting falls back to the node's name, so renaming such a node also changes the id
    // its daily use is recorded under.
    if (resource_id_.empty()) resource_id_ = resource_id_from_name(get_name());
    auto* root = add_new_child<Node3D>(look_name());
    root->set_position(look_origin(look_lift()));
    build_look(*root);
    // Hidden once taken: kept out of the merged scenery.
    root->add_to_group(engine::UNBATCHED_GROUP);
    look_ = root;
    if (DayCycleManager* clock = day_clock()) {
        // Connected even when the area doesn't use the clock; the sync then leaves `taken_` as it
        // is.
        clock->daily_resources_reset.connect(this, [this](int64_t) { sync_daily_state(); });
        clock->daily_resource_consumed.connect(this, [this](const std::string& id) {
            // Areas that share an id react together: taking from one hides the others too.
            if (id == resource_id_) sync_daily_state();
        });
    }
    sync_daily_state();
}

// With a clock the answer is read fresh and `taken_` is ignored; without one `taken_` is all there
// is.
bool DailyTakeArea::available_today() const {
    DayCycleManager* clock = uses_day_clock() ? day_clock() : nullptr;
    if (clock) return clock->is_daily_resource_available(resource_id_);
    return !taken_;
}

// Copies the clock's answer into `taken_`, then the look, then the offer. If a new day starts
// while the avatar stands inside, the resource becomes available, the look returns and the area is
// offered again without the avatar having to leave and come back.
void DailyTakeArea::sync_daily_state() {
    DayCycleManager* clock = uses_day_clock() ? day_clock() : nullptr;
    if (clock) taken_ = !clock->is_daily_resource_available(resource_id_);
    if (look_) look_->set_visible(!taken_);
    // With the avatar outside there is no offer to correct; the next entry checks availability
    // itself.
    if (!player_inside_) return;
    const bool available = available_today();
    set_fallback_shown(available);
    if (PromptHost* h = host()) {
        if (available)
            h->register_portal_candidate(this);
        else
            h->unregister_portal_candidate(this);
    }
}

// The clock gets the item and the daily use in a single call with a limit of 1, so the two aren't
// recorded separately. Without a clock only the item is added and `taken_` has to stop a second
// take. Callers must not mark anything as taken when this returns false.
bool DailyTakeArea::give(const std::string& item_id, int64_t amount) {
    DayCycleManager* clock = uses_day_clock() ? day_clock() : nullptr;
    if (clock) return clock->inventory_transaction({}, one_item(item_id, amount), resource_id_, 1);
    return PlayerInventory::add_item(item_id, amount);
}

// Call only after `give()` succeeded. An area that isn't one-shot keeps its look and offer here,
// so without a clock it can be taken again at once.
void DailyTakeArea::taken_once(bool one_shot) {
    refresh_bag();
    if (!one_shot) return;
    // Without a clock nothing here clears this again, so the area stays empty for as long as it
    // lives. With one, the next sync overwrites it.
    taken_ = true;
    set_fallback_shown(false);
    if (PromptHost* h = host()) h->unregister_portal_candidate(this);
    if (look_) look_->hide();
}

Offer DailyTakeArea::activate(PortalActivation way) {
    if (way != PortalActivation::ActivatePortal && way != PortalActivation::ActivateInteraction)
        return Offer::NotOffered;
    // `take()` returns nothing, so a refused take is answered with Done as well.
    take();
    return Offer::Done;
}

// --- Berry bush ------------------------------------------------------------------------------

BerryBushInteraction::BerryBushInteraction()
    : DailyTakeArea("BerryBushInteraction", {"BerryBushInteraction", false, true, false}) {}

bool BerryBushInteraction::apply_setting(const std::string& key, const Variant& value) {
    return BERRY_FIELDS.apply(settings, key, value);
}

void BerryBushInteraction::_ready() {
    // Whether a button is needed is settled once, at this moment. With a host `button_` stays
    // empty and the calls that show or retext it do nothing.
    if (!host()) setup_fallback_button();
    if (auto* loc = localization_service(get_tree()))
        loc->locale_changed.connect(this, [this](const std::string&) { retext_button(); });
    DailyTakeArea::_ready();
}

void BerryBushInteraction::build_look(Node3D& root) {
    build_berry_look(root);
}

// A bush already used up makes no offer on entry. The sync does it later if the resource comes
// back while the avatar is still inside.
void BerryBushInteraction::player_entered(Node3D* body) {
    if (!available_today()) return;
    if (PromptHost* h = host())
        h->register_portal_candidate(this, body);
    else
        set_fallback_shown(true);
}

void BerryBushInteraction::player_left() {
    if (PromptHost* h = host()) h->unregister_portal_candidate(this);
    set_fallback_shown(false);
}

void BerryBushInteraction::take() {
    // Tested again because the call may come from a button that several bushes share, or after the
    // resource was used through another area.
    if (!player_inside_ || !available_today()) return;
    // An amount of 0 or -3 still gives one berry.
    const int64_t amount = std::max<int64_t>(settings.berry_amount, 1);
    // A refused or failed take says nothing: the bush stays offered.
    if (!give("red_berry", amount)) return;
    taken_once(settings.one_shot);
    if (settings.debug_interaction)
        engine::log_info("BerryBushInteraction: red_berry ajoute x" + std::to_string(amount));
}

std::optional<std::string> BerryBushInteraction::get_prompt_label() {
    return text(settings.button_localization_key, settings.button_label);
}

Node3D* BerryBushInteraction::get_prompt_anchor() {
    // A scene may lift the prompt clear of the berries, as the other areas allow.
    if (Node3D* a = child_3d(*this, "PromptAnchor")) return a;
    if (Node3D* s = shape_child()) return s;
    return this;
}

void BerryBushInteraction::set_fallback_shown(bool shown) {
    if (engine::Button* b = button_.get()) b->set_visible(shown);
}

void BerryBushInteraction::retext_button() {
    // Dereferenced without a test because `get_prompt_label()` returns a string on every path; a
    // version that may return nothing would need a check here.
    if (engine::Button* b = button_.get()) b->set_text(*get_prompt_label());
}

void BerryBushInteraction::setup_fallback_button() {
    engine::Node* scene = owning_scene();
    if (!scene) return;
    // The first bush creates the button under this name and later bushes with the same setting
    // find and share it. A button placed in the scene by hand is picked up the same way.
    auto* button = dynamic_cast<engine::Button*>(scene->find_child(settings.button_name));
    bool created = false;
    if (!button) {
        auto* layer =
            dynamic_cast<engine::CanvasLayer*>(scene->find_child(settings.interface_layer_name));
        if (!layer) {
            engine::log_warning("BerryBushInteraction: " + settings.interface_layer_name +
                                " introuvable, bouton de recolte non cree.");
            // `button_` stays empty, so without a host this bush can't be taken by button, while
            // "interact" isn't affected by this.
            return;
        }
        button = layer->add_new_child<engine::Button>(settings.button_name);
        ui::FlatButtonLook look;
        look.fill = {1.0, 0.84, 0.88, 1.0};
        look.border = {0.62, 0.12, 0.16, 1.0};
        ui::style_flat_button(*button, look, 24);
        button->add_theme_stylebox_override("normal", ui::flat_box(look.fill, look.border, 2.0));
        created = true;
    }
    button->set_text(*get_prompt_label());
    button->hide();
    button->set_mouse_filter(engine::MouseFilter::Stop);
    // The mark sits on the scene, so a button that already existed is laid out once and not again
    // by each bush. A button just created is always laid out.
    if (created || !scene->get_meta("berry_button_layout_applied").as_bool()) {
        // A size of (100, 40) is raised to 120 by 48. With margins of 20 on both sides the offsets
        // from the bottom right corner are left -140, top -68, right -20 and bottom -20.
        const engine::Vector2 size(std::max(settings.button_size.x, 120.0),
                                   std::max(settings.button_size.y, 48.0));
        const double right = std::max(settings.button_bottom_right_margin.x, 0.0);
        const double bottom = std::max(settings.button_bottom_right_margin.y, 0.0);
        button->set_anchors_preset(engine::LayoutPreset::BottomRight);
        button->set_offset(engine::SideLeft, -right - size.x);
        button->set_offset(engine::SideTop, -bottom - size.y);
        button->set_offset(engine::SideRight, -right);
        button->set_offset(engine::SideBottom, -bottom);
        scene->set_meta("berry_button_layout_applied", true);
    }
    // Every bush sharing the button is called on a press; the inside test in `take()` lets only
    // the one where the avatar stands respond.
    button->pressed.connect(this, [this] { take(); });
    button_ = button;
}

// --- Collectible -----------------------------------------------------------------------------

CollectibleItemInteraction::CollectibleItemInteraction()
    : DailyTakeArea("CollectibleItemInteraction",
                    {"CollectibleItemInteraction", false, true, false}) {}

bool CollectibleItemInteraction::apply_setting(const std::string& key, const Variant& value) {
    return COLLECTIBLE_FIELDS.apply(settings, key, value);
}

void CollectibleItemInteraction::build_look(Node3D& root) {
    // The id is turned into its canonical form first, because the look builder compares exact
    // strings.
    build_collectible_look(root, SaveGame::gameplay_item_id(settings.item_id),
                           settings.visual_color);
}

void CollectibleItemInteraction::player_entered(Node3D* body) {
    if (!available_today()) return;
    if (PromptHost* h = host())
        h->register_portal_candidate(this, body);
    else
        interaction_available.emit(this);
}

void CollectibleItemInteraction::player_left() {
    if (PromptHost* h = host()) h->unregister_portal_candidate(this);
    // Sent with or without a host, and also when the item was never available, so listeners must
    // cope with it arriving without an earlier `interaction_available`.
    interaction_unavailable.emit(this);
}

void CollectibleItemInteraction::take() {
    if (!player_inside_ || !available_today()) return;
    const std::string id = engine::trim(settings.item_id);
    if (id.empty()) {
        engine::log_warning("CollectibleItemInteraction: item_id vide.");
        // An item without an id warns at each attempt and stays offered, since nothing has been
        // marked as taken.
        return;
    }
    const int64_t amount = std::max<int64_t>(settings.item_amount, 1);
    if (!give(id, amount)) return;
    taken_once(settings.one_shot);
    if (settings.debug_interaction)
        engine::log_info("CollectibleItemInteraction: " + id + " ajoute x" +
                         std::to_string(amount));
}

std::optional<std::string> CollectibleItemInteraction::get_prompt_label() {
    std::string label = settings.prompt_label;
    // A label of blanks only counts as missing, so the prompt never ends up without a fallback
    // text.
    if (engine::trim(label).empty()) label = "Ramasser";
    return text(settings.prompt_localization_key, label);
}

std::shared_ptr<const engine::Texture> CollectibleItemInteraction::get_prompt_icon() {
    return ItemCatalog::icon_texture(settings.item_id);
}

Node3D* CollectibleItemInteraction::get_prompt_anchor() {
    if (Node3D* a = child_3d(*this, "PromptAnchor")) return a;
    if (Node3D* s = shape_child()) return s;
    return this;
}

// --- Well ------------------------------------------------------------------------------------

WellInteraction::WellInteraction()
    : EconomyArea("WellInteraction", {"WellInteraction", false, false, true}) {}

// The resource id and the daily limit feed the cached state, so any accepted value makes it stale.
// Returning false for an unknown key lets the engine have it.
bool WellInteraction::apply_setting(const std::string& key, const Variant& value) {
    if (!WELL_FIELDS.apply(settings, key, value)) return false;
    mark_stale();
    return true;
}

void WellInteraction::_ready() {
    EconomyArea::_ready();
    if (!host()) setup_fallback_button();
    if (auto* loc = localization_service(get_tree()))
        loc->locale_changed.connect(this, [this](const std::string&) { retext_button(); });
    // The checks are read again only when the bag or the day may have changed.
    if (DayCycleManager* clock = day_clock()) {
        clock->daily_resources_reset.connect(this, [this](int64_t) { mark_stale(); });
        clock->daily_resource_consumed.connect(this, [this](const std::string&) { mark_stale(); });
    }
    // Only a `WorldMap` reports bag changes, and only the one found now is listened to. Entry and
    // `collect_water()` mark the state stale on their own, so they don't depend on this signal.
    if (auto* world = dynamic_cast<WorldMap*>(host()))
        world->inventory_refreshed.connect(this, [this] { mark_stale(); });
}

// Three ways to offer the well, in order: the host, the scene's button, the signal. The state is
// marked stale first so that the prompt doesn't show an answer from an earlier visit.
void WellInteraction::player_entered(Node3D* body) {
    mark_stale();
    if (PromptHost* h = host()) {
        h->register_portal_candidate(this, body);
    } else if (engine::Button* b = button_.get()) {
        b->show();
    } else {
        interaction_available.emit(this);
    }
}

// Withdraws all three offers without asking which was made, so a host that came or went in the
// meantime leaves no button showing.
void WellInteraction::player_left() {
    if (PromptHost* h = host()) h->unregister_portal_candidate(this);
    if (engine::Button* b = button_.get()) b->hide();
    interaction_unavailable.emit(this);
}

// The order sets the answer when several apply: a bag with one full and one empty bucket gives
// `BucketFull`, and a missing bucket is reported before a dry well. Without a clock there is no
// daily limit and the well never runs dry.
WellState WellInteraction::read_state() {
    ++bag_reads_;
    const Dictionary inventory = SaveGame::get_inventory();
    auto count = [&](const char* id) { return inventory.get(id).as_int(0); };
    if (count(item_ids::BUCKET_WATER) > 0) return WellState::BucketFull;
    if (count(item_ids::BUCKET_EMPTY) <= 0) return WellState::NeedBucket;
    if (DayCycleManager* clock = day_clock())
        if (!clock->is_daily_resource_charge_available(settings.resource_id,
                                                       settings.daily_fill_limit))
            return WellState::Empty;
    return WellState::Ready;
}

// The prompt may be asked for often, while reading the bag is the costly part, so the answer is
// kept until something calls `mark_stale()`. New conditions in `read_state()` need a matching
// call.
WellState WellInteraction::state() {
    if (stale_) {
        cached_ = read_state();
        stale_ = false;
    }
    return cached_;
}

void WellInteraction::collect_water() {
    if (!player_inside_) return;
    // The cache may have missed a change made without a signal, so the decision to act is taken on
    // a fresh read.
    mark_stale();
    const WellState s = state();
    if (s == WellState::BucketFull) {
        show_scene_message(
            loc_text(get_tree(), "world.well.bucket_full_message", "Le seau est déjà plein."),
            MESSAGE_SECONDS);
        return;
    }
    if (s == WellState::NeedBucket) {
        show_scene_message(loc_text(get_tree(), "world.well.need_bucket_message",
                                    "Il faut d’abord gagner un seau chez le pêcheur."),
                           MESSAGE_SECONDS);
        return;
    }
    if (s == WellState::Empty) {
        show_scene_message(loc_text(get_tree(), "world.well.empty_message",
                                    "Le puits a donné toute son eau pour aujourd’hui."),
                           MESSAGE_SECONDS);
        return;
    }
    const Dictionary removal = one_item(item_ids::BUCKET_EMPTY, 1);
    const Dictionary addition = one_item(item_ids::BUCKET_WATER, 1);
    DayCycleManager* clock = day_clock();
    // Removal, addition and daily use go to the clock together. Without a clock the save does the
    // same swap but counts no use.
    const bool ok = clock ? clock->inventory_transaction(removal, addition, settings.resource_id,
                                                         settings.daily_fill_limit)
                          : SaveGame::inventory_transaction(removal, addition);
    // Done before the result is looked at, so the next prompt reads the bag again after a failure
    // too.
    mark_stale();
    if (!ok) {
        show_scene_message(WORLD_SAVE_FAILED_TEXT, MESSAGE_SECONDS);
        return;
    }
    refresh_bag();
    show_scene_message(loc_text(get_tree(), "world.well.filled_message", "Le seau est rempli."),
                       MESSAGE_SECONDS);
    if (settings.debug_interaction) engine::log_info("WellInteraction: bucket_water ajoute.");
}

Offer WellInteraction::activate(PortalActivation way) {
    if (way != PortalActivation::ActivatePortal && way != PortalActivation::ActivateInteraction)
        return Offer::NotOffered;
    collect_water();
    return Offer::Done;
}

std::optional<std::string> WellInteraction::get_prompt_label() {
    // Only `Ready` leaves the switch and gets the configurable label; the other states have fixed
    // keys of their own.
    switch (state()) {
        case WellState::BucketFull:
            return loc_text(get_tree(), "world.well.bucket_full", "Seau plein");
        case WellState::NeedBucket:
            return loc_text(get_tree(), "world.well.need_bucket", "Il faut un seau");
        case WellState::Empty:
            return loc_text(get_tree(), "world.well.empty", "Puits vide");
        case WellState::Ready:
            break;
    }
    return text(settings.button_localization_key, settings.button_label);
}

std::shared_ptr<const engine::Texture> WellInteraction::get_prompt_icon() {
    // The full bucket is shown in every state, even when the label says that a bucket is missing.
    return ItemCatalog::icon_texture(item_ids::BUCKET_WATER);
}

Node3D* WellInteraction::get_prompt_anchor() {
    if (Node3D* a = child_3d(*this, "PromptAnchor")) return a;
    if (Node3D* s = shape_child()) return s;
    return this;
}

// Uses the configured label and not `get_prompt_label()`, since the button keeps one caption while
// the prompt changes with the state. Calling it here would also trigger a read of the bag.
void WellInteraction::retext_button() {
    if (engine::Button* b = button_.get())
        b->set_text(text(settings.button_localization_key, settings.button_label));
}

// Unlike the bush, the well never creates a button: the scene has to contain one. A blank name is
// the quiet way to do without, while a name that isn't found is logged; in both cases entry falls
// back to the signal.
void WellInteraction::setup_fallback_button() {
    const std::string name = engine::trim(settings.button_name);
    if (name.empty()) return;
    engine::Node* scene = owning_scene();
    auto* button = scene ? dynamic_cast<engine::Button*>(scene->find_child(name)) : nullptr;
    if (!button) {
        engine::log_warning("WellInteraction: bouton introuvable: " + name);
        return;
    }
    button->set_text(text(settings.button_localization_key, settings.button_label));
    button->hide();
    button->set_mouse_filter(engine::MouseFilter::Stop);
    button->pressed.connect(this, [this] { collect_water(); });
    button_ = button;
}

}  // namespace pelko
