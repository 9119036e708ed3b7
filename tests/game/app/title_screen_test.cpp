// The home screen headless: cards, world button, new game, languages and the layout at the
// screen sizes the game is made for.
#include <cmath>

#include "engine/audio/audio_server.h"
#include "engine/core/log.h"
#include "game/app/home_layout.h"
#include "game/core/music_manager.h"
#include "game/core/save_game.h"
#include "game/core/scene_paths.h"
#include "game/ui/hold_button.h"
#include "game/ui/icon_button_art.h"
#include "support/minigame_fixture.h"
#include "tests/game/app/home_fixture.h"

namespace pelko_test {
namespace {

using engine::Rect2;
using engine::Vector2;
using pelko::TitleScreen;

// Buttons and card table are walked by the same index. A tap must record one scene change, to the
// loading screen, while the card's own scene waits in the navigation service together with the way
// back, the label and the background.
TEST_F(HomeFixture, EachCardAsksNavigationForItsSceneWithTheHomeAsOrigin) {
    add_services();
    TitleScreen* home = open_home();
    ASSERT_TRUE(home);
    // Checked with an assert because the loop below indexes both lists up to 11.
    ASSERT_EQ(home->game_buttons().size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        const pelko::HomeCard& card = TitleScreen::cards()[i];
        SCOPED_TRACE(card.node);
        ASSERT_TRUE(home->game_buttons()[i]);
        nav->clear();
        // Empties the recorded changes so that the whole-list comparison below sees this tap
        // alone; a card asking twice would fail it as well.
        nav_backend->changes.clear();
        tap(home->game_buttons()[i]);
        EXPECT_EQ(nav_backend->changes,
                  std::vector<std::string>{pelko::NavigationContext::LOADING_SCREEN_SCENE});
        EXPECT_EQ(nav->pending_scene_path, card.scene);
        EXPECT_EQ(nav->return_scene_path, TitleScreen::TITLE_SCREEN_PATH);
        EXPECT_EQ(nav->pending_loading_label, nav->loading_label_for_scene(card.scene));
        EXPECT_EQ(nav->pending_loading_background_path,
                  pelko::NavigationContext::loading_background_for_scene(card.scene));
    }
    // The loop ends on card 11, so its label is still pending. This literal pins the text itself,
    // where the loop only compares it with the function that supplies it.
    EXPECT_EQ(nav->pending_loading_label, "Dictaphone");
}

// A card must have an Icon child that holds a texture and is visible, whether it came with the
// scene or was built by the screen.
TEST_F(HomeFixture, CardsShowTheirPicturesAndTheBuiltCardsFollowTheScenesOnes) {
    add_services();
    TitleScreen* home = open_home();
    ASSERT_TRUE(home);
    for (size_t i = 0; i < 12; ++i) {
        auto* icon =
            dynamic_cast<engine::TextureRect*>(home->game_buttons()[i]->find_child("Icon"));
        ASSERT_TRUE(icon) << TitleScreen::cards()[i].node;
        EXPECT_TRUE(icon->get_texture()) << TitleScreen::cards()[i].node;
        EXPECT_TRUE(icon->is_visible());
    }
    // Cards 9 to 12 were built by the screen and appended after the scene's own eight.
    auto* grid = node<engine::GridContainer>("MiniGamesGrid");
    ASSERT_TRUE(grid);
    // Child indices start at 0, so 8 is the ninth card and 11 the twelfth. Checking both ends
    // shows that the built cards were appended in order.
    EXPECT_EQ(grid->get_child(8)->get_name(), "BtnPuzzle");
    EXPECT_EQ(grid->get_child(11)->get_name(), "BtnDictaphone");
}

// Going to the world from the home screen is a fresh start: it must not bring the player back to
// where an earlier mini-game was left.
TEST_F(HomeFixture, WorldButtonClearsTheOriginWritesTheSaveAndRequestsTheWorld) {
    add_services();
    open_home();
    // Leaves the state a visit to the maze would leave, an origin and a flagged player position,
    // so that the checks after the tap can see both being cleared.
    nav->return_scene_path = "MiniGames/Maze/MazeGame";
    nav->has_return_player_position = true;
    // With no save beforehand, the file found after the tap can only have been written by it.
    ASSERT_FALSE(pelko::SaveGame::exists());
    tap("BtnWorld");
    EXPECT_TRUE(pelko::SaveGame::exists());
    EXPECT_EQ(nav->return_scene_path, "");
    EXPECT_FALSE(nav->has_return_player_position);
    EXPECT_EQ(nav->pending_scene_path, TitleScreen::WORLDMAP_PATH);
    EXPECT_EQ(nav->pending_loading_label, "Monde");
}

TEST_F(HomeFixture, WithoutNavigationAMissingSceneIsLoggedAndTheHomeStays) {
    add_services(true, false);
    TitleScreen* home = open_home();
    // The colouring card, with its scene taken away from the resources.
    size_t card = TitleScreen::cards().size();
    // The index starts at the list's size, meaning not found, and the assert after the loop stops
    // the test before that value could be used as an index.
    for (size_t i = 0; i < TitleScreen::cards().size(); ++i)
        if (std::string(TitleScreen::cards()[i].scene) == pelko::scene_paths::DRAW) card = i;
    ASSERT_LT(card, TitleScreen::cards().size());
    pelko_test::FixtureFileSystem hidden{
        engine::FileRoots{PELKO_RES_BUILD_DIR, folder.root() + "/user"}};
    // Declared after the file system it points to, so it is destroyed first and the redirection
    // ends while that object still exists.
    engine::ScopedFileSystem without_colouring{hidden};
    // The loader remembers which paths exist. Answers gathered through the previous file system
    // have to be dropped, or the tap could be judged by them.
    engine::ResourceLoader::clear_exists_cache();
    engine::LogCapture log;
    tap(home->game_buttons()[card]);
    EXPECT_TRUE(log.contains(
        engine::LogLevel::Error,
        std::string("TitleScreen: scene introuvable: ") + TitleScreen::cards()[card].scene));
    // Compares the node itself, not just its type: the same home screen must still be current, not
    // a reloaded one.
    EXPECT_EQ(gui.tree.get_current_scene(), home);
}

// Goes through the question twice: first cancelled, which must leave the score at 5, then
// confirmed by a hold, which must bring it to 0 and leave the panel open with its message.
TEST_F(HomeFixture, NewGameResetsTheSaveOnlyAfterConfirmation) {
    add_services();
    open_home();
    pelko::SaveGame::add_minigame_score("maze", 5);
    // Reads the score through the save on each call, so the later checks see what is stored at
    // that moment and not a copy taken earlier.
    auto score = [] { return pelko::SaveGame::get_minigame_score("maze").get("points").as_int(0); };
    ASSERT_EQ(score(), 5);
    tap("BtnSetup");
    ASSERT_TRUE(node("AudioPanel")->is_visible());
    tap("NewSaveButton");
    EXPECT_EQ(score(), 5);
    EXPECT_TRUE(node("SaveConfirmRow")->is_visible());
    EXPECT_EQ(text_of("SaveStatusLabel"),
              "Garde le doigt sur « Confirmer » pour effacer la partie.");
    tap("CancelNewSaveButton");
    EXPECT_EQ(score(), 5);
    EXPECT_FALSE(node("SaveConfirmRow")->is_visible());
    EXPECT_EQ(text_of("SaveStatusLabel"), "");

    // An origin is set just before the reset to show that a new game also forgets where the player
    // came from.
    nav->return_scene_path = "MiniGames/Maze/MazeGame";
    tap("NewSaveButton");
    // Slightly over the one second the button asks for, so the hold completes despite being
    // counted in frames.
    hold("ConfirmNewSaveButton", 1.1);
    EXPECT_EQ(score(), 0);
    EXPECT_EQ(nav->return_scene_path, "");
    EXPECT_EQ(text_of("StatusLabel"), "Nouvelle partie prête");
    EXPECT_EQ(text_of("SaveStatusLabel"), "Sauvegarde remise à zéro.");
    EXPECT_FALSE(node("SaveConfirmRow")->is_visible());
    EXPECT_TRUE(node("AudioPanel")->is_visible());
}

// Covers the ways a child could wipe the save by accident: a double tap, a short tap on the
// confirmation and a hold let go early. Only a full hold may reset it. The sizes matter because
// the layout decides what lies under the second tap.
TEST_F(HomeFixture, ADoubleTapOnNewGameNeverResetsTheSaveHoldingConfirmDoes) {
    add_services();
    for (const Vector2 size : {Vector2(1280, 720), Vector2(360, 640), Vector2(800, 1280)}) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        open_home(size);
        pelko::SaveGame::add_minigame_score("maze", 5);
        auto score = [] {
            return pelko::SaveGame::get_minigame_score("maze").get("points").as_int(0);
        };
        // The sizes share one save folder, so the score is read back as the reference instead of
        // being assumed to be 5.
        const int before = score();
        ASSERT_GT(before, 0);
        tap("BtnSetup");
        // Two quick taps on the same spot: the question comes, nothing is wiped.
        gui.layout();
        // The rectangle is kept from before the first tap. The question may move things in the
        // panel, and the second tap must land on the old point, as a finger would.
        const Rect2 spot = node("NewSaveButton")->get_global_rect();
        const Vector2 at = spot.position + spot.size * 0.5;
        gui.tap(at);
        gui.frame();
        gui.tap(at);
        gui.frame();
        EXPECT_TRUE(node("SaveConfirmRow")->is_visible());
        EXPECT_EQ(score(), before);
        // The confirmation sits away from where "Nouvelle partie" was pressed.
        const Rect2 confirm = node("ConfirmNewSaveButton")->get_global_rect();
        // The two rectangles may not overlap at all, which is stricter than the tap above: no
        // point of the old button can hit the confirmation.
        EXPECT_FALSE(confirm.intersects(spot));
        // A tap on "Confirmer", and a hold let go too early, leave the save alone and say
        // again how to confirm.
        auto* status = node<engine::Label>("SaveStatusLabel");
        ASSERT_TRUE(status);
        const std::string hint = "Garde le doigt sur « Confirmer » pour effacer la partie.";
        // The hint is already showing since the question opened. Emptying the label first proves
        // that the tap writes it again; the same is done before the short hold.
        status->set_text("");
        tap("ConfirmNewSaveButton");
        EXPECT_EQ(status->get_text(), hint);
        status->set_text("");
        // Released at 0.6 s, short of the full second, so the save must stay as it was.
        hold("ConfirmNewSaveButton", 0.6);
        EXPECT_EQ(status->get_text(), hint);
        EXPECT_EQ(score(), before);
        auto* button = node<pelko::HoldButton>("ConfirmNewSaveButton");
        ASSERT_TRUE(button);
        // Letting go drops the progress to zero, so several short presses cannot add up to a
        // confirmation.
        EXPECT_EQ(button->hold_progress(), 0.0);
        // Held for a second, the button fills and then confirms, once.
        hold("ConfirmNewSaveButton", 0.5, /*release=*/false);
        // Half a second out of one gives a progress near 0.5; the bounds of 0.4 and 0.6 leave room
        // for time advancing in whole frames.
        EXPECT_GT(button->hold_progress(), 0.4);
        EXPECT_LT(button->hold_progress(), 0.6);
        EXPECT_EQ(score(), before);
        // Continues the press that was not released: 0.5 + 0.6 = 1.1 s passes the full second. A
        // separate hold of 0.6 s did not confirm earlier, so the reset here shows that the time
        // was carried on.
        hold("ConfirmNewSaveButton", 0.6);
        EXPECT_EQ(score(), 0);
        EXPECT_EQ(text_of("SaveStatusLabel"), "Sauvegarde remise à zéro.");
        tap("AudioCloseButton");
    }
}

TEST_F(HomeFixture, ThePanelReopensAtTheTopKeepsItsBarClearAndItsActionsOnOneRow) {
    add_services();
    for (const Vector2 size : {Vector2(360, 640), Vector2(1280, 720), Vector2(800, 568)}) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        open_home(size);
        tap("BtnSetup");
        auto* scroll = node<engine::ScrollContainer>("AudioScroll");
        ASSERT_TRUE(scroll);
        // The panel must really overflow at the chosen sizes, otherwise the return to the top
        // checked at the end would prove nothing.
        ASSERT_GT(scroll->get_max_scroll().y, 0.0);
        // The bar's strip, at the right edge of the scroll area, holds no control or text.
        const Rect2 view = scroll->get_global_rect();
        for (const char* name : {"NewSaveButton", "VolumeValueLabel", "AudioEnabledToggle"}) {
            const Rect2 r = node(name)->get_global_rect();
            // Right edges must stop 7 px before the view's own: in a view ending at x = 340, a
            // control may reach 333. The 1e-6 only absorbs rounding.
            EXPECT_LE(r.position.x + r.size.x, view.position.x + view.size.x - 7.0 + 1e-6) << name;
        }
        // The volume slider is long enough for a finger to set its thirty steps.
        EXPECT_GE(node("VolumeSlider")->get_global_rect().size.x, 200.0);
        // Test, stop and close share one row.
        const double row = node("AudioTestButton")->get_global_rect().position.y;
        for (const char* name : {"AudioStopButton", "AudioCloseButton"})
            EXPECT_NEAR(node(name)->get_global_rect().position.y, row, 0.5) << name;
        // Scrolls to the very end before closing, so that the zero read after reopening comes from
        // a reset and not from a position that never changed.
        scroll->set_v_scroll(scroll->get_max_scroll().y);
        gui.frame();
        tap("AudioCloseButton");
        tap("BtnSetup");
        EXPECT_EQ(scroll->get_v_scroll(), 0);
        tap("AudioCloseButton");
    }
}

