#pragma once
// The real road between scenes: the real navigation service and loading screen, the background
// loader given real time as the frames go by. Put on top of a world fixture.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/scene/scene_loader.h"
#include "game/app/loading_screen.h"
#include "game/core/scene_paths.h"
#include "support/scene_wait.h"
#include "tests/game/world/world_fixture.h"

namespace pelko_test {

template <class Base>
struct OnTheRoad : Base {
    void SetUp() override {
        this->loc = this->gui.template add<pelko::PelkoLocalization>();
        this->nav = this->gui.template add<pelko::NavigationContext>();  // it changes scenes
        this->clock = this->gui.template add<pelko::DayCycleManager>();
    }
    ~OnTheRoad() override {
        // A background load still under way reads the test's folder: it ends first.
        std::vector<std::string> paths = {pelko::scene_paths::WORLD_MAP,
                                          pelko::scene_paths::COOKING_OVEN};
        for (const char* biome : pelko::scene_paths::BIOMES) paths.push_back(biome);
        for (const std::string& path : paths)
            for (int i = 0; i < 2000; ++i) {
                if (engine::SceneLoader::load_threaded_get_status(path) !=
                    engine::ThreadLoadStatus::InProgress)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
    }
    /// Steps until the current scene has that name, waiting out background loads (within
    /// `game_seconds` of frames when given); notes the scenes met and the loading screen's title.
    bool until_scene(const std::string& name, double game_seconds = -1.0) {
        engine::SceneTree& tree = this->gui.tree;
        return wait_until(
            tree,
            [&] {
                engine::Node* s = tree.get_current_scene();
                if (s && (seen.empty() || seen.back() != s->get_name()))
                    seen.push_back(s->get_name());
                if (auto* loading = dynamic_cast<pelko::LoadingScreen*>(s))
                    loading_title = loading->title_text();
                return s && s->get_name() == name;
            },
            [&] { this->gui.frame(); }, game_seconds < 0 ? -1 : int(game_seconds * 60.0 + 0.5));
    }
    void tap_control(engine::Control* c) {
        ASSERT_TRUE(c);
        this->gui.layout();
        this->gui.tap(c->get_global_rect().center());
        this->gui.frame();
    }
    /// The scenes met by `until_scene`, each once per stay.
    std::vector<std::string> seen;
    std::string loading_title;
};

}  // namespace pelko_test
