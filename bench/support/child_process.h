#pragma once
// Runs the game (or a helper) as a child process for the benchmarks that time it from outside:
// its stderr comes back through a pipe, so a log line can mark a moment.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pelko_bench {

inline double child_wall_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Folders made for the run, removed when the program ends.
struct TempDirs {
    std::vector<std::string> made;
    ~TempDirs() {
        std::error_code ec;
        for (const std::string& d : made) std::filesystem::remove_all(d, ec);
    }
};

inline std::string make_temp_dir(const char* stem) {
    static TempDirs dirs;
    std::string tmpl = std::string("/tmp/") + stem + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    const char* made = ::mkdtemp(buf.data());
    if (!made) return "/tmp";
    dirs.made.push_back(made);
    return made;
}

struct Child {
    pid_t pid = -1;
    int fd = -1;
    double started = 0.0;
    std::string seen;
};

inline Child spawn(const std::vector<std::string>& argv, const std::string& shader_cache,
                   const std::string& user_dir) {
    Child c;
    int fds[2];
    if (pipe(fds) != 0) return c;
    c.started = child_wall_seconds();
    c.pid = fork();
    if (c.pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return c;
    }
    if (c.pid == 0) {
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
    c.fd = fds[0];
    return c;
}

// Seconds from exec until `marker` shows on the child's stderr; negative when it never does.
inline double wait_marker(Child& c, const char* marker) {
    if (c.fd < 0) return -1.0;
    char buf[4096];
    ssize_t n;
    while (c.seen.find(marker) == std::string::npos && (n = read(c.fd, buf, sizeof buf)) > 0)
        c.seen.append(buf, size_t(n));
    return c.seen.find(marker) == std::string::npos ? -1.0 : child_wall_seconds() - c.started;
}

// Waits `seconds` while reading what the child logs, so that a full pipe never stalls it.
inline void drain_for(Child& c, double seconds) {
    const double until = child_wall_seconds() + seconds;
    char buf[4096];
    for (double left = seconds; left > 0.0; left = until - child_wall_seconds()) {
        pollfd p{c.fd, POLLIN, 0};
        if (c.fd >= 0 && poll(&p, 1, int(left * 1000.0) + 1) <= 0) continue;
        const ssize_t n = c.fd >= 0 ? read(c.fd, buf, sizeof buf) : 0;
        if (n > 0) {
            c.seen.append(buf, size_t(n));
            continue;
        }
        // The child closed its end (it ended): only the time is left to wait.
        ::usleep(useconds_t(left * 1e6));
        return;
    }
}

// CPU seconds (user and system, every thread) the running child has used so far; negative
// when it cannot be read.
inline double child_cpu_seconds(const Child& c) {
    std::ifstream in("/proc/" + std::to_string(c.pid) + "/stat");
    std::string stat;
    if (c.pid <= 0 || !std::getline(in, stat)) return -1.0;
    // The command name may hold spaces; the fields after it are plain numbers.
    const size_t close_paren = stat.rfind(')');
    if (close_paren == std::string::npos) return -1.0;
    std::istringstream fields(stat.substr(close_paren + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // utime and stime are the 14th and 15th fields; the first after the name is the 3rd.
    for (int i = 3; i <= 13 && fields >> field; ++i) {
    }
    if (!(fields >> utime >> stime)) return -1.0;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Returns the CPU seconds (user and system) the child used in all.
inline double finish(Child& c, bool stop) {
    if (c.pid > 0 && stop) kill(c.pid, SIGTERM);
    if (c.fd >= 0) {
        char buf[4096];
        while (read(c.fd, buf, sizeof buf) > 0) {
        }
        close(c.fd);
    }
    int status = 0;
    rusage usage{};
    double cpu = 0.0;
    if (c.pid > 0 && wait4(c.pid, &status, 0, &usage) == c.pid)
        cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    c = Child();
    return cpu;
}

}  // namespace pelko_bench
