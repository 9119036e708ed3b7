// The colouring screen in its scene: start-up with and without a request, the way back, the
// chooser's pages and marks, the reset prompt, the language switch and the autosave.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/io/file_system.h"
#include "game/data/animal_gameplay_database.h"
#include "game/data/content_registry.h"
#include "tests/game/drawing/dessiner_fixture.h"

namespace pelko_test {
namespace {

using pelko::Dessiner;
namespace paths = pelko::scene_paths;

// A macro and not a helper function, because ASSERT_TRUE only returns from the function it is
// expanded in. Inside a helper it would leave the helper and the test would run on without its
// content.
#define REQUIRE_CONTENT() ASSERT_TRUE(coloring_content_built()) << "contenu non construit"

// Reads the mark from the card's "normal" style: a left border of at least 3 counts as marked. A
// missing card or style box gives false, so only a true answer proves that the card is there.
bool card_marked(engine::Button* card) {
    auto box = card ? card->get_theme_stylebox("normal") : nullptr;
    return box && box->border_width_left >= 3.0;
}

TEST_F(DessinerFixture, FromHomeTheFirstAnimalLoadsTheChooserOpensMarkedAndBackGoesHome) {
    REQUIRE_CONTENT();
    add_services();
    // With a return path in the navigation service and no return request on the tree, the button
    // reads "Menu". The request cases further down get "Retour" instead.
    nav->return_scene_path = paths::TITLE_SCREEN;
    Dessiner* d = open_drawing();
    ASSERT_TRUE(d);
    ASSERT_FALSE(d->catalog().visible().empty());
    EXPECT_EQ(d->catalog().current_category(), "animaux");
    EXPECT_EQ(d->selected_coloring_path(), d->catalog().visible().front().path);
    // Stops here when no page is loaded, since the next line reads through it.
    ASSERT_TRUE(area()->model().page());
    EXPECT_EQ(area()->model().page()->source_path, d->selected_coloring_path());
    EXPECT_TRUE(visible("AnimalSelectionOverlay"));
    EXPECT_EQ(text_of("PageLabel"), "Page 1 / " + std::to_string(d->catalog().page_count()));
    EXPECT_TRUE(card_marked(node<engine::Button>("Card_0")));
    EXPECT_FALSE(card_marked(node<engine::Button>("Card_1")));
    EXPECT_EQ(d->current_tool(), "pen");
    EXPECT_EQ(d->selected_color_index(), 0);
    EXPECT_EQ(text_of("BackButton"), "Menu");
    tap("CloseButton");
    EXPECT_FALSE(visible("AnimalSelectionOverlay"));
    tap("BackButton");
    ASSERT_FALSE(nav_backend->changes.empty());
    // Going back passes through the loading screen: the last scene change names that screen, and
    // the real destination waits in the pending load, which the next line takes out.
    EXPECT_EQ(nav_backend->changes.back(), paths::LOADING_SCREEN);
    EXPECT_EQ(nav->consume_pending_scene_load().get("path").as_string(), paths::TITLE_SCREEN);
}

// Looks at what the screen has settled on and does not press the button. With no request on the
// tree the return path is the world map and the navigation flag stays true; it turns false only in
// the cases that set "drawing_return_scene_path".
TEST_F(DessinerFixture, WithoutNavigationBackChangesStraightToTheWorldMap) {
    REQUIRE_CONTENT();
    add_services(true, false);
    Dessiner* d = open_drawing();
    ASSERT_TRUE(d);
    EXPECT_EQ(text_of("BackButton"), "Menu");
    EXPECT_EQ(d->return_scene_path(), paths::WORLD_MAP);
    EXPECT_TRUE(d->uses_navigation_return());
}

// One start-up request and what the screen must make of it. A null `image` or `animal` means that
// the key is not set at all, while `return_scene` is set in each row. `warnings` counts the
// refused values: the third row gives a bad picture and a bad id, hence 2, and falls back to the
// first template with the chooser open.
struct RequestCase {
    const char* name;
    const char* image;
    const char* animal;
    const char* return_scene;
    const char* expect_path;  // "" = the first template
    const char* expect_category;
    bool chooser_open;
    int warnings;
};

// Runs without add_services, so the requests must be honoured from the tree's metadata alone. The
// rows share one tree, and each starts by removing the scene left by the row before.
TEST_F(DessinerFixture, RequestsFollowTheirRules) {
    REQUIRE_CONTENT();
    const RequestCase cases[] = {
        {"animal id", nullptr, "cochon", paths::COUNTING, "assets/coloriages/cochon.png", "animaux",
         false, 0},
        {"coloured picture", "assets/Animaux coloriers/mouton.png", nullptr, paths::DISCOVER,
         "assets/coloriages/mouton.png", "animaux", false, 0},
        {"refused and unknown", "assets/Animaux coloriers/dragon_bleu.png", "dragon_bleu",
         paths::SHADOWS, "", "animaux", true, 2},
        {"only the return", nullptr, nullptr, paths::SHADOWS, "", "animaux", true, 0},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Node* old = gui.tree.get_current_scene();
        if (old) gui.tree.get_root()->remove_child(old);
        // A null value leaves the key unset, so the row depends on the previous visit having taken
        // its keys off the tree. The loop over the four keys at the end checks exactly that; a key
        // left behind would leak into the next row.
        if (c.image) gui.tree.set_meta("coloring_image_path", std::string(c.image));
        if (c.animal) gui.tree.set_meta("coloring_animal_id", std::string(c.animal));
        gui.tree.set_meta("coloring_item", engine::Dictionary{{"id", "x"}});
        gui.tree.set_meta("drawing_return_scene_path", std::string(c.return_scene));
        // Must exist before the screen opens, because the warnings counted below are written
        // during start-up. Being local to the loop, it starts empty for each row.
        engine::LogCapture log;
        Dessiner* d = open_drawing();
        ASSERT_TRUE(d);
        int warnings = 0;
        // Counts only lines that begin with "dessiner: "; rfind with position 0 can match nowhere
        // but at the start. Lines from other parts of the program do not disturb the count.
        for (const auto& line : log.lines())
            if (line.text.rfind("dessiner: ", 0) == 0) ++warnings;
        EXPECT_EQ(warnings, c.warnings);
        // An empty `expect_path` stands for the first visible template, looked up at run time so
        // that the test does not depend on which picture comes first.
        const std::string expected =
            *c.expect_path ? c.expect_path : d->catalog().visible().front().path;
        EXPECT_EQ(d->selected_coloring_path(), expected);
        EXPECT_EQ(d->catalog().current_category(), c.expect_category);
        EXPECT_EQ(visible("AnimalSelectionOverlay"), c.chooser_open);
        EXPECT_EQ(d->return_scene_path(), c.return_scene);
        EXPECT_FALSE(d->uses_navigation_return());
        EXPECT_EQ(text_of("BackButton"), "Retour");
        // All four keys go, including the refused picture and id of the third row and
        // "coloring_item", which has no effect on the values checked here.
        for (const char* key : {"coloring_image_path", "coloring_animal_id", "coloring_item",
                                "drawing_return_scene_path"})
            EXPECT_FALSE(gui.tree.has_meta(key)) << key;
    }
}

// Sets a blank picture path beside a valid vehicle id. The id decides the category and is taken
// off the tree; the blank string counts as no request, so it neither blocks the id nor gets
// removed. A vehicle leaves the current animal id empty.
TEST_F(DessinerFixture, AVehicleIdOpensItsCategoryAndABlankValueStaysOnTheTree) {
    REQUIRE_CONTENT();
    // The id is taken from the registry and not written out, so the test holds whatever the first
    // vehicle is.
    const engine::Array vehicles = pelko::ContentRegistry::drawing_items_for_category("vehicules");
    ASSERT_FALSE(vehicles.empty());
    const std::string id = vehicles[0].dictionary().get("id").as_string();
    gui.tree.set_meta("coloring_animal_id", id);
    gui.tree.set_meta("coloring_image_path", std::string("   "));
    Dessiner* d = open_drawing();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->catalog().current_category(), "vehicules");
    EXPECT_FALSE(visible("AnimalSelectionOverlay"));
    EXPECT_TRUE(gui.tree.has_meta("coloring_image_path"));
    EXPECT_FALSE(gui.tree.has_meta("coloring_animal_id"));
    EXPECT_EQ(d->current_animal_id(), "");
}

// Takes its expected numbers from the catalogue, so it holds for the built content whatever its
// size. The exact borders between one page and two are pinned by the small catalogues below.
TEST_F(DessinerFixture, PagesOfTheChooserAndItsArrows) {
    REQUIRE_CONTENT();
    add_services();
    Dessiner* d = open_drawing();
    ASSERT_TRUE(d);
    const int count = d->catalog().page_count();
    // This local hides the fixture's visible() helper for the rest of the test.
    const size_t visible = d->catalog().visible().size();
    auto* prev = node<engine::Button>("PreviousPageButton");
    auto* next = node<engine::Button>("NextPageButton");
    ASSERT_TRUE(prev && next);
    EXPECT_TRUE(prev->is_disabled());
    EXPECT_EQ(next->is_disabled(), count <= 1);
    // A page holds at most 12 cards here: 30 choices give 12 on the first page, 5 choices give 5.
    EXPECT_EQ(node("AnimalsGrid")->get_child_count(), int(std::min<size_t>(visible, 12)));
    if (count > 1) {
        tap(next);
        EXPECT_EQ(text_of("PageLabel"), "Page 2 / " + std::to_string(count));
        EXPECT_FALSE(prev->is_disabled());
        tap(prev);
        EXPECT_EQ(text_of("PageLabel"), "Page 1 / " + std::to_string(count));
    }
}

/// The screen over a resource folder of its own: the built one, except that the animal data
/// holds only the first `count` colourable animals and no other category has pictures.
struct SmallCatalogueFixture : DessinerFixture {
    // Declared before `use_small`, which is built from it. Members are destroyed in reverse order,
    // so the scope ends before the file system it was given goes away.
    std::optional<engine::PosixFileSystem> small;
    std::optional<engine::ScopedFileSystem> use_small;

