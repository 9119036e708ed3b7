// The world in a real window (Xvfb in CI): each frame is written as a PNG under the build
// folder's screenshots/ for a person to look at, and chosen pixels are checked. Skipped without
// a display.
#include <gtest/gtest.h>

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
#include "support/screen_fixture.h"
#include "support/temp_folder.h"
#include "tests/game/world/world_fixture.h"

namespace pelko_test {
namespace {

using engine::Color;
using engine::Vector2;

class WorldShot {
  public:
    WorldShot(Vector2 size, const std::string& locale, const std::string& save = "") {
        if (!locale.empty())
            folder_.put(folder_.user("pelko_locale.json"), "{\"locale\":\"" + locale + "\"}");
        if (!save.empty()) folder_.put(folder_.user("savegame.json"), save);
        engine::ResourceLoader::clear_exists_cache();
        engine::SceneLoader::clear_cache();
        pelko::ItemCatalog::clear_icon_cache();
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
        ok_ = window_.open(test_window_settings(int(size.x), int(size.y))) && renderer_.init_gl();
        viewport_ = std::make_unique<engine::Viewport>(tree_, window_.get_window_size());
        pelko::create_pelko_services(tree_);
    }
    ~WorldShot() {
        tree_.get_root()->remove_child(tree_.get_current_scene());
        renderer3d_.shutdown_gl();
        renderer_.shutdown_gl();
        // Their textures belong to this window's context.
        pelko::PelkoTextureCache::clear();
        pelko::ItemCatalog::clear_icon_cache();
    }
    bool ok() const { return ok_; }
    engine::SceneTree& tree() { return tree_; }
    pelko::WorldMap* open_world() {
        tree_.change_scene_to_file(pelko::scene_paths::WORLD_MAP);
        frames(30);
        return dynamic_cast<pelko::WorldMap*>(tree_.get_current_scene());
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            tree_.step(1.0 / 60.0);
            viewport_->update_layout();
        }
    }
    engine::Image capture(const std::string& name) {
        pelko::draw_app_frame(tree_, *viewport_, renderer_, renderer3d_,
                              window_.get_drawable_size());
        engine::Image img = renderer_.capture_frame();
        window_.swap();
        save_screenshot(img, name);
        return img;
    }
    pelko::DayCycleManager* clock() {
        return tree_.service<pelko::DayCycleManager>(pelko::DayCycleManager::SERVICE_NAME);
    }

