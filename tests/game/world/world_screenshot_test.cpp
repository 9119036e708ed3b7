// The world in a real window (Xvfb in CI): each frame is written as a PNG under the build
// folder's screenshots/ for a person to look at, and chosen pixels are checked. Skipped without
// a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/audio_server.h"
#include "engine/core/json.h"
#include "engine/gui/viewport.h"
#include "engine/image/image_codec.h"
#include "engine/io/posix_file_system.h"
#include "engine/platform/window.h"
#include "engine/render/renderer2d.h"
#include "engine/render3d/renderer3d.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_tree.h"
#include "game/app/app_frame.h"
#include "game/app/node_types.h"
#include "game/core/day_cycle_manager.h"
#include "game/core/pelko_texture_cache.h"
#include "game/core/save_game.h"
#include "game/world/world_map.h"
#include "tests/game/app/shot_fixture.h"
#include "tests/game/world/world_fixture.h"

namespace pelko_test {
namespace {

using engine::Color;
using engine::Vector2;

// Loads the world scene in a real window at a given size, puts it in a chosen state, captures the
// frame, then compares colours at known points or checks the interface's nodes. Each test builds
// its own Shot, and the world and clock pointers are taken from that Shot's tree, so they must not
// outlive it. A change of state has to be followed by some frames before the capture, or the
// picture would still show the earlier state. Sample points come from the camera's projection or
// from control rectangles, so they follow the layout at each window size.
struct WorldScreenshot : ScreenshotTest {
    void SetUp() override {
        ScreenshotTest::SetUp();
        std::filesystem::create_directories(std::string(PELKO_BINARY_DIR) + "/screenshots");
    }
};

/// The world in a window, a few frames on.
pelko::WorldMap* open_world(Shot& shot) {
    // The frames run before the current scene is read, giving the change time to take effect. The
    // cast gives null if another scene is current, which is why callers assert the result before
    // using it.
    shot.tree().change_scene_to_file(pelko::scene_paths::WORLD_MAP);
    shot.frames(30);
    return dynamic_cast<pelko::WorldMap*>(shot.tree().get_current_scene());
}

pelko::DayCycleManager* clock_of(Shot& shot) {
    return shot.tree().service<pelko::DayCycleManager>(pelko::DayCycleManager::SERVICE_NAME);
}

/// Written under the build folder's screenshots/.
engine::Image capture(Shot& shot, const std::string& name) {
    return shot.capture("screenshots/" + name);
}

// Coordinates are truncated and then held to the image's edges: in a 360-pixel-wide image, x =
// 372.6 becomes 372, then 359. A point outside the frame therefore reads a border pixel, so a
// colour match alone does not prove the point was in view.
Color pixel(const engine::Image& img, Vector2 p) {
    return img.get_pixel(engine::clamp_safe(int(p.x), 0, img.width() - 1),
                         engine::clamp_safe(int(p.y), 0, img.height() - 1));
}

// Five kinds of item, eleven pieces in all, so the bag has contents to draw.
const char* BAG_SAVE =
    "{\"version\":1,\"inventory\":{\"red_berry\":3,\"seed\":1,\"poisson\":2,\"bucket_water\":1,"
    "\"flour\":4}}";

TEST_F(WorldScreenshot, TheMeadowByDayAtEachSize) {
    for (Vector2 size : pelko_test::sizes_for_this_run({Vector2(1280, 720), Vector2(1920, 1080),
                                                        Vector2(800, 1280), Vector2(1024, 768),
                                                        Vector2(360, 640)})) {
        const std::string tag = std::to_string(int(size.x)) + "x" + std::to_string(int(size.y));
        SCOPED_TRACE(tag);
        // Built anew for each size, so the clock advance below does not add up from one size to
        // the next.
        Shot shot(size, "", BAG_SAVE);
        ASSERT_TRUE(shot.ok());
        pelko::WorldMap* w = open_world(shot);
        ASSERT_TRUE(w);
        // Midday: no tint.
        clock_of(shot)->advance_worldmap_time(0.4 * clock_of(shot)->settings.day_length_seconds);
        shot.frames(2);
        engine::Image img = capture(shot, "world_day_" + tag + ".png");
        // The points sampled below are used directly as image pixels, which holds only if the
        // capture has the window's own size.
        ASSERT_EQ(img.width(), int(size.x));
        // The chick is yellow where the camera sees its body.
        const Vector2 body = w->camera()->unproject_position(w->avatar()->get_global_position() +
                                                             engine::Vector3(0, 0.5, 0));
        const Color chick = pixel(img, body);
        EXPECT_GT(chick.r, 0.8) << tag;
        EXPECT_GT(chick.g, 0.6) << tag;
        // The bound on blue tells yellow from cream or white, which would also pass the red and
        // green checks.
        EXPECT_LT(chick.b, 0.45) << tag;
        // Grass in front of it, and the cream bag bar.
        const Color grass =
            pixel(img, w->camera()->unproject_position(engine::Vector3(2.5, 0, -1.5)));
        // Green is compared with the other channels rather than with a fixed level, so a change of
        // brightness matters less than a change of hue.
        EXPECT_GT(grass.g, grass.r + 0.05) << tag;
        EXPECT_GT(grass.g, grass.b + 0.2) << tag;
        const engine::Rect2 bar = w->bag().bar_rect();
        const Color cream = pixel(img, bar.position + Vector2(4, bar.size.y / 2));
        EXPECT_GT(cream.r, 0.9) << tag;
        EXPECT_GT(cream.g, 0.85) << tag;
    }
}

TEST_F(WorldScreenshot, NightTintBannerAndTheSleepFade) {
    Shot shot({1280, 720}, "");
    ASSERT_TRUE(shot.ok());
    pelko::WorldMap* w = open_world(shot);
    ASSERT_TRUE(w);
    // Taken before the clock moves, as the baseline for the night comparison.
    engine::Image day = capture(shot, "world_morning_1280x720.png");
    // A full day's length plus one second puts the clock beyond the day's end whatever small time
    // has already run.
    clock_of(shot)->advance_worldmap_time(clock_of(shot)->settings.day_length_seconds + 1);
    shot.frames(10);
    engine::Image night = capture(shot, "world_night_1280x720.png");
    // One screen point serves all three pictures. That works because nothing here moves the avatar
    // or the camera between captures; otherwise different patches of ground would be compared.
    const Vector2 grass = w->camera()->unproject_position(engine::Vector3(3, 0, 1));
    // Relative to the morning picture: if the grass had a green of 0.6 there, it must be below 0.3
    // here.
    EXPECT_LT(pixel(night, grass).g, pixel(day, grass).g * 0.5);
    // The banner's cream stands out over the night.
    const engine::Rect2 banner = w->day_banner()->get_global_rect();
    const Color paper = pixel(night, banner.position + Vector2(6, 6));
    EXPECT_GT(paper.r, 0.9);
    w->start_sleep_sequence();
    shot.frames(18);  // near the end of the fade in, still "Bonne nuit"
    engine::Image fade = capture(shot, "world_sleep_fade_1280x720.png");
    // Compared with the night picture, not the morning one, so the night tint alone cannot satisfy
    // it.
    EXPECT_LT(pixel(fade, grass).g, pixel(night, grass).g);
}

TEST_F(WorldScreenshot, BagDialogueAndPrompt) {
    Shot shot({1280, 720}, "", BAG_SAVE);
    ASSERT_TRUE(shot.ok());
    pelko::WorldMap* w = open_world(shot);
    ASSERT_TRUE(w);
    w->bag().show_window();
    shot.frames(3);
    engine::Image bag = capture(shot, "world_bag_1280x720.png");
    const engine::Rect2 win = w->bag().window_rect();
    // Sampled eight pixels in from the window's lower left corner.
    EXPECT_GT(pixel(bag, win.position + Vector2(8, win.size.y - 8)).r, 0.9);
    // Closed so that it does not cover the dialogue in the next captures.
    w->bag().hide_window();

    std::string text = "Bonjour Pelko ! ";
    // Twelve repeats make a speech far longer than a usual line, to show how the panel copes with
    // it. The picture is for the eye only; no pixel is checked.
    for (int i = 0; i < 12; ++i)
        text += "Le mouton aime les prés fleuris, les pommes rouges et les longues histoires. ";
    w->dialogue_panel()->show_dialogue({"Mouton", text, pelko::scene_paths::DRAW, "", ""});
    shot.frames(3);
    capture(shot, "world_dialogue_1280x720.png");
    // A caption too long for the play button is cut at its edge.
    w->dialogue_panel()->show_dialogue({"Artisan", "Tu as des plumes ?", "",
                                        "Échanger toutes les plumes contre un seau tout neuf",
                                        "craft_item"});
    shot.frames(3);
    capture(shot, "world_dialogue_long_caption_1280x720.png");
    // Closed before the prompt is captured, so the panel cannot lie over the point sampled there.
    w->dialogue_panel()->close_dialogue();

    auto* guest = w->add_new_child<TestGuest>("MillPortal2");
    guest->set_global_position({2.5, 1.2, -3});
    // Registered by a direct call, so the prompt does not depend on the avatar walking into a
    // trigger area.
    w->register_portal_candidate(guest);
    shot.frames(15);
    engine::Image prompt = capture(shot, "world_prompt_1280x720.png");
    const engine::Rect2 r = w->interaction_prompt()->get_global_rect();
    const Color orange = pixel(prompt, r.position + Vector2(10, r.size.y / 2));
    EXPECT_GT(orange.r, 0.9);
    // Low blue separates the prompt's orange from cream, which is just as strong in red.
    EXPECT_LT(orange.b, 0.5);
}

TEST_F(WorldScreenshot, InAlbanian) {
    Shot shot({1280, 720}, "sq", BAG_SAVE);
    ASSERT_TRUE(shot.ok());
    pelko::WorldMap* w = open_world(shot);
    ASSERT_TRUE(w);
    w->bag().show_window();
    shot.frames(3);
    capture(shot, "world_bag_sq_1280x720.png");
    // The title is read from its node, so a wrong translation fails here without anyone looking at
    // the picture.
    EXPECT_EQ(w->bag().title()->get_text(), "Çanta e Pelkos");
}

TEST_F(WorldScreenshot, ALongPlayCaptionOnAPhoneKeepsTheCloseButtonInThePanel) {
    Shot shot({360, 640}, "fr", BAG_SAVE);
    ASSERT_TRUE(shot.ok());
    pelko::WorldMap* w = open_world(shot);
    ASSERT_TRUE(w);
    pelko::DialoguePanel* panel = w->dialogue_panel();
    panel->show_dialogue({"Artisan", "Tu as des plumes ?", "",
                          "Échanger toutes les plumes contre un seau tout neuf", "craft_item"});
    // Lets the panel lay itself out around the long caption before its rectangles are read.
    shot.frames(3);
    const engine::Image img = capture(shot, "world_dialogue_long_caption_360x640.png");
    ASSERT_FALSE(img.is_empty());
    const engine::Rect2 box = panel->get_global_rect();
    EXPECT_TRUE(box.encloses(panel->play_button()->get_global_rect()));
    EXPECT_TRUE(box.encloses(panel->close_button()->get_global_rect()));
    // Needed besides the two checks above: a panel stretched to 420 pixels could still enclose
    // both buttons while running off the 360-pixel window.
    EXPECT_LE(box.end().x, 360.0);
}

}  // namespace
}  // namespace pelko_test
