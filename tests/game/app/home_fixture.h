#pragma once
// A headless home screen: the built resource folder, a private user folder, the text and
// navigation services (the navigation over a recording backend) and a viewport of any size.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/gui/viewport.h"
#include "engine/io/posix_file_system.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_tree.h"
#include "game/app/node_types.h"
#include "game/app/title_screen.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"
#include "game/core/pelko_texture_cache.h"
#include "support/temp_folder.h"
#include "tests/engine/gui/gui_fixture.h"

namespace pelko_test {

/// Navigation backend that records scene changes instead of making them.
class RecordingNavigationBackend : public pelko::DefaultNavigationBackend {
  public:
    std::vector<std::string> changes;
    bool scene_exists(const std::string&) override { return true; }
    void change_scene(engine::SceneTree*, const std::string& path) override {
        changes.push_back(path);
    }
    void trim_picture_caches(int) override {}
};

struct HomeFixture : ::testing::Test {
    TempFolder folder;
    engine::PosixFileSystem fs{engine::FileRoots{PELKO_RES_BUILD_DIR, folder.root() + "/user"}};
    engine::ScopedFileSystem scoped{fs};
    GuiFixture gui;
    std::shared_ptr<RecordingNavigationBackend> nav_backend =
        std::make_shared<RecordingNavigationBackend>();
    pelko::PelkoLocalization* loc = nullptr;
    pelko::NavigationContext* nav = nullptr;

    HomeFixture() {
        fs.make_dirs(folder.root() + "/user");
        engine::ResourceLoader::clear_exists_cache();
        engine::SceneLoader::clear_cache();
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
    }
    ~HomeFixture() override { pelko::PelkoTextureCache::clear(); }

    void add_services(bool with_text = true, bool with_nav = true) {
        if (with_text) loc = gui.add<pelko::PelkoLocalization>();
        if (with_nav) nav = gui.add<pelko::NavigationContext>(nav_backend);
    }

    /// Opens a scene file as the current scene and runs one frame.
    engine::Node* open(const std::string& path) {
        auto packed = engine::SceneLoader::load(path);
        EXPECT_TRUE(packed) << path;
        if (!packed) return nullptr;
        gui.tree.change_scene_to_node(packed->instantiate());
        gui.frame();
        gui.frame();
        return gui.tree.get_current_scene();
    }
    pelko::TitleScreen* open_home(engine::Vector2 size = {1280, 720}) {
        gui.viewport.set_size(size);
        return dynamic_cast<pelko::TitleScreen*>(open("scenes/app/TitleScreen"));
    }

    template <class T = engine::Control>
    T* node(const char* name) {
        engine::Node* scene = gui.tree.get_current_scene();
        return scene ? dynamic_cast<T*>(scene->find_child(name)) : nullptr;
    }
    std::string text_of(const char* name) {
        if (auto* l = node<engine::Label>(name)) return l->get_text();
        if (auto* b = node<engine::Button>(name)) return b->get_text();
        return "<absent " + std::string(name) + ">";
    }
    /// Taps the centre of a control and lets a frame pass.
    void tap(engine::Control* c) {
        ASSERT_TRUE(c);
        gui.layout();
        const engine::Rect2 r = c->get_global_rect();
        gui.tap(r.position + r.size * 0.5);
        gui.frame();
    }
    void tap(const char* name) { tap(node(name)); }
    /// Presses the centre of a control, keeps it down for `seconds` of frames, then lets go
    /// (unless `release` is false, when a later hold continues the same press).
    void hold(const char* name, double seconds, bool release = true) {
        engine::Control* c = node(name);
        ASSERT_TRUE(c);
        gui.layout();
        const engine::Rect2 r = c->get_global_rect();
        const engine::Vector2 at = r.position + r.size * 0.5;
        if (!held_) gui.touch(0, at, true);
        held_ = true;
        for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0) gui.frame();
        if (release) {
            gui.touch(0, at, false);
            held_ = false;
            gui.frame();
        }
    }
    bool held_ = false;
};

}  // namespace pelko_test
