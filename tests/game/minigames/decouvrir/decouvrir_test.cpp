// The picture book screen over the shipped pages: the grid, the double page and its text lock,
// turning with wrap-around and keys, the start rule, the colouring trip and back, the layout
// metrics, and the road from the home card.
#include "game/minigames/decouvrir/decouvrir.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "engine/audio/audio_stream_file.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/gui/containers.h"
#include "engine/input/input_event.h"
#include "engine/scene/resource_loader.h"
#include "game/app/loading_screen.h"
#include "game/core/save_game.h"
#include "game/data/animal_gameplay_database.h"
#include "game/data/content_registry.h"
#include "game/minigames/decouvrir/discover_library.h"
#include "game/minigames/decouvrir/discover_media.h"
#include "support/minigame_fixture.h"
#include "support/scene_wait.h"
#include "tests/game/app/home_fixture.h"

namespace pelko::decouvrir {
// The book's one sound player, which it makes at the first press.
struct DecouvrirSoundProbe {
    // An empty sound_player_ gives null, so a test can check that no player exists before the
    // first press. The book keeps ownership.
    static const engine::AudioStreamPlayer* player(const Decouvrir& book) {
        return book.sound_player_.get();
    }
};
}  // namespace pelko::decouvrir

namespace pelko_test {
namespace {

using pelko::SaveGame;
using pelko::decouvrir::Decouvrir;
using pelko::decouvrir::DecouvrirMode;
namespace keys = pelko::decouvrir::return_state_keys;

// Four values for the colouring game, then the three that bring the book back to its page. A test
// walks the list to prove that a refused request leaves nothing behind.
const char* const kAllRequestValues[] = {
    "coloring_image_path", "coloring_animal_id", "coloring_item", "drawing_return_scene_path",
    keys::BACK_SCENE,      keys::CATEGORY,       keys::INDEX};

struct DecouvrirFixture : HomeFixture {
    // Starts from an empty save, so that no page unlocked by an earlier test stays open. The
    // checks are EXPECT and not ASSERT because a constructor cannot use the ASSERT macros, which
    // return from the function.
    DecouvrirFixture() {
        pelko::AnimalGameplayDatabase::reset_process_cache();
        EXPECT_TRUE(SaveGame::reset_data());
        // One animal with its text, one only met.
        // The first two pages by title: one animal with its text, one only met.
        EXPECT_TRUE(SaveGame::unlock_encyclopedia_text_page("abeille"));
        EXPECT_TRUE(SaveGame::encounter_animal("anguille_electrique"));
    }
    // The size is set before the scene opens, so the book's first layout already uses it. The
    // result is null when the opened scene is no Decouvrir, so tests assert it before use.
    Decouvrir* open_book(engine::Vector2 size = {1280, 720}) {
        gui.viewport.set_size(size);
        return dynamic_cast<Decouvrir*>(open(pelko::scene_paths::DISCOVER));
    }
    template <class T>
    T* wait_for_scene() {
        return pelko_test::wait_for_scene<T>(gui.tree, [&] { gui.frame(); });
    }
    // A node that does not exist counts as not shown, so false alone does not tell a hidden node
    // from an absent one.
    bool shown(const char* name) {
        auto* c = node(name);
        return c && c->is_visible_in_tree();
    }
    // Sends the press through the viewport, as a real key would come, with no release after it.
    // The frame lets the book act before the test looks.
    void key(int code) {
        engine::InputEventKey k;
        k.keycode = code;
        k.pressed = true;
        gui.viewport.push_input(k);
        gui.frame();
    }
};

TEST_F(DecouvrirFixture, PagesFollowTheSaveAndTurnWithWrapAroundInBothLanguages) {
    add_services();
    Decouvrir* book = open_book();
    ASSERT_TRUE(book);
    EXPECT_EQ(book->categories(),
              (std::vector<std::string>{"animaux", "vehicules", "habits", "instruments",
                                        "nourriture", "objets"}));
    // Icon-only buttons: the name is the tooltip, the picture the face.
    auto* animals = node<engine::Button>("Category_animaux");
    ASSERT_TRUE(animals);
    EXPECT_EQ(animals->get_tooltip_text(), "Animaux");
    EXPECT_EQ(animals->get_text(), "");
    auto* icon = dynamic_cast<engine::TextureRect*>(animals->find_child("CategoryIcon"));
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->get_texture());
    EXPECT_FALSE(shown("BookPanel"));

