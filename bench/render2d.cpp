// One frame's CPU work of the 2D renderer: recording the commands and batching them (no GL).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/renderer2d.h"
#include "engine/text/font_library.h"
#include "engine/text/text_layout.h"

using namespace engine;

namespace {

// Fixture shared by the two frame benchmarks, which build it before their timed loops, so creating
// the texture, style and labels and warming the glyphs stays out of the figures.
struct Scene {
    std::shared_ptr<PixelTexture> sprite_tex = std::make_shared<PixelTexture>(64, 64, 0x80c040ffu);
    std::shared_ptr<Font> font = FontLibrary::default_font();
    StyleBox style;
    std::vector<std::string> labels;
    Scene() {
        style.bg_color = Color(0.3, 0.6, 0.9);
        style.border_color = Color(0.1, 0.2, 0.5);
        style.set_border_width_all(1);
        style.set_corner_radius_all(8);
        for (int i = 0; i < 300; ++i)
            labels.push_back("Bouton " + std::to_string(i) + " \u00e9t\u00e9");
        // Warm the glyph cache once, as a running game has.
        DrawList warm;
        // Draws the same labels at the same size, 18, as the frame benchmarks, so the glyphs
        // warmed are the ones they use. The list itself is thrown away.
        for (const auto& l : labels) font->draw_string(warm, {0, 0}, l, 18, TextStyle());
    }
};

// 300 rounded boxes with a label each, and 2,000 sprites, every frame recorded afresh.
void BM_FrameRecordAndBatch(benchmark::State& state) {
    Scene scene;
    Renderer2D renderer;
    DrawList boxes, sprites;
    TextStyle text;
    text.color = Color(1, 1, 1);
    for (auto _ : state) {
        // The lists live across iterations. Without clearing, each pass would add another 300
        // boxes and 2,000 sprites to the last, and the measured work would keep growing.
        boxes.clear();
        sprites.clear();
        for (int i = 0; i < 300; ++i) {
            // 20 columns of 64 by 15 rows of 48 fill the 1280 x 720 frame: item 299 is column 19,
            // row 14, at (1216, 672).
            Rect2 r((i % 20) * 64.0, (i / 20) * 48.0, 60, 40);
            boxes.add_style_box(r, scene.style);
            scene.font->draw_string(boxes, r.position + Vector2(6, 26), scene.labels[size_t(i)], 18,
                                    text);
        }
        // The multipliers scatter the sprites but give the same places every frame: i = 100 lands
        // at (3700 % 1280, 5300 % 720) = (1140, 260).
        for (int i = 0; i < 2000; ++i)
            sprites.add_texture_rect(scene.sprite_tex,
                                     Rect2((i * 37) % 1280, (i * 53) % 720, 24, 24), Color::white(),
                                     i % 2 == 0);
        renderer.begin_frame({1280, 720});
        renderer.add(boxes);
        renderer.add(sprites);
        renderer.end_frame();
        benchmark::DoNotOptimize(renderer.stats().draw_calls);
    }
    state.counters["draw_calls"] = double(renderer.stats().draw_calls);
    state.counters["vertices"] = double(renderer.stats().vertices);
}
BENCHMARK(BM_FrameRecordAndBatch)->Unit(benchmark::kMicrosecond);

// The same frame when the items are still: their lists are kept and only batched.
void BM_FrameBatchOnly(benchmark::State& state) {
    Scene scene;
    Renderer2D renderer;
    std::vector<DrawList> items(300);
    DrawList sprites;
    for (int i = 0; i < 300; ++i) {
        // Each item is recorded around its own origin and placed only when added to the renderer.
        // Item 25 is moved by (320, 48), which puts its text at (326, 74), as in the benchmark
        // above.
        items[size_t(i)].add_style_box(Rect2(0, 0, 60, 40), scene.style);
        scene.font->draw_string(items[size_t(i)], {6, 26}, scene.labels[size_t(i)], 18,
                                TextStyle());
    }
    // The last two arguments are left at their defaults here, while the benchmark above alternates
    // the final one, so the draw call counts of the two need not match.
    for (int i = 0; i < 2000; ++i)
        sprites.add_texture_rect(scene.sprite_tex, Rect2((i * 37) % 1280, (i * 53) % 720, 24, 24));
    for (auto _ : state) {
        renderer.begin_frame({1280, 720});
        for (int i = 0; i < 300; ++i)
            renderer.add(items[size_t(i)],
                         Transform2D::translation({(i % 20) * 64.0, (i / 20) * 48.0}));
        renderer.add(sprites);
        renderer.end_frame();
        benchmark::DoNotOptimize(renderer.stats().draw_calls);
    }
    state.counters["draw_calls"] = double(renderer.stats().draw_calls);
}
BENCHMARK(BM_FrameBatchOnly)->Unit(benchmark::kMicrosecond);

// Text layout of a paragraph (wrapping with measuring), headless.
void BM_TextLayoutParagraph(benchmark::State& state) {
    auto font = FontLibrary::default_font();
    TextLayoutSettings s;
    s.font_size = 20;
    s.max_width = 400;
    std::string para;
    for (int i = 0; i < 20; ++i) para += "La petite fille \u00e9coute le ch\u00e2teau \u266a ";
    for (auto _ : state) {
        // A new layout each time keeps lines wrapped in an earlier iteration from being reused;
        // only the font is shared.
        TextLayout l(font, s);
        l.set_text(para);
        benchmark::DoNotOptimize(l.lines().size());
    }
}
BENCHMARK(BM_TextLayoutParagraph)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
