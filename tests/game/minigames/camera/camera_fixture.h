/*
 * Drives the album screen through the same route as a real photo. A tap on the shutter makes the
 * game call the registered plug-in, which writes a picture and emits photo_saved; the game's
 * acknowledgement then comes back to the plug-in and is recorded. The game, the plug-in and the
 * tests meet in one user folder, so the index and pictures on disk can be checked directly. A
 * plug-in that should be there from the start is registered with with_camera before open.
 */
#pragma once
// The album headless: a private user folder, a fake camera plug-in that writes a PNG into it
// and reports it, and stepped frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/image/image.h"
#include "engine/image/image_codec.h"
#include "engine/io/posix_file_system.h"
#include "engine/platform/os.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_loader.h"
#include "game/app/node_types.h"
#include "game/minigames/camera/camera_game.h"
#include "game/minigames/camera/camera_plugin.h"
#include "support/temp_folder.h"
#include "tests/engine/gui/gui_fixture.h"

namespace pelko_test {

/// Writes a small PNG at a native path.
inline void write_png(const std::string& native, int w = 64, int h = 48,
                      engine::Color c = engine::Color(0.2, 0.5, 0.9, 1)) {
    engine::save_png(engine::Image::create(w, h, c), native);
}

class FakeCamera : public pelko::camera::CameraPlugin {
  public:
    // Has to be set before a photo is taken or acknowledged, since both build native paths from
    // it; with_camera does so.
    std::string user_dir;
    std::vector<std::string> taken, acknowledged;
    /// The index file as it stood at each acknowledgement.
    std::vector<std::string> index_at_ack;
    bool recover = false, acknowledge = true;
    int recoveries = 0;
    /// Write the photo and report it at once when asked for one.
    bool answer_at_once = true;
    void take_photo(const std::string& id) override {
        taken.push_back(id);
        if (!answer_at_once) return;
        write_png(user_dir + "/photos/" + id + ".png");
        photo_saved.emit(id, "user://photos/" + id + ".png");
    }
    bool can_recover_pending_photo() const override { return recover; }
    void recover_pending_photo() override { ++recoveries; }
    bool can_acknowledge_photo() const override { return acknowledge; }
    void acknowledge_photo(const std::string& id) override {
        acknowledged.push_back(id);
        // Read during the call itself, because reading after it could not show whether the index
        // was written before the acknowledgement.
        index_at_ack.push_back(TempFolder::get(user_dir + "/camera_album.json"));
    }
};

struct AlbumFixture : ::testing::Test {
    TempFolder folder;
    engine::PosixFileSystem fs{engine::FileRoots{PELKO_RES_BUILD_DIR, folder.root() + "/user"}};
    engine::ScopedFileSystem scoped{fs};
    GuiFixture gui;
    std::shared_ptr<FakeCamera> camera;
    pelko::camera::CameraGame* album = nullptr;

    AlbumFixture() {
        fs.make_dirs(folder.root() + "/user/photos");
        engine::ResourceLoader::clear_exists_cache();
        engine::SceneLoader::clear_cache();
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
    }
    ~AlbumFixture() override {
        // Taken out here, while the tree and the file system still exist.
        if (album) gui.tree.get_root()->remove_child(album);
        engine::OS::unregister_plugin("PelkoCamera");
    }
    std::string user() const { return folder.root() + "/user"; }
    void with_camera() {
        camera = std::make_shared<FakeCamera>();
        camera->user_dir = user();
        engine::OS::register_plugin("PelkoCamera", camera);
    }
    pelko::camera::CameraGame* open(engine::Vector2 size = {1280, 720}) {
        if (album) gui.tree.get_root()->remove_child(album);
        gui.viewport.set_size(size);
        album = gui.add<pelko::camera::CameraGame>();
        gui.frame();
        return album;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) gui.frame();
    }
    std::string index() { return TempFolder::get(folder.user("camera_album.json")); }
    void tap(engine::Control* c) {
        // A failed ASSERT leaves only this helper, and the calling test runs on.
        ASSERT_TRUE(c);
        gui.layout();
        const engine::Rect2 r = c->get_global_rect();
        gui.tap(r.position + r.size * 0.5);
    }
    engine::Control* control(const char* name) {
        // Null when the name is missing or the node is not a Control; open must have run first.
        return dynamic_cast<engine::Control*>(album->find_child(name));
    }
};

}  // namespace pelko_test