    // Builds a resource tree of links to the built content with a shortened animal list, points
    // the file system at it, and opens the screen. The folder is named after `count`, and making a
    // link that already exists throws, so use a given count once per test. Returns null when the
    // animal data cannot be read.
    pelko::Dessiner* open_with_animals(size_t count) {
        namespace stdfs = std::filesystem;
        const stdfs::path built = PELKO_RES_BUILD_DIR;
        const stdfs::path res = folder.root() + "/res_" + std::to_string(count);
        // Links the entries of `from` into a real folder `to`, apart from the names in `kept_out`.
        // Those are either left out for good or built as real folders by a later call.
        auto link_all_but = [](const stdfs::path& from, const stdfs::path& to,
                               std::initializer_list<const char*> kept_out) {
            stdfs::create_directories(to);
            for (const auto& e : stdfs::directory_iterator(from)) {
                const std::string name = e.path().filename().string();
                if (std::find(kept_out.begin(), kept_out.end(), name) == kept_out.end())
                    stdfs::create_directory_symlink(e.path(), to / name);
            }
        };
        // "assets" and "data" are held back here so that they become real folders of their own. If
        // "data" were a link, the animal file written below would land in the built content and
        // overwrite it for the other tests.
        link_all_but(built, res, {"assets", "data"});
        // Without these folders the choices of the other categories have no picture, which leaves
        // the animals as the only source of cards.
        link_all_but(built / "assets", res / "assets", {"Véhicules", "habits", "Musique"});
        link_all_but(built / "data", res / "data", {"animals"});
        // Read before `use_small` is reset further down, so a second call in the same test starts
        // from the list that the first one shortened. Successive counts must therefore go down, as
        // 13, 12, 0 do; going up would run out of animals.
        const auto text = engine::files().read_text(pelko::AnimalGameplayDatabase::DATA_PATH);
        EXPECT_TRUE(text);
        if (!text) return nullptr;
        const engine::Array all =
            engine::json_parse(*text).value.dictionary().get("animals").array();
        engine::Array kept;
        for (const engine::Variant& v : all) {
            const std::string file = v.dictionary().get("image_path").as_string();
            // Keeps what follows the last slash: "assets/Animaux coloriers/mouton.png" gives
            // "mouton.png". With no slash, rfind gives npos, adding 1 wraps to 0, and the whole
            // string is kept.
            const std::string name = file.substr(file.rfind('/') + 1);
            // An animal counts only if both its coloured picture and a template of the same file
            // name exist in the built content. Otherwise the catalogue could end up with fewer
            // choices than `count`.
            if (kept.size() < count && stdfs::exists(built / file) &&
                stdfs::exists(built / "assets/coloriages" / name))
                kept.push_back(v);
        }
        // Fails when the content has too few such animals, which would make the page counts below
        // meaningless.
        EXPECT_EQ(kept.size(), count) << "trop peu d'animaux a colorier";
        stdfs::create_directories(res / "data/animals");
        std::ofstream(res / "data/animals/animal_gameplay_data.json")
            << engine::json_write(engine::Dictionary{{"version", 1}, {"animals", kept}});

        // The old screen goes first, while the files and caches it was opened with are still in
        // place.
        if (engine::Node* old = gui.tree.get_current_scene())
            gui.tree.get_root()->remove_child(old);
        // The scope ends before emplace destroys the file system it was built from; the new scope
        // is then made on the new one.
        use_small.reset();
        small.emplace(engine::FileRoots{res.string(), folder.root() + "/user"});
        use_small.emplace(*small);
        // These caches outlive a screen and may hold answers from the previous resource folder.
        // They are emptied after the switch and before opening, so that the screen reads the new
        // catalogue.
        engine::ResourceLoader::clear_exists_cache();
        engine::SceneLoader::clear_cache();
        pelko::ContentRegistry::clear_caches();
        pelko::AnimalGameplayDatabase::reset_process_cache();
        pelko::PelkoTextureCache::clear();
        return open_drawing();
    }
    // The body runs before the members are destroyed, so the scene leaves while the small file
    // system is still in place. The caches are emptied so that a later test in the same process
    // does not meet the shortened animal list.
    ~SmallCatalogueFixture() override {
        if (engine::Node* scene = gui.tree.get_current_scene())
            gui.tree.get_root()->remove_child(scene);
        pelko::ContentRegistry::clear_caches();
        pelko::AnimalGameplayDatabase::reset_process_cache();
    }
};

// Opens the screen on three catalogues in turn and taps both arrows in each, enabled or not, to
// show that a disabled one does nothing.
TEST_F(SmallCatalogueFixture, ThirteenTwelveAndNoChoiceGiveTheirPagesAndArrows) {
    REQUIRE_CONTENT();
    add_services();
    struct Case {
        size_t choices;
        const char* first_label;
        bool next_enabled;
        int cards;
    };
    // The cases sit around the page size of 12: 13 choices need a second page for one card, 12
    // fill a single page exactly, and an empty catalogue still reads "Page 1 / 1".
    const Case cases[] = {
        {13, "Page 1 / 2", true, 12}, {12, "Page 1 / 1", false, 12}, {0, "Page 1 / 1", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.choices) + " choix");
        Dessiner* d = open_with_animals(c.choices);
        ASSERT_TRUE(d);
        ASSERT_EQ(d->catalog().visible().size(), c.choices);
        EXPECT_TRUE(visible("AnimalSelectionOverlay"));
        auto* prev = node<engine::Button>("PreviousPageButton");
        auto* next = node<engine::Button>("NextPageButton");
        ASSERT_TRUE(prev && next);
        EXPECT_EQ(text_of("PageLabel"), c.first_label);
        EXPECT_TRUE(prev->is_disabled());
        EXPECT_EQ(next->is_disabled(), !c.next_enabled);
        EXPECT_EQ(node("AnimalsGrid")->get_child_count(), c.cards);
        // Disabled arrows change nothing.
        tap(prev);
        tap(next);
        // The tap on the disabled left arrow changed nothing and the tap on the right one moved
        // on, so the screen is now on the last page with its single card. One more tap to the
        // right must stay there.
        if (c.choices == 13) {
            EXPECT_EQ(text_of("PageLabel"), "Page 2 / 2");
            EXPECT_FALSE(prev->is_disabled());
            EXPECT_TRUE(next->is_disabled());
            EXPECT_EQ(node("AnimalsGrid")->get_child_count(), 1);
            tap(next);
            EXPECT_EQ(text_of("PageLabel"), "Page 2 / 2");
            tap(prev);
            EXPECT_EQ(text_of("PageLabel"), "Page 1 / 2");
            EXPECT_EQ(node("AnimalsGrid")->get_child_count(), 12);
        } else {
            EXPECT_EQ(text_of("PageLabel"), c.first_label);
            EXPECT_EQ(node("AnimalsGrid")->get_child_count(), c.cards);
        }
        if (c.choices == 0) {
            // Nothing to choose: no category, no template on the canvas.
            EXPECT_EQ(node("CategoryRow")->get_child_count(), 0);
            EXPECT_EQ(d->selected_coloring_path(), "");
            EXPECT_FALSE(area()->model().page());
            tap("CloseButton");
            stroke();
            step(0.5);
            // With no template there is no choice to save a drawing under, so even after the
            // autosave delay nothing may be waiting.
            EXPECT_FALSE(d->save_pending());
        } else {
            EXPECT_EQ(d->selected_coloring_path(), d->catalog().visible().front().path);
        }
    }
}

