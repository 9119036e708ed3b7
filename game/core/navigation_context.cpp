/*
 * Moves the game from screen to screen and remembers how to get back. Opening a mini-game records
 * the origin, then asks for the load; the request checks the target, parks its path, title and
 * picture in the pending fields and switches to the loading screen, which collects them with
 * consume_pending_scene_load. Opening from the world map also snapshots the inventory, and
 * return_to_origin compares that snapshot with the save to give back undeclared losses. Scene
 * checks, switches and inventory access go through the replaceable backend, which is never null.
 */
#include "game/core/navigation_context.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "game/core/loc_text.h"

namespace pelko {
namespace {

// One title row. `base_name` must be in lower case, because it is compared with the lower-cased
// result of scene_base_name; a capital letter in it would never match.
struct LoadingLabel {
    std::string_view base_name;
    std::string_view key;
    std::string_view fallback;
};

constexpr LoadingLabel kLoadingLabels[] = {
    {"dessiner", "common.draw", "Dessiner"},
    {"aquarium", "menu.aquarium", "Aquarium"},
    {"countinggame", "menu.counting", "Compter"},
    {"shadowgame", "menu.shadows", "Ombres"},
    {"trouveanimal", "menu.find_animal", "Trouve l’animal"},
    {"cookingoven", "menu.cooking", "Cuisine"},
    {"decouvrir", "menu.discover", "Découvrir"},
    {"cameragame", "menu.camera", "Caméra"},
    {"puzzlegame", "menu.puzzle", "Puzzle"},
    {"mazegame", "menu.maze", "Labyrinthe"},
    {"lettersgame", "menu.letters", "Lettres"},
    {"fundictaphone", "menu.fun_dictaphone", "Dictaphone"},
    {"globegame", "menu.globe", "Globe"},
    {"worldmap", "menu.world", "Le monde"},
    {"titlescreen", "common.home", "Accueil"},
    // The biome screens, by the name of their scene.
    {"forest", "profile.biome.forest", "Forêt"},
    {"savanna", "profile.biome.savanna", "Savane"},
    {"ice", "profile.biome.ice", "Banquise"},
    {"ocean", "profile.biome.ocean", "Océan"},
    {"farm", "profile.biome.farm", "Ferme"},
    {"jungle", "profile.biome.jungle", "Jungle"},
};

// One picture row. `scene` is compared exactly, case included, so unlike a title row it does not
// match the same scene written with a scheme or an extension.
struct LoadingBackground {
    std::string_view scene;
    std::string_view picture;
};

constexpr LoadingBackground kLoadingBackgrounds[] = {
    {scene_paths::AQUARIUM, "assets/ui/loading_screens/aquarium.png"},
    {scene_paths::COOKING_OVEN, "assets/ui/loading_screens/cuisine.png"},
    {scene_paths::COUNTING, "assets/ui/loading_screens/compter.png"},
    {scene_paths::DISCOVER, "assets/ui/loading_screens/decouvrir.png"},
    {scene_paths::DRAW, "assets/ui/loading_screens/dessiner.png"},
    {scene_paths::CAMERA, "assets/ui/loading_screens/photo.png"},
    {scene_paths::FUN_DICTAPHONE, "assets/ui/loading_screens/dictafun.png"},
    {scene_paths::GLOBE, "assets/ui/loading_screens/globe.png"},
    {scene_paths::LETTERS, "assets/ui/loading_screens/lettres.png"},
    {scene_paths::MAZE, "assets/ui/loading_screens/labyrinthe.png"},
    {scene_paths::PUZZLE, "assets/ui/loading_screens/puzzle.png"},
    {scene_paths::SHADOWS, "assets/ui/loading_screens/ombres.png"},
    {scene_paths::FIND_ANIMAL, "assets/ui/loading_screens/trouve_animal.png"},
    {scene_paths::TITLE_SCREEN, "assets/ui/loading_screens/retour_accueil.png"},
    {scene_paths::MILL, "assets/ui/loading_screens/moulin.png"},
    {scene_paths::WORLD_MAP, "assets/ui/loading_screens/monde.png"},
};

/// Last path component without its extension, lower-cased.
std::string scene_base_name(std::string_view scene_path) {
    // "scenes/app/TitleScreen.scene" becomes "TitleScreen.scene", then "TitleScreen", then
    // "titlescreen". The folders go first, so a dot in a folder name cannot cut the path short.
    std::string name = engine::trim(scene_path);
    if (const size_t slash = name.rfind('/'); slash != std::string::npos)
        name = name.substr(slash + 1);
    // A name that starts with its sole dot is kept whole instead of becoming blank.
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name = name.substr(0, dot);
    return engine::to_lower(name);
}

// Compares against max - b, which cannot overflow for b >= 0, instead of testing a sum that
// already has. With a = max - 1 and b = 5, a is above max - 5 and the result stays at max.
int64_t saturating_add(int64_t a, int64_t b) {
    // Both are at least 0 here; a hand-made amount must not overflow the running total.
    if (a > std::numeric_limits<int64_t>::max() - b) return std::numeric_limits<int64_t>::max();
    return a + b;
}

}  // namespace

NavigationContext::NavigationContext()
    : NavigationContext(std::make_shared<DefaultNavigationBackend>()) {}

NavigationContext::NavigationContext(std::shared_ptr<NavigationBackend> backend)
    : engine::Node(SERVICE_NAME), backend_(std::move(backend)) {
    // Tests the member, as the parameter has been moved from. The other methods use `backend_`
    // without a null check and rely on this line and on set_backend.
    if (!backend_) backend_ = std::make_shared<DefaultNavigationBackend>();
}

void NavigationContext::set_backend(std::shared_ptr<NavigationBackend> backend) {
    // The old backend is released here, so a reference taken earlier through backend() may no
    // longer be valid.
    backend_ = backend ? std::move(backend) : std::make_shared<DefaultNavigationBackend>();
}

std::string NavigationContext::loading_label_for_scene(std::string_view scene_path) const {
    const std::string base = scene_base_name(scene_path);
    for (const auto& row : kLoadingLabels)
        if (row.base_name == base) return loc_text(get_tree(), row.key, row.fallback);
    return loc_text(get_tree(), "common.loading", "Chargement");
}

std::string NavigationContext::loading_background_for_scene(std::string_view scene_path) {
    const std::string path = engine::trim(scene_path);
    for (const auto& row : kLoadingBackgrounds)
        if (row.scene == path) return std::string(row.picture);
    return {};
}

void NavigationContext::open_minigame_from_scene(std::string_view minigame_path,
                                                 std::string_view origin_path) {
    return_scene_path = engine::trim(origin_path);
    // Drops a place left by an earlier visit to the world map, which does not belong to this
    // origin.
    clear_return_point();
    request_scene_load(minigame_path, loading_label_for_scene(minigame_path));
}

bool NavigationContext::open_minigame_from_worldmap(std::string_view minigame_path,
                                                    engine::Vector3 position, double rotation_y) {
    // Origin, place and guard are set before the request, because the switch may run inside it and
    // the snapshot must hold the counts from before the mini-game can touch them.
    return_scene_path = WORLDMAP_SCENE;
    return_player_position = position;
    has_return_player_position = true;
    return_player_rotation_y = rotation_y;
    has_return_player_rotation = true;
    begin_world_inventory_guard();
    return request_scene_load(minigame_path, loading_label_for_scene(minigame_path));
}

void NavigationContext::return_to_origin(std::string_view fallback_scene_path) {
    // The origin is read but not cleared, so it stays the recorded origin until another opening
    // replaces it or clear() runs.
    std::string target = engine::trim(return_scene_path);
    if (target.empty()) {
        target = engine::trim(fallback_scene_path);
        if (target.empty()) target = DEFAULT_RETURN_SCENE;
        engine::log_warning("NavigationContext: aucune origine definie, retour de secours vers " +
                            target);
    }
    // The place is kept just for the world map, which still has to put the avatar there and then
    // call consume_worldmap_return.
    if (target != WORLDMAP_SCENE) clear_return_point();
    // Items come back before the change is asked for, whether or not it then succeeds.
    restore_unconsumed_world_inventory();
    request_scene_load(target, loading_label_for_scene(target));
}

void NavigationContext::consume_worldmap_return() {
    clear_return_point();
}

std::string NavigationContext::return_button_text() const {
    const std::string origin = engine::trim(return_scene_path);
    // The text depends on the origin alone. A blank origin counts as a menu here, although
    // return_to_origin would then go to its fallback scene.
    if (origin.empty() || origin == TITLE_SCREEN_SCENE || origin == LEGACY_MENU_SCENE)
        return loc_text(get_tree(), "common.menu", "Menu");
    return loc_text(get_tree(), "common.back", "Retour");
}

bool NavigationContext::request_scene_load(std::string_view scene_path_raw,
                                           std::string_view loading_label,
                                           std::string_view loading_background_path) {
    const std::string scene_path = engine::trim(scene_path_raw);
    // Checked before the pending fields are written, so a refused request leaves an earlier
    // pending load as it was.
    if (!is_valid_target(scene_path)) return false;
    // The loading screen cannot be its own pending target, and without a packaged loading screen
    // there is nobody to collect the pending fields, so both cases switch directly and leave those
    // fields alone.
    if (scene_path == LOADING_SCREEN_SCENE || !backend_->scene_exists(LOADING_SCREEN_SCENE))
        return change_scene(scene_path);
    // The pending fields are filled before the switch, so they are ready as soon as the loading
    // screen asks for them.
    pending_scene_path = scene_path;
    pending_loading_label = engine::trim(loading_label);
    if (pending_loading_label.empty())
        pending_loading_label = loc_text(get_tree(), "common.loading", "Chargement");
    pending_loading_background_path = engine::trim(loading_background_path);
    // A picture given by the caller wins over the table; the result may still be blank for a scene
    // without a row.
    if (pending_loading_background_path.empty())
        pending_loading_background_path = loading_background_for_scene(scene_path);
    return change_scene(LOADING_SCREEN_SCENE);
}

engine::Dictionary NavigationContext::consume_pending_scene_load() {
    engine::Dictionary load;
    // Each exchange hands out the value and leaves the field blank, so a second call returns three
    // blank strings.
    load.set("path", std::exchange(pending_scene_path, {}));
    load.set("label", std::exchange(pending_loading_label, {}));
    load.set("background_path", std::exchange(pending_loading_background_path, {}));
    return load;
}

void NavigationContext::clear() {
    return_scene_path.clear();
    clear_return_point();
    pending_scene_path.clear();
    pending_loading_label.clear();
    pending_loading_background_path.clear();
    clear_world_inventory_guard();
}

void NavigationContext::mark_inventory_item_consumed(std::string_view item_id, int64_t amount) {
    // Amounts of 0 or less are ignored; a negative one would lower the declared total and make the
    // guard give back too much.
    if (!has_world_inventory_snapshot || amount <= 0) return;
    // Totals are kept under the canonical id, so declarations made under an alias and under the id
    // itself add up, and the restore finds them by the same key.
    const std::string id = backend_->canonical_item_id(item_id);
    if (engine::trim(id).empty()) return;
    const int64_t before = std::max<int64_t>(world_inventory_consumed.get(id).as_int(0), 0);
    world_inventory_consumed.set(id, saturating_add(before, amount));
}

bool NavigationContext::is_valid_target(const std::string& scene_path) {
    if (scene_path.empty()) {
        engine::log_error("NavigationContext: chemin de scene vide.");
        return false;
    }
    if (!backend_->scene_exists(scene_path)) {
        engine::log_error("NavigationContext: scene introuvable: " + scene_path);
        return false;
    }
    return true;
}

bool NavigationContext::change_scene(std::string_view scene_path_raw) {
    const std::string scene_path = engine::trim(scene_path_raw);
    // The path checked here is the one actually switched to, which may be the loading screen and
    // not the final target.
    if (!is_valid_target(scene_path)) return false;
    // Pictures of the screens left behind must not pile up from scene to scene.
    backend_->trim_picture_caches(SCENE_CHANGE_TEXTURE_CACHE_LIMIT);
    backend_->change_scene(get_tree(), scene_path);
    // True means that the change was asked for; the backend reports no result of its own.
    return true;
}

void NavigationContext::clear_return_point() {
    // Just the flags drop. The old position and heading keep their values, so a reader must test
    // the flags first.
    has_return_player_position = false;
    has_return_player_rotation = false;
}

void NavigationContext::begin_world_inventory_guard() {
    // A new opening replaces any earlier snapshot and starts the declared totals from zero.
    world_inventory_snapshot = backend_->inventory();
    world_inventory_consumed.clear();
    has_world_inventory_snapshot = true;
}

void NavigationContext::restore_unconsumed_world_inventory() {
    if (!has_world_inventory_snapshot) return;
    // Work on a copy: add_item may reach back into the service through the save's listeners.
    const engine::Dictionary snapshot = world_inventory_snapshot;
    const engine::Dictionary consumed = world_inventory_consumed;
    // Ended before the first add_item, so a listener that calls back in finds no active guard and
    // cannot start a second restore.
    clear_world_inventory_guard();
    // Walks the snapshot's items alone, so an item first gained during the mini-game is left as it
    // is.
    for (const auto& [key, value] : snapshot) {
        const std::string id = backend_->canonical_item_id(key);
        if (engine::trim(id).empty()) continue;
        const int64_t snapshot_count = std::max<int64_t>(value.as_int(0), 0);
        const int64_t declared = std::max<int64_t>(consumed.get(id).as_int(0), 0);
        // With 5 in the snapshot and 2 declared used, 3 are protected. If the save now holds 1, 2
        // are added; if it holds 4, nothing happens, as gains are never taken away. Declaring more
        // than the snapshot held protects 0.
        const int64_t protected_count = std::max<int64_t>(snapshot_count - declared, 0);
        const int64_t current = backend_->item_count(id);
        // A failed save leaves this item short; the next items are still restored.
        if (current < protected_count) backend_->add_item(id, protected_count - current);
    }
}

void NavigationContext::clear_world_inventory_guard() {
    world_inventory_snapshot.clear();
    world_inventory_consumed.clear();
    has_world_inventory_snapshot = false;
}

}  // namespace pelko
