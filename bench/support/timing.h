#pragma once
// Clocks and the median that the benchmarks share.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace pelko_bench {

/// CPU time of the calling thread (seconds).
inline double thread_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

/// CPU time of the whole process, every thread (seconds): with software GL the drawing runs
/// on the driver's own threads, and this counts its work whatever else loads the machine.
inline double process_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

/// Monotonic wall time (seconds).
inline double wall_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace pelko_bench