// A card carries a path, a choice id and an animal id, tried in that order until one leads to a
// template. The probe hands over combinations directly, so that the first ones can be made to
// fail.
TEST_F(DessinerFixture, ACardPressFallsBackFromPathToChoiceIdToAnimalId) {
    REQUIRE_CONTENT();
    add_services();
    Dessiner* d = open_drawing();
    ASSERT_TRUE(d);
    const std::string first = d->selected_coloring_path();
    const pelko::ColoringChoice* pig = d->catalog().by_id("animaux:cochon");
    const pelko::ColoringChoice* sheep = d->catalog().by_id("mouton");
    ASSERT_TRUE(pig && sheep);
    const std::string pig_path = pig->path, sheep_path = sheep->path;
    const std::string lost = "assets/coloriages/disparu.png";
    struct Case {
        std::string path, choice_id, animal_id;
        std::string expect;   // "" = the template stays
        const char* warning;  // the last "dessiner:" line, or null
    };
    // Row one: the path wins although both ids name the sheep. Row two: the path is lost and the
    // choice id gives the pig. Row three: only the animal id is left. Row four: the unknown choice
    // id is logged, and the animal id still succeeds. In the last two rows nothing matches and the
    // template stays.
    const Case cases[] = {
        {pig_path, "animaux:mouton", "mouton", pig_path, nullptr},
        {lost, "animaux:cochon", "mouton", pig_path, nullptr},
        {"", "", "mouton", sheep_path, nullptr},
        {lost, "animaux:disparu", "cochon", pig_path,
         "dessiner: aucun coloriage trouve pour choice_id: animaux:disparu"},
        {lost, "animaux:disparu", "disparu", "",
         "dessiner: coloriage non charge depuis la miniature."},
        {"", "", "", "", "dessiner: coloriage non charge depuis la miniature."},
    };
    // Carried from row to row: the last two rows expect the pig that the fourth one loaded.
    std::string current = first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " | " + c.choice_id + " | " + c.animal_id);
        tap("ChooseAnimalButton");
        ASSERT_TRUE(visible("AnimalSelectionOverlay"));
        engine::LogCapture log;
        pelko::DessinerProbe::press_card(*d, c.path, c.choice_id, c.animal_id);
        EXPECT_FALSE(visible("AnimalSelectionOverlay"));
        // The load waits for the next frame, so the card's press feedback is seen first.
        EXPECT_EQ(d->selected_coloring_path(), current);
        gui.frame();
        if (!c.expect.empty()) current = c.expect;
        EXPECT_EQ(d->selected_coloring_path(), current);
        ASSERT_TRUE(area()->model().page());
        EXPECT_EQ(area()->model().page()->source_path, current);
        // Only the last matching line is compared, because one press may log a failed step before
        // its final result. A row with a null warning expects no such line at all.
        std::string last;
        for (const auto& line : log.lines())
            if (line.text.rfind("dessiner: ", 0) == 0) last = line.text;
        EXPECT_EQ(last, c.warning ? c.warning : "");
    }
}

