// Frame budget of every shipped screen. Each screen runs 300 frames with a scripted input
// pattern, first headless (CPU per frame as a share of a 60 Hz frame, target at most 0.25),
// then in a real window at 1280x720 and 1920x1080 (run under Xvfb), where the frame time is
// divided by the fill-rate floor: one full-window textured quad drawn straight to the window,
// in the same run (x_floor); x_renderer_floor divides by the same quad drawn through the 2D
// renderer's kept frame and its copy to the window, the floor of older figures.
// The window pass also reports the private dirty memory of the process (heap and anonymous
// mappings, the GL buffers among them; shared libraries do not count).
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/bench_frame_budget
//
// mem/<screen> opens each screen alone in a fresh process of this program (so that no screen
// pays for what another left behind), runs 120 frames in a 1280x720 window, gives free pages
// back as a still screen does, and reads the private dirty heap and anonymous memory of that
// process; x_home divides it by the home screen's (target: at most 2x). The line also opens
// the game itself on that screen and reads the same memory of its process once it settled
// (game_heap_anon_MiB, game_x_home), and x_game is the bench's figure over the game's (target:
// within 5 %). Only those: add --benchmark_filter=mem/ --benchmark_counters_tabular=true to
// the line above.
//
// walk/world/<size> holds move_forward in the world, with move_right as well one second in
// three, for 90 frames against the floor; it also gives the process CPU of a frame (cpu_ms,
// every thread: software GL draws on the driver's own) and the 3D draw calls of a frame, which
// every gl/ line of a 3D screen reports too (draw_calls).
//
// still/<screen> starts the game itself on that screen in a 1280x720 window, leaves it untouched
// for 3 s after its first frame, then reads the CPU every thread of the process used over the
// next 10 s: core_pct is that as a share of one core (targets: 10 for a still 2D screen, 25
// for the world by day). Only those: --benchmark_filter=still/.
// PELKO_BENCH_BEFORE=/path/to/pelko adds an older build's figure from the same run.
//
// A new screen adds one line to kScreens.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/gui/control.h"
#include "engine/gui/viewport.h"
#include "engine/input/input_event.h"
#include "engine/input/input_map.h"
#include "engine/io/posix_file_system.h"
#include "engine/platform/app_loop.h"
#include "engine/platform/window.h"
#include "engine/render/draw_list.h"
#include "engine/render/gl_program.h"
#include "engine/render/renderer2d.h"
#include "engine/render/texture_source.h"
#include "engine/render3d/renderer3d.h"
#include "engine/render3d/scene_gather3d.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_tree.h"
#include "game/app/app_frame.h"
#include "game/app/node_types.h"
#include "game/app/title_screen.h"
#include "support/child_process.h"
#include "support/timing.h"

namespace {

using pelko_bench::median;
using pelko_bench::process_cpu_seconds;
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
    /// move_forward held, move_right as well one second in three: the child walks in arcs.
    Walk,
};

struct ScreenCase {
    const char* name;
    const char* scene;
    Script script;
};

const ScreenCase kScreens[] = {
    {"home", "scenes/app/TitleScreen", Script::PointerSweep},
    {"home_card_bounce", "scenes/app/TitleScreen", Script::OneCardBounce},
    {"older_menu", "scenes/app/menu/menu", Script::PointerSweep},
    {"counting", "MiniGames/Counting/CountingGame", Script::PointerSweep},
    {"globe", "MiniGames/Globe/GlobeGame", Script::PointerSweep},
    {"aquarium", "MiniGames/Aquarium/Aquarium", Script::PointerSweep},
    {"decouvrir", "MiniGames/Decouvrir/Decouvrir", Script::PointerSweep},
    {"draw_area", "scenes/drawing/DrawAreaTest", Script::PointerSweep},
    {"dessiner", "MiniGames/Dessiner/Dessiner", Script::PointerSweep},
    {"shadows", "MiniGames/Shadows/ShadowGame", Script::PointerSweep},
    {"puzzle", "MiniGames/Puzzle/PuzzleGame", Script::PointerSweep},
    {"maze", "MiniGames/Maze/MazeGame", Script::PointerSweep},
    {"letters", "MiniGames/Letters/LettersGame", Script::PointerSweep},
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

// The heap and the anonymous mappings of this process, private dirty pages only, in MiB.
struct OwnMemory {
    double heap = 0.0, anon = 0.0;
};

OwnMemory private_dirty(const std::string& smaps) {
    OwnMemory m;
    std::ifstream in(smaps);
    std::string line;
    bool heap = false, anon = false;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line.rfind("Private_Dirty:", 0) == 0) {
            const double mib = std::atof(line.c_str() + 14) / 1024.0;
            if (heap) m.heap += mib;
            if (anon) m.anon += mib;
            continue;
        }
        // A mapping header: "start-end perms offset dev inode [path]".
        const size_t dash = line.find('-'), space = line.find(' ');
        if (dash == std::string::npos || dash == 0 || space == std::string::npos || dash > space)
            continue;
        if (!std::all_of(line.begin(), line.begin() + long(space), [](char ch) {
                return ch == '-' || std::isxdigit(static_cast<unsigned char>(ch));
            }))
            continue;
        std::istringstream fields(line);
        std::string range, perms, offset, dev, inode, path;
        fields >> range >> perms >> offset >> dev >> inode;
        fields >> path;
        heap = path == "[heap]";
        anon = path.empty() || path.rfind("[anon", 0) == 0;
    }
    return m;
}

