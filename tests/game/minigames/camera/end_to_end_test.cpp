// The whole way with the shipped resources: the home card, the loading screen, the shutter
// without and with a camera, the index on disk, and the photo there again on a second visit.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_server.h"
#include "game/app/app_frame.h"
#include "game/app/loading_screen.h"
#include "game/app/title_screen.h"
#include "game/core/pelko_texture_cache.h"
#include "support/scene_wait.h"
#include "tests/game/minigames/camera/camera_fixture.h"

namespace pelko_test {
namespace {

using pelko::camera::CameraGame;

// Drives the album as a player does, by tapping buttons and running frames. AlbumFixture is built
// first, so gui.tree exists when the constructor creates the services in it, and the destructor
// body runs before the base is torn down, while the tree still stands.
struct AlbumEndToEnd : AlbumFixture {
    AlbumEndToEnd() {
        engine::AudioServer::init(engine::AudioServer::Mode::Manual);
        pelko::create_pelko_services(gui.tree);
    }
    ~AlbumEndToEnd() override {
        // The order matters: the current scene is out of the tree before the texture cache is
        // cleared and the audio server shut down.
        gui.tree.get_root()->remove_child(gui.tree.get_current_scene());
        pelko::PelkoTextureCache::clear();
        engine::AudioServer::shutdown();
    }
    template <class T>
    T* wait_for_scene() {
        // The qualified name is needed: unqualified, the call would find this member template,
        // which takes no arguments, instead of the free function.
        return pelko_test::wait_for_scene<T>(gui.tree, [&] { gui.frame(); });
    }
    // Returns null when a step fails, so callers assert on the result before using it. The loading
    // screen must be seen on the way, so a direct jump from the home card to the game fails the
    // test.
    CameraGame* open_from_home() {
        auto packed = engine::SceneLoader::load("scenes/app/TitleScreen");
        EXPECT_TRUE(packed);
        if (!packed) return nullptr;
        gui.tree.change_scene_to_node(packed->instantiate());
        gui.frame();
        auto* home = dynamic_cast<pelko::TitleScreen*>(gui.tree.get_current_scene());
        EXPECT_TRUE(home);
        if (!home) return nullptr;
        tap(dynamic_cast<engine::Control*>(home->find_child("BtnCamera")));
        EXPECT_TRUE(wait_for_scene<pelko::LoadingScreen>());
        auto* game = wait_for_scene<CameraGame>();
        if (game) gui.frame();
        return game;
    }
    engine::Control* in(CameraGame* g, const char* name) {
        return dynamic_cast<engine::Control*>(g->find_child(name));
    }
};

TEST_F(AlbumEndToEnd, WithoutACameraTheShutterSaysSoAndWithOneThePhotoStays) {
    CameraGame* game = open_from_home();
    ASSERT_TRUE(game);
    tap(in(game, "ShutterButton"));
    EXPECT_EQ(game->status_text(), "La caméra n’est pas disponible sur cet appareil.");
    EXPECT_FALSE(std::filesystem::exists(folder.user("camera_album.json")));
    tap(in(game, "MenuButton"));
    ASSERT_TRUE(wait_for_scene<pelko::TitleScreen>());

    with_camera();
    game = open_from_home();
    ASSERT_TRUE(game);
    tap(in(game, "ShutterButton"));
    ASSERT_EQ(camera->taken.size(), 1u);
    const std::string id = camera->taken[0];
    ASSERT_EQ(camera->acknowledged, std::vector<std::string>{id});
    EXPECT_NE(camera->index_at_ack.back().find(id), std::string::npos)
        << "the index is written before the acknowledgement";
    // With exceptions turned off, broken JSON gives a discarded value that is not an object, so
    // the next assertion fails instead of a throw.
    const auto saved = nlohmann::json::parse(index(), nullptr, false);
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(saved["version"], 3);
    EXPECT_EQ(saved["order"][0], id);
    gui.frame();
    gui.frame();
    EXPECT_EQ(game->photo_title(id), "Photo 1");
    ASSERT_TRUE(game->card_for(id));
    EXPECT_TRUE(dynamic_cast<engine::TextureRect*>(game->card_for(id)->find_child("PhotoTexture"))
                    ->is_visible());

    tap(in(game, "MenuButton"));
    ASSERT_TRUE(wait_for_scene<pelko::TitleScreen>());
    // This game comes from a fresh trip through the home card. Nothing is taken or selected on it,
    // so the selected id and the title must come from what the earlier visit left behind.
    game = open_from_home();
    ASSERT_TRUE(game);
    EXPECT_EQ(game->selected_id(), id);
    EXPECT_EQ(dynamic_cast<engine::Label*>(in(game, "PhotoTitleLabel"))->get_text(), "Photo 1");
    EXPECT_EQ(game->page_label(), "Page 1 / 1");
}

}  // namespace
}  // namespace pelko_test