// Follows the card picture cache through page turns. 24 pictures are two pages of 12, so a third
// page must push one whole page out.
TEST_F(DessinerFixture, TheScreenKeepsOnlyTheTwentyFourCardPicturesLastUsed) {
    REQUIRE_CONTENT();
    add_services();
    Dessiner* d = open_drawing();
    ASSERT_TRUE(d);
    // Three full pages are needed; with fewer choices the third page would not evict all of the
    // first.
    ASSERT_GE(d->catalog().visible().size(), 36u);
    // The template paths of one page, counted from 0: page 1 covers indices 12 to 23. The upper
    // bound is cut to the list's size for a short last page.
    auto page_paths = [&](int page) {
        std::vector<std::string> out;
        const auto& all = d->catalog().visible();
        for (size_t i = size_t(page) * 12; i < std::min(all.size(), size_t(page + 1) * 12); ++i)
            out.push_back(all[i].path);
        return out;
    };
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The cards on show must keep their textures when the cache lets others go.
    auto cards_show_pictures = [&] {
        for (engine::Node* card : node("AnimalsGrid")->get_children()) {
            auto* icon = dynamic_cast<engine::TextureRect*>(card->get_node("Icon"));
            if (!icon || !icon->get_texture()) return false;
        }
        return true;
    };
    EXPECT_EQ(pelko::DessinerProbe::cached_cards(*d), page_paths(0));
    tap("NextPageButton");
    // The list runs from the least to the most recently used, so the newly opened page is at its
    // end.
    EXPECT_EQ(pelko::DessinerProbe::cached_cards(*d), join(page_paths(0), page_paths(1)));
    // A third page pushes out the least recently used: the first page.
    tap("NextPageButton");
    EXPECT_EQ(pelko::DessinerProbe::cached_cards(*d), join(page_paths(1), page_paths(2)));
    EXPECT_EQ(pelko::DessinerProbe::cached_pictures(*d), 24u);
    EXPECT_TRUE(cards_show_pictures());
    // Back through the second page to the first: the third is now the least recent and goes.
    tap("PreviousPageButton");
    tap("PreviousPageButton");
    // From pages 1 and 2 (counted from 0), going back to page 1 renews it and gives 2, 1; loading
    // page 0 then drops page 2 and leaves 1, 0.
    EXPECT_EQ(pelko::DessinerProbe::cached_cards(*d), join(page_paths(1), page_paths(0)));
    EXPECT_EQ(pelko::DessinerProbe::cached_pictures(*d), 24u);
    EXPECT_TRUE(cards_show_pictures());
}

