#include "engine/core/clock.h"

#include <algorithm>
#include <cmath>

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

namespace {

int64_t floor_div(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace

UtcDateTime utc_date_time(int64_t unix_seconds) {
    const int64_t days = floor_div(unix_seconds, 86400);
    // The remainder taken directly: days * 86400 would overflow at the range's lower end.
    int64_t secs = unix_seconds % 86400;
    if (secs < 0) secs += 86400;
    // Days to a civil date in 400-year eras counted from 0000-03-01, so the leap day ends
    // each era's year; every step stays far inside 64 bits for any day count from seconds.
    const int64_t z = days + 719468;
    const int64_t era = floor_div(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    UtcDateTime out;
    out.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    out.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    out.year = yoe + era * 400 + (out.month <= 2 ? 1 : 0);
    out.hour = static_cast<int>(secs / 3600);
    out.minute = static_cast<int>(secs % 3600 / 60);
    out.second = static_cast<int>(secs % 60);
    return out;
}

int64_t whole_unix_seconds(double unix_time) {
    if (std::isnan(unix_time)) return 0;
    // 2^62 s is about 1.5e11 years either way: far beyond any date a clock reaches, and the
    // conversion below stays defined.
    constexpr double LIMIT = 4.611686018427387904e18;
    return static_cast<int64_t>(std::floor(std::clamp(unix_time, -LIMIT, LIMIT)));
}

}  // namespace engine
