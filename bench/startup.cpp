// Start-up: exec to the first drawn home frame of pelko, against the floor of a program that
// only opens an SDL window with a GL context and clears it once (bench/helpers/bare_window),
// both started the same way in the same run (target: at most 2x). The first start of each
// uses an empty driver shader cache; the later ones reuse what it kept on disk. The second
// benchmark reads the game's own memory on its still home screen.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/bench_startup
//
// PELKO_BENCH_GAME=/path/to/pelko times another build of the game against the same floor;
// PELKO_BENCH_BEFORE=/path/to/pelko also times an older build in the same alternation, so that
// before and after share every noisy moment (x_bare_before).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace {

using pelko_bench::Child;
using pelko_bench::finish;
using pelko_bench::make_temp_dir;
using pelko_bench::spawn;
using pelko_bench::wait_marker;

struct Start {
    double wall = -1.0;  // exec to the marker
    double cpu = 0.0;    // the whole run, start to exit
};

Start time_to_marker(const std::vector<std::string>& argv, const char* marker,
                     const std::string& shader_cache, const std::string& user_dir) {
    Child c = spawn(argv, shader_cache, user_dir);
    Start s;
    s.wall = wait_marker(c, marker);
    s.cpu = finish(c, false);
    return s;
}

// Private dirty pages of the heap and of anonymous mappings (GL buffers among them) of a
// running process, in MiB; shared libraries do not count.
struct Memory {
    double heap = 0.0, anon = 0.0;
};

// A mapping header is "start-end perms offset dev inode [path]".
bool mapping_header(const std::string& line, std::string& path) {
    std::istringstream fields(line);
    std::string range, perms, offset, dev, inode;
    if (!(fields >> range >> perms >> offset >> dev >> inode)) return false;
    const size_t dash = range.find('-');
    if (dash == std::string::npos || dash == 0) return false;
    for (char ch : range)
        if (ch != '-' && !std::isxdigit(static_cast<unsigned char>(ch))) return false;
    path.clear();
    fields >> path;
    return true;
}

Memory private_dirty(pid_t pid) {
    Memory m;
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    std::string line, path;
    bool heap = false, anon = false;
    while (std::getline(in, line)) {
        if (line.rfind("Private_Dirty:", 0) == 0) {
            const double mib = std::atof(line.c_str() + 14) / 1024.0;
            if (heap) m.heap += mib;
            if (anon) m.anon += mib;
        } else if (mapping_header(line, path)) {
            heap = path == "[heap]";
            anon = path.empty() || path.rfind("[anon", 0) == 0;
        }
    }
    return m;
}

struct Run {
    std::vector<double> pelko, bare, pelko_cpu, bare_cpu, before;
    double pelko_cold = -1.0, bare_cold = -1.0;
};

std::string game_executable() {
    const char* other = std::getenv("PELKO_BENCH_GAME");
    return other && *other ? other : PELKO_EXECUTABLE;
}

const Run& runs() {
    static const Run run = [] {
        Run r;
        const std::string cache = make_temp_dir("pelko-bench-shader-cache");
        const std::string user = make_temp_dir("pelko-bench-user");
        const std::vector<std::string> pelko = {game_executable(), "--frames", "1"};
        const std::vector<std::string> bare = {BARE_WINDOW_EXECUTABLE};
        const char* before_path = std::getenv("PELKO_BENCH_BEFORE");
        const std::vector<std::string> before = {before_path ? before_path : "", "--frames", "1"};
        r.bare_cold = time_to_marker(bare, "premiere image", cache, user).wall;
        r.pelko_cold = time_to_marker(pelko, "premiere image", cache, user).wall;
        // Alternate so that a noisy moment hurts both alike.
        if (before_path && *before_path) time_to_marker(before, "premiere image", cache, user);
        for (int i = 0; i < 9; ++i) {
            const Start b = time_to_marker(bare, "premiere image", cache, user);
            if (before_path && *before_path)
                r.before.push_back(time_to_marker(before, "premiere image", cache, user).wall);
            const Start p = time_to_marker(pelko, "premiere image", cache, user);
            r.bare.push_back(b.wall);
            r.bare_cpu.push_back(b.cpu);
            r.pelko.push_back(p.wall);
            r.pelko_cpu.push_back(p.cpu);
        }
        return r;
    }();
    return run;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1.0 : v[v.size() / 2];
}

void BM_FirstHomeFrameVsBareWindow(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(runs().pelko.size());
    const Run& r = runs();
    const double pelko = median(r.pelko), bare = median(r.bare);
    if (pelko < 0.0 || bare < 0.0) {
        state.SkipWithError("no first frame seen (run under xvfb-run)");
        return;
    }
    state.counters["pelko_ms"] = pelko * 1000.0;
    state.counters["bare_ms"] = bare * 1000.0;
    state.counters["x_bare"] = pelko / bare;
    if (!r.before.empty()) {
        state.counters["before_ms"] = median(r.before) * 1000.0;
        state.counters["x_bare_before"] = median(r.before) / bare;
    }
    state.counters["pelko_cold_ms"] = r.pelko_cold * 1000.0;
    state.counters["bare_cold_ms"] = r.bare_cold * 1000.0;
    state.counters["x_bare_cold"] = r.bare_cold > 0.0 ? r.pelko_cold / r.bare_cold : 0.0;
    // CPU of the whole run (one frame, then exit): steadier than wall time on a busy machine.
    const double pelko_cpu = median(r.pelko_cpu), bare_cpu = median(r.bare_cpu);
    state.counters["pelko_cpu_ms"] = pelko_cpu * 1000.0;
    state.counters["bare_cpu_ms"] = bare_cpu * 1000.0;
    state.counters["cpu_x_bare"] = bare_cpu > 0.0 ? pelko_cpu / bare_cpu : 0.0;
}
BENCHMARK(BM_FirstHomeFrameVsBareWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

// The game itself on its still home screen at 1280x720, a moment after its first frame
// (target: heap plus anonymous memory at most 40 MiB). The cold figure is the first start.
void BM_HomeScreenMemory(benchmark::State& state) {
    Memory m, cold;
    for (auto _ : state) {
        const std::string cache = make_temp_dir("pelko-bench-shader-cache");
        const std::string user = make_temp_dir("pelko-bench-user");
        // The first start fills the driver's cache; the figure is a later start, where the
        // compiled programs come from it (a cold compile leaves the compiler's memory behind).
        for (Memory* into : {&cold, &m}) {
            Child c = spawn({game_executable()}, cache, user);
            if (wait_marker(c, "premiere image") < 0.0) {
                finish(c, true);
                state.SkipWithError("no first frame seen (run under xvfb-run)");
                return;
            }
            ::usleep(1500 * 1000);
            *into = private_dirty(c.pid);
            finish(c, true);
        }
    }
    state.counters["heap_MiB"] = m.heap;
    state.counters["anon_MiB"] = m.anon;
    state.counters["heap_plus_anon_MiB"] = m.heap + m.anon;
    state.counters["x_40MiB"] = (m.heap + m.anon) / 40.0;
    state.counters["cold_heap_plus_anon_MiB"] = cold.heap + cold.anon;
}
BENCHMARK(BM_HomeScreenMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