TEST_F(DessinerFixture, ResetKeepsOnGarderAndOnEffacerClearsAndDeletesAtOnce) {
    REQUIRE_CONTENT();
    add_services();
    Dessiner* d = open_drawing();
    ASSERT_TRUE(d);
    tap("CloseButton");
    const pelko::ColoringChoice c = d->catalog().choice_for_path(d->selected_coloring_path());
    // Puts a drawing on disk first. Without the three checks that follow, the later ones for
    // deleted files could pass with nothing ever written.
    stroke();
    step(0.5);
    ASSERT_TRUE(user_file(layer_file(c.choice_id, c.path)));
    ASSERT_TRUE(user_file(thumb_file(c.choice_id, c.path)));
    ASSERT_TRUE(pelko::SaveGame::get_coloring_drawings().has(c.choice_id));

    tap("ClearButton");
    EXPECT_TRUE(visible("ResetConfirmOverlay"));
    EXPECT_EQ(text_of("PromptLabel"), "Effacer ?");
    tap("CancelClearButton");
    EXPECT_FALSE(visible("ResetConfirmOverlay"));
    EXPECT_TRUE(area()->has_player_drawing());

    tap("ClearButton");
    tap("ConfirmClearButton");
    // No time is stepped after the confirmation: canvas, layer file, thumbnail and save entry must
    // be gone right away and not wait for the autosave delay.
    EXPECT_FALSE(area()->has_player_drawing());
    EXPECT_FALSE(user_file(layer_file(c.choice_id, c.path)));
    EXPECT_FALSE(user_file(thumb_file(c.choice_id, c.path)));
    EXPECT_FALSE(pelko::SaveGame::get_coloring_drawings().has(c.choice_id));
}