    tap("Category_animaux");
    ASSERT_EQ(book->mode(), DecouvrirMode::Book);
    ASSERT_EQ(book->page_count(), 87);
    EXPECT_EQ(text_of("Title"), "Abeille");
    EXPECT_EQ(text_of("Characteristics"),
              "- L’abeille vole de fleur en fleur.\n- Elle fabrique du miel.");
    EXPECT_EQ(text_of("Meta"), "Texte obtenu | Monde | Jardin");
    EXPECT_TRUE(shown("Picture"));
    EXPECT_FALSE(shown("NoPicture"));
    EXPECT_TRUE(shown("Draw"));
    EXPECT_TRUE(shown("Listen"));

    // The accented title sorts as its plain letters: "Âne" between "Abeille" and "Anguille".
    tap("Next");
    EXPECT_EQ(text_of("Title"), "Âne");
    tap("Next");
    EXPECT_EQ(text_of("Title"), "Anguille électrique");
    // This animal was only met, so the meta line says so and a placeholder stands where the text
    // would be, while the region and the habitat are still given.
    EXPECT_EQ(text_of("Meta"), "Rencontré – texte à trouver | Amérique du Sud | Rivière");
    EXPECT_EQ(text_of("Characteristics"), "Le texte de cette page reste à trouver.");

    // In Albanian the page shows again: title, text, status and meta values.
    tap("Previous");
    tap("Previous");
    loc->set_locale("sq");
    EXPECT_EQ(text_of("Title"), "Bletë");
    EXPECT_EQ(text_of("Characteristics"),
              "- Bleta fluturon nga lulja te lulja.\n- Ajo bën mjaltë.");
    EXPECT_EQ(text_of("Meta"), "Teksti u fitua | Bota | Kopshti");
    EXPECT_EQ(text_of("Back"), "Kthehu");

    // Wrap-around both ways.
    tap("Previous");
    // With 87 pages, Previous from index 0 lands on 86, and Next from 86 lands on 0 again.
    EXPECT_EQ(book->page_index(), book->page_count() - 1);
    tap("Next");
    EXPECT_EQ(book->page_index(), 0);

    // Back: book to grid (a locale change there rebuilds the grid and blanks its message).
    tap("Back");
    EXPECT_EQ(book->mode(), DecouvrirMode::Grid);
    EXPECT_EQ(node<engine::Button>("Category_animaux")->get_tooltip_text(), "Kafshët");
    loc->set_locale("fr");
    EXPECT_EQ(node<engine::Button>("Category_animaux")->get_tooltip_text(), "Animaux");
}

TEST_F(DecouvrirFixture, TheLionsPageOffersEcouterAndRoarsWhenPressed) {
    add_services();
    Decouvrir* book = open_book();
    ASSERT_TRUE(book);
    tap("Category_animaux");
    // The page count bounds the walk. Without a lion page it ends after one full turn, and the
    // title check below fails instead of the loop running forever.
    for (int i = 0; i < book->page_count() && book->current_page().get("id").as_string() != "lion";
         ++i)
        tap("Next");
    ASSERT_EQ(text_of("Title"), "Lion");
    ASSERT_TRUE(shown("Listen"));
    EXPECT_EQ(text_of("Listen"), "Écouter");
    EXPECT_EQ(book->current_sound_path(), "assets/sounds/animals/lion.ogg");
    // Showing the page and finding the path must not make a player yet, so the pointer is asked
    // for again after the press.
    EXPECT_FALSE(pelko::decouvrir::DecouvrirSoundProbe::player(*book));

    tap("Listen");
    const engine::AudioStreamPlayer* player = pelko::decouvrir::DecouvrirSoundProbe::player(*book);
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->is_playing());
    auto stream = std::dynamic_pointer_cast<engine::AudioStreamFile>(player->get_stream());
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->get_source(), "assets/sounds/animals/lion.ogg");
    EXPECT_EQ(stream->get_format_name(), "ogg");
    EXPECT_GE(stream->get_length(), 0.5);
    EXPECT_LE(stream->get_length(), 3.0);
}

