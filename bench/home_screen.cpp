// One home-screen frame on the CPU: tree step, layout and draw collection (no GL), in the
// steady state and when every control must be drawn again (a language change, a resize).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/gui/viewport.h"
#include "engine/io/posix_file_system.h"
#include "engine/render/renderer2d.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/scene_tree.h"
#include "game/app/app_frame.h"
#include "game/app/node_types.h"
#include "game/app/title_screen.h"
#include "game/core/pelko_localization.h"
#include "support/temp_folder.h"

namespace {

struct Home {
    // The built resources, and a private user folder removed afterwards.
    pelko_test::TempFolder user;
    engine::PosixFileSystem fs{engine::FileRoots{PELKO_RES_BUILD_DIR, user.root() + "/user"}};
    engine::ScopedFileSystem scoped{fs};
    engine::SceneTree tree;
    engine::Viewport viewport{tree, {1280, 720}};
    engine::Renderer2D renderer;  // headless: batches are built, nothing reaches GL
    pelko::TitleScreen* home = nullptr;

    Home() {
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
        pelko::create_pelko_services(tree);
        tree.change_scene_to_file("scenes/app/TitleScreen");
        frame();
        frame();
        home = dynamic_cast<pelko::TitleScreen*>(tree.get_current_scene());
    }
    void frame() {
        tree.step(1.0 / 60.0);
        viewport.update_layout();
        pelko::draw_viewport_frame(viewport, renderer, viewport.get_size());
    }
};

void BM_HomeFrameSteady(benchmark::State& state) {
    Home h;
    if (!h.home) state.SkipWithError("home screen missing");
    for (auto _ : state) {
        h.frame();
        benchmark::DoNotOptimize(h.renderer.stats().vertices);
    }
    state.counters["draw_calls"] = double(h.renderer.stats().draw_calls);
}
BENCHMARK(BM_HomeFrameSteady)->Unit(benchmark::kMicrosecond);

// Every text and card re-applied and laid out again, as after a language change.
void BM_HomeFrameAfterRetext(benchmark::State& state) {
    Home h;
    if (!h.home) state.SkipWithError("home screen missing");
    auto* loc = h.tree.service<pelko::PelkoLocalization>("PelkoLocalization");
    bool sq = false;
    for (auto _ : state) {
        if (loc) loc->set_locale((sq = !sq) ? "sq" : "fr");
        h.frame();
        benchmark::DoNotOptimize(h.renderer.stats().vertices);
    }
}
BENCHMARK(BM_HomeFrameAfterRetext)->Unit(benchmark::kMicrosecond);

// A window resize: the home layout and the settings panel layout run again.
void BM_HomeFrameAfterResize(benchmark::State& state) {
    Home h;
    if (!h.home) state.SkipWithError("home screen missing");
    bool big = false;
    for (auto _ : state) {
        h.viewport.set_size((big = !big) ? engine::Vector2(1920, 1080)
                                         : engine::Vector2(1280, 720));
        h.frame();
    }
}
BENCHMARK(BM_HomeFrameAfterResize)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
