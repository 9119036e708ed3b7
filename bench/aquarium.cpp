// The aquarium's cost against its floors, each pair measured in the same run:
// - one frame (update, effects, draw collection; headless) with the population a fast child
//   brings to progression step 40, against the same number of plain sprites in a tree;
// - a capture tap with its save write, against one save_data of the same save.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/clock.h"
#include "engine/gui/viewport.h"
#include "engine/io/posix_file_system.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/scene_tree.h"
#include "game/app/node_types.h"
#include "game/core/save_game.h"
#include "game/minigames/aquarium/aquarium_game.h"
#include "support/temp_folder.h"

namespace {

using pelko::aquarium::AquariumGame;

double now_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct Aquarium {
    pelko_test::TempFolder folder;
    engine::PosixFileSystem fs{engine::FileRoots{PELKO_RES_BUILD_DIR, folder.root() + "/user"}};
    engine::ScopedFileSystem scoped{fs};
    engine::ManualClock clock;
    engine::ScopedClock scoped_clock{clock};
    engine::SceneTree tree;
    engine::Viewport viewport{tree, {1280, 720}};
    AquariumGame* game = nullptr;

    Aquarium() {
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
        auto owned = std::make_unique<AquariumGame>();
        owned->random_seed = 40;
        game = owned.get();
        tree.change_scene_to_node(std::move(owned));
        step();
        step();
    }
    void step() {
        clock.advance(1.0 / 60.0);
        tree.step(1.0 / 60.0);
        viewport.update_layout();
    }
    /// Taps an ordinary catchable member inside the water; false when none is there.
    bool catch_one() {
        for (engine::Sprite2D* m : game->live_members()) {
            auto d = game->member_data(m);
            engine::Vector2 p = game->member_screen_position(m);
            if (d && d->catchable && d->special.empty() && d->touches_required <= 1 &&
                d->requires_item.empty() && m->is_visible_in_tree() &&
                game->play_area_rect().has_point(p)) {
                game->try_catch_fish(p);
                return true;
            }
        }
        return false;
    }
    /// Plays as a fast child until the progression reaches `step`.
    void play_to_step(int target) {
        for (int frame = 0; frame < 60 * 600 && game->progression().step() < target; ++frame) {
            step();
            if (frame % 3 == 0) catch_one();
        }
    }
};

void BM_FrameAtStep40AgainstPlainSprites(benchmark::State& state) {
    Aquarium a;
    a.play_to_step(40);
    if (a.game->progression().step() < 40) {
        state.SkipWithError("step 40 not reached");
        return;
    }
    // The floor: as many plain sprites, with the same pictures, in a tree of their own.
    engine::SceneTree plain_tree;
    engine::Viewport plain_view{plain_tree, {1280, 720}};
    auto* root = plain_tree.get_root()->add_new_child<engine::Node2D>("Plain");
    std::vector<engine::Sprite2D*> members = a.game->live_members();
    for (size_t i = 0; i < members.size(); ++i) {
        auto* s = root->add_new_child<engine::Sprite2D>("S");
        s->set_texture(members[i]->get_texture());
        s->set_position({40.0 + double(i % 30) * 40.0, 100.0 + double(i / 30) * 60.0});
    }
    double screen = 0, floor = 0;
    int frames = 0;
    for (auto _ : state) {
        double t0 = now_seconds();
        a.step();
        benchmark::DoNotOptimize(a.viewport.collect_draw_items());
        double t1 = now_seconds();
        plain_tree.step(1.0 / 60.0);
        plain_view.update_layout();
        benchmark::DoNotOptimize(plain_view.collect_draw_items());
        double t2 = now_seconds();
        screen += t1 - t0;
        floor += t2 - t1;
        ++frames;
        // Keep the population as full as play keeps it.
        if (frames % 3 == 0) {
            state.PauseTiming();
            a.catch_one();
            state.ResumeTiming();
        }
    }
    state.counters["members"] = double(members.size());
    state.counters["frame_us"] = screen / frames * 1e6;
    state.counters["plain_sprites_us"] = floor / frames * 1e6;
    state.counters["ratio"] = floor > 0 ? screen / floor : 0.0;
}
BENCHMARK(BM_FrameAtStep40AgainstPlainSprites)->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_CaptureTapAgainstOneSave(benchmark::State& state) {
    Aquarium a;
    double tap = 0, save = 0;
    int taps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A member in the water to tap; the refill keeps one coming.
        engine::Sprite2D* target = nullptr;
        for (int i = 0; i < 600 && !target; ++i) {
            for (engine::Sprite2D* m : a.game->live_members()) {
                auto d = a.game->member_data(m);
                if (d && d->catchable && d->special.empty() && d->touches_required <= 1 &&
                    d->requires_item.empty() && m->is_visible_in_tree() &&
                    a.game->play_area_rect().has_point(a.game->member_screen_position(m))) {
                    target = m;
                    break;
                }
            }
            if (!target) a.step();
        }
        engine::Vector2 p = target ? a.game->member_screen_position(target) : engine::Vector2();
        pelko::Dictionary data = pelko::SaveGame::load_data();
        state.ResumeTiming();
        if (!target) continue;
        double t0 = now_seconds();
        a.game->try_catch_fish(p);
        double t1 = now_seconds();
        pelko::SaveGame::save_data(data);
        double t2 = now_seconds();
        tap += t1 - t0;
        save += t2 - t1;
        ++taps;
    }
    state.counters["tap_ms"] = taps ? tap / taps * 1e3 : 0.0;
    state.counters["save_data_ms"] = taps ? save / taps * 1e3 : 0.0;
    state.counters["ratio"] = save > 0 ? tap / save : 0.0;
}
BENCHMARK(BM_CaptureTapAgainstOneSave)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