TEST_F(DecouvrirFixture, KeysTurnPagesAndEscapeActsAsBack) {
    add_services();
    Decouvrir* book = open_book();
    ASSERT_TRUE(book);
    key(SDLK_RIGHT);  // the grid ignores the arrows
    EXPECT_EQ(book->mode(), DecouvrirMode::Grid);
    ASSERT_TRUE(book->open_category("vehicules"));
    const int count = book->page_count();
    // More than two pages keep the steps below apart: with two, the last page and the page after
    // the first would both be index 1.
    ASSERT_GT(count, 2);
    key(SDLK_LEFT);
    EXPECT_EQ(book->page_index(), count - 1);
    key(SDLK_RIGHT);
    EXPECT_EQ(book->page_index(), 0);
    key(SDLK_SPACE);
    EXPECT_EQ(book->page_index(), 1);
    key(SDLK_ESCAPE);
    EXPECT_EQ(book->mode(), DecouvrirMode::Grid);
    // A vehicle page is always open: its meta line carries no status.
    ASSERT_TRUE(book->open_category("vehicules"));
    EXPECT_NE(text_of("Characteristics"), "Le texte de cette page reste à trouver.");
    EXPECT_TRUE(shown("Draw"));
}

TEST_F(DecouvrirFixture, TheStartRuleReopensTheSavedPageOrTheGrid) {
    add_services();
    struct Case {
        const char* category;
        int index;
        bool book;
        int expected;  // -1: the last page
    };
    // A saved index is held inside the category: 500 becomes the last page, -2 becomes 0 and 1
    // stays 1. planetes is not among the shipped categories, so the grid opens.
    for (const Case& c : {Case{"vehicules", 500, true, -1}, Case{"vehicules", -2, true, 0},
                          Case{"vehicules", 1, true, 1}, Case{"planetes", 0, false, 0}}) {
        SCOPED_TRACE(c.category + std::string(" ") + std::to_string(c.index));
        gui.tree.set_meta(keys::CATEGORY, c.category);
        gui.tree.set_meta(keys::INDEX, c.index);
        gui.tree.set_meta(keys::BACK_SCENE, pelko::scene_paths::WORLD_MAP);
        Decouvrir* book = open_book();
        ASSERT_TRUE(book);
        EXPECT_EQ(book->mode(), c.book ? DecouvrirMode::Book : DecouvrirMode::Grid);
        if (c.book)
            EXPECT_EQ(book->page_index(), c.expected < 0 ? book->page_count() - 1 : c.expected);
        else
            EXPECT_EQ(text_of("Message"), "");
        // The back path is taken over even when the category is unknown and the grid opens.
        EXPECT_EQ(book->back_scene_path(), pelko::scene_paths::WORLD_MAP);
        // The three values are used up at the start, so a later visit does not jump to an old
        // page.
        for (const char* k : {keys::CATEGORY, keys::INDEX, keys::BACK_SCENE})
            EXPECT_FALSE(gui.tree.has_meta(k)) << k;
    }
    // A name that would climb out of the data folder is no category.
    gui.tree.set_meta(keys::CATEGORY, "../animaux");
    Decouvrir* book = open_book();
    ASSERT_TRUE(book);
    EXPECT_EQ(book->mode(), DecouvrirMode::Grid);
}

