#pragma once
// A mini-game screen in a headless tree: the built resources, a private user folder, the game's
// node types, and frames stepped at 60 Hz. Each game's fixture adds what it opens and taps.
#include <gtest/gtest.h>

#include "engine/io/posix_file_system.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_loader.h"
#include "game/app/node_types.h"
#include "game/core/pelko_texture_cache.h"
#include "support/temp_folder.h"
#include "tests/engine/gui/gui_fixture.h"

namespace pelko_test {

struct GameScreenFixture : ::testing::Test {
    TempFolder folder;
    engine::PosixFileSystem fs{engine::FileRoots{PELKO_RES_BUILD_DIR, folder.root() + "/user"}};
    engine::ScopedFileSystem scoped{fs};
    GuiFixture gui;

    GameScreenFixture() {
        fs.make_dirs(folder.root() + "/user");
        engine::ResourceLoader::clear_exists_cache();
        engine::SceneLoader::clear_cache();
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
    }
    ~GameScreenFixture() override {
        if (engine::Node* s = gui.tree.get_current_scene()) gui.tree.get_root()->remove_child(s);
        pelko::PelkoTextureCache::clear();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) gui.frame();
    }
    void seconds(double s) { frames(int(s * 60.0 + 0.5)); }
};

}  // namespace pelko_test
