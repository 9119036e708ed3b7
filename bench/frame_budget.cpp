// Frame budget of every shipped screen. Each screen runs 300 frames with a scripted input
// pattern, first headless (CPU per frame as a share of a 60 Hz frame, target at most 0.25),
// then in a real window at 1280x720 and 1920x1080 (run under Xvfb), where the frame time is
// divided by the fill-rate floor: one full-window textured quad, drawn in the same run.
// The window pass also reports the private dirty memory of the process (heap and anonymous
// mappings, the GL buffers among them; shared libraries do not count).
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/bench_frame_budget
//
// A new screen adds one line to kScreens.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/gui/control.h"
#include "engine/gui/viewport.h"
#include "engine/input/input_event.h"
#include "engine/io/posix_file_system.h"
#include "engine/platform/window.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer2d.h"
#include "engine/render/texture_source.h"
#include "engine/render3d/renderer3d.h"
#include "engine/render3d/scene_gather3d.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/scene_tree.h"
#include "game/app/app_frame.h"
#include "game/app/node_types.h"
#include "game/app/title_screen.h"
#include "support/timing.h"

namespace {

using pelko_bench::median;
using pelko_bench::thread_cpu_seconds;
using pelko_bench::wall_seconds;

constexpr int kFrames = 300;
constexpr double kFrame60 = 1.0 / 60.0;

/// What the script does besides stepping time.
enum class Script {
    /// The pointer sweeps slowly over the screen (hover looks come and go), nothing pressed.
    PointerSweep,
    /// The pointer rests; one card of the home grid bounces (scale), as after a press.
    OneCardBounce,
};

struct ScreenCase {
    const char* name;
    const char* scene;
    Script script;
};

const ScreenCase kScreens[] = {
    {"home", "scenes/app/TitleScreen", Script::PointerSweep},
    {"home_card_bounce", "scenes/app/TitleScreen", Script::OneCardBounce},
    {"counting", "MiniGames/Counting/CountingGame", Script::PointerSweep},
    {"globe", "MiniGames/Globe/GlobeGame", Script::PointerSweep},
    {"aquarium", "MiniGames/Aquarium/Aquarium", Script::PointerSweep},
    {"decouvrir", "MiniGames/Decouvrir/Decouvrir", Script::PointerSweep},
    {"draw_area", "scenes/drawing/DrawAreaTest", Script::PointerSweep},
    {"dessiner", "MiniGames/Dessiner/Dessiner", Script::PointerSweep},
    {"shadows", "MiniGames/Shadows/ShadowGame", Script::PointerSweep},
    {"puzzle", "MiniGames/Puzzle/PuzzleGame", Script::PointerSweep},
    {"world", "scenes/world/WorldMap", Script::PointerSweep},
    {"economy", "scenes/world/Economy", Script::PointerSweep},
    {"portal_prompt", "scenes/ui/PortalPrompt", Script::PointerSweep},
    {"biome_forest", "scenes/biomes/Forest", Script::PointerSweep},
    {"biome_savanna", "scenes/biomes/Savanna", Script::PointerSweep},
    {"biome_ice", "scenes/biomes/Ice", Script::PointerSweep},
    {"biome_ocean", "scenes/biomes/Ocean", Script::PointerSweep},
    {"biome_farm", "scenes/biomes/Farm", Script::PointerSweep},
    {"biome_jungle", "scenes/biomes/Jungle", Script::PointerSweep},
    {"sheep", "scenes/world/Mouton", Script::PointerSweep},
    {"find_animal", "MiniGames/TrouveAnimal/TrouveAnimal", Script::PointerSweep},
    {"find_animal_spot", "MiniGames/TrouveAnimal/FindAnimalChoiceSpot", Script::PointerSweep},
    {"music_toy", "MiniGames/FunDictaphone/FunDictaphone", Script::PointerSweep},
    {"photo_album", "MiniGames/Camera/CameraGame", Script::PointerSweep},
    {"cooking_oven", "MiniGames/CookingOven/CookingOven", Script::PointerSweep},
};

// Private dirty pages of the heap and of anonymous mappings, in MiB.
double private_dirty_anon_mib() {
    std::ifstream in("/proc/self/smaps");
    std::string line;
    bool anon = false;
    double kib = 0.0;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        // A mapping header: "start-end perms offset dev inode [path]".
        if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 17 &&
            line.find(':') > line.find(' ')) {
            std::string path;
            size_t fields = 0, i = 0;
            while (i < line.size() && fields < 5) {
                while (i < line.size() && line[i] != ' ') ++i;
                while (i < line.size() && line[i] == ' ') ++i;
                ++fields;
            }
            path = line.substr(std::min(i, line.size()));
            anon = path.empty() || path == "[heap]" || path.rfind("[anon", 0) == 0;
            continue;
        }
        if (anon && line.rfind("Private_Dirty:", 0) == 0) kib += std::atof(line.c_str() + 14);
    }
    return kib / 1024.0;
}

