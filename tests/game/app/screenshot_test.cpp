// The home screen, its settings panel and the loading screen in a real window (Xvfb in CI):
// each frame is written to the build folder as a PNG for a person to look at, and chosen
// pixels are checked. Skipped without a display.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio_server.h"
#include "engine/gui/viewport.h"
#include "engine/io/posix_file_system.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_tree.h"
#include "game/app/app_frame.h"
#include "game/app/loading_screen.h"
#include "game/app/node_types.h"
#include "game/app/scene_load_backend.h"
#include "game/app/title_screen.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_texture_cache.h"
#include "support/screen_fixture.h"
#include "support/temp_folder.h"

namespace pelko_test {
namespace {

using engine::Color;
using engine::Vector2;

bool near(const Color& a, const Color& b, double tol = 0.06) { return near_color(a, b, tol); }

// A load that stays under way at 45 %, so the loading screen can be looked at.
class HeldLoad : public pelko::SceneLoadBackend {
  public:
    bool exists(const std::string&) override { return true; }
    bool request(const std::string&) override { return true; }
    engine::ThreadLoadStatus status(const std::string&, double* progress) override {
        if (progress) *progress = 0.45;
        return engine::ThreadLoadStatus::InProgress;
    }
    std::shared_ptr<const engine::PackedScene> fetch(const std::string&) override { return {}; }
    std::shared_ptr<const engine::PackedScene> load_now(const std::string&) override { return {}; }
    bool change_to(engine::SceneTree&, const std::shared_ptr<const engine::PackedScene>&) override {
        return false;
    }
    bool change_to_file(engine::SceneTree&, const std::string&) override { return false; }
};

class Shot {
  public:
    Shot(Vector2 size, const std::string& locale) {
        if (!locale.empty())
            folder_.put(folder_.user("pelko_locale.json"), "{\"locale\":\"" + locale + "\"}");
        engine::ResourceLoader::clear_exists_cache();
        engine::SceneLoader::clear_cache();
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
        ok_ = window_.open(test_window_settings(int(size.x), int(size.y))) &&
              renderer_.init_gl();
        viewport_ = std::make_unique<engine::Viewport>(tree_, window_.get_window_size());
        pelko::create_pelko_services(tree_);
    }
    ~Shot() {
        tree_.get_root()->remove_child(tree_.get_current_scene());
        renderer_.shutdown_gl();
        pelko::PelkoTextureCache::clear();
    }
    bool ok() const { return ok_; }
    engine::SceneTree& tree() { return tree_; }
    engine::Node* open(const std::string& path) {
        tree_.change_scene_to_file(path);
        frames(2);
        return tree_.get_current_scene();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            tree_.step(1.0 / 60.0);
            viewport_->update_layout();
        }
    }
    /// Draws, captures and writes the frame; the image is empty when GL is missing.
    engine::Image capture(const std::string& name) {
        pelko::draw_viewport_frame(*viewport_, renderer_, window_.get_drawable_size());
        engine::Image img = renderer_.capture_frame();
        window_.swap();
        save_screenshot(img, name);
        return img;
    }
    engine::Rect2 rect_of(const char* name) {
        auto* c = dynamic_cast<engine::Control*>(tree_.get_current_scene()->find_child(name));
        return c ? c->get_global_rect() : engine::Rect2();
    }

  private:
    TempFolder folder_;
    engine::PosixFileSystem fs_{engine::FileRoots{PELKO_RES_BUILD_DIR, folder_.root() + "/user"}};
    engine::ScopedFileSystem scoped_{fs_};
    engine::Window window_;
    engine::Renderer2D renderer_;
    engine::SceneTree tree_;
    std::unique_ptr<engine::Viewport> viewport_;
    bool ok_ = false;
};

struct ScreenshotTest : ::testing::Test {
    void SetUp() override {
        if (!display_available()) GTEST_SKIP() << "no display";
        engine::AudioServer::init(engine::AudioServer::Mode::Manual);
    }
    void TearDown() override { engine::AudioServer::shutdown(); }
};

TEST_F(ScreenshotTest, HomeScreenAtEachTargetSizeInFrench) {
    const Vector2 sizes[] = {{1280, 720}, {1920, 1080}, {1024, 768}, {800, 1280}};
    for (const Vector2 size : sizes) {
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
        // The warm sky around the panel.
        const Color sky = img.get_pixel(2, 2);
        EXPECT_TRUE(near(sky, Color(1.0, 0.9, 0.74))) << describe(sky);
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
    img = shot.capture("settings_sq_1280x720.png");
    const engine::Rect2 panel = shot.rect_of("AudioPanel");
    ASSERT_GT(panel.size.x, 600);
    const Color paper =
        img.get_pixel(int(panel.position.x + 6), int(panel.position.y + panel.size.y / 2));
    EXPECT_TRUE(near(paper, Color(1.0, 0.97, 0.91))) << describe(paper);
    // Around the panel the home screen is dimmed.
    const Color dimmed = img.get_pixel(2, 2);
    EXPECT_LT(dimmed.r, 0.9) << describe(dimmed);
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
        shot.capture("settings_fr_1280x720.png");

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

}  // namespace
}  // namespace pelko_test