OwnMemory own_private_dirty() {
    return private_dirty("/proc/self/smaps");
}

double private_dirty_anon_mib() {
    const OwnMemory m = own_private_dirty();
    return m.heap + m.anon;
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
        engine::Input::singleton().release_all();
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
            case Script::Walk: {
                engine::Input& in = engine::Input::singleton();
                in.action_press("move_forward");
                if (std::fmod(t, 3.0) < 1.0)
                    in.action_press("move_right");
                else
                    in.action_release("move_right");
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

// The fill-rate floor: one full-window textured quad drawn straight to the window by a
// program of its own (no 2D renderer, no framebuffer object, no copy), the least any frame
// that covers the window costs. Its tint changes every frame so nothing is reused.
struct BareQuadFloor {
    GLuint program = 0, texture = 0, vao = 0;
    GLint tint = -1;
    int frame = 0;
    bool ok = false;
    explicit BareQuadFloor(engine::Vector2 size) {
        const std::string header = epoxy_is_desktop_gl()
                                       ? "#version 330 core\n"
                                       : "#version 300 es\nprecision highp float;\n";
        static constexpr engine::GlProgramMessages messages{"bench: shader refuse: ",
                                                            "bench: programme refuse: "};
        program = engine::gl_link_program(header + R"(
out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
})",
                                          header + R"(
in vec2 v_uv;
uniform sampler2D u_texture;
uniform float u_tint;
out vec4 frag_color;
void main() { frag_color = texture(u_texture, v_uv) * u_tint; })",
                                          messages);
        if (!program) return;
        tint = glGetUniformLocation(program, "u_tint");
        const int w = int(size.x), h = int(size.y);
        std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4, 0xc0);
        for (size_t i = 0; i < pixels.size(); i += 4) pixels[i] = uint8_t((i / 4) % 251);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glGenVertexArrays(1, &vao);
        ok = glGetError() == GL_NO_ERROR;
    }
    ~BareQuadFloor() {
        if (vao) glDeleteVertexArrays(1, &vao);
        if (texture) glDeleteTextures(1, &texture);
        if (program) glDeleteProgram(program);
    }
    void draw(engine::Vector2 size) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, GLsizei(size.x), GLsizei(size.y));
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glUseProgram(program);
        glUniform1f(tint, ++frame % 2 ? 1.0f : 0.99f);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindVertexArray(vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glUseProgram(0);
    }
};

// The floor as the 2D renderer draws it: the same quad through its kept-frame target, then
// copied to the window. Kept beside the bare floor so older figures stay comparable.
struct RendererFloor {
    engine::Renderer2D renderer;
    engine::DrawList list;
    int frame = 0;
    bool ok = false;
    explicit RendererFloor(engine::Vector2 size) {
        auto texture =
            std::make_shared<engine::PixelTexture>(int(size.x), int(size.y), 0x6fa8dcffu);
        for (size_t i = 0; i < texture->pixels().size(); i += 4)
            texture->pixels()[i] = uint8_t((i / 4) % 251);
        texture->mark_changed();
        list.add_texture_rect(std::shared_ptr<const engine::TextureSource>(texture),
                              engine::Rect2({0, 0}, size));
        ok = renderer.init_gl();
    }
    ~RendererFloor() { renderer.shutdown_gl(); }
    void draw(engine::Vector2 size) {
        renderer.begin_frame(size, engine::Color(0, 0, 0, 1));
        renderer.add(list, {}, engine::Color(1, 1, 1, ++frame % 2 ? 1.0 : 0.99));
        renderer.end_frame();
    }
};

