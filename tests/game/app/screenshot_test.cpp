// The home screen, its settings panel and the loading screen in a real window (Xvfb in CI):
// each frame is written to the build folder as a PNG for a person to look at, and chosen
// pixels are checked. Skipped without a display.
#include "shot_fixture.h"

#include "game/app/loading_screen.h"
#include "game/app/title_screen.h"
#include "game/core/navigation_context.h"
#include "game/core/scene_paths.h"

namespace pelko_test {
namespace {

TEST_F(ScreenshotTest, HomeScreenAtEachTargetSizeInFrench) {
    for (const Vector2 size : pelko_test::sizes_for_this_run<Vector2>(
             {{1280, 720}, {1920, 1080}, {1024, 768}, {800, 1280}, {640, 360}, {800, 360}})) {
        const std::string tag = std::to_string(int(size.x)) + "x" + std::to_string(int(size.y));
        SCOPED_TRACE(tag);
        Shot shot(size, "");
        ASSERT_TRUE(shot.ok());
        ASSERT_TRUE(shot.open("scenes/app/TitleScreen"));
        shot.frames(20);
        engine::Image img = shot.capture("home_fr_" + tag + ".png");
        ASSERT_EQ(img.width(), int(size.x));
        // The first card's own colour just inside its left edge, the world button's green.
        const engine::Rect2 card = shot.rect_of("BtnGlobe");
        const Color globe =
            img.get_pixel(int(card.position.x + 6), int(card.position.y + card.size.y / 2));
        EXPECT_TRUE(near(globe, Color::html("#cfe6ff"))) << describe(globe);
        const engine::Rect2 world = shot.rect_of("BtnWorld");
        const Color green = img.get_pixel(int(world.position.x + 8), int(world.position.y + 8));
        EXPECT_TRUE(near(green, Color::html("#8fd694"))) << describe(green);
        // The warm farm sky beside the panel, the grass below it.
        const Color sky = img.get_pixel(2, int(size.y * 0.3));
        EXPECT_TRUE(near(sky, Color(1.0, 0.9, 0.74), 0.08)) << describe(sky);
        // On a phone held sideways the panel takes the whole height: no grass shows under it.
        if (shot.rect_of("MenuPanel").end().y < size.y - 3) {
            const Color ground = row_average(img, int(size.y) - 3);
            EXPECT_GT(ground.g, ground.b + 0.15) << describe(ground);
        }
    }
}

TEST_F(ScreenshotTest, HomeScreenInAlbanianAndTheSettingsPanel) {
    Shot shot({1280, 720}, "sq");
    ASSERT_TRUE(shot.ok());
    auto* home = dynamic_cast<pelko::TitleScreen*>(shot.open("scenes/app/TitleScreen"));
    ASSERT_TRUE(home);
    shot.frames(10);
    engine::Image img = shot.capture("home_sq_1280x720.png");
    ASSERT_FALSE(img.is_empty());
    home->on_setup_pressed();
    shot.frames(10);
    img = shot.capture("settings_sq_1280x720_first_open.png");
    const engine::Rect2 panel = shot.rect_of("AudioPanel");
    ASSERT_GT(panel.size.x, 600);
    const Color paper =
        img.get_pixel(int(panel.position.x + 6), int(panel.position.y + panel.size.y / 2));
    EXPECT_TRUE(near(paper, Color(1.0, 0.97, 0.91))) << describe(paper);
    // Around the panel the home screen is dimmed.
    const Color dimmed = img.get_pixel(2, 2);
    EXPECT_LT(dimmed.r, 0.9) << describe(dimmed);
}

TEST_F(ScreenshotTest, SettingsPanelAtPhoneTabletAndDesktopSizesInBothLanguages) {
    for (const char* locale : {"fr", "sq"}) {
        for (const Vector2 size : pelko_test::sizes_for_this_run(
                 {Vector2(360, 640), Vector2(800, 1280), Vector2(1280, 720), Vector2(640, 360),
                  Vector2(800, 360)})) {
            const std::string tag = std::string(locale) + "_" + size_tag(size);
            SCOPED_TRACE(tag);
            Shot shot(size, locale);
            ASSERT_TRUE(shot.ok());
            auto* home = dynamic_cast<pelko::TitleScreen*>(shot.open("scenes/app/TitleScreen"));
            ASSERT_TRUE(home);
            home->on_setup_pressed();
            auto* new_save = dynamic_cast<engine::Button*>(home->find_child("NewSaveButton"));
            ASSERT_TRUE(new_save);
            new_save->pressed.emit();
            shot.frames(6);
            const engine::Image img = shot.capture("settings_" + tag + ".png");
            ASSERT_FALSE(img.is_empty());
            const engine::Rect2 panel = shot.rect_of("AudioPanel");
            EXPECT_GE(panel.position.x, 0.0);
            EXPECT_LE(panel.position.x + panel.size.x, size.x);
            EXPECT_LE(panel.position.y + panel.size.y, size.y);
            // Nothing of the header or the actions row leaves the panel.
            for (const char* name : {"AudioHeaderCloseButton", "AudioTestButton", "AudioStopButton",
                                     "AudioCloseButton", "SettingsTitle"}) {
                const engine::Rect2 r = shot.rect_of(name);
                EXPECT_TRUE(panel.encloses(r)) << name;
            }
        }
    }
}

TEST_F(ScreenshotTest, TheLoadingScreenAndTheOlderMenuStandOnTheFarm) {
    HeldLoad held;
    pelko::set_scene_load_backend(&held);
    for (const Vector2 size :
         pelko_test::sizes_for_this_run({Vector2(1280, 720), Vector2(800, 1280), Vector2(360, 640),
                                         Vector2(640, 360), Vector2(800, 360)})) {
        SCOPED_TRACE(size_tag(size));
        Shot shot(size, "");
        ASSERT_TRUE(shot.ok());
        // A scene without a loading picture of its own: the farm shows around the panel.
        auto* nav = shot.tree().service<pelko::NavigationContext>("NavigationContext");
        ASSERT_TRUE(nav);
        nav->pending_scene_path = "MiniGames/Maze/MazeGame";
        nav->pending_loading_label = "Labyrinthe";
        ASSERT_TRUE(shot.open("scenes/app/LoadingScreen"));
        shot.frames(20);
        engine::Image img = shot.capture("loading_farm_" + size_tag(size) + ".png");
        ASSERT_FALSE(img.is_empty());
        // Sky at the top, grass at the bottom: the farm picture, not a flat field.
        const Color sky = img.get_pixel(4, int(size.y * 0.3));
        EXPECT_TRUE(near(sky, Color(1.0, 0.9, 0.74), 0.08)) << describe(sky);
        const Color grass = row_average(img, int(size.y) - 6);
        EXPECT_GT(grass.g, grass.b + 0.15) << describe(grass);
        // The panel, its title and its bar are whole on the screen, a phone's too.
        for (const char* name : {"Panel", "TitleLabel", "ProgressBar"}) {
            const engine::Rect2 r = shot.rect_of(name);
            EXPECT_GT(r.size.x, 100.0) << name;
            EXPECT_GE(r.position.x, 0.0) << name;
            EXPECT_LE(r.end().x, size.x) << name;
        }

        ASSERT_TRUE(shot.open("scenes/app/menu/menu"));
        shot.frames(4);
        img = shot.capture("older_menu_" + size_tag(size) + ".png");
        ASSERT_FALSE(img.is_empty());
        const Color menu_grass = row_average(img, int(size.y) - 6);
        EXPECT_GT(menu_grass.g, menu_grass.b + 0.15) << describe(menu_grass);
    }
    pelko::set_scene_load_backend(nullptr);
}

TEST_F(ScreenshotTest, SettingsPanelInFrenchAndTheLoadingScreen) {
    HeldLoad held;
    pelko::set_scene_load_backend(&held);
    {
        Shot shot({1280, 720}, "");
        ASSERT_TRUE(shot.ok());
        auto* home = dynamic_cast<pelko::TitleScreen*>(shot.open("scenes/app/TitleScreen"));
        ASSERT_TRUE(home);
        home->on_setup_pressed();
        shot.frames(10);
        shot.capture("settings_fr_1280x720_first_open.png");

        auto* nav = shot.tree().service<pelko::NavigationContext>("NavigationContext");
        ASSERT_TRUE(nav);
        nav->pending_scene_path = "MiniGames/Maze/MazeGame";
        nav->pending_loading_label = "Labyrinthe";
        nav->pending_loading_background_path = "assets/ui/loading_screens/labyrinthe.png";
        ASSERT_TRUE(shot.open("scenes/app/LoadingScreen"));
        shot.frames(40);
        engine::Image img = shot.capture("loading_fr_1280x720.png");
        const engine::Rect2 bar = shot.rect_of("ProgressBar");
        ASSERT_GT(bar.size.x, 100);
        const Color fill = img.get_pixel(int(bar.position.x + bar.size.x * 0.2),
                                         int(bar.position.y + bar.size.y / 2));
        EXPECT_TRUE(near(fill, Color::html("#ffb347"), 0.1)) << describe(fill);
        const Color rest = img.get_pixel(int(bar.position.x + bar.size.x * 0.8),
                                         int(bar.position.y + bar.size.y / 2));
        EXPECT_FALSE(near(rest, Color::html("#ffb347"), 0.1)) << describe(rest);
    }
    pelko::set_scene_load_backend(nullptr);
}

// "Nouvelle partie" pressed: the panel says to hold "Confirmer", at a wide and a tall size.
TEST_F(ScreenshotTest, TheNewGameQuestionSaysToHoldConfirm) {
    for (engine::Vector2 size : {engine::Vector2(1280, 720), engine::Vector2(800, 1280)}) {
        const std::string tag = std::to_string(int(size.x)) + "x" + std::to_string(int(size.y));
        SCOPED_TRACE(tag);
        Shot shot(size, "");
        ASSERT_TRUE(shot.ok());
        auto* home = dynamic_cast<pelko::TitleScreen*>(shot.open("scenes/app/TitleScreen"));
        ASSERT_TRUE(home);
        home->on_setup_pressed();
        shot.frames(5);
        auto* button = dynamic_cast<engine::Button*>(home->find_child("NewSaveButton"));
        auto* status = dynamic_cast<engine::Label*>(home->find_child("SaveStatusLabel"));
        ASSERT_TRUE(button && status);
        button->pressed.emit();
        shot.frames(10);
        shot.capture("settings_new_game_hint_fr_" + tag + ".png");
        EXPECT_EQ(status->get_text(), "Garde le doigt sur « Confirmer » pour effacer la partie.");
        // The hint shows whole, inside the panel, right above the question.
        const engine::Rect2 line = status->get_global_rect();
        EXPECT_TRUE(shot.rect_of("AudioPanel").encloses(line));
        EXPECT_LT(line.position.y, shot.rect_of("ConfirmNewSaveButton").position.y);
    }
}

// The world's window-sized 3D buffers exist only while a 3D scene is on screen: the first 2D
// frame after it frees them, the next world makes them again.
TEST_F(ScreenshotTest, The3DTargetsGoWithTheWorldAndComeBackWithIt) {
    Shot shot({640, 400}, "fr");
    ASSERT_TRUE(shot.ok());
    shot.open(pelko::scene_paths::GLOBE);
    shot.draw();
    ASSERT_TRUE(shot.renderer3d().programs_ready()) << "no 3D on this machine";
    EXPECT_TRUE(shot.renderer3d().has_targets());
    EXPECT_GT(shot.renderer3d().uploaded_meshes(), 0u);
    shot.open(pelko::scene_paths::TITLE_SCREEN);
    shot.draw();
    EXPECT_FALSE(shot.renderer3d().has_targets());
    EXPECT_EQ(shot.renderer3d().uploaded_meshes(), 0u);
    EXPECT_TRUE(shot.renderer3d().programs_ready());
    shot.open(pelko::scene_paths::GLOBE);
    shot.draw();
    EXPECT_TRUE(shot.renderer3d().has_targets());
}

}  // namespace
}  // namespace pelko_test