TEST_F(DecouvrirFixture, OnlyTheWorldsBackPathLeadsBackToTheWorldDirectly) {
    add_services();
    // The service and the tree name different origins, the title screen in one and the world map
    // in the other. That lets the test see which one the book follows.
    nav->return_scene_path = pelko::scene_paths::TITLE_SCREEN;
    gui.tree.set_meta(keys::BACK_SCENE, pelko::scene_paths::WORLD_MAP);
    Decouvrir* book = open_book();
    ASSERT_TRUE(book);
    EXPECT_EQ(book->mode(), DecouvrirMode::Grid);
    EXPECT_EQ(book->back_scene_path(), pelko::scene_paths::WORLD_MAP);
    // The recorded origin is another scene: Back changes scene itself, past the service.
    engine::LogCapture log;
    tap("Back");
    // The backend lists the scene changes asked of the service, so none may appear here. The log
    // check then rules out a direct change that found no scene.
    EXPECT_TRUE(nav_backend->changes.empty());
    EXPECT_FALSE(log.contains("Scene introuvable"));
}

TEST_F(DecouvrirFixture, WithoutAColouringSceneNoneOfTheSevenValuesIsLeft) {
    add_services(true, false);
    Decouvrir* book = open_book();
    ASSERT_TRUE(book);
    ASSERT_TRUE(book->open_category("animaux"));
    // The swap comes after the page is open, since the book needs the shipped scenes and pages to
    // get there. These roots hold no DRAW scene, as the assert below confirms.
    FixtureFileSystem hidden{engine::FileRoots{PELKO_RES_BUILD_DIR, folder.root() + "/user"}};
    engine::ScopedFileSystem without_colouring{hidden};
    // Answers of exists() are cached, so an earlier yes for DRAW would hide the swapped file
    // system.
    engine::ResourceLoader::clear_exists_cache();
    ASSERT_FALSE(engine::ResourceLoader::exists(pelko::scene_paths::DRAW));
    tap("Draw");
    for (const char* k : kAllRequestValues) EXPECT_FALSE(gui.tree.has_meta(k)) << k;
    EXPECT_EQ(gui.tree.get_current_scene(), book);
    // The no for DRAW must not stay cached either, or later tests with the shipped files would
    // find no colouring scene.
    engine::ResourceLoader::clear_exists_cache();
}