  private:
    TempFolder folder_;
    engine::PosixFileSystem fs_{engine::FileRoots{PELKO_RES_BUILD_DIR, folder_.root() + "/user"}};
    engine::ScopedFileSystem scoped_{fs_};
    engine::Window window_;
    engine::Renderer2D renderer_;
    engine::Renderer3D renderer3d_;
    engine::SceneTree tree_;
    std::unique_ptr<engine::Viewport> viewport_;
    bool ok_ = false;
};

struct WorldScreenshot : ::testing::Test {
    void SetUp() override {
        if (!display_available()) GTEST_SKIP() << "no display";
        engine::AudioServer::init(engine::AudioServer::Mode::Manual);
    }
    void TearDown() override { engine::AudioServer::shutdown(); }
};

Color pixel(const engine::Image& img, Vector2 p) {
    return img.get_pixel(engine::clamp_safe(int(p.x), 0, img.width() - 1),
                         engine::clamp_safe(int(p.y), 0, img.height() - 1));
}

const char* BAG_SAVE =
    "{\"version\":1,\"inventory\":{\"red_berry\":3,\"seed\":1,\"poisson\":2,\"bucket_water\":1,"
    "\"flour\":4}}";

TEST_F(WorldScreenshot, TheMeadowByDayAtEachSize) {
    for (Vector2 size : {Vector2(1280, 720), Vector2(1920, 1080), Vector2(800, 1280),
                         Vector2(1024, 768), Vector2(360, 640)}) {
        const std::string tag = std::to_string(int(size.x)) + "x" + std::to_string(int(size.y));
        SCOPED_TRACE(tag);
        WorldShot shot(size, "", BAG_SAVE);
        ASSERT_TRUE(shot.ok());
        pelko::WorldMap* w = shot.open_world();
        ASSERT_TRUE(w);
        // Midday: no tint.
        shot.clock()->advance_worldmap_time(0.4 * shot.clock()->settings.day_length_seconds);
        shot.frames(2);
        engine::Image img = shot.capture("world_day_" + tag + ".png");
        ASSERT_EQ(img.width(), int(size.x));
        // The chick is yellow where the camera sees its body.
        const Vector2 body = w->camera()->unproject_position(w->avatar()->get_global_position() +
                                                             engine::Vector3(0, 0.5, 0));
        const Color chick = pixel(img, body);
        EXPECT_GT(chick.r, 0.8) << tag;
        EXPECT_GT(chick.g, 0.6) << tag;
        EXPECT_LT(chick.b, 0.45) << tag;
        // Grass in front of it, and the cream bag bar.
        const Color grass =
            pixel(img, w->camera()->unproject_position(engine::Vector3(2.5, 0, 1.5)));
        EXPECT_GT(grass.g, grass.r + 0.05) << tag;
        EXPECT_GT(grass.g, grass.b + 0.2) << tag;
        const engine::Rect2 bar = w->bag().bar_rect();
        const Color cream = pixel(img, bar.position + Vector2(4, bar.size.y / 2));
        EXPECT_GT(cream.r, 0.9) << tag;
        EXPECT_GT(cream.g, 0.85) << tag;
    }
}

TEST_F(WorldScreenshot, NightTintBannerAndTheSleepFade) {
    WorldShot shot({1280, 720}, "");
    ASSERT_TRUE(shot.ok());
    pelko::WorldMap* w = shot.open_world();
    ASSERT_TRUE(w);
    engine::Image day = shot.capture("world_morning_1280x720.png");
    shot.clock()->advance_worldmap_time(shot.clock()->settings.day_length_seconds + 1);
    shot.frames(10);
    engine::Image night = shot.capture("world_night_1280x720.png");
    const Vector2 grass = w->camera()->unproject_position(engine::Vector3(3, 0, 1));
    EXPECT_LT(pixel(night, grass).g, pixel(day, grass).g * 0.5);
    // The banner's cream stands out over the night.
    const engine::Rect2 banner = w->day_banner()->get_global_rect();
    const Color paper = pixel(night, banner.position + Vector2(6, 6));
    EXPECT_GT(paper.r, 0.9);
    w->start_sleep_sequence();
    shot.frames(18);  // near the end of the fade in, still "Bonne nuit"
    engine::Image fade = shot.capture("world_sleep_fade_1280x720.png");
    EXPECT_LT(pixel(fade, grass).g, pixel(night, grass).g);
}

TEST_F(WorldScreenshot, BagDialogueAndPrompt) {
    WorldShot shot({1280, 720}, "", BAG_SAVE);
    ASSERT_TRUE(shot.ok());
    pelko::WorldMap* w = shot.open_world();
    ASSERT_TRUE(w);
    w->bag().show_window();
    shot.frames(3);
    engine::Image bag = shot.capture("world_bag_1280x720.png");
    const engine::Rect2 win = w->bag().window_rect();
    EXPECT_GT(pixel(bag, win.position + Vector2(8, win.size.y - 8)).r, 0.9);
    w->bag().hide_window();

    std::string text = "Bonjour Pelko ! ";
    for (int i = 0; i < 12; ++i)
        text += "Le mouton aime les prés fleuris, les pommes rouges et les longues histoires. ";
    w->dialogue_panel()->show_dialogue({"Mouton", text, pelko::scene_paths::DRAW, "", ""});
    shot.frames(3);
    shot.capture("world_dialogue_1280x720.png");
    w->dialogue_panel()->close_dialogue();

    auto* guest = w->add_new_child<TestGuest>("MillPortal2");
    guest->set_global_position({2.5, 1.2, -3});
    w->register_portal_candidate(guest);
    shot.frames(15);
    engine::Image prompt = shot.capture("world_prompt_1280x720.png");
    const engine::Rect2 r = w->interaction_prompt()->get_global_rect();
    const Color orange = pixel(prompt, r.position + Vector2(10, r.size.y / 2));
    EXPECT_GT(orange.r, 0.9);
    EXPECT_LT(orange.b, 0.5);
}

TEST_F(WorldScreenshot, InAlbanian) {
    WorldShot shot({1280, 720}, "sq", BAG_SAVE);
    ASSERT_TRUE(shot.ok());
    pelko::WorldMap* w = shot.open_world();
    ASSERT_TRUE(w);
    w->bag().show_window();
    shot.frames(3);
    shot.capture("world_bag_sq_1280x720.png");
    EXPECT_EQ(w->bag().title()->get_text(), "Çanta e Pelkos");
}

}  // namespace
}  // namespace pelko_test