TEST_F(DessinerFixture, SwitchingLanguageWithTheChooserOpenRetextsItAtOnce) {
    REQUIRE_CONTENT();
    add_services();
    ASSERT_TRUE(open_drawing());
    EXPECT_EQ(text_of("TitleLabel"), "Choisis un dessin");
    EXPECT_EQ(text_of("Category_animaux"), "Animaux");
    // No frame is run after the switch, so the texts must change within this call.
    loc->set_locale("sq");
    EXPECT_EQ(text_of("TitleLabel"), "Zgjidh vizatimin");
    EXPECT_EQ(text_of("Category_animaux"), "Kafshët");
    // Only the start is compared, as the number of pages depends on the content.
    EXPECT_EQ(text_of("PageLabel").rfind("Faqja 1 / ", 0), 0u) << text_of("PageLabel");
}

// Shows that the save delay restarts with each stroke, then that a new visit brings the layer
// back.
TEST_F(DessinerFixture, StrokesAreSavedOnceAfterTheLastAndRestoredOnReopening) {
    REQUIRE_CONTENT();
    add_services();
    Dessiner* d = open_drawing();
    ASSERT_TRUE(d);
    tap("CloseButton");
    const pelko::ColoringChoice c = d->catalog().choice_for_path(d->selected_coloring_path());
    const std::string layer = layer_file(c.choice_id, c.path);
    // The strokes fall at 0, 0.2 and 0.4 s, and the last check comes at 0.6 s. A delay counted
    // from the first stroke would have written the file by then.
    for (int i = 0; i < 3; ++i) {
        stroke(30.0 * i);
        step(0.2);
        EXPECT_FALSE(user_file(layer)) << "stroke " << i;
    }
    // Now 0.4 s have passed since the last stroke, and the file is there. The delay thus lies
    // above 0.2 s and at most at 0.4 s.
    step(0.2);
    EXPECT_TRUE(user_file(layer));
    EXPECT_FALSE(d->save_pending());
    // Taken before the scene is removed, as the reference for the restored layer.
    const engine::Image painted = area()->export_current_color_layer_image(0);

    // A new visit restores the colour layer from the file.
    gui.tree.get_root()->remove_child(gui.tree.get_current_scene());
    Dessiner* again = open_drawing();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->selected_coloring_path(), c.path);
    EXPECT_TRUE(area()->has_player_drawing());
    const engine::Image restored = area()->export_current_color_layer_image(0);
    ASSERT_EQ(restored.width(), painted.width());
    // Samples one pixel in 16, every fourth in both directions, and compares only whether it is
    // painted, not its colour.
    int same = 0, painted_pixels = 0;
    for (int y = 0; y < painted.height(); y += 4)
        for (int x = 0; x < painted.width(); x += 4)
            if (painted.get_pixel(x, y).a > 0.5) {
                ++painted_pixels;
                if (restored.get_pixel(x, y).a > 0.5) ++same;
            }
    ASSERT_GT(painted_pixels, 0);
    // Allows for small losses on the way through the file: of 100 painted samples, at least 91
    // must come back.
    EXPECT_GT(same, painted_pixels * 9 / 10);
}

