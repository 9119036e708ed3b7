/*
 * Gives the economy's areas their shared behaviour and the villagers theirs. Body signals set
 * `player_inside_` and then call the subclass hooks, which offer the area to the host or withdraw
 * it; "interact" is answered only while that flag is set. Host, current scene and day clock are
 * looked up at each call and any of them may be null, so each use tests for that. Scene values
 * must arrive before `_ready()`, which already checks for the shape by name. `Villager` adds
 * dialogue on top and falls back to its signals when no host is found.
 */
#include "game/world/economy/economy_area.h"

#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/gui/viewport.h"
#include "engine/scene/scene_tree.h"
#include "game/core/day_cycle_manager.h"
#include "game/core/loc_text.h"

namespace pelko {

EconomyArea::EconomyArea(std::string name, EconomyAreaTraits traits)
    : engine::Area3D(std::move(name)), traits_(traits) {}

// The order decides who wins a name: "shape_name" first, then the subclass table, then the engine.
// A subclass key that matches an engine key therefore hides the engine's one.
bool EconomyArea::set_value(const std::string& key, const engine::Variant& value) {
    if (key == "shape_name") {
        shape_name_ = value.as_string(DEFAULT_SHAPE_NAME);
        return true;
    }
    if (apply_setting(key, value)) return true;
    return engine::Area3D::set_value(key, value);
}

void EconomyArea::_ready() {
    engine::Area3D::_ready();
    body_entered.connect(this, [this](engine::Node3D* b) { on_body_entered(b); });
    body_exited.connect(this, [this](engine::Node3D* b) { on_body_exited(b); });
    // The loose test accepts any child, so a scene may name its shape freely; the strict one wants
    // a `CollisionShape3D` called `shape_name_`. Either way the area stays connected and only a
    // warning is logged.
    const bool missing =
        traits_.warn_only_without_children ? get_child_count() == 0 : shape_child() == nullptr;
    if (missing)
        engine::log_warning(std::string(traits_.class_name) + ": ajoute un " + shape_name_ + ".");
}

void EconomyArea::on_body_entered(engine::Node3D* body) {
    if (!is_player_body(body)) return;
    // Set before the hook runs, so a host that activates the area straight away already finds it
    // open: the takes refuse while this flag is false.
    player_inside_ = true;
    player_entered(body);
}

void EconomyArea::on_body_exited(engine::Node3D* body) {
    if (!is_player_body(body)) return;
    player_inside_ = false;
    player_left();
}

void EconomyArea::_unhandled_input(const engine::InputEvent& event) {
    if (!player_inside_ || !event.is_action_pressed("interact")) return;
    // Marked first: the area may leave the tree while it acts (a scene change).
    if (traits_.consumes_interact)
        if (engine::Viewport* vp = engine::Viewport::for_tree(get_tree()))
            vp->set_input_as_handled();
    // Comes last because the handler touches no member after it; keep it so, since the action may
    // change the scene.
    interact();
}

PromptHost* EconomyArea::host() const {
    return find_prompt_host(this, !traits_.host_from_parent);
}

PromptHost* EconomyArea::current_scene_host() const {
    engine::SceneTree* tree = get_tree();
    return tree ? dynamic_cast<PromptHost*>(tree->get_current_scene()) : nullptr;
}

// Needed during `_ready()`, when the tree may have no current scene yet. The climb stops at the
// node whose parent is the tree's root, or at a node without a parent.
engine::Node* EconomyArea::owning_scene() const {
    engine::SceneTree* tree = get_tree();
    if (!tree) return nullptr;
    engine::Node* current = tree->get_current_scene();
    if (current && current->is_ancestor_of(this)) return current;
    const engine::Node* n = this;
    while (n->get_parent() && n->get_parent() != tree->get_root()) n = n->get_parent();
    // The cast only undoes the const that `this` has in a const method; callers search the scene
    // and store metadata on it.
    return current ? current : const_cast<engine::Node*>(n);
}

DayCycleManager* EconomyArea::day_clock() const {
    return service<DayCycleManager>(DayCycleManager::SERVICE_NAME);
}

engine::CollisionShape3D* EconomyArea::shape_child() const {
    return dynamic_cast<engine::CollisionShape3D*>(find_child(shape_name_, false));
}

// With the shape at (0, 1, 0) and a lift of 0.5 the look stands at (0, 1.5, 0). Only the shape's
// position counts, not its rotation or size.
engine::Vector3 EconomyArea::look_origin(double lift) const {
    engine::Vector3 base;
    if (engine::CollisionShape3D* s = shape_child()) base = s->get_position();
    return base + engine::Vector3(0, lift, 0);
}

std::string EconomyArea::text(std::string_view key_raw, std::string_view fallback) const {
    const std::string key = engine::trim(key_raw);
    if (key.empty()) return std::string(fallback);
    std::string t = loc_text(get_tree(), key, fallback);
    // An answer equal to the key is taken to mean that no text was found. With a non-blank
    // fallback the answer is passed on as it came.
    if (fallback.empty() && t == key) return {};
    return t;
}

void EconomyArea::refresh_bag() const {
    if (PromptHost* h = current_scene_host()) h->refresh_inventory_ui();
}

void EconomyArea::show_scene_message(const std::string& message, double seconds) const {
    if (PromptHost* h = current_scene_host()) h->show_world_message(message, seconds);
}

// --- Villager ------------------------------------------------------------------------------

namespace {

const engine::FieldTable<VillagerSettings> VILLAGER_FIELDS{
    "Villager",
    {{"character_name_key", &VillagerSettings::character_name_key},
     {"interaction_prompt_key", &VillagerSettings::interaction_prompt_key},
     {"debug_interaction", &VillagerSettings::debug_interaction}}};

}  // namespace

// The name and prompt label are inherited fields, so they can't go in the initialiser list and are
// assigned in the body. Scene values applied later overwrite these defaults.
Villager::Villager(std::string name, EconomyAreaTraits traits, std::string default_name,
                   std::string default_prompt, VillagerSettings defaults)
    : EconomyArea(std::move(name), traits), villager(std::move(defaults)) {
    character_name = std::move(default_name);
    interaction_prompt_label = std::move(default_prompt);
}

bool Villager::apply_setting(const std::string& key, const engine::Variant& value) {
    if (key == "character_name") {
        character_name = value.as_string();
        return true;
    }
    if (key == "interaction_prompt_label") {
        interaction_prompt_label = value.as_string();
        return true;
    }
    // `find()` comes first so that only keys outside the shared table reach the subclass. For a
    // key the table does hold, the result of `apply()` is final.
    if (VILLAGER_FIELDS.find(key)) return VILLAGER_FIELDS.apply(villager, key, value);
    return apply_own_setting(key, value);
}

// Exactly one route is taken, host or signal. The host is looked up again on leaving, so the route
// is chosen anew there.
void Villager::player_entered(engine::Node3D* body) {
    if (PromptHost* h = host())
        h->register_portal_candidate(this, body);
    else
        interaction_available.emit(this);
}

void Villager::player_left() {
    if (PromptHost* h = host())
        h->unregister_portal_candidate(this);
    else
        interaction_unavailable.emit(this);
}

// Ends in the same `request_dialogue()` as the "interact" key, so a villager behaves alike on both
// paths.
Offer Villager::activate(PortalActivation way) {
    if (way != PortalActivation::ActivatePortal && way != PortalActivation::ActivateInteraction)
        return Offer::NotOffered;
    request_dialogue();
    return Offer::Done;
}

// Choices in order: the text of the villager's own key, the trimmed label, the text of
// "common.talk", then "Parler". A label of two spaces trims to nothing and so moves on to
// "common.talk".
std::optional<std::string> Villager::get_prompt_label() {
    std::string fallback = engine::trim(interaction_prompt_label);
    if (fallback.empty()) fallback = loc_text(get_tree(), "common.talk", "Parler");
    return text(villager.interaction_prompt_key, fallback);
}

// The optional is filled even when the name is blank; callers must test the string and not just
// the optional.
std::optional<std::string> Villager::get_character_name() {
    return text(villager.character_name_key, character_name);
}

engine::Node3D* Villager::get_prompt_anchor() {
    if (auto* a = dynamic_cast<engine::Node3D*>(find_child("PromptAnchor", false))) return a;
    return this;
}

}  // namespace pelko