struct Screen {
    std::string user = [] {
        char tmpl[] = "/tmp/pelko-bench-XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        return std::string(made ? made : "/tmp");
    }();
    engine::PosixFileSystem fs{engine::FileRoots{PELKO_RES_BUILD_DIR, user}};
    engine::ScopedFileSystem scoped{fs};
    engine::SceneTree tree;
    engine::Viewport viewport;
    const ScreenCase& screen;
    int frame = 0;

    Screen(const ScreenCase& c, engine::Vector2 size) : viewport(tree, size), screen(c) {
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
        pelko::create_pelko_services(tree);
        tree.change_scene_to_file(c.scene);
        for (int i = 0; i < 3; ++i) step();
        frame = 0;
    }
    ~Screen() {
        std::error_code ec;
        if (user != "/tmp") std::filesystem::remove_all(user, ec);
    }
    bool ok() const { return tree.get_current_scene() != nullptr; }

    void script() {
        const engine::Vector2 size = viewport.get_size();
        const double t = frame * kFrame60;
        switch (screen.script) {
            case Script::PointerSweep: {
                engine::InputEventMouseMotion m;
                m.pos = m.global_pos =
                    engine::Vector2(size.x * (0.5 + 0.45 * std::sin(t * 0.9)),
                                    size.y * (0.5 + 0.4 * std::sin(t * 1.3 + 0.5)));
                viewport.push_input(m);
                break;
            }
            case Script::OneCardBounce: {
                auto* home = dynamic_cast<pelko::TitleScreen*>(tree.get_current_scene());
                if (!home || home->game_buttons().empty() || !home->game_buttons()[0]) break;
                engine::Control* card = home->game_buttons()[0];
                card->set_pivot_offset(card->get_size() * 0.5);
                const double s = 1.0 + 0.06 * std::abs(std::sin(t * 6.0));
                card->set_scale({s, s});
                break;
            }
        }
    }
    void step() {
        script();
        tree.step(kFrame60);
        viewport.update_layout();
        ++frame;
    }
};

// CPU of one frame without GL: script, tree step, layout and draw collection.
void BM_ScreenCpu(benchmark::State& state, const ScreenCase* c) {
    Screen s(*c, {1280, 720});
    if (!s.ok()) {
        state.SkipWithError("scene missing");
        return;
    }
    engine::Renderer2D renderer;
    std::vector<double> cpu;
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            const double t0 = thread_cpu_seconds();
            s.step();
            pelko::draw_viewport_frame(s.viewport, renderer, s.viewport.get_size());
            // A 3D scene also gathers what its renderer would draw.
            if (pelko::current_world_camera(s.tree)) {
                engine::RenderWorld3D world;
                engine::gather_render_world(s.tree.get_current_scene(), world);
                benchmark::DoNotOptimize(world.instances.size());
            }
            cpu.push_back(thread_cpu_seconds() - t0);
        }
    }
    double sum = 0.0;
    for (double v : cpu) sum += v;
    state.counters["cpu_share_60hz"] = sum / double(cpu.size()) / kFrame60;
    state.counters["cpu_share_60hz_median"] = median(cpu) / kFrame60;
}

