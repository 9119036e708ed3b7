#pragma once
// A mini-game in a headless tree with the real services over the built resource folder and a
// private user folder, with finger helpers. The real colouring scene is hidden, so each test
// chooses: no colouring scene, or `with_coloring_scene` and a small stand-in answering for it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/gui/control.h"
#include "engine/gui/viewport.h"
#include "engine/io/posix_file_system.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_tree.h"
#include "game/app/app_frame.h"
#include "game/app/node_types.h"
#include "game/core/pelko_texture_cache.h"
#include "support/scene_wait.h"
#include "support/temp_folder.h"

namespace pelko_test {

/// The resource folder, with the colouring scene served by a stand-in when asked for, and
/// "res://tests/<game>/..." served from tests/game/minigames/<game>/... (fixture scenes).
class FixtureFileSystem : public engine::PosixFileSystem {
  public:
    using engine::PosixFileSystem::PosixFileSystem;
    bool coloring_scene = false;
    std::string resolve(std::string_view path) const override {
        const std::string tests = std::string(PELKO_SOURCE_DIR) + "/tests/game/minigames/";
        if (path == "res://MiniGames/Dessiner/Dessiner.scene")
            return coloring_scene ? tests + "shadows/fixtures/ColoringStandIn.scene"
                                  : tests + "shadows/fixtures/no_coloring_scene.scene";
        constexpr std::string_view prefix = "res://tests/";
        if (path.substr(0, prefix.size()) == prefix)
            return tests + std::string(path.substr(prefix.size()));
        return engine::PosixFileSystem::resolve(path);
    }
};

struct MinigameFixture : ::testing::Test {
    TempFolder folder;
    FixtureFileSystem fs{engine::FileRoots{PELKO_RES_BUILD_DIR, folder.root() + "/user"}};
    engine::ScopedFileSystem scoped{fs};
    engine::SceneTree tree;
    engine::Viewport viewport{tree, {1280, 720}};

    MinigameFixture() {
        fs.make_dirs(folder.root() + "/user");
        engine::ResourceLoader::clear_exists_cache();
        engine::SceneLoader::clear_cache();
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
        pelko::create_pelko_services(tree);
    }
    ~MinigameFixture() override {
        tree.get_root()->remove_child(tree.get_current_scene());
        pelko::PelkoTextureCache::clear();
    }
    void with_coloring_scene() {
        fs.coloring_scene = true;
        engine::ResourceLoader::clear_exists_cache();
    }

    void frame(double dt = 1.0 / 60.0) {
        tree.step(dt);
        viewport.update_layout();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    /// Frames until the current scene has this name, waiting out a background load.
    bool run_until_scene(const std::string& name) {
        return wait_for_scene_named(tree, name, [&] { frame(); });
    }
    engine::Node* scene() const { return tree.get_current_scene(); }
    /// Opens a scene directly at a viewport size.
    engine::Node* open_scene(const std::string& path, engine::Vector2 size = {1280, 720}) {
        viewport.set_size(size);
        tree.change_scene_to_file(path);
        frames(2);
        return scene();
    }
    template <class T = engine::Control>
    T* node(const char* name) const {
        engine::Node* s = tree.get_current_scene();
        return s ? dynamic_cast<T*>(s->find_child(name)) : nullptr;
    }

    bool touch(int index, engine::Vector2 p, bool pressed) {
        engine::InputEventScreenTouch t;
        t.index = index;
        t.pos = t.global_pos = p;
        t.pressed = pressed;
        return viewport.push_input(t);
    }
    bool drag(int index, engine::Vector2 p) {
        engine::InputEventScreenDrag d;
        d.index = index;
        d.pos = d.global_pos = p;
        return viewport.push_input(d);
    }
    void tap(engine::Control* c) {
        ASSERT_TRUE(c);
        viewport.update_layout();
        const engine::Rect2 r = c->get_global_rect();
        touch(0, r.center(), true);
        touch(0, r.center(), false);
        frame();
    }
};

}  // namespace pelko_test