// The language is switched while the question is open, so text set by an action has to be
// translated in place, not just the fixed labels.
TEST_F(HomeFixture, EveryLineOfThePanelFollowsTheLanguage) {
    add_services();
    TitleScreen* home = open_home();
    tap("BtnSetup");
    tap("NewSaveButton");
    ASSERT_EQ(text_of("SaveStatusLabel"),
              "Garde le doigt sur « Confirmer » pour effacer la partie.");
    tap(home->settings_panel().language_buttons.at("sq").get());
    EXPECT_EQ(text_of("SaveStatusLabel"), "Mbaje gishtin mbi « Konfirmo » për ta fshirë lojën.");
    EXPECT_EQ(text_of("EngineLicenseTitle"), "Licenca Pelko Engine");
    // The licence text starts at its first section: its French heading is not shown.
    const std::string license = text_of("EngineLicenseLabel");
    // Searching backwards from position 0 can only match at the start, so a result of 0 means the
    // text begins with this prefix. The version line is checked the same way in other tests.
    EXPECT_EQ(license.rfind("==", 0), 0u) << license.substr(0, 60);
    EXPECT_EQ(license.find("credits et licences"), std::string::npos);
    tap(home->settings_panel().language_buttons.at("fr").get());
    EXPECT_EQ(text_of("SaveStatusLabel"),
              "Garde le doigt sur « Confirmer » pour effacer la partie.");
}

