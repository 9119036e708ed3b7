// Rules every screen keeps at every window size, checked over its laid-out control tree: each
// button a finger can hit (44 px at least), each text a child reads large enough (14 px, and
// 20 px in a tall window), nothing outside the window and no two buttons on each other.
#include <string>
#include <vector>

#include "engine/gui/containers.h"
#include "engine/gui/controls.h"
#include "game/app/title_screen.h"
#include "game/core/scene_paths.h"
#include "game/minigames/find_animal/find_animal_game.h"
#include "game/ui/animal_choice_card.h"
#include "game/world/world_map.h"
#include "shot_fixture.h"

namespace pelko_test {
namespace {

using engine::Rect2;

struct Placed {
    std::string path;
    Rect2 rect;
};

struct Tree {
    std::vector<Placed> buttons;
    std::vector<std::string> faults;
};

bool is_inside(const Rect2& r, Vector2 size) {
    return r.position.x >= -0.5 && r.position.y >= -0.5 && r.end().x <= size.x + 0.5 &&
           r.end().y <= size.y + 0.5;
}

bool overlaps(const Rect2& a, const Rect2& b) {
    return a.position.x < b.end().x - 0.5 && b.position.x < a.end().x - 0.5 &&
           a.position.y < b.end().y - 0.5 && b.position.y < a.end().y - 0.5;
}

// A tall window (a tablet held upright) is read from further away than a phone; a parent's
// panel (the settings) keeps the phone's floor.
int smallest_text(Vector2 size, bool for_parents) {
    return !for_parents && size.y >= 1000 && size.y > size.x ? 20 : 14;
}

// Walks the shown controls. Inside a scroll area only sizes are checked: a control scrolled
// out of view is not outside the window, and the area itself is checked where it stands.
void walk(engine::Node* node, Vector2 size, bool scrolled, bool for_parents, Tree& out) {
    auto* c = dynamic_cast<engine::Control*>(node);
    if (c && !c->is_visible()) return;
    if (c) {
        const Rect2 r = c->get_global_rect();
        const std::string where = c->get_path();
        auto* button = dynamic_cast<engine::Button*>(c);
        auto* label = dynamic_cast<engine::Label*>(c);
        if (button && !button->is_disabled()) {
            if (r.size.x < 44 - 0.5 || r.size.y < 44 - 0.5)
                out.faults.push_back(where + ": bouton de " + std::to_string(int(r.size.x)) + "x" +
                                     std::to_string(int(r.size.y)));
            if (!scrolled) out.buttons.push_back({where, r});
        }
        if (label && !label->get_text().empty()) {
            const int font = label->get_theme_font_size("font_size");
            if (font < smallest_text(size, for_parents))
                out.faults.push_back(where + ": texte de " + std::to_string(font) + " px");
        }
        if (!scrolled && (button || label) && !is_inside(r, size))
            out.faults.push_back(where + ": hors de la fenetre");
        // A layer over the whole window that takes the touches (a dialog's dimmed backdrop):
        // the buttons under it cannot be reached, so they overlap nothing.
        if (!scrolled && c->get_mouse_filter() == engine::MouseFilter::Stop &&
            r.encloses(Rect2({0, 0}, size)))
            out.buttons.clear();
        if (dynamic_cast<engine::ScrollContainer*>(c)) scrolled = true;
    }
    for (engine::Node* child : node->get_children()) walk(child, size, scrolled, for_parents, out);
}

struct Screen {
    const char* path;
    /// Brings the screen to the state checked (none: as it opens).
    void (*prepare)(engine::Node& scene) = nullptr;
    /// A panel for the parents: small print may stay at the phone's size in a tall window.
    bool for_parents = false;
};

void open_settings(engine::Node& scene) {
    if (auto* home = dynamic_cast<pelko::TitleScreen*>(&scene)) home->on_setup_pressed();
}

void close_chooser(engine::Node& scene) {
    if (auto* close = dynamic_cast<engine::Button*>(scene.find_child("CloseButton")))
        close->pressed.emit();
}

void open_bag(engine::Node& scene) {
    if (auto* world = dynamic_cast<pelko::WorldMap*>(&scene)) world->bag().toggle_window();
}

void open_dialogue(engine::Node& scene) {
    if (auto* world = dynamic_cast<pelko::WorldMap*>(&scene))
        world->dialogue_panel()->show_dialogue(
            {"Marguerite", "Bonjour ! Veux-tu m'aider à cuire une tarte aux pommes ?",
             pelko::scene_paths::COOKING_OVEN, "", ""});
}

// The screens of this table are laid out for every size of `screen_sizes()`.
const Screen SCREENS[] = {
    {pelko::scene_paths::TITLE_SCREEN},
    {pelko::scene_paths::TITLE_SCREEN, open_settings, true},
    {pelko::scene_paths::DISCOVER},
    {pelko::scene_paths::DRAW},
    {pelko::scene_paths::DRAW, close_chooser},
    {pelko::scene_paths::LETTERS},
    {pelko::scene_paths::COUNTING},
    {pelko::scene_paths::MAZE},
    {pelko::scene_paths::PUZZLE},
    {pelko::scene_paths::BIOME_FOREST},
    {pelko::scene_paths::BIOME_OCEAN},
    {pelko::scene_paths::FIND_ANIMAL},
    {pelko::scene_paths::AQUARIUM},
    {pelko::scene_paths::SHADOWS},
    {pelko::scene_paths::CAMERA},
    {pelko::scene_paths::GLOBE},
    {pelko::scene_paths::COOKING_OVEN},
    {pelko::scene_paths::LEGACY_MENU},
    {pelko::scene_paths::WORLD_MAP},
    {pelko::scene_paths::WORLD_MAP, open_bag},
    {pelko::scene_paths::WORLD_MAP, open_dialogue},
};

TEST_F(ScreenshotTest, EveryScreenKeepsItsButtonsAndTextsUsableAtEverySize) {
    for (const Vector2 size : screen_sizes_for_this_run()) {
        for (const Screen& screen : SCREENS) {
            SCOPED_TRACE(std::string(screen.path) + (screen.prepare ? " (etat prepare)" : "") +
                         " at " + size_tag(size));
            Shot shot(size, "");
            ASSERT_TRUE(shot.ok());
            engine::Node* scene = shot.open(screen.path);
            ASSERT_TRUE(scene);
            if (screen.prepare) screen.prepare(*scene);
            shot.frames(20);
            Tree tree;
            walk(scene, size, false, screen.for_parents, tree);
            for (size_t i = 0; i < tree.buttons.size(); ++i)
                for (size_t j = i + 1; j < tree.buttons.size(); ++j) {
                    const Placed &a = tree.buttons[i], &b = tree.buttons[j];
                    // A button drawn inside another (a card's own control) is one target.
                    if (b.path.rfind(a.path + "/", 0) == 0 || a.path.rfind(b.path + "/", 0) == 0)
                        continue;
                    if (overlaps(a.rect, b.rect)) tree.faults.push_back(a.path + " sur " + b.path);
                }
            for (const std::string& fault : tree.faults) ADD_FAILURE() << fault;
        }
    }
}

// Opens one screen in a window of `size` and lets it lay itself out.
struct OpenedAt {
    OpenedAt(Vector2 size, const char* path) : shot(size, "") {
        if (!shot.ok()) return;
        scene = shot.open(path);
        shot.frames(20);
    }
    template <class T>
    T* find(const char* name) const {
        return scene ? dynamic_cast<T*>(scene->find_child(name)) : nullptr;
    }
    Shot shot;
    engine::Node* scene = nullptr;
};

TEST_F(ScreenshotTest, OnAPhoneTheAquariumPromptIsShownWholeAndTheShadowAnswersAreLarge) {
    for (const Vector2 size : sizes_for_this_run({Vector2(360, 640), Vector2(640, 360)})) {
        SCOPED_TRACE(size_tag(size));
        OpenedAt tank(size, pelko::scene_paths::AQUARIUM);
        ASSERT_TRUE(tank.scene);
        auto* prompt = tank.find<engine::Label>("PromptLabel");
        auto* panel = tank.find<engine::Control>("TopPanel");
        ASSERT_TRUE(prompt && panel);
        EXPECT_FALSE(prompt->is_clipping_text());
        // Every wrapped line has room inside the label, and the label inside its panel.
        EXPECT_LE(prompt->get_combined_minimum_size().y, prompt->get_size().y + 0.5);
        EXPECT_TRUE(panel->get_global_rect().grow(0.5).encloses(prompt->get_global_rect()));

        OpenedAt shadows(size, pelko::scene_paths::SHADOWS);
        ASSERT_TRUE(shadows.scene);
        auto* row = shadows.find<engine::Control>("ChoiceRow");
        ASSERT_TRUE(row);
        int cards = 0;
        for (engine::Node* child : row->get_children())
            if (auto* card = dynamic_cast<pelko::AnimalChoiceCard*>(child)) {
                ++cards;
                const engine::Rect2 r = card->get_global_rect();
                EXPECT_GE(r.size.x, 120.0) << child->get_name();
                EXPECT_GE(r.size.y, 90.0) << child->get_name();
                EXPECT_TRUE(engine::Rect2({0, 0}, size).encloses(r)) << child->get_name();
            }
        EXPECT_GE(cards, 2);
    }
}

TEST_F(ScreenshotTest, OnAPhoneHeldSidewaysTheSolarSystemPanelsLeaveEachOtherClear) {
    for (const Vector2 size : sizes_for_this_run({Vector2(640, 360), Vector2(800, 360)})) {
        SCOPED_TRACE(size_tag(size));
        OpenedAt globe(size, pelko::scene_paths::GLOBE);
        ASSERT_TRUE(globe.scene);
        const char* names[] = {"TimePanel", "FactPanel", "BackButton", "WholeSystemButton"};
        std::vector<engine::Rect2> rects;
        for (const char* name : names) {
            auto* c = globe.find<engine::Control>(name);
            ASSERT_TRUE(c && c->is_visible()) << name;
            rects.push_back(c->get_global_rect());
            EXPECT_TRUE(is_inside(rects.back(), size))
                << name << " " << rects.back().position.x << "," << rects.back().position.y << " "
                << rects.back().size.x << "x" << rects.back().size.y;
        }
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(overlaps(rects[i], rects[j])) << names[i] << " sur " << names[j];
    }
}

TEST_F(ScreenshotTest, FindTheAnimalReadsOverTheFairAndItsCardAndCrowdFitTallAndShortWindows) {
    OpenedAt wide({854, 480}, pelko::scene_paths::FIND_ANIMAL);
    auto* game = dynamic_cast<pelko::find_animal::FindAnimalGame*>(wide.scene);
    ASSERT_TRUE(game && game->level_label());
    // The level number stands over the fair's red balloon: outlined like the feedback line.
    EXPECT_GE(game->level_label()->get_theme_constant("outline_size"), 4);

    OpenedAt tall({800, 1280}, pelko::scene_paths::FIND_ANIMAL);
    game = dynamic_cast<pelko::find_animal::FindAnimalGame*>(tall.scene);
    ASSERT_TRUE(game);
    const engine::Rect2 crowd = game->last_play_area();
    EXPECT_GE(crowd.size.y, 0.55 * 1280) << "la foule tient dans une bande";
    auto* card = tall.find<engine::Control>("TargetCard");
    ASSERT_TRUE(card);
    EXPECT_LE(crowd.end().y, card->get_global_rect().position.y);
    EXPECT_GE(card->get_global_rect().size.y, 200.0);

    // Held sideways, the card is not squeezed under the crowd: it keeps a picture one sees.
    OpenedAt sideways({640, 360}, pelko::scene_paths::FIND_ANIMAL);
    game = dynamic_cast<pelko::find_animal::FindAnimalGame*>(sideways.scene);
    ASSERT_TRUE(game);
    card = sideways.find<engine::Control>("TargetCard");
    ASSERT_TRUE(card);
    EXPECT_GE(card->get_global_rect().size.y, 80.0);
    EXPECT_LE(game->last_play_area().end().y, 360.0);
    EXPECT_FALSE(overlaps(card->get_global_rect(), game->last_play_area()));
}

}  // namespace
}  // namespace pelko_test
