// One frame's CPU work on a busy screen: 300 controls and 2,000 sprites laid out, their
// drawing recorded where it changed, and everything batched (no GPU wait: headless renderer).
#include <benchmark/benchmark.h>

#include "engine/canvas/node2d.h"
#include "engine/gui/containers.h"
#include "engine/gui/controls.h"
#include "engine/gui/viewport.h"
#include "engine/image/texture.h"
#include "engine/render/renderer2d.h"
#include "engine/scene/scene_tree.h"

using namespace engine;

namespace {
// Fills a scene tree once, then times whole frames of it in two benchmarks, one where nothing
// changes and one with movement and new text. The constructor keeps pointers to the sprites and
// labels so that later frames can alter them without searching the tree. A frame runs the tree
// step, the layout and the drawing in that order, so drawing sees the sizes worked out in the same
// frame.
struct BusyScreen {
    SceneTree tree;
    // Bound to tree, which must stay declared above it: members are built in declaration order and
    // destroyed in reverse.
    Viewport vp{tree, {1280, 720}};
    std::vector<Sprite2D*> sprites;
    std::vector<Label*> labels;
    Renderer2D renderer;

    BusyScreen() {
        auto tex = Texture::create(Image::create(32, 32, Color::html("#88cc44")));
        Node* root = tree.get_root();
        for (int i = 0; i < 2000; ++i) {
            auto* s = root->add_new_child<Sprite2D>("S");
            s->set_texture(tex);
            // 80 sprites to a row, 25 rows: i = 85 is column 5, row 1, so (80, 28). The last, i =
            // 1999, lands at (1264, 672), still inside 1280 × 720.
            s->set_position({double(i % 80) * 16, double(i / 80) * 28});
            sprites.push_back(s);
        }
        auto* grid = root->add_new_child<GridContainer>("Grid");
        grid->set_columns(10);
        grid->set_anchors_and_offsets_preset(LayoutPreset::FullRect, 8);
        // 100 buttons, 100 labels, 100 panels.
        for (int i = 0; i < 100; ++i) {
            auto* b = grid->add_new_child<Button>("B", "Carte " + std::to_string(i));
            b->set_h_size_flags(SizeExpandFill);
            auto* l = grid->add_new_child<Label>("L", "Texte " + std::to_string(i));
            labels.push_back(l);
            auto* p = grid->add_new_child<Panel>("P");
            p->set_custom_minimum_size({40, 20});
        }
    }
    void frame(bool animate, int n) {
        if (animate) {
            // Sprites move (transform only) and a few labels change text each frame.
            for (size_t i = 0; i < sprites.size(); i += 7)
                sprites[i]->set_position(sprites[i]->get_position() + Vector2(0.5, 0));
            // One label per frame, in turn: n = 205 rewrites labels[5]. n must not be negative, as
            // the cast would make it a huge index.
            labels[size_t(n) % labels.size()]->set_text("Score " + std::to_string(n));
        }
        tree.step(1.0 / 60.0);
        vp.update_layout();
        renderer.begin_frame({1280, 720});
        vp.draw(renderer);
        renderer.end_frame();
    }
};
}  // namespace

static void BM_BusyFrameStill(benchmark::State& state) {
    BusyScreen s;
    // An untimed first frame takes the initial layout and drawing, so the loop measures the
    // settled screen.
    s.frame(false, 0);
    for (auto _ : state) s.frame(false, 0);
    state.counters["draw_calls"] = double(s.renderer.stats().draw_calls);
}
BENCHMARK(BM_BusyFrameStill)->Unit(benchmark::kMillisecond);

static void BM_BusyFrameAnimated(benchmark::State& state) {
    BusyScreen s;
    int n = 0;
    for (auto _ : state) s.frame(true, n++);
    state.counters["draw_calls"] = double(s.renderer.stats().draw_calls);
}
BENCHMARK(BM_BusyFrameAnimated)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