TEST_F(HomeFixture, WithoutAnAudioDeviceTheStatusLineSaysSoundIsUnavailable) {
    add_services();
    // A music service over a mixer that could not open any output.
    auto* music = gui.add<pelko::MusicManager>();
    // This test starts no audio server, and the assert makes sure none is left running from
    // elsewhere; the expected status depends on it.
    ASSERT_FALSE(engine::AudioServer::is_initialized());
    open_home();
    tap("BtnSetup");
    EXPECT_EQ(text_of("AudioStatusLabel"), "Sortie audio : non");
    tap(dynamic_cast<TitleScreen*>(gui.tree.get_current_scene())
            ->settings_panel()
            .language_buttons.at("sq")
            .get());
    EXPECT_EQ(text_of("AudioStatusLabel"), "Dalja audio : jo");
    // The home screen goes before the music service, so that it leaves the tree while the service
    // whose status it shows still exists.
    gui.tree.get_root()->remove_child(gui.tree.get_current_scene());
    gui.tree.get_root()->remove_child(music);
}

TEST_F(HomeFixture, ACardAndTheWorldButtonFreedByTheSceneAreSkippedNotUsed) {
    add_services();
    TitleScreen* home = open_home();
    ASSERT_TRUE(home);
    for (const char* name : {"BtnCamera", "BtnWorld"}) {
        engine::Node* gone = node(name);
        ASSERT_TRUE(gone);
        // The pointer dangles after this call and must not be used again; the checks below go
        // through the home screen's own list.
        gone->get_parent()->remove_child(gone);  // freed here
    }
    // The freed card keeps its place in the list as null, so the other indices still match the
    // card table. Code walking the buttons has to test for null.
    EXPECT_EQ(home->game_buttons()[7], nullptr);
    // Layout, texts and the language switch all run over the remaining nodes.
    gui.viewport.set_size({800, 1280});
    gui.frame();
    tap("BtnSetup");
    tap(home->settings_panel().language_buttons.at("sq").get());
    EXPECT_EQ(text_of("BtnSetup"), "Cilësimet");
    // A width of 800 alone would give four columns, since four start at 720. Three shows that the
    // layout really ran for the tall window after the nodes were gone.
    EXPECT_EQ(home->last_layout().columns, 3);  // a tall window's larger cards
    EXPECT_TRUE(home->game_buttons()[0]);
}

