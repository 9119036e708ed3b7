#pragma once
// The shadow game in a headless tree with the real services over the built resource folder
// and a private user folder. The colouring scene does not exist yet: `with_coloring_scene`
// makes a small stand-in scene answer for it, so the pencil's whole road can be driven.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/gui/viewport.h"
#include "engine/io/posix_file_system.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_tree.h"
#include "game/app/app_frame.h"
#include "game/app/node_types.h"
#include "game/core/pelko_texture_cache.h"
#include "game/core/scene_paths.h"
#include "game/minigames/shadows/shadow_game.h"
#include "game/ui/animal_choice_card.h"
#include "support/temp_folder.h"

namespace pelko_test {

/// The resource folder, with the colouring scene and a root-only shadow scene served from the
/// test's fixtures when asked for.
class FixtureFileSystem : public engine::PosixFileSystem {
  public:
    using engine::PosixFileSystem::PosixFileSystem;
    bool coloring_scene = false;
    std::string resolve(std::string_view path) const override {
        const std::string fixtures =
            std::string(PELKO_SOURCE_DIR) + "/tests/game/minigames/shadows/fixtures/";
        if (coloring_scene && path == "res://MiniGames/Dessiner/Dessiner.scene")
            return fixtures + "ColoringStandIn.scene";
        if (path == "res://tests/shadows/RootOnly.scene") return fixtures + "RootOnly.scene";
        return engine::PosixFileSystem::resolve(path);
    }
};

struct ShadowFixture : ::testing::Test {
    TempFolder folder;
    FixtureFileSystem fs{engine::FileRoots{PELKO_RES_BUILD_DIR, folder.root() + "/user"}};
    engine::ScopedFileSystem scoped{fs};
    engine::SceneTree tree;
    engine::Viewport viewport{tree, {1280, 720}};

    ShadowFixture() {
        fs.make_dirs(folder.root() + "/user");
        engine::ResourceLoader::clear_exists_cache();
        engine::SceneLoader::clear_cache();
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
        pelko::create_pelko_services(tree);
    }
    ~ShadowFixture() override {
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
    /// Frames until the current scene has this name (at most ~10 s of frames).
    bool run_until_scene(const std::string& name) {
        for (int i = 0; i < 600; ++i) {
            if (engine::Node* s = tree.get_current_scene(); s && s->get_name() == name) return true;
            frame();
        }
        return false;
    }
    engine::Node* scene() const { return tree.get_current_scene(); }
    pelko::shadows::ShadowGame* game() const {
        return dynamic_cast<pelko::shadows::ShadowGame*>(tree.get_current_scene());
    }
    /// Opens the shadow game (or another scene) directly.
    pelko::shadows::ShadowGame* open(const std::string& path = pelko::scene_paths::SHADOWS,
                                     engine::Vector2 size = {1280, 720}) {
        viewport.set_size(size);
        tree.change_scene_to_file(path);
        frames(2);
        return game();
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
    /// The dealt card of an animal, or null.
    pelko::AnimalChoiceCard* card_of(const std::string& id) const {
        if (!game()) return nullptr;
        for (pelko::AnimalChoiceCard* c : game()->choice_cards())
            if (c->animal_id == id) return c;
        return nullptr;
    }
    /// Drags a card with a finger from its centre to a point, in a few moves, and lifts.
    void drag_card(pelko::AnimalChoiceCard* card, engine::Vector2 to, int finger = 0) {
        ASSERT_TRUE(card);
        viewport.update_layout();
        const engine::Vector2 from = card->get_global_rect().center();
        touch(finger, from, true);
        for (int i = 1; i <= 4; ++i) drag(finger, from + (to - from) * (i / 4.0));
        touch(finger, to, false);
        frame();
    }
    engine::Vector2 shadow_centre() const { return game()->shadow_visible_global_rect().center(); }
};

}  // namespace pelko_test