struct GlWindow {
    engine::Window window;
    engine::Renderer2D renderer;
    engine::Renderer3D renderer3d;  // started by the first 3D frame
    bool ok = false;
    explicit GlWindow(engine::Vector2 size) {
        engine::WindowSettings ws;
        ws.width = int(size.x);
        ws.height = int(size.y);
        ws.vsync = false;
        ws.resizable = false;
        ok = window.open(ws) && renderer.init_gl();
    }
    ~GlWindow() {
        renderer3d.shutdown_gl();
        renderer.shutdown_gl();
    }
    // Waits for the driver so that the time is the frame's, not only its recording.
    void finish() {
        glFinish();
        window.swap();
    }
};

// The fill-rate floor: one full-window textured quad, drawn by a renderer of its own so that
// the screen's kept frame stays as it is. Its tint changes every frame so nothing is reused.
struct FillFloor {
    engine::Renderer2D renderer;
    engine::DrawList list;
    int frame = 0;
    bool ok = false;
    explicit FillFloor(engine::Vector2 size) {
        auto texture =
            std::make_shared<engine::PixelTexture>(int(size.x), int(size.y), 0x6fa8dcffu);
        for (size_t i = 0; i < texture->pixels().size(); i += 4)
            texture->pixels()[i] = uint8_t((i / 4) % 251);
        texture->mark_changed();
        list.add_texture_rect(std::shared_ptr<const engine::TextureSource>(texture),
                              engine::Rect2({0, 0}, size));
        ok = renderer.init_gl();
    }
    ~FillFloor() { renderer.shutdown_gl(); }
    void draw(engine::Vector2 size) {
        renderer.begin_frame(size, engine::Color(0, 0, 0, 1));
        renderer.add(list, {}, engine::Color(1, 1, 1, ++frame % 2 ? 1.0 : 0.99));
        renderer.end_frame();
    }
};

// Screen frames and floor frames alternate, so that a noisy moment of the shared machine
// weighs on both alike.
void BM_ScreenFrameVsFill(benchmark::State& state, const ScreenCase* c, engine::Vector2 size) {
    GlWindow w(size);
    if (!w.ok) {
        state.SkipWithError("no GL window (run under xvfb-run)");
        return;
    }
    const engine::Vector2 drawable = w.window.get_drawable_size();
    Screen s(*c, w.window.get_window_size());
    if (!s.ok()) {
        state.SkipWithError("scene missing");
        return;
    }
    // The screen's own memory, before the floor brings its picture.
    for (int i = 0; i < 10; ++i) {
        s.step();
        pelko::draw_app_frame(s.tree, s.viewport, w.renderer, w.renderer3d, drawable);
        w.finish();
    }
    const double memory = private_dirty_anon_mib();
    FillFloor fill(drawable);
    if (!fill.ok) {
        state.SkipWithError("floor renderer refused");
        return;
    }
    std::vector<double> times, floors;
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            double t0 = wall_seconds();
            s.step();
            pelko::draw_app_frame(s.tree, s.viewport, w.renderer, w.renderer3d, drawable);
            w.finish();
            if (i >= 10) times.push_back(wall_seconds() - t0);
            t0 = wall_seconds();
            fill.draw(drawable);
            w.finish();
            if (i >= 10) floors.push_back(wall_seconds() - t0);
        }
    }
    const double floor = median(floors);
    state.counters["frame_ms"] = median(times) * 1000.0;
    state.counters["floor_ms"] = floor * 1000.0;
    state.counters["x_floor"] = floor > 0.0 ? median(times) / floor : 0.0;
    state.counters["anon_dirty_MiB"] = memory;
    state.counters["window_msaa"] = w.window.msaa_samples();
}

const bool registered = [] {
    for (const ScreenCase& c : kScreens) {
        benchmark::RegisterBenchmark((std::string("cpu/") + c.name).c_str(), BM_ScreenCpu, &c)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        for (engine::Vector2 size : {engine::Vector2(1280, 720), engine::Vector2(1920, 1080)}) {
            const std::string name = std::string("gl/") + c.name + "/" +
                                     std::to_string(int(size.x)) + "x" +
                                     std::to_string(int(size.y));
            benchmark::RegisterBenchmark(name.c_str(), BM_ScreenFrameVsFill, &c, size)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