TEST_F(HomeFixture, TappingTheDimmedLayerDoesNothingAndTheCloseButtonsClose) {
    add_services();
    open_home();
    tap("BtnSetup");
    // Opening the panel may not count here: the list is emptied so that its emptiness afterwards
    // speaks for the tap on the dimmed layer.
    nav_backend->changes.clear();
    // The panel keeps at least 8 px from the window's edges, so a point at 6, 6 falls beside it.
    gui.tap({6, 6});  // outside the panel, over the dimmed home screen
    gui.frame();
    EXPECT_TRUE(node("AudioPanel")->is_visible());
    EXPECT_TRUE(nav_backend->changes.empty());
    tap("AudioHeaderCloseButton");
    EXPECT_FALSE(node("AudioPanel")->is_visible());
    EXPECT_FALSE(node("AudioOverlay")->is_visible());
    tap("BtnSetup");
    tap("AudioCloseButton");
    EXPECT_FALSE(node("AudioPanel")->is_visible());
}

// One table of nodes is read before and after the switch, without reopening the scene or the
// panel. The title is the same in both languages and must come through unchanged.
TEST_F(HomeFixture, SwitchingLanguageRetextsTheHomeScreenAndThePanelInPlace) {
    add_services();
    open_home();
    tap("BtnSetup");
    struct Row {
        const char* node;
        const char* fr;
        const char* sq;
    };
    const Row rows[] = {
        {"TitleLabel", "Pelko", "Pelko"},
        {"SubtitleLabel", "Choisis une aventure", "Zgjidh një aventurë"},
        {"StatusLabel", "Bon retour, Pelko", "Mirë se u ktheve, Pelko"},
        {"BtnWorld", "Monde 3D", "Bota 3D"},
        {"BtnSetup", "Paramètres", "Cilësimet"},
        {"SettingsTitle", "Paramètres", "Cilësimet"},
        {"AudioTestButton", "Tester", "Provo"},
        {"VolumeLabel", "Volume", "Volumi"},
    };
    for (const Row& r : rows) EXPECT_EQ(text_of(r.node), r.fr) << r.node;
    EXPECT_EQ(text_of("VersionLabel").rfind("Bêta ", 0), 0u) << text_of("VersionLabel");
    TitleScreen* home = dynamic_cast<TitleScreen*>(gui.tree.get_current_scene());
    auto caption = [&](size_t i) {
        return dynamic_cast<engine::Label*>(home->game_buttons()[i]->find_child("Label"))
            ->get_text();
    };
    EXPECT_EQ(caption(1), "Dessiner");

    // A reference into the panel's own map, used across several switches: the entries must stay
    // valid while texts change, which is part of what "in place" means here.
    auto& langs = home->settings_panel().language_buttons;
    ASSERT_TRUE(langs.count("sq"));
    EXPECT_TRUE(langs.at("fr")->is_pressed());
    tap(langs.at("sq").get());
    for (const Row& r : rows) EXPECT_EQ(text_of(r.node), r.sq) << r.node;
    EXPECT_EQ(text_of("VersionLabel").rfind("Beta ", 0), 0u) << text_of("VersionLabel");
    EXPECT_EQ(caption(1), "Vizato");
    EXPECT_EQ(caption(11), "Diktofon");
    EXPECT_TRUE(langs.at("sq")->is_pressed());
    EXPECT_FALSE(langs.at("fr")->is_pressed());
    EXPECT_TRUE(node("AudioPanel")->is_visible());
    // Pressing the chosen language again keeps it chosen.
    tap(langs.at("sq").get());
    // A plain toggle would be released by a second press; the chosen language has to stay pressed,
    // or no button would show which one is active.
    EXPECT_TRUE(langs.at("sq")->is_pressed());
    tap(langs.at("fr").get());
    EXPECT_EQ(text_of("SubtitleLabel"), "Choisis une aventure");
    EXPECT_EQ(caption(1), "Dessiner");
}