// A fill spreads over time, and its save must wait until the spreading ends. Undoing back to an
// empty canvas must then remove the saved drawing instead of storing a blank one.
TEST_F(DessinerFixture, AFillWaitsForTheRevealAndUndoToBlankDeletes) {
    REQUIRE_CONTENT();
    add_services();
    Dessiner* d = open_drawing();
    ASSERT_TRUE(d);
    tap("CloseButton");
    const pelko::ColoringChoice c = d->catalog().choice_for_path(d->selected_coloring_path());
    const std::string thumb = thumb_file(c.choice_id, c.path);
    tap("FillButton");
    EXPECT_EQ(d->current_tool(), "fill");
    // The tap positions come from the canvas rectangle, which has to be laid out first.
    gui.layout();
    const engine::Rect2 r = area()->get_global_rect();
    // The first of a few spots that lies in a region (the paper around the picture is one).
    for (double f : {0.5, 0.2, 0.8, 0.1, 0.9}) {
        // The same share is used for both axes, so the spots lie on the canvas diagonal, beginning
        // at the centre.
        gui.tap(r.position + r.size * f);
        gui.frame();
        if (area()->is_paint_spreading()) break;
    }
    ASSERT_TRUE(area()->is_paint_spreading());
    // 0.5 s is enough to save a stroke in the tests above, but not a fill; after 0.9 s in all the
    // thumbnail exists.
    step(0.5);
    EXPECT_FALSE(user_file(thumb));
    step(0.4);
    EXPECT_TRUE(user_file(thumb));
    tap("UndoButton");
    step(0.5);
    EXPECT_FALSE(area()->has_player_drawing());
    EXPECT_FALSE(user_file(thumb));
    EXPECT_FALSE(pelko::SaveGame::get_coloring_drawings().has(c.choice_id));
}

// Compares all four edges with half a pixel of slack for rounding: a right edge at 100.4 still
// fits in 100.
bool inside(const engine::Rect2& inner, const engine::Rect2& outer) {
    return inner.position.x >= outer.position.x - 0.5 &&
           inner.position.y >= outer.position.y - 0.5 && inner.end().x <= outer.end().x + 0.5 &&
           inner.end().y <= outer.end().y + 0.5;
}

