// The puzzle screen through its real scene: from the home card to a solved 2x2 with fingers,
// the optional timing's points, the layout table, the themes, the request guards and the
// second finger that must leave the held piece alone.
#include <gtest/gtest.h>

#include <map>

#include "game/core/pelko_localization.h"
#include "game/core/save_game.h"
#include "game/core/scene_paths.h"
#include "game/minigames/puzzle/puzzle_game.h"
#include "game/minigames/puzzle/puzzle_themes.h"
#include "game/ui/minigame_timing_bar.h"
#include "support/minigame_fixture.h"

namespace pelko_test {
namespace {

using engine::Rect2;
using engine::Vector2;
using pelko::puzzle::PuzzleGame;

// Puzzle scene under finger input. The game is looked up on each call rather than stored, so no
// pointer outlives a scene change.
struct PuzzleFixture : MinigameFixture {
    // Gives null when the current scene is not the puzzle, which is why the tests assert the
    // pointer before using it.
    PuzzleGame* game() const { return dynamic_cast<PuzzleGame*>(tree.get_current_scene()); }
    PuzzleGame* open(const std::string& path = pelko::scene_paths::PUZZLE,
                     Vector2 size = {1280, 720}) {
        open_scene(path, size);
        // Two frames pass before the game is handed back, because a requested round starts at the
        // end of a frame and the tests need its pieces on the board.
        frames(2);
        return game();
    }
    /// Drags piece i with a finger from its centre to a point and lifts.
    void drag_piece(int i, Vector2 to, int finger = 0) {
        // The start is copied before the touch, since the piece's rect follows the finger once it
        // is held.
        const Vector2 from = game()->board().pieces()[size_t(i)].rect.center();
        touch(finger, from, true);
        // Moves go to one third, two thirds and the whole of the way, so the last one lies exactly
        // on the goal before the finger lifts there.
        for (int k = 1; k <= 3; ++k) drag(finger, from + (to - from) * (k / 3.0));
        touch(finger, to, false);
        frame();
    }
    // Piece i belongs in target i, so dragging them by index solves a board of any size. Each drag
    // starts from the piece's current rect, so it also works after an earlier wrong drop.
    void solve() {
        for (int i = 0; i < game()->board().piece_count(); ++i)
            drag_piece(i, game()->board().targets()[size_t(i)].center());
    }
};

TEST_F(PuzzleFixture, FromTheHomeCardEachPieceDraggedOntoItsCellSaysBravoAndSavesNothing) {
    viewport.set_size({1280, 720});
    tree.change_scene_to_file(pelko::scene_paths::TITLE_SCREEN);
    frames(2);
    // Read before the card is tapped, so the comparison after the solve covers the whole visit.
    // With value_or, a save that does not exist yet compares like any other text.
    const std::string before = engine::files().read_text(pelko::SaveGame::SAVE_PATH).value_or("");
    tap(node("BtnPuzzle"));
    ASSERT_TRUE(run_until_scene("PuzzleGame"));
    frames(3);
    PuzzleGame* g = game();
    ASSERT_TRUE(g);
    ASSERT_EQ(g->board().piece_count(), 4);
    // A round opens at 2x2, the lowest grid step, so there is nothing smaller to choose.
    EXPECT_TRUE(node<engine::Button>("FewerPiecesButton")->is_disabled());
    EXPECT_FALSE(g->status_text().empty());
    solve();
    EXPECT_TRUE(g->board().puzzle_finished());
    EXPECT_EQ(g->status_text(), "Bravo !");
    EXPECT_EQ(engine::files().read_text(pelko::SaveGame::SAVE_PATH).value_or(""), before);
    tap(node<engine::Button>("MenuButton"));
    EXPECT_TRUE(run_until_scene("TitleScreen"));
}

TEST_F(PuzzleFixture, WithTheTimingOnAQuickSolveAddsTwoUnderPuzzle) {
    PuzzleGame* g = open("tests/puzzle/fixtures/Timed");
    ASSERT_TRUE(g);
    ASSERT_TRUE(g->score_bar());
    // The bar exists as soon as the timing is on, yet stays hidden at the start; its presence
    // alone does not mean it is shown.
    EXPECT_FALSE(g->score_bar()->is_visible());
    solve();
    EXPECT_EQ(pelko::SaveGame::get_minigame_score("puzzle").get("points").as_int(), 2);
}

TEST_F(PuzzleFixture, ASecondFingerNeitherStealsTheHeldPieceNorGrabsAnother) {
    PuzzleGame* g = open();
    ASSERT_TRUE(g);
    const Vector2 a = g->board().pieces()[0].rect.center();
    const Vector2 b = g->board().pieces()[1].rect.center();
    // Finger 0 takes piece 0 and moves it a little, so the drag is under way when finger 1 presses
    // on piece 1.
    touch(0, a, true);
    drag(0, a + Vector2(30, 10));
    touch(1, b, true);
    drag(1, b + Vector2(200, 200));
    EXPECT_EQ(g->board().dragging_piece(), 0);
    // The pointer is the finger's number, the piece above is an index; both happen to be 0 here.
    EXPECT_EQ(g->drag_pointer(), 0);
    // Lifting the second finger must not end the first one's drag, or piece 0 would drop where it
    // hangs.
    touch(1, b + Vector2(200, 200), false);
    EXPECT_EQ(g->board().dragging_piece(), 0);
    const Vector2 cell = g->board().targets()[0].center();
    drag(0, cell);
    touch(0, cell, false);
    // The first finger can still finish its own drop, and piece 1 has not been placed by the
    // second finger's long move.
    EXPECT_TRUE(g->board().pieces()[0].placed);
    EXPECT_EQ(g->board().pieces()[0].target_index, 0);
    EXPECT_FALSE(g->board().pieces()[1].placed);
}

TEST_F(PuzzleFixture, AWrongCellSaysFunnyShapeInTheNewLanguageAndBravoStays) {
    PuzzleGame* g = open();
    ASSERT_TRUE(g);
    // Target 3 is the last cell of the 2x2 and piece 0 belongs in target 0, so this drop lands on
    // a cell but the wrong one.
    drag_piece(0, g->board().targets()[3].center());
    EXPECT_EQ(g->status_text(), "Forme rigolote !");
    auto* loc = dynamic_cast<pelko::PelkoLocalization*>(tree.service_node("PelkoLocalization"));
    ASSERT_TRUE(loc);
    loc->set_locale("sq");
    // The message for a wrong cell is rebuilt when the locale changes, without another drop.
    EXPECT_EQ(g->status_text(), "Formë qesharake!");
    EXPECT_EQ(node<engine::Button>("NextButton")->get_text(), "Edhe një");
    solve();
    // Bravo is taken while the language is Albanian. Going back to French must leave that same
    // text, unlike the wrong-cell message above.
    const std::string bravo = g->status_text();
    loc->set_locale("fr");
    EXPECT_EQ(g->status_text(), bravo);
}

TEST_F(PuzzleFixture, RequestsWaitForTheFrameEndAndTheCooldownBlocksTheNextButton) {
    PuzzleGame* g = open();
    ASSERT_TRUE(g);
    frames(20);  // past the first cooldown
    auto* next = node<engine::Button>("NextButton");
    ASSERT_FALSE(next->is_disabled());
    // The serial counts accepted requests, so comparing it shows whether a tap was taken or
    // refused.
    const int64_t serial = g->flow().puzzle_round_serial;
    tap(next);
    EXPECT_EQ(g->flow().puzzle_round_serial, serial + 1);
    EXPECT_TRUE(next->is_disabled());  // the cooldown after the start
    // This tap falls inside the cooldown on a disabled button, so the serial must stay at one
    // above the start.
    tap(next);
    EXPECT_EQ(g->flow().puzzle_round_serial, serial + 1);
    // At 60 frames a second, 15 frames are 0.25 s, enough for the cooldown to end.
    frames(15);
    EXPECT_FALSE(next->is_disabled());
    // "+" while a request waits changes the label at once and cuts nothing.
    tap(next);
    tap(node<engine::Button>("MorePiecesButton"));
    EXPECT_EQ(node<engine::Label>("PieceCountLabel")->get_text(), "6 pièces");
    frames(2);
    // The round that was waiting starts with the new step, so the board has six pieces and not
    // four.
    EXPECT_EQ(g->board().piece_count(), 6);
}

// Side by side at 1280 x 720, the board is 720 - 124 - 24 = 572 high and the tray starts at 24 +
// 572 + 24 = 620. At 1024 x 768 the width decides instead: 0.56 x 1024 = 573.44. Stacked at 760 x
// 900, the board is centred at (760 - 544) / 2 = 108 and the tray begins 16 below it, at 124 + 544
// + 16 = 684.
TEST(PuzzleLayout, SideBySideAndStackedAtTheTableSizes) {
    struct Case {
        Vector2 window;
        bool side;
        Rect2 board, tray;
    } cases[] = {
        {{1280, 720}, true, {24, 124, 572, 572}, {620, 124, 636, 572}},
        {{960, 540}, true, {24, 124, 392, 392}, {440, 124, 496, 392}},
        {{1024, 768}, true, {24, 124, 573.44, 573.44}, {621.44, 124, 378.56, 573.44}},
        {{720, 1280}, false, {16, 124, 688, 688}, {16, 828, 688, 432}},
        {{760, 900}, false, {108, 124, 544, 544}, {16, 684, 728, 196}},
        // A phone: the status line's own row moves everything down by 52.
        {{360, 640}, false, {55.4, 176, 249.2, 249.2}, {16, 441.2, 328, 178.8}},
    };
    for (const Case& c : cases) {
        const auto l = pelko::puzzle::puzzle_layout_for(c.window);
        SCOPED_TRACE(std::to_string(int(c.window.x)) + "x" + std::to_string(int(c.window.y)));
        EXPECT_EQ(l.side_by_side, c.side);
        for (int k = 0; k < 2; ++k) {
            // The first pass compares the board, the second the tray.
            const Rect2 got = k ? l.tray : l.board, want = k ? c.tray : c.board;
            EXPECT_NEAR(got.position.x, want.position.x, 0.01);
            EXPECT_NEAR(got.position.y, want.position.y, 0.01);
            EXPECT_NEAR(got.size.x, want.size.x, 0.01);
            EXPECT_NEAR(got.size.y, want.size.y, 0.01);
        }
    }
    // Wider than tall and still stacked: a landscape shape is not enough when the window is too
    // narrow.
    EXPECT_FALSE(pelko::puzzle::puzzle_layout_for({759, 500}).side_by_side);
    const auto l = pelko::puzzle::puzzle_layout_for({1280, 720});
    EXPECT_EQ(l.selector_width, 248);
    // The selector is centred in the window: 516 + 248 / 2 = 640, half of 1280.
    EXPECT_EQ(l.selector_x, 516);
    EXPECT_EQ(l.status_width, 980);
    EXPECT_FALSE(l.status_row);
    EXPECT_FALSE(pelko::puzzle::puzzle_layout_for({720, 1280}).status_row);
    EXPECT_TRUE(pelko::puzzle::puzzle_layout_for({360, 640}).status_row);
}

TEST(PuzzleThemes, OverrideFallbacksTitlesAndEqualChances) {
    using namespace pelko::puzzle;
    engine::Random random(5);
    // Builds an existence check that denies paths containing the given text. The text is captured
    // by value because the inner lambda outlives the parameter.
    auto without = [](std::string missing) {
        return [missing](const std::string& p) {
            return !p.empty() && p.find(missing) == std::string::npos;
        };
    };
    PuzzleThemePicker no_fair(random, without("Background_Foire"));
    // A theme asked for by name is still refused when its background is missing. Thirty tries make
    // it unlikely that a random fallback hides a mistake.
    for (int i = 0; i < 30; ++i) EXPECT_NE(no_fair.selected_theme_id("fair"), "fair");
    PuzzleThemePicker all(random, [](const std::string& p) { return !p.empty(); });
    // Spaces around the name are ignored.
    EXPECT_EQ(all.selected_theme_id(" fair "), "fair");
    PuzzleThemePicker none(random, [](const std::string&) { return false; });
    // With no picture at all, the choice still ends on a valid id and the item comes back empty,
    // so callers must handle an empty dictionary.
    EXPECT_EQ(none.selected_theme_id("auto"), "magic");
    EXPECT_EQ(none.random_content_item_for_theme("magic").size(), 0u);

    std::map<std::string, int> drawn;
    for (int i = 0; i < 4000; ++i) ++drawn[all.selected_theme_id("auto")];
    // 4000 draws over equal chances give about 1000 for each theme. The standard deviation is near
    // 27, so 120 leaves ample room, and the fixed seed makes the result repeatable.
    for (const char* id : PUZZLE_THEME_IDS) EXPECT_NEAR(drawn[id], 1000, 120) << id;

    EXPECT_EQ(title_from_puzzle_path("assets/Animaux coloriers/poisson_clown.png"),
              "Poisson Clown");
    EXPECT_EQ(title_from_puzzle_path("assets/habits/Coloriers/Chapeau fleure.png"),
              "Chapeau Fleure");
    // A digit after a letter starts a new word. Folder and extension are dropped, underscores and
    // hyphens become spaces, and a path with no name left gives "Puzzle".
    EXPECT_EQ(title_from_puzzle_path("Cap2.png"), "Cap 2");
    EXPECT_EQ(title_from_puzzle_path("grand-bleu.png"), "Grand Bleu");
    EXPECT_EQ(title_from_puzzle_path(".png"), "Puzzle");
}

TEST_F(PuzzleFixture, EveryPictureTheThemesNameIsPackaged) {
    using namespace pelko::puzzle;
    for (const char* id : PUZZLE_THEME_IDS) {
        // This theme is left out of the background check; its pictures come as rows and are
        // checked through image_path in the last loop.
        if (std::string(id) != "loading_screens") {
            EXPECT_TRUE(puzzle_asset_exists(background_path_for_theme(id))) << id;
        }
        for (const std::string& p : theme_object_paths(id))
            EXPECT_TRUE(puzzle_asset_exists(p)) << p;
    }
    for (const engine::Dictionary& row : loading_screen_items())
        EXPECT_TRUE(puzzle_asset_exists(row.get("image_path").as_string()));
}

}  // namespace
}  // namespace pelko_test