TEST_F(HomeFixture, AtEachTargetSizeCardsStayApartOnScreenAndTheButtonsReachable) {
    add_services();
    const Vector2 sizes[] = {{1280, 720}, {1920, 1080}, {800, 1280}, {1024, 768}};
    for (const Vector2 size : sizes) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        TitleScreen* home = open_home(size);
        ASSERT_TRUE(home);
        gui.layout();
        const Rect2 screen({0, 0}, size);
        // Allows half a pixel on each side, because fractional card sizes may be placed just past
        // a whole pixel.
        auto inside = [&](const Rect2& r) {
            return r.position.x >= -0.5 && r.position.y >= -0.5 &&
                   r.position.x + r.size.x <= size.x + 0.5 &&
                   r.position.y + r.size.y <= size.y + 0.5;
        };
        std::vector<Rect2> cards;
        for (engine::Button* b : home->game_buttons()) cards.push_back(b->get_global_rect());
        for (size_t i = 0; i < cards.size(); ++i) {
            EXPECT_TRUE(inside(cards[i])) << i;
            EXPECT_GE(cards[i].size.x, 110.0);
            EXPECT_GE(cards[i].size.y, 82.0);
            // Starting at i + 1 compares each pair once and no card with itself: 66 pairs for 12
            // cards.
            for (size_t j = i + 1; j < cards.size(); ++j) {
                const Rect2 a = cards[i], b = cards[j];
                // Two rectangles are apart when one ends before the other begins, across or down;
                // one of the four tests is enough. Touching edges pass, and so does an overlap of
                // up to half a pixel.
                const bool apart = a.position.x + a.size.x <= b.position.x + 0.5 ||
                                   b.position.x + b.size.x <= a.position.x + 0.5 ||
                                   a.position.y + a.size.y <= b.position.y + 0.5 ||
                                   b.position.y + b.size.y <= a.position.y + 0.5;
                EXPECT_TRUE(apart) << i << " and " << j;
            }
        }
        for (const char* name : {"BtnWorld", "BtnSetup", "MenuPanel"}) {
            EXPECT_TRUE(inside(node(name)->get_global_rect())) << name;
        }
        // Nothing covers them: a tap on their centre reaches them.
        for (const char* name : {"BtnWorld", "BtnSetup"}) {
            const Rect2 r = node(name)->get_global_rect();
            // Asks the viewport which control it would pick at the button's centre. A label or
            // layer lying on top would be returned instead and fail the comparison.
            EXPECT_EQ(gui.viewport.gui_find_control(r.position + r.size * 0.5), node(name)) << name;
        }
        (void)screen;
    }
}