TEST_F(DecouvrirFixture, MetricsOfThreeScreens) {
    using pelko::decouvrir::compute_metrics;
    using pelko::decouvrir::MetricsLevel;
    const auto wide = compute_metrics({1280, 720}, 6);
    EXPECT_EQ(wide.level, MetricsLevel::Normal);
    EXPECT_DOUBLE_EQ(wide.pad, 18);
    EXPECT_DOUBLE_EQ(wide.nav_size.x, 230);
    EXPECT_DOUBLE_EQ(wide.nav_size.y, 54);
    EXPECT_NEAR(wide.category_panel.size.x, 665.6, 1e-9);
    EXPECT_NEAR(wide.category_panel.size.y, 388.8, 1e-9);
    // The panel leaves one pad at each side: 18 + 1244 + 18 = 1280. Its lower edge is at 82 + 548
    // = 630, which leaves 90 below it.
    EXPECT_EQ(wide.book_panel, engine::Rect2(18, 82, 1244, 548));
    EXPECT_DOUBLE_EQ(wide.content, 1164);
    EXPECT_DOUBLE_EQ(wide.page_min, 380);
    EXPECT_DOUBLE_EQ(wide.text_width, 370);
    EXPECT_DOUBLE_EQ(wide.picture_min_width, 360);
    EXPECT_DOUBLE_EQ(wide.picture_min_height, 300);
    EXPECT_EQ(wide.columns, 3);
    EXPECT_NEAR(wide.grid_side, 179.2, 1e-9);

    const auto small = compute_metrics({800, 480}, 6);
    EXPECT_TRUE(small.compact);
    EXPECT_EQ(small.level, MetricsLevel::Tiny);
    EXPECT_DOUBLE_EQ(small.pad, 12);
    EXPECT_DOUBLE_EQ(small.nav_size.x, 144);
    EXPECT_DOUBLE_EQ(small.nav_size.y, 44);
    EXPECT_NEAR(small.category_panel.size.x, 576, 1e-9);
    EXPECT_NEAR(small.category_panel.size.y, 297.6, 1e-9);
    EXPECT_DOUBLE_EQ(small.book_panel.position.y, 62);
    EXPECT_NEAR(small.book_panel.size.y, 357.8, 1e-9);
    EXPECT_DOUBLE_EQ(small.content, 738);
    EXPECT_NEAR(small.page_max, 349.44, 1e-9);
    EXPECT_NEAR(small.page_min, 250.92, 1e-9);
    EXPECT_NEAR(small.text_width, 240.92, 1e-9);
    EXPECT_DOUBLE_EQ(small.picture_min_height, 150);
    EXPECT_DOUBLE_EQ(small.grid_side, 156);

    const auto phone = compute_metrics({390, 844}, 6);
    EXPECT_EQ(phone.level, MetricsLevel::Dense);
    EXPECT_EQ(phone.columns, 1);
    EXPECT_DOUBLE_EQ(phone.grid_side, 96);
    EXPECT_DOUBLE_EQ(phone.category_panel.size.x, 320);
    // Being higher than wide is not enough to count as tall: 390 by 844 does not, while 800 by
    // 1280 below does.
    EXPECT_FALSE(phone.tall);

    // A tablet held upright: two columns of large pictures fill most of the height, and
    // every text is large enough to read from further away.
    const auto tall = compute_metrics({800, 1280}, 6);
    EXPECT_TRUE(tall.tall);
    EXPECT_EQ(tall.columns, 2);
    // Two columns of 280 take 560 of the 800 width, and the three rows for six categories take 840
    // of the 1280 height, before any gaps.
    EXPECT_GE(tall.grid_side, 280);
    EXPECT_GE(tall.category_panel.size.y, 0.7 * 1280);
    EXPECT_GE(tall.category_panel.size.x, 0.9 * 800);
    for (int font : {tall.button_font, tall.message_font, tall.title_font,
                     tall.characteristics_font, tall.meta_font, tall.missing_font})
        EXPECT_GE(font, 20);

    // The screen lays itself out with them, and no button is smaller than a finger.
    Decouvrir* book = open_book({800, 480});
    ASSERT_TRUE(book);
    EXPECT_EQ(book->metrics().level, MetricsLevel::Tiny);
    ASSERT_TRUE(book->open_category("animaux"));
    gui.layout();
    // At this size nav_size.y is 44, as checked above, yet the laid-out buttons must be at least
    // 64 high. The metrics alone therefore do not give the final button height.
    for (const char* name : {"Back", "Previous", "Next", "Draw"})
        EXPECT_GE(node(name)->get_size().y, 64.0) << name;

    // A narrow phone keeps one column of full-size buttons and scrolls it.
    book = open_book({360, 640});
    ASSERT_TRUE(book);
    gui.layout();
    EXPECT_GE(node("Category_objets")->get_size().x, 96.0);
    auto* scroll = node<engine::ScrollContainer>("CategoryScroll");
    ASSERT_TRUE(scroll);
    // A scroll range above 0 means the column is higher than its frame, so the buttons were not
    // shrunk to make all six fit.
    EXPECT_GT(scroll->get_max_scroll().y, 0.0);

    // A phone held sideways: the chooser stands beside the back button and shows its two
    // rows whole.
    for (const engine::Vector2 size : {engine::Vector2(640, 360), engine::Vector2(800, 360)}) {
        book = open_book(size);
        ASSERT_TRUE(book);
        gui.layout();
        const engine::Rect2 back = node("Back")->get_global_rect();
        const engine::Rect2 panel = node("CategoryPanel")->get_global_rect();
        EXPECT_FALSE(back.intersects(panel)) << size.x;
        EXPECT_LE(panel.end().y, size.y) << size.x;
        EXPECT_EQ(node<engine::ScrollContainer>("CategoryScroll")->get_max_scroll().y, 0.0)
            << size.x;
    }
}