// Screen frames and floor frames alternate, so that a noisy moment of the shared machine
// weighs on both alike.
void BM_ScreenFrameVsFill(benchmark::State& state, const ScreenCase* c, engine::Vector2 size,
                          int frames) {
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
    BareQuadFloor fill(drawable);
    RendererFloor renderer_fill(drawable);
    if (!fill.ok || !renderer_fill.ok) {
        state.SkipWithError("floor renderer refused");
        return;
    }
    const bool world = pelko::current_world_camera(s.tree) != nullptr;
    std::vector<double> times, floors, renderer_floors, cpu, draws;
    for (auto _ : state) {
        for (int i = 0; i < frames + 10; ++i) {
            double t0 = wall_seconds();
            const double cpu0 = process_cpu_seconds();
            s.step();
            pelko::draw_app_frame(s.tree, s.viewport, w.renderer, w.renderer3d, drawable);
            w.finish();
            if (i >= 10) {
                times.push_back(wall_seconds() - t0);
                cpu.push_back(process_cpu_seconds() - cpu0);
                draws.push_back(double(w.renderer3d.stats().draw_calls));
            }
            t0 = wall_seconds();
            fill.draw(drawable);
            w.finish();
            if (i >= 10) floors.push_back(wall_seconds() - t0);
            t0 = wall_seconds();
            renderer_fill.draw(drawable);
            w.finish();
            if (i >= 10) renderer_floors.push_back(wall_seconds() - t0);
        }
    }
    const double floor = median(floors), renderer_floor = median(renderer_floors);
    state.counters["frame_ms"] = median(times) * 1000.0;
    state.counters["floor_ms"] = floor * 1000.0;
    state.counters["x_floor"] = floor > 0.0 ? median(times) / floor : 0.0;
    state.counters["renderer_floor_ms"] = renderer_floor * 1000.0;
    state.counters["x_renderer_floor"] =
        renderer_floor > 0.0 ? median(times) / renderer_floor : 0.0;
    state.counters["anon_dirty_MiB"] = memory;
    state.counters["window_msaa"] = w.window.msaa_samples();
    state.counters["cpu_ms"] = median(cpu) * 1000.0;
    if (world) state.counters["draw_calls"] = median(draws);
}

const ScreenCase kWalk = {"world", "scenes/world/WorldMap", Script::Walk};

// The game `exe`, untouched on one screen: the share of one core every thread of its process
// used over 10 s, after 3 s for the screen to settle; negative without a first frame.
double still_share(const std::string& exe, const char* scene) {
    static const std::string cache = pelko_bench::make_temp_dir("pelko-bench-shader-cache");
    const std::string user = pelko_bench::make_temp_dir("pelko-bench-user");
    pelko_bench::Child game =
        pelko_bench::spawn({exe, "--scene", scene, "--window-size", "1280x720"}, cache, user);
    if (pelko_bench::wait_marker(game, "premiere image") < 0.0) {
        pelko_bench::finish(game, true);
        return -1.0;
    }
    pelko_bench::drain_for(game, 3.0);
    const double cpu0 = pelko_bench::child_cpu_seconds(game), t0 = wall_seconds();
    pelko_bench::drain_for(game, 10.0);
    const double cpu1 = pelko_bench::child_cpu_seconds(game), t1 = wall_seconds();
    pelko_bench::finish(game, true);
    return cpu0 >= 0.0 && cpu1 >= cpu0 ? (cpu1 - cpu0) / (t1 - t0) : -1.0;
}

// PELKO_BENCH_BEFORE=/path/to/pelko also measures an older build on the same screen, right
// after, so that both see the same moment of the machine (before_core_pct).
void BM_ScreenStillCpu(benchmark::State& state, const ScreenCase* c) {
    const char* before = std::getenv("PELKO_BENCH_BEFORE");
    double share = -1.0, before_share = -1.0;
    for (auto _ : state) {
        share = still_share(PELKO_EXECUTABLE, c->scene);
        if (before && *before) before_share = still_share(before, c->scene);
    }
    if (share < 0.0) {
        state.SkipWithError("no first frame seen (run under xvfb-run)");
        return;
    }
    state.counters["core_pct"] = share * 100.0;
    if (before_share >= 0.0) state.counters["before_core_pct"] = before_share * 100.0;
}

constexpr const char* kMemoryFlag = "--memory-screen=";

// The child's side: one screen in a window, then its memory on stdout.
int measure_screen_memory(const char* name) {
    const ScreenCase* c = nullptr;
    for (const ScreenCase& s : kScreens)
        if (std::string(s.name) == name) c = &s;
    if (!c) return 3;
    engine::set_process_memory_policy();
    // Scene loads decode their pictures ahead, as in the game.
    engine::ResourceLoader::install_preloaders();
    GlWindow w({1280, 720});
    if (!w.ok) return 4;
    const engine::Vector2 drawable = w.window.get_drawable_size();
    {
        Screen s(*c, w.window.get_window_size());
        if (!s.ok()) return 5;
        for (int i = 0; i < 120; ++i) {
            s.step();
            pelko::draw_app_frame(s.tree, s.viewport, w.renderer, w.renderer3d, drawable);
            w.finish();
        }
        engine::give_back_free_memory();
        const OwnMemory m = own_private_dirty();
        std::printf("memory %.3f %.3f\n", m.heap, m.anon);
        std::fflush(stdout);
    }
    return 0;
}