// The same open scene goes through several sizes, with the panel showing, so a layout made only on
// opening would fail here.
TEST_F(HomeFixture, AResizeLaysTheHomeAndThePanelOutAgain) {
    add_services();
    TitleScreen* home = open_home({1280, 720});
    tap("BtnSetup");
    // The starting value, equal to the 1280x720 row of the layout table below, shows that the
    // sizes that follow start from a settled layout.
    EXPECT_NEAR(home->last_layout().card_size.y, 131.333, 0.01);
    const Vector2 sizes[] = {{800, 1280}, {1024, 768}, {1920, 1080}, {800, 568}};
    for (const Vector2 size : sizes) {
        gui.viewport.set_size(size);
        gui.frame();
        // The expected size comes from the same pure function the table tests cover; what is
        // checked here is that the screen calls it again and applies the result to its nodes.
        const pelko::HomeLayout expected = pelko::compute_home_layout(size, 12, true);
        EXPECT_EQ(home->last_layout().card_size, expected.card_size);
        const Rect2 card = home->game_buttons()[0]->get_global_rect();
        EXPECT_NEAR(card.size.x, expected.card_size.x, 0.5);
        const Rect2 panel = node("AudioPanel")->get_global_rect();
        EXPECT_GE(panel.position.x, 8.0 - 1e-9);
        EXPECT_GE(panel.position.y, 8.0 - 1e-9);
        EXPECT_LE(panel.position.x + panel.size.x, size.x - 8.0 + 1e-9);
        EXPECT_LE(panel.position.y + panel.size.y, size.y - 8.0 + 1e-9);
        // Of these sizes only the 568 px high window is short enough for the compact panel; the
        // switch must also go back off for the taller ones.
        EXPECT_EQ(home->settings_panel().last_layout().compact, size.y == 568);
    }
}

