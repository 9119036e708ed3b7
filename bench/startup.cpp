// Start-up: exec to the first drawn home frame of pelko, against the floor of a program that
// only opens an SDL window with a GL context and clears it once (bench/helpers/bare_window),
// both started the same way in the same run (target: at most 2x). The first start of each
// uses an empty driver shader cache; the later ones reuse what it kept on disk.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/bench_startup
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double wall_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string make_temp_dir(const char* stem) {
    std::string tmpl = std::string("/tmp/") + stem + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    const char* made = ::mkdtemp(buf.data());
    return made ? made : "/tmp";
}

// Seconds from exec until the program writes `marker` on stderr; negative when it never does.
double time_to_marker(const std::vector<std::string>& argv, const char* marker,
                      const std::string& shader_cache, const std::string& user_dir) {
    int fds[2];
    if (pipe(fds) != 0) return -1.0;
    const double t0 = wall_seconds();
    const pid_t pid = fork();
    if (pid < 0) return -1.0;
    if (pid == 0) {
        dup2(fds[1], 2);
        int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd >= 0) dup2(null_fd, 1);
        close(fds[0]);
        close(fds[1]);
        setenv("MESA_SHADER_CACHE_DIR", shader_cache.c_str(), 1);
        setenv("PELKO_RES_DIR", PELKO_RES_BUILD_DIR, 1);
        setenv("PELKO_USER_DIR", user_dir.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    std::string seen;
    double at = -1.0;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) {
        seen.append(buf, size_t(n));
        if (at < 0.0 && seen.find(marker) != std::string::npos) at = wall_seconds() - t0;
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return at;
}

struct Run {
    std::vector<double> pelko, bare;
    double pelko_cold = -1.0, bare_cold = -1.0;
};

const Run& runs() {
    static const Run run = [] {
        Run r;
        const std::string cache = make_temp_dir("pelko-bench-shader-cache");
        const std::string user = make_temp_dir("pelko-bench-user");
        const std::vector<std::string> pelko = {PELKO_EXECUTABLE, "--frames", "1"};
        const std::vector<std::string> bare = {BARE_WINDOW_EXECUTABLE};
        r.bare_cold = time_to_marker(bare, "premiere image", cache, user);
        r.pelko_cold = time_to_marker(pelko, "premiere image", cache, user);
        // Alternate so that a noisy moment hurts both alike.
        for (int i = 0; i < 7; ++i) {
            r.bare.push_back(time_to_marker(bare, "premiere image", cache, user));
            r.pelko.push_back(time_to_marker(pelko, "premiere image", cache, user));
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
    state.counters["pelko_cold_ms"] = r.pelko_cold * 1000.0;
    state.counters["bare_cold_ms"] = r.bare_cold * 1000.0;
    state.counters["x_bare_cold"] = r.bare_cold > 0.0 ? r.pelko_cold / r.bare_cold : 0.0;
}
BENCHMARK(BM_FirstHomeFrameVsBareWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
