/*
 * Shows a list of scene buttons driven by one static table and opens the chosen scene. On ready
 * the buttons are matched to the table, then laid out in as many columns as the window height
 * calls for; a window resize repeats only the layout and a locale change repeats only the setup.
 * Both can therefore run many times, and the connection checks keep a single handler per signal. A
 * press goes through the navigation service when there is one, otherwise straight to the scene
 * change.
 */
#include "game/app/legacy_menu.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/gui/containers.h"
#include "engine/gui/controls.h"
#include "engine/gui/viewport.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_tree.h"
#include "game/core/loc_text.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"
#include "game/core/save_game.h"
#include "game/ui/ui_style.h"

namespace pelko {

LegacyMenu::LegacyMenu() : engine::Node2D("menu") {}

const std::array<LegacyMenuEntry, 10>& LegacyMenu::entries() {
    // The first field must match the child's name under ButtonList. An entry whose last field is
    // false is skipped when the scene has no such button.
    static const std::array<LegacyMenuEntry, 10> table = {{
        {"Monde", "menu.world", "Monde", WORLDMAP_PATH, false},
        {"dessiner", "menu.draw", "Dessiner", scene_paths::DRAW, false},
        {"Aquarium", "menu.aquarium", "Aquarium", scene_paths::AQUARIUM, false},
        {"Apprendre", "menu.discover", "Découvrir", scene_paths::DISCOVER, false},
        {"Compter", "menu.counting", "Compter", scene_paths::COUNTING, false},
        {"Ombres", "menu.shadows", "Ombres", scene_paths::SHADOWS, false},
        {"Camera", "menu.camera", "Caméra", scene_paths::CAMERA, false},
        {"Puzzle", "menu.puzzle", "Puzzle", scene_paths::PUZZLE, true},
        {"Labyrinthe", "menu.maze", "Labyrinthe", scene_paths::MAZE, true},
        {"Lettres", "menu.letters", "Lettres", scene_paths::LETTERS, true},
    }};
    return table;
}

namespace {
constexpr double BUTTON_WIDTH = 260.0;
constexpr double BUTTON_HEIGHT = 52.0;
constexpr double BUTTON_GAP = 8.0;
constexpr double LIST_MARGIN = 30.0;
}  // namespace

void LegacyMenu::_ready() {
    // Runs before the layout, so that buttons created here are counted and sized by it.
    setup();
    if (engine::Viewport* vp = engine::Viewport::for_tree(get_tree());
        vp && !vp->size_changed.is_connected_to(this))
        vp->size_changed.connect(this, [this] { layout_buttons(); });
    layout_buttons();
}

void LegacyMenu::layout_buttons() {
    auto* list = dynamic_cast<engine::GridContainer*>(get_node("ButtonList"));
    engine::Viewport* vp = engine::Viewport::for_tree(get_tree());
    if (!list || !vp) return;
    const engine::Vector2 size = vp->get_size();
    const int count = list->get_child_count();
    // One gap is added because the last row needs none below it. A height of 600 gives 548 / 60,
    // so 9 rows, and 10 children then take 2 columns.
    const int rows =
        std::max(1, int((size.y - 2.0 * LIST_MARGIN + BUTTON_GAP) / (BUTTON_HEIGHT + BUTTON_GAP)));
    const int columns = std::max(1, (count + rows - 1) / rows);
    const double left = columns > 1 ? 16.0 : 40.0;
    // For a window 360 wide with two columns, 360 - 32 - 8 leaves 320, so each button is 160 wide.
    const double room = size.x - 2.0 * left - BUTTON_GAP * (columns - 1);
    const double width = std::clamp(room / columns, 44.0, BUTTON_WIDTH);
    list->set_columns(columns);
    list->set_position({left, LIST_MARGIN});
    for (engine::Node* child : list->get_children())
        if (auto* b = dynamic_cast<engine::Button*>(child))
            b->set_custom_minimum_size({width, BUTTON_HEIGHT});
}

void LegacyMenu::setup() {
    engine::Node* list = get_node("ButtonList");
    for (const LegacyMenuEntry& e : entries()) {
        auto* button =
            list ? dynamic_cast<engine::Button*>(list->find_child(e.node, false)) : nullptr;
        if (!button && e.created_when_missing && list) {
            button = list->add_new_child<engine::Button>(e.node);
            ui::FlatButtonLook look;
            ui::style_flat_button(*button, look, 20);
        }
        if (!button) continue;
        // Only a button whose size the scene left at zero gets this default; layout_buttons later
        // sets the size of every button in the list.
        if (button->get_custom_minimum_size() == engine::Vector2())
            button->set_custom_minimum_size({BUTTON_WIDTH, BUTTON_HEIGHT});
        button->set_text(loc_text(get_tree(), e.key, e.fallback));
        // The text above is refreshed on every pass, but a button already connected must stop
        // here, or one press would run its handler twice.
        if (button->pressed.is_connected_to(this)) continue;
        // The handler captures its own copy of the path. The world button is told apart by its
        // node name, so renaming it in the table means changing the comparison below as well.
        const std::string scene = e.scene;
        if (std::string(e.node) == "Monde")
            button->pressed.connect(this, [this] { on_world_pressed(); });
        else
            button->pressed.connect(this, [this, scene] { on_minigame_pressed(scene); });
    }
    // The handler calls setup again, which comes back to this check; without it each locale change
    // would add another connection.
    if (PelkoLocalization* loc = localization_service(get_tree());
        loc && !loc->locale_changed.is_connected_to(this))
        loc->locale_changed.connect(this, [this](const std::string&) { setup(); });
}

void LegacyMenu::on_minigame_pressed(const std::string& scene) {
    if (auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME)) {
        nav->open_minigame_from_scene(scene, MENU_PATH);
        return;
    }
    change_scene(scene);
}

void LegacyMenu::on_world_pressed() {
    // Writes back whatever was loaded, so defaults are handed to the save before the world map
    // opens. The navigation context is then cleared, whereas a mini-game press records this menu
    // as its origin.
    SaveGame::save_data(SaveGame::load_or_default());
    if (auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME)) nav->clear();
    change_scene(WORLDMAP_PATH);
}

void LegacyMenu::change_scene(const std::string& scene) {
    engine::SceneTree* tree = get_tree();
    if (!tree) return;
    // A missing scene is only logged, and the menu stays on screen and usable.
    if (!engine::ResourceLoader::exists(scene)) {
        engine::log_error("menu: scene introuvable: " + scene);
        return;
    }
    tree->change_scene_to_file(scene);
}

}  // namespace pelko