// The scene is built by hand so that both cards already carry vector art when the home screen
// enters the tree and decides what to do with it.
TEST_F(HomeFixture, TheGlobeCardTradesItsVectorIconForItsPictureOthersKeepTheirs) {
    add_services();
    auto packed = engine::SceneLoader::load("scenes/app/TitleScreen");
    ASSERT_TRUE(packed);
    std::unique_ptr<engine::Node> scene = packed->instantiate();
    for (const char* card : {"BtnGlobe", "BtnFish"}) {
        auto* button = dynamic_cast<engine::Button*>(scene->find_child(card));
        ASSERT_TRUE(button);
        // Both cards get the same globe art on purpose: the different outcome then depends on the
        // card and not on which drawing it carries.
        pelko::IconButtonArt::attach(*button, pelko::IconButtonArt::GLOBE);
    }
    // Ownership passes to the tree here and the local pointer is left empty, so the checks look
    // the nodes up again by name.
    gui.tree.change_scene_to_node(std::move(scene));
    gui.frame();
    EXPECT_FALSE(node("BtnGlobe")->find_child("IconArt"));
    EXPECT_TRUE(node("BtnFish")->find_child("IconArt"));
    auto* globe = dynamic_cast<engine::TextureRect*>(node("BtnGlobe")->find_child("Icon"));
    ASSERT_TRUE(globe);
    EXPECT_TRUE(globe->get_texture());
}

TEST_F(HomeFixture, ASceneWithoutItsVersionLineStillOpens) {
    add_services();
    // Created directly, not from its scene file, so the screen starts without the child nodes the
    // file would provide.
    auto home = std::make_unique<TitleScreen>();
    // The capture has to begin before the screen enters the tree, since the warning is expected
    // while it sets itself up.
    engine::LogCapture log;
    gui.tree.change_scene_to_node(std::move(home));
    gui.frame();
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "VersionLabel"));
    // The label was absent and can now be found: after the warning the screen makes its own and
    // fills in the version text.
    auto* version = node<engine::Label>("VersionLabel");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->get_text().rfind("Bêta ", 0), 0u);
}

// One row of the table below: the first three fields are the inputs (window, number of cards,
// whether the world button is present), the others the expected result.
struct LayoutCase {
    Vector2 view;
    int cards;
    bool world;
    Vector2 panel;
    int columns;
    Vector2 card;
    Vector2 picture;
    double caption;
    int font;
};

