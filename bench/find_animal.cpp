// The crowd's costs: one crowd build per round (the largest crowd, 78 animals, must stay well
// inside a frame), a whole round deal on the real scene and one motion frame, each beside a
// floor measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas/node2d.h"
#include "engine/gui/viewport.h"
#include "engine/io/posix_file_system.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_tree.h"
#include "game/app/app_frame.h"
#include "game/app/node_types.h"
#include "game/minigames/find_animal/crowd_plan.h"
#include "game/minigames/find_animal/find_animal_game.h"
#include "support/temp_folder.h"

namespace {

void BM_BuildCrowdPlan(benchmark::State& state) {
    pelko::find_animal::CrowdLayout layout;
    pelko::find_animal::MotionKindPicker motion;
    pelko::find_animal::CrowdPlanInput input;
    static const char* groups[] = {"bird", "farm", "aquatic"};
    for (int i = 0; i < state.range(0); ++i) {
        engine::Dictionary d;
        d.set("id", std::string("a").append(std::to_string(i)));
        d.set("group", groups[i % 3]);
        input.choices.push_back(d);
    }
    input.motion_scene.route_count = 6;
    engine::Random rng(42);
    for (auto _ : state)
        benchmark::DoNotOptimize(pelko::find_animal::build_crowd_plan(layout, motion, input, rng));
}
BENCHMARK(BM_BuildCrowdPlan)->Arg(18)->Arg(78)->Unit(benchmark::kMicrosecond);

// The real scene at level 8 (or at the largest crowd), over the shipped resources and a
// private user folder.
struct CrowdScreen {
    pelko_test::TempFolder user;
    engine::PosixFileSystem fs{engine::FileRoots{PELKO_RES_BUILD_DIR, user.root() + "/user"}};
    engine::ScopedFileSystem scoped{fs};
    engine::SceneTree tree;
    engine::Viewport viewport{tree, {1280, 720}};
    pelko::find_animal::FindAnimalGame* game = nullptr;

    explicit CrowdScreen(int64_t level, int64_t visible = 18) {
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
        pelko::create_pelko_services(tree);
        auto packed = engine::SceneLoader::load("MiniGames/TrouveAnimal/TrouveAnimal");
        if (!packed) return;
        auto root = packed->instantiate();
        root->set_value("random_seed", 5);
        root->set_value("difficulty_level", level);
        root->set_value("visible_animal_count", visible);
        tree.change_scene_to_node(std::move(root));
        tree.step(1.0 / 60.0);
        game = dynamic_cast<pelko::find_animal::FindAnimalGame*>(tree.get_current_scene());
    }
};

// One level-8 round deal (plan, 60 spots with their pictures, motion registered) against the
// floor of instancing 60 bare sprites with the same pictures, alternated in the same run.
void BM_RoundDealVsBareSprites(benchmark::State& state) {
    CrowdScreen s(8);
    if (!s.game || s.game->spots().size() < 60) {
        state.SkipWithError("scene or animals missing");
        return;
    }
    std::vector<std::shared_ptr<const engine::Texture>> pictures;
    for (auto* spot : s.game->spots()) pictures.push_back(spot->sprite()->get_texture());
    const std::string target = s.game->current_target_id();
    auto* floor_parent = s.tree.get_root()->add_new_child<engine::Node2D>("Floor");
    double deal = 0.0, floor = 0.0;
    int64_t n = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        s.game->debug_force_round_for_test(target);
        auto t1 = std::chrono::steady_clock::now();
        for (size_t i = 0; i < pictures.size(); ++i) {
            auto* sprite = floor_parent->add_new_child<engine::Sprite2D>("Sprite");
            sprite->set_texture(pictures[i]);
            sprite->set_position({double(i * 17 % 1200), double(i * 29 % 500)});
        }
        auto t2 = std::chrono::steady_clock::now();
        deal += std::chrono::duration<double>(t1 - t0).count();
        floor += std::chrono::duration<double>(t2 - t1).count();
        ++n;
        state.PauseTiming();
        for (engine::Node* c : floor_parent->get_children()) c->queue_free();
        s.tree.step(1.0 / 60.0);
        state.ResumeTiming();
    }
    state.counters["deal_ms"] = deal / double(n) * 1e3;
    state.counters["ratio_to_bare_sprites"] = deal / std::max(floor, 1e-12);
    state.counters["share_of_60hz_frame"] = deal / double(n) / (1.0 / 60.0);
}
BENCHMARK(BM_RoundDealVsBareSprites)->Unit(benchmark::kMillisecond);

// One motion frame of the largest crowd (78 animals) against moving 78 sprites by a fixed
// step in a tree of their own, alternated in the same run.
void BM_MotionFrameVsFixedStep(benchmark::State& state) {
    CrowdScreen s(1, 78);
    if (!s.game || s.game->spots().size() < 78) {
        state.SkipWithError("scene or animals missing");
        return;
    }
    engine::SceneTree bare;
    std::vector<engine::Sprite2D*> sprites;
    for (auto* spot : s.game->spots()) {
        auto* sprite = bare.get_root()->add_new_child<engine::Sprite2D>("Sprite");
        sprite->set_texture(spot->sprite()->get_texture());
        sprites.push_back(sprite);
    }
    double motion = 0.0, floor = 0.0;
    int64_t n = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        s.tree.step(1.0 / 60.0);
        auto t1 = std::chrono::steady_clock::now();
        for (engine::Sprite2D* sp : sprites) sp->translate({0.5, 0.0});
        bare.step(1.0 / 60.0);
        auto t2 = std::chrono::steady_clock::now();
        motion += std::chrono::duration<double>(t1 - t0).count();
        floor += std::chrono::duration<double>(t2 - t1).count();
        ++n;
    }
    state.counters["frame_us"] = motion / double(n) * 1e6;
    state.counters["ratio_to_fixed_step"] = motion / std::max(floor, 1e-12);
    state.counters["share_of_60hz_frame"] = motion / double(n) / (1.0 / 60.0);
}
BENCHMARK(BM_MotionFrameVsFixedStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