// The road a child takes: the home card, the loading screen, two animal pages, "Dessiner",
// the colouring game's way back by a direct change, and Back home twice.
TEST_F(DecouvrirFixture, FromTheHomeCardThroughAPageToDrawingAndBack) {
    loc = gui.add<pelko::PelkoLocalization>();
    nav = gui.add<pelko::NavigationContext>();
    ASSERT_TRUE(open_home());
    tap("BtnDiscover");
    // Waiting for the loading screen first shows that the card goes through it; a wait for the
    // book alone would miss that.
    EXPECT_TRUE(wait_for_scene<pelko::LoadingScreen>());
    Decouvrir* book = wait_for_scene<Decouvrir>();
    ASSERT_TRUE(book) << gui.tree.get_current_scene()->get_name();
    EXPECT_EQ(book->back_scene_path(), pelko::scene_paths::TITLE_SCREEN);
    tap("Category_animaux");
    tap("Next");
    tap("Next");
    EXPECT_EQ(text_of("Characteristics"), "Le texte de cette page reste à trouver.");
    EXPECT_EQ(text_of("Meta"), "Rencontré – texte à trouver | Amérique du Sud | Rivière");
    tap("Previous");
    tap("Previous");
    EXPECT_EQ(text_of("Meta"), "Texte obtenu | Monde | Jardin");
    EXPECT_NE(text_of("Characteristics").find("- Elle fabrique du miel."), std::string::npos);
    tap("Next");
    tap("Next");
    // Index 2, after Abeille and Âne. It is kept to compare with the request and with the page
    // that opens after the way back.
    const int page = book->page_index();

    // The text of this page is still locked, so the tap also shows that drawing does not need the
    // text to be found.
    tap("Draw");
    // The request has two parts: what to colour (id, picture, item) and how to return (the book's
    // scene, category and index). The book's own values stay in the tree for its next start.
    EXPECT_EQ(gui.tree.get_meta("coloring_animal_id").as_string(), "anguille_electrique");
    EXPECT_EQ(gui.tree.get_meta("coloring_image_path").as_string(),
              "assets/coloriages/anguille_electrique.png");
    EXPECT_EQ(gui.tree.get_meta("coloring_item").dictionary().get("id").as_string(),
              "anguille_electrique");
    EXPECT_EQ(gui.tree.get_meta("drawing_return_scene_path").as_string(),
              pelko::scene_paths::DISCOVER);
    EXPECT_EQ(gui.tree.get_meta(keys::CATEGORY).as_string(), "animaux");
    EXPECT_EQ(gui.tree.get_meta(keys::INDEX).as_int(-1), page);
    auto* loading = wait_for_scene<pelko::LoadingScreen>();
    ASSERT_TRUE(loading);
    EXPECT_EQ(loading->target_scene_path, pelko::scene_paths::DRAW);
    EXPECT_NE(loading->title_text().find("Dessiner"), std::string::npos) << loading->title_text();

    // The colouring game comes back by a direct change, which starts the book afresh.
    for (const char* k : {"coloring_image_path", "coloring_animal_id", "coloring_item",
                          "drawing_return_scene_path"})
        gui.tree.remove_meta(k);
    // The test has just removed four values in place of the colouring game. The three return keys
    // remain, and the new book reads them for its category, page and back path.
    book = open_book();
    ASSERT_TRUE(book);
    EXPECT_EQ(book->mode(), DecouvrirMode::Book);
    EXPECT_EQ(book->category(), "animaux");
    EXPECT_EQ(book->page_index(), page);
    EXPECT_EQ(text_of("Title"), "Anguille électrique");
    // The origin survives the round trip, because the request stored the back path beside the
    // category and the index.
    EXPECT_EQ(book->back_scene_path(), pelko::scene_paths::TITLE_SCREEN);
    // The first Back closes the page and shows the grid, the second leaves for the recorded
    // origin.
    tap("Back");
    tap("Back");
    EXPECT_TRUE(wait_for_scene<pelko::TitleScreen>());
}

}  // namespace
}  // namespace pelko_test