TEST(HomeLayout, SizesFollowTheViewport) {
    // Without the world button at 1280x720, cards grow from 131.333 to 150.667 px: 19.333 px more
    // in each of three rows, 58 px in total. Pictures are 64 px narrower than their card in the
    // 920 px panel and 48 px narrower in the smaller ones. At 300x300 the panel is larger than the
    // window.
    const LayoutCase cases[] = {
        {{1280, 720}, 12, true, {920, 684}, 4, {190, 131.333}, {126, 79.333}, 32, 17},
        {{1920, 1080}, 12, true, {920, 760}, 4, {190, 156.667}, {126, 104}, 32.667, 17},
        // Narrow cards grow to hold a two-line caption under a full-size picture; these grids
        // scroll, so the cards leave the scroll bar its room.
        {{360, 640}, 12, true, {320, 604}, 2, {123, 132}, {75, 80}, 40, 15},
        {{800, 360}, 12, true, {672, 360}, 4, {143.5, 132}, {95.5, 80}, 40, 15},
        {{1280, 720}, 12, false, {920, 684}, 4, {190, 150.667}, {126, 98.667}, 32, 17},
        {{300, 300}, 12, true, {320, 360}, 2, {123, 132}, {75, 80}, 40, 15},
        // Short windows keep 72 px pictures: the grid scrolls instead.
        {{1280, 500}, 12, true, {920, 480}, 4, {190, 124}, {126, 72}, 32, 17},
        // A tablet held upright: the panel takes the height, three columns of large cards.
        {{800, 1280}, 12, true, {672, 1200}, 3, {201.333, 208.5}, {153.333, 156.5}, 32, 22},
    };
    for (const LayoutCase& c : cases) {
        const pelko::HomeLayout l = pelko::compute_home_layout(c.view, c.cards, c.world);
        SCOPED_TRACE(std::to_string(int(c.view.x)) + "x" + std::to_string(int(c.view.y)));
        // The table rounds thirds to three decimals, such as 131.333, so the comparison allows a
        // hundredth of a pixel.
        EXPECT_NEAR(l.panel_size.x, c.panel.x, 0.01);
        EXPECT_NEAR(l.panel_size.y, c.panel.y, 0.01);
        EXPECT_EQ(l.columns, c.columns);
        EXPECT_NEAR(l.card_size.x, c.card.x, 0.01);
        EXPECT_NEAR(l.card_size.y, c.card.y, 0.01);
        EXPECT_NEAR(l.picture_size.x, c.picture.x, 0.01);
        EXPECT_NEAR(l.picture_size.y, c.picture.y, 0.01);
        EXPECT_NEAR(l.caption_height, c.caption, 0.01);
        EXPECT_EQ(l.caption_font_size, c.font);
    }
    // Columns by width alone: 2 below 553, 3 from 553, 4 from 720.
    EXPECT_EQ(pelko::compute_home_layout({552, 900}, 12, true).columns, 2);
    EXPECT_EQ(pelko::compute_home_layout({553, 900}, 12, true).columns, 3);
    EXPECT_EQ(pelko::compute_home_layout({719, 900}, 12, true).columns, 3);
    // With 900 px of height the tall-window rule does not step in: 720 px gives four columns here,
    // while 800x1280 in the table gives three.
    EXPECT_EQ(pelko::compute_home_layout({720, 900}, 12, true).columns, 4);
    // With no cards there are no rows to share the height between, and the card size comes back as
    // zero.
    EXPECT_EQ(pelko::compute_home_layout({1280, 720}, 0, true).card_size, Vector2());
    // The grid scrolls exactly when its cards are taller than the room left for them.
    const std::pair<Vector2, bool> scrolling[] = {{{1280, 720}, false}, {{1920, 1080}, false},
                                                  {{1280, 600}, true},  {{360, 640}, true},
                                                  {{1280, 500}, true},  {{800, 1280}, false}};
    // At the same width of 1280, a height of 720 fits the cards and 600 does not. The upright
    // 800x1280 window fits as well, despite having only three columns and so one more row.
    for (const auto& [view, scrolls] : scrolling)
        EXPECT_EQ(pelko::compute_home_layout(view, 12, true).grid_scrolls, scrolls)
            << view.x << "x" << view.y;
}

TEST(HomeLayout, TheTitleRowStacksWhenTheWorldButtonNoLongerFitsBesideTheTitle) {
    struct Case {
        double content, title;
        bool stacked;
        double world;
    };
    // The world button gets what the title leaves after a 16 px gap, up to 280, and needs at least
    // 220. 496 - 260 - 16 = 220 still fits; 495 leaves 219, so the row stacks and the button takes
    // the content's width, again up to 280. That gives 276 for a content of 276, and 0 for an
    // empty one.
    const Case cases[] = {
        {876, 300, false, 280}, {500, 260, false, 224}, {496, 260, false, 220},
        {495, 260, true, 280},  {276, 200, true, 276},  {0, 0, true, 0},
    };
    for (const Case& c : cases) {
        const pelko::TitleRowLayout row = pelko::arrange_title_row(c.content, c.title);
        EXPECT_EQ(row.stacked, c.stacked) << c.content;
        EXPECT_NEAR(row.world_width, c.world, 1e-6) << c.content;
    }
}

}  // namespace
}  // namespace pelko_test
