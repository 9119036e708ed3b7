// The photo album in a real window (Xvfb in CI), written to the build folder for a person to
// look at: empty, seven photos on pages 1 and 2, the preview, and Albanian. Skipped without a
// display.
#include "tests/game/app/shot_fixture.h"

#include <filesystem>

#include "engine/platform/os.h"
#include "game/minigames/camera/camera_game.h"
#include "tests/game/minigames/camera/camera_fixture.h"

namespace pelko_test {
namespace {

using pelko::camera::CameraGame;

/// A camera whose photos are plain coloured pictures of a landscape shape.
class PaintingCamera : public pelko::camera::CameraPlugin {
  public:
    std::string user_dir;
    int n = 0;
    // Answers within the call: the PNG is on disk before photo_saved is emitted, so a listener can
    // open the file at once.
    void take_photo(const std::string& id) override {
        const engine::Color colours[] = {
            {0.95, 0.55, 0.3, 1}, {0.35, 0.7, 0.45, 1}, {0.4, 0.6, 0.95, 1}, {0.95, 0.8, 0.3, 1},
            {0.75, 0.5, 0.9, 1},  {0.9, 0.4, 0.55, 1},  {0.3, 0.75, 0.8, 1}};
        std::filesystem::create_directories(user_dir + "/photos");
        // The counter picks the colour: photos 1 to 7 get entries 0 to 6, and an eighth would
        // start again at 0.
        engine::Image img = engine::Image::create(800, 600, colours[n++ % 7]);
        // Centred on the picture: (800 - 300) / 2 = 250 and (600 - 240) / 2 = 180.
        img.fill_rect(engine::Rect2i{250, 180, 300, 240}, engine::Color(1, 1, 1, 1));
        engine::save_png(img, user_dir + "/photos/" + id + ".png");
        photo_saved.emit(id, "user://photos/" + id + ".png");
    }
};

struct AlbumShots : ScreenshotTest {
    // Also covers a test that an ASSERT ended before its own unregister call; the camera would
    // otherwise still be registered for a later test in the same process.
    void TearDown() override {
        engine::OS::unregister_plugin("PelkoCamera");
        ScreenshotTest::TearDown();
    }
};

TEST_F(AlbumShots, EmptySevenPhotosOnTwoPagesThePreviewAndAlbanian) {
    {
        Shot shot({1280, 720}, "");
        ASSERT_TRUE(shot.ok());
        auto* album = dynamic_cast<CameraGame*>(shot.open("MiniGames/Camera/CameraGame"));
        ASSERT_TRUE(album);
        album->on_shutter_pressed();
        shot.frames(4);
        engine::Image img = shot.capture("album_empty_1280x720.png");
        const engine::Rect2 shutter = shot.rect_of("ShutterButton");
        // Samples 8 pixels inside the left edge at half height. Green must beat blue by more than
        // 0.15, so a grey or white pixel fails.
        const Color green = img.get_pixel(int(shutter.position.x + 8),
                                          int(shutter.position.y + shutter.size.y / 2));
        EXPECT_GT(green.g, green.b + 0.15) << describe(green);

        auto camera = std::make_shared<PaintingCamera>();
        camera->user_dir =
            std::string(std::filesystem::path(engine::files().resolve("user://")).string());
        // Registered while the album is already open, so the next press has to find the camera
        // without the scene being reopened.
        engine::OS::register_plugin("PelkoCamera", camera);
        for (int i = 0; i < 7; ++i) {
            album->on_shutter_pressed();
            shot.frames(1);
        }
        shot.frames(4);
        img = shot.capture("album_seven_page1_1280x720.png");
        // Six of the seven photos fill page 1, which leaves one card for page 2.
        ASSERT_EQ(album->cards().size(), 6u);
        const engine::Rect2 card = album->cards()[0]->get_global_rect();
        EXPECT_GE(card.size.x, 176);
        album->show_next_page();
        shot.frames(4);
        shot.capture("album_seven_page2_1280x720.png");
        ASSERT_TRUE(album->open_preview(album->selected_id()));
        shot.frames(3);
        img = shot.capture("album_preview_1280x720.png");
        const Color dark = img.get_pixel(10, 700);
        EXPECT_LT(dark.r + dark.g + dark.b, 0.5) << describe(dark);
    }
    for (Vector2 size : pelko_test::sizes_for_this_run({Vector2(800, 1280), Vector2(360, 640)})) {
        Shot shot(size, "sq");
        ASSERT_TRUE(shot.ok());
        auto camera = std::make_shared<PaintingCamera>();
        camera->user_dir = engine::files().resolve("user://");
        engine::OS::register_plugin("PelkoCamera", camera);
        auto* album = dynamic_cast<CameraGame*>(shot.open("MiniGames/Camera/CameraGame"));
        ASSERT_TRUE(album);
        for (int i = 0; i < 3; ++i) album->on_shutter_pressed();
        shot.frames(4);
        shot.capture("album_sq_" + size_tag(size) + ".png");
        const engine::Rect2 shutter = shot.rect_of("ShutterButton");
        // The button's lower edge must lie inside the window: at 360 by 640, a top of 580 and a
        // height of 70 give 650 and fail.
        EXPECT_LE(shutter.position.y + shutter.size.y, size.y);
        engine::OS::unregister_plugin("PelkoCamera");
    }
}

}  // namespace
}  // namespace pelko_test
