#include "engine/core/clock.h"

#include <chrono>
#include <ctime>

namespace engine {

namespace {
const auto g_start = std::chrono::steady_clock::now();
const Clock* g_clock = nullptr;
}  // namespace

double SystemClock::unix_time() const {
    auto d = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(d).count();
}

uint64_t SystemClock::ticks_msec() const {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - g_start)
                        .count());
}

uint64_t SystemClock::ticks_usec() const {
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - g_start)
                        .count());
}

int SystemClock::utc_offset_minutes() const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return int(local.tm_gmtoff / 60);
}

const Clock& clock() {
    static SystemClock system;
    return g_clock ? *g_clock : system;
}

void set_clock(const Clock* c) {
    g_clock = c;
}

ScopedClock::ScopedClock(const Clock& c) : previous_(g_clock) {
    g_clock = &c;
}
ScopedClock::~ScopedClock() {
    g_clock = previous_;
}

}  // namespace engine
