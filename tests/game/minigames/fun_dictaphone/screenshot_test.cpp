// The music toy in a real window (Xvfb in CI), written to the build folder for a person to
// look at: wide, compact and phone sizes, a demonstration with its measure line, a miss, and
// the Albanian texts. A few pixels are checked. Skipped without a display.
#include "tests/game/app/shot_fixture.h"

#include "game/minigames/fun_dictaphone/fun_dictaphone_game.h"

namespace pelko_test {
namespace {

using pelko::fun_dictaphone::FunDictaphoneGame;

FunDictaphoneGame* open_toy(Shot& shot) {
    return dynamic_cast<FunDictaphoneGame*>(shot.open("MiniGames/FunDictaphone/FunDictaphone"));
}

TEST_F(ScreenshotTest, MusicToyAtWideCompactAndPhoneSizes) {
    for (const Vector2 size :
         pelko_test::sizes_for_this_run({Vector2(1280, 720), Vector2(800, 1280), Vector2(360, 640),
                                         Vector2(640, 360), Vector2(800, 360)})) {
        SCOPED_TRACE(size_tag(size));
        Shot shot(size, "");
        ASSERT_TRUE(shot.ok());
        FunDictaphoneGame* toy = open_toy(shot);
        ASSERT_TRUE(toy);
        shot.frames(10);
        engine::Image img = shot.capture("toy_fr_" + size_tag(size) + ".png");
        ASSERT_EQ(img.width(), int(size.x));
        // A white key's cream low down, a black key's near black high up.
        const engine::Rect2 e4 = shot.rect_of("Key_E4");
        const Color cream = img.get_pixel(int(e4.position.x + e4.size.x * 0.5),
                                          int(e4.position.y + e4.size.y * 0.9));
        EXPECT_TRUE(near(cream, Color(1.0, 0.985, 0.94), 0.08)) << describe(cream);
        const engine::Rect2 fs4 = shot.rect_of("Key_FS4");
        const Color black = img.get_pixel(int(fs4.position.x + fs4.size.x * 0.5),
                                          int(fs4.position.y + fs4.size.y * 0.3));
        EXPECT_LT(black.r + black.g + black.b, 0.5) << describe(black);
        // The record button's red.
        const engine::Rect2 rec = shot.rect_of("RecordButton");
        const Color red = img.get_pixel(int(rec.position.x + 6), int(rec.position.y + 6));
        EXPECT_GT(red.r, red.g + 0.4) << describe(red);
    }
}

TEST_F(ScreenshotTest, MusicToyDemonstrationAMissAndAlbanian) {
    {
        Shot shot({1280, 720}, "");
        ASSERT_TRUE(shot.ok());
        FunDictaphoneGame* toy = open_toy(shot);
        ASSERT_TRUE(toy);
        toy->memory().on_learn_melody_pressed();
        // Into the demonstration: a key lit amber, the measure line above the keys.
        for (int i = 0; i < 60 && toy->memory().memory_measure_highlight_index < 0; ++i)
            shot.frames(1);
        shot.frames(2);
        engine::Image img = shot.capture("toy_demo_1280x720.png");
        const auto notes = toy->memory().current_memory_passage_notes();
        ASSERT_FALSE(notes.empty());
        EXPECT_EQ(toy->key_state(notes.front()), "demo");
        const engine::Rect2 lit = shot.rect_of(("Key_" + notes.front()).c_str());
        const Color amber = img.get_pixel(int(lit.position.x + lit.size.x * 0.5),
                                          int(lit.position.y + lit.size.y * 0.9));
        EXPECT_TRUE(near(amber, Color(1.0, 0.78, 0.26), 0.1)) << describe(amber);
        EXPECT_GT(shot.rect_of("MemoryMeasureLabel").size.y, 1.0);

        for (int i = 0; i < 900 && !toy->memory().memory_game_waiting_input; ++i) shot.frames(1);
        ASSERT_TRUE(toy->memory().memory_game_waiting_input);
        const std::string wrong = notes.front() == "B4" ? "C4" : "B4";
        toy->on_note_down(wrong);
        toy->on_note_up(wrong);
        shot.frames(2);
        img = shot.capture("toy_miss_1280x720.png");
        const engine::Rect2 missed = shot.rect_of(("Key_" + wrong).c_str());
        const Color red = img.get_pixel(int(missed.position.x + missed.size.x * 0.5),
                                        int(missed.position.y + missed.size.y * 0.9));
        EXPECT_TRUE(near(red, Color(0.96, 0.22, 0.18), 0.1)) << describe(red);
    }
    Shot shot({800, 1280}, "sq");
    ASSERT_TRUE(shot.ok());
    FunDictaphoneGame* toy = open_toy(shot);
    ASSERT_TRUE(toy);
    shot.frames(10);
    shot.capture("toy_sq_800x1280.png");
    EXPECT_EQ(toy->status_text(), "Gati për të luajtur");
}

}  // namespace
}  // namespace pelko_test
