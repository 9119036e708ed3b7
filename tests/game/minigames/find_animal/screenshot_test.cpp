// The crowd screen in a real window (Xvfb in CI), written under <build>/screenshots for a
// person to look at: level 1 and level 8 crowds at three sizes, a right pick in the middle of
// its animation, and the Albanian try-again line. Skipped without a display.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/audio_server.h"
#include "engine/gui/viewport.h"
#include "engine/image/image_codec.h"
#include "engine/io/posix_file_system.h"
#include "engine/platform/window.h"
#include "engine/render/renderer2d.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_tree.h"
#include "game/app/app_frame.h"
#include "game/app/node_types.h"
#include "game/core/pelko_texture_cache.h"
#include "game/data/animal_gameplay_database.h"
#include "game/minigames/find_animal/find_animal_game.h"
#include "tests/support/temp_folder.h"

namespace pelko_test {
namespace {

using engine::Color;
using engine::Vector2;
using pelko::find_animal::FindAnimalChoiceSpot;
using pelko::find_animal::FindAnimalGame;

class CrowdShot {
  public:
    CrowdShot(Vector2 size, const std::string& locale) {
        if (!locale.empty())
            folder_.put(folder_.user("pelko_locale.json"), "{\"locale\":\"" + locale + "\"}");
        engine::ResourceLoader::clear_exists_cache();
        engine::SceneLoader::clear_cache();
        pelko::AnimalGameplayDatabase::reset_process_cache();
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
        engine::WindowSettings ws;
        ws.width = int(size.x);
        ws.height = int(size.y);
        ws.resizable = false;
        ws.high_dpi = false;
        ok_ = window_.open(ws) && renderer_.init_gl();
        viewport_ = std::make_unique<engine::Viewport>(tree_, window_.get_window_size());
        pelko::create_pelko_services(tree_);
    }
    ~CrowdShot() {
        tree_.get_root()->remove_child(tree_.get_current_scene());
        renderer_.shutdown_gl();
        pelko::PelkoTextureCache::clear();
    }
    bool ok() const { return ok_; }
    FindAnimalGame* open(int64_t level) {
        auto packed = engine::SceneLoader::load("MiniGames/TrouveAnimal/TrouveAnimal");
        if (!packed) return nullptr;
        auto root = packed->instantiate();
        root->set_value("random_seed", 11);
        root->set_value("difficulty_level", level);
        tree_.change_scene_to_node(std::move(root));
        frames(30);
        return dynamic_cast<FindAnimalGame*>(tree_.get_current_scene());
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            tree_.step(1.0 / 60.0);
            viewport_->update_layout();
        }
    }
    bool tap(Vector2 p) {
        engine::InputEventScreenTouch t;
        t.pos = t.global_pos = p;
        t.pressed = true;
        const bool taken = viewport_->push_input(t);
        t.pressed = false;
        viewport_->push_input(t);
        return taken;
    }
    engine::Image capture(const std::string& name) {
        pelko::draw_viewport_frame(*viewport_, renderer_, window_.get_drawable_size());
        engine::Image img = renderer_.capture_frame();
        window_.swap();
        const std::filesystem::path dir = std::filesystem::path(PELKO_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(dir);
        engine::save_png(img, (dir / name).string());
        return img;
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

struct FindAnimalScreenshot : ::testing::Test {
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display";
        engine::AudioServer::init(engine::AudioServer::Mode::Manual);
    }
    void TearDown() override { engine::AudioServer::shutdown(); }
};

std::string tag(Vector2 size) {
    return std::to_string(int(size.x)) + "x" + std::to_string(int(size.y));
}

TEST_F(FindAnimalScreenshot, Level1AndLevel8CrowdsAtEachSize) {
    for (const Vector2 size : {Vector2(1280, 720), Vector2(800, 1280), Vector2(360, 640)}) {
        for (int64_t level : {1, 8}) {
            SCOPED_TRACE(tag(size) + " level " + std::to_string(level));
            CrowdShot shot(size, "");
            ASSERT_TRUE(shot.ok());
            FindAnimalGame* game = shot.open(level);
            ASSERT_TRUE(game);
            engine::Image img = shot.capture("find_animal_level" + std::to_string(level) + "_" +
                                             tag(size) + ".png");
            ASSERT_EQ(img.width(), int(size.x));
            // The card's cream inside its border.
            const engine::Rect2 card = game->target_card()->get_global_rect();
            const Color cream = img.get_pixel(int(card.position.x + 6), int(card.position.y + 6));
            EXPECT_NEAR(cream.r, 1.0, 0.05);
            EXPECT_NEAR(cream.b, 0.82, 0.08);
        }
    }
}

TEST_F(FindAnimalScreenshot, ARightPickMidAnimationAndTheAlbanianTryAgain) {
    {
        CrowdShot shot({1280, 720}, "");
        ASSERT_TRUE(shot.ok());
        FindAnimalGame* game = shot.open(4);
        ASSERT_TRUE(game);
        FindAnimalChoiceSpot* target = game->target_spot();
        ASSERT_TRUE(target);
        ASSERT_TRUE(shot.tap(target->get_global_position()));
        shot.frames(10);
        engine::Image img = shot.capture("find_animal_right_pick_1280x720.png");
        const engine::Rect2 card = game->target_card()->get_global_rect();
        const Color green =
            img.get_pixel(int(card.position.x + card.size.x / 2), int(card.position.y + 6));
        EXPECT_NEAR(green.g, 1.0, 0.06);  // the pale green of the success style
        EXPECT_LT(green.b, 0.8);
    }
    CrowdShot shot({360, 640}, "sq");
    ASSERT_TRUE(shot.ok());
    FindAnimalGame* game = shot.open(4);
    ASSERT_TRUE(game);
    FindAnimalChoiceSpot* far = nullptr;
    for (FindAnimalChoiceSpot* s : game->spots())
        if (!far ||
            s->get_global_position().distance_to(game->target_spot()->get_global_position()) >
                far->get_global_position().distance_to(game->target_spot()->get_global_position()))
            far = s;
    ASSERT_TRUE(far);
    shot.tap(far->get_global_position());
    shot.frames(6);
    EXPECT_EQ(game->feedback_text(), "Përsëri");
    shot.capture("find_animal_try_again_sq_360x640.png");
}

}  // namespace
}  // namespace pelko_test