namespace pelko_test {
namespace {

TEST_F(PuzzleFixture, AMissingBackgroundOrSeaFloorDetailFallsBackWithoutAnError) {
    using namespace pelko::puzzle;
    engine::Random random(2);
    PuzzlePictureComposer composer(PuzzleComposerSettings{}, random);
    const engine::Image item = composer.load_image("assets/Animaux coloriers/crabe.png");
    // The item itself must load, otherwise the fallback below would be tried without a picture to
    // compose.
    ASSERT_FALSE(item.is_empty());
    PuzzlePictureRequest request;
    request.image_path = "assets/Animaux coloriers/crabe.png";
    request.theme_id = "aquarium";
    request.background_path = "assets/Background_aquarium/absent.png";
    request.theme_object_paths = {"assets/Animaux coloriers/absent.png"};
    // Capture begins after the item is loaded, so the count concerns the composition alone.
    engine::LogCapture log;
    const PuzzlePictures out = composer.prepare_puzzle_textures(item, request);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
    ASSERT_TRUE(out.source);
    EXPECT_FALSE(out.source->is_empty());
}

}  // namespace
}  // namespace pelko_test

namespace pelko_test {
namespace {

TEST_F(PuzzleFixture, TheAutomaticAdvanceStartsTheNextRoundUnlessTheGridChangedMeanwhile) {
    PuzzleGame* g = open("tests/puzzle/fixtures/AutoAdvance");
    ASSERT_TRUE(g);
    auto* next = node<engine::Button>("NextButton");
    const int64_t serial = g->flow().puzzle_round_serial;
    solve();
    EXPECT_EQ(g->status_text(), "Bravo !");
    // The next button stays off during the wait, so a tap cannot start a round that the automatic
    // advance would then double.
    EXPECT_TRUE(next->is_disabled());
    frames(60);  // 1 s > 0.86 s
    EXPECT_EQ(g->flow().puzzle_round_serial, serial + 1);
    EXPECT_FALSE(g->board().puzzle_finished());

    // A third of a second lets the new round's cooldown pass before the second solve.
    frames(20);
    solve();
    tap(node<engine::Button>("MorePiecesButton"));  // a new split during the wait
    EXPECT_EQ(g->board().piece_count(), 6);
    frames(60);
    // When the wait ends the board is no longer solved, so no round is requested: the serial stays
    // at the value left by the first advance, and the button comes back on.
    EXPECT_EQ(g->flow().puzzle_round_serial, serial + 1);
    EXPECT_FALSE(next->is_disabled());
}

}  // namespace
}  // namespace pelko_test