TEST_F(DessinerFixture, LayoutAtEachTargetSize) {
    REQUIRE_CONTENT();
    add_services();
    // A zero in `canvas`, `panel` or `card` means that the exact value is not pinned for that
    // size; the general checks still apply. At 1280 x 720 the card is (921.6 - 72 - 70) / 6, about
    // 129.93.
    struct Case {
        engine::Vector2 size;
        engine::Vector2 canvas;  // 0: not pinned
        engine::Vector2 panel;
        int columns;
        double card;
    };
    // Three rows of 128 px cards do not fit a 1280 x 720 panel: six columns of two rows do.
    const Case cases[] = {
        // The canvas starts beside the return button, or under it when that keeps it taller.
        {{1280, 720}, {746, 684}, {921.6, 561.6}, 6, (921.6 - 72 - 5 * 14) / 6},
        {{720, 1280}, {380, 1172}, {640, 998.4}, 3, 168},
        {{1920, 1080}, {}, {}, 4, 168},
        {{800, 1280}, {}, {}, 3, 168},
        {{1024, 768}, {}, {}, 4, 0},
        {{1024, 600}, {}, {}, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.size.x)) + "x" + std::to_string(int(c.size.y)));
        Dessiner* d = open_drawing(c.size);
        ASSERT_TRUE(d);
        gui.layout();
        const engine::Rect2 screen_rect({0, 0}, c.size);
        const engine::Rect2 canvas = area()->get_global_rect();
        const engine::Rect2 bar = node("PlayfulToolbar")->get_global_rect();
        const engine::Rect2 back = node("BackButton")->get_global_rect();
        for (const engine::Rect2& r : {canvas, bar, back}) EXPECT_TRUE(inside(r, screen_rect));
        // Canvas, toolbar and return button must not overlap in any pair, or a touch meant for one
        // could reach another.
        EXPECT_FALSE(canvas.intersects(bar));
        EXPECT_FALSE(back.intersects(bar));
        EXPECT_FALSE(back.intersects(canvas));
        EXPECT_EQ(back.size, engine::Vector2(142, 54));
        if (c.canvas.x > 0) {
            EXPECT_EQ(canvas.size, c.canvas);
        }
        const engine::Rect2 panel = node("SelectionPanel")->get_global_rect();
        if (c.panel.x > 0) {
            EXPECT_NEAR(panel.size.x, c.panel.x, 0.01);
            EXPECT_NEAR(panel.size.y, c.panel.y, 0.01);
        }
        EXPECT_EQ(node<engine::GridContainer>("AnimalsGrid")->get_columns(), c.columns);
        if (c.card > 0) {
            EXPECT_NEAR(d->coloring_card_size(), c.card, 1e-9);
        }
        // The lower limit holds at all these sizes, including those whose card size is not pinned.
        EXPECT_GE(d->coloring_card_size(), 96.0);
        // Cards stay within the panel's width; rows beyond its height scroll inside it.
        const engine::Rect2 scroll = node("Scroll")->get_global_rect();
        EXPECT_TRUE(inside(scroll, panel));
        for (engine::Node* card : node("AnimalsGrid")->get_children()) {
            const engine::Rect2 r = dynamic_cast<engine::Control*>(card)->get_global_rect();
            EXPECT_GE(r.position.x, scroll.position.x - 0.5) << card->get_name();
            EXPECT_LE(r.end().x, scroll.end().x + 0.5) << card->get_name();
        }
        // From 1024 x 600 up a page shows whole: the twelfth card in view, nothing to scroll.
        ASSERT_EQ(node("AnimalsGrid")->get_child_count(), 12);
        auto* twelfth = dynamic_cast<engine::Control*>(node("AnimalsGrid")->get_child(11));
        ASSERT_TRUE(twelfth);
        EXPECT_TRUE(inside(twelfth->get_global_rect(), scroll));
        // The largest scroll offset is zero only if the content fits the height, which backs up
        // the check on the twelfth card.
        EXPECT_EQ(node<engine::ScrollContainer>("Scroll")->get_max_scroll().y, 0.0);
        // Swatches are checked apart from the tool buttons, since at 54 high they are under the 64
        // asked of those.
        for (engine::Node* sw : node("ColorPalette")->get_children()) {
            const engine::Rect2 r = dynamic_cast<engine::Control*>(sw)->get_global_rect();
            EXPECT_EQ(r.size, engine::Vector2(70, 54));
            EXPECT_TRUE(inside(r, bar));
        }
        for (const char* b : {"PenButton", "FillButton", "UndoButton", "ClearButton",
                              "RecenterButton", "ChooseAnimalButton"}) {
            const engine::Rect2 r = node(b)->get_global_rect();
            EXPECT_GE(r.size.x, 64);
            EXPECT_GE(r.size.y, 64);
            EXPECT_TRUE(inside(r, bar)) << b;
        }
        tap("ClearButton");
        // The prompt keeps one height at all sizes.
        EXPECT_EQ(node("ConfirmPanel")->get_global_rect().size.y, 172);
        gui.tree.get_root()->remove_child(gui.tree.get_current_scene());
    }
}

// A phone's chooser shows its page whole: fewer choices a page, no scroll bar under the page
// arrows, and the last card in view; the pages still hold every choice.
TEST_F(DessinerFixture, APhonesChooserPageShowsWholeWithoutScrolling) {
    REQUIRE_CONTENT();
    add_services();
    for (const engine::Vector2 size : {engine::Vector2(360, 640), engine::Vector2(390, 844)}) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        ASSERT_TRUE(open_drawing(size));
        gui.layout();
        EXPECT_EQ(node<engine::ScrollContainer>("Scroll")->get_max_scroll().y, 0.0);
        const engine::Rect2 scroll = node("Scroll")->get_global_rect();
        const int cards = node("AnimalsGrid")->get_child_count();
        // Half the 12 cards of the larger sizes, on both phones.
        EXPECT_EQ(cards, 6);
        for (engine::Node* card : node("AnimalsGrid")->get_children()) {
            const engine::Rect2 r = dynamic_cast<engine::Control*>(card)->get_global_rect();
            EXPECT_TRUE(inside(r, scroll)) << card->get_name();
            // Phone cards may go down to 72 wide, below the 96 required at the larger sizes.
            EXPECT_GE(r.size.x, 72);
        }
        gui.tree.get_root()->remove_child(gui.tree.get_current_scene());
    }
}

}  // namespace
}  // namespace pelko_test
