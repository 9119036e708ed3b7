// The colouring screen: the first frame with its template against the home screen's own first
// frame (headless CPU, scenes loaded by path as the loading screen's switch does), and one
// autosave (both PNG files and the record) against one plain save of the save file.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/gui/viewport.h"
#include "engine/io/posix_file_system.h"
#include "engine/render/renderer2d.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_tree.h"
#include "game/app/app_frame.h"
#include "game/app/node_types.h"
#include "game/core/pelko_texture_cache.h"
#include "game/core/save_game.h"
#include "game/core/scene_paths.h"
#include "game/drawing/coloring_region_cache.h"
#include "game/drawing/dessiner.h"
#include "game/drawing/draw_area.h"
#include "support/temp_folder.h"

namespace {

struct Rig {
    pelko_test::TempFolder user;
    engine::PosixFileSystem fs{engine::FileRoots{PELKO_RES_BUILD_DIR, user.root() + "/user"}};
    engine::ScopedFileSystem scoped{fs};
    engine::SceneTree tree;
    engine::Viewport viewport{tree, {1280, 720}};
    engine::Renderer2D renderer;  // headless

    Rig() {
        fs.make_dirs(user.root() + "/user");
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
        pelko::create_pelko_services(tree);
    }
    ~Rig() {
        if (engine::Node* s = tree.get_current_scene()) tree.get_root()->remove_child(s);
    }
    void frame() {
        tree.step(1.0 / 60.0);
        viewport.update_layout();
        pelko::draw_viewport_frame(viewport, renderer, viewport.get_size());
    }
    /// From the switch to the first drawn frame of the scene, caches cold as after a tap.
    bool open_first_frame(const char* path) {
        if (engine::Node* s = tree.get_current_scene()) tree.get_root()->remove_child(s);
        engine::SceneLoader::clear_cache();
        pelko::PelkoTextureCache::clear();
        pelko::ColoringRegionCache::reset_loaded_cache();
        if (!tree.change_scene_to_file(path)) return false;
        frame();
        return tree.get_current_scene() != nullptr;
    }
};

void BM_FirstFrameHome(benchmark::State& state) {
    Rig r;
    for (auto _ : state)
        if (!r.open_first_frame(pelko::scene_paths::TITLE_SCREEN)) state.SkipWithError("accueil");
}
BENCHMARK(BM_FirstFrameHome)->Unit(benchmark::kMillisecond);

void BM_FirstFrameColouring(benchmark::State& state) {
    Rig r;
    for (auto _ : state) {
        if (!r.open_first_frame(pelko::scene_paths::DRAW)) state.SkipWithError("dessiner");
        auto* d = dynamic_cast<pelko::Dessiner*>(r.tree.get_current_scene());
        if (!d || d->selected_coloring_path().empty()) state.SkipWithError("pas de modele");
    }
}
BENCHMARK(BM_FirstFrameColouring)->Unit(benchmark::kMillisecond);

/// The screen open on its first template with some paint, saving after each change.
struct Painted : Rig {
    pelko::DrawArea* area = nullptr;
    Painted() {
        open_first_frame(pelko::scene_paths::DRAW);
        frame();
        if (engine::Node* s = tree.get_current_scene())
            area = dynamic_cast<pelko::DrawArea*>(s->find_child("DrawArea"));
    }
    /// One stroke and the frames that carry it to its save.
    void stroke_and_save(double dy) {
        const engine::Vector2 c = area->get_size() * 0.5;
        area->model().touch(0, c + engine::Vector2(-40, dy), true);
        area->model().drag(0, c + engine::Vector2(40, dy));
        area->model().touch(0, c + engine::Vector2(40, dy), false);
        for (int i = 0; i < 24; ++i) tree.step(1.0 / 60.0);
    }
};

void BM_AutosaveBothPngsAndTheRecord(benchmark::State& state) {
    Painted p;
    if (!p.area) {
        state.SkipWithError("pas de canevas");
        return;
    }
    double dy = -100;
    for (auto _ : state) {
        p.stroke_and_save(dy);
        dy = dy > 100 ? -100 : dy + 4;
    }
}
BENCHMARK(BM_AutosaveBothPngsAndTheRecord)->Unit(benchmark::kMillisecond);

// The same stroke and frames without the screen's save: what the autosave adds on top.
void BM_StrokeFramesOnly(benchmark::State& state) {
    Painted p;
    if (!p.area) {
        state.SkipWithError("pas de canevas");
        return;
    }
    p.area->drawing_changed.disconnect_all();
    double dy = -100;
    for (auto _ : state) {
        p.stroke_and_save(dy);
        dy = dy > 100 ? -100 : dy + 4;
    }
}
BENCHMARK(BM_StrokeFramesOnly)->Unit(benchmark::kMillisecond);

void BM_OneSaveData(benchmark::State& state) {
    Rig r;
    engine::Dictionary data = pelko::SaveGame::load_or_default();
    for (auto _ : state) benchmark::DoNotOptimize(pelko::SaveGame::save_data(data));
}
BENCHMARK(BM_OneSaveData)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