// Runs this program again for one screen; false when the child gave no figure.
bool screen_memory(const char* name, OwnMemory& out) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return false;
    self[n] = '\0';
    const std::string flag = std::string(kMemoryFlag) + name;
    int fds[2];
    if (::pipe(fds) != 0) return false;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execl(self, self, flag.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string seen;
    char buf[512];
    ssize_t got;
    while ((got = ::read(fds[0], buf, sizeof buf)) > 0) seen.append(buf, size_t(got));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const size_t at = seen.find("memory ");
    if (at == std::string::npos) return false;
    return std::sscanf(seen.c_str() + at, "memory %lf %lf", &out.heap, &out.anon) == 2;
}

// The game itself on the screen, as a child opens it: its private dirty heap and anonymous
// memory once it has settled; false without a first frame.
bool game_memory(const char* scene, OwnMemory& out) {
    static const std::string cache = pelko_bench::make_temp_dir("pelko-bench-shader-cache");
    const std::string user = pelko_bench::make_temp_dir("pelko-bench-user");
    pelko_bench::Child game = pelko_bench::spawn(
        {PELKO_EXECUTABLE, "--scene", scene, "--window-size", "1280x720"}, cache, user);
    const bool seen = pelko_bench::wait_marker(game, "premiere image") >= 0.0;
    // Long enough for its loads to end and for a still screen to give its free pages back.
    if (seen) pelko_bench::drain_for(game, 6.0);
    if (seen) out = private_dirty("/proc/" + std::to_string(game.pid) + "/smaps");
    pelko_bench::finish(game, true);
    return seen && out.heap + out.anon > 0.0;
}

void BM_ScreenMemory(benchmark::State& state, const ScreenCase* c) {
    static OwnMemory home, game_home;
    static const bool home_ok = screen_memory(kScreens[0].name, home);
    static const bool game_home_ok = game_memory(kScreens[0].scene, game_home);
    OwnMemory m, in_game;
    bool ok = false, game_ok = false;
    for (auto _ : state) {
        ok = screen_memory(c->name, m);
        game_ok = game_memory(c->scene, in_game);
    }
    if (!ok || !home_ok) {
        state.SkipWithError("no figure from the screen's process (run under xvfb-run)");
        return;
    }
    const double total = m.heap + m.anon, home_total = home.heap + home.anon;
    state.counters["heap_MiB"] = m.heap;
    state.counters["anon_MiB"] = m.anon;
    state.counters["heap_anon_MiB"] = total;
    state.counters["x_home"] = home_total > 0.0 ? total / home_total : 0.0;
    state.counters["heap_x_home"] = home.heap > 0.0 ? m.heap / home.heap : 0.0;
    // The same screen in the running game: the bench's figure should be the game's.
    if (game_ok && game_home_ok) {
        const double game_total = in_game.heap + in_game.anon;
        state.counters["game_heap_anon_MiB"] = game_total;
        state.counters["game_x_home"] = game_total / (game_home.heap + game_home.anon);
        state.counters["x_game"] = total / game_total;
    }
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
            benchmark::RegisterBenchmark(name.c_str(), BM_ScreenFrameVsFill, &c, size, kFrames - 10)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (engine::Vector2 size : {engine::Vector2(1280, 720), engine::Vector2(1920, 1080)}) {
        const std::string name = std::string("walk/world/") + std::to_string(int(size.x)) + "x" +
                                 std::to_string(int(size.y));
        benchmark::RegisterBenchmark(name.c_str(), BM_ScreenFrameVsFill, &kWalk, size, 90)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    // One line per scene: the card bounce is the home screen's script, not a screen.
    for (const ScreenCase& c : kScreens)
        if (c.script == Script::PointerSweep)
            benchmark::RegisterBenchmark((std::string("still/") + c.name).c_str(),
                                         BM_ScreenStillCpu, &c)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
    for (const ScreenCase& c : kScreens)
        benchmark::RegisterBenchmark((std::string("mem/") + c.name).c_str(), BM_ScreenMemory, &c)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], kMemoryFlag, std::strlen(kMemoryFlag)) == 0)
            return measure_screen_memory(argv[i] + std::strlen(kMemoryFlag));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
