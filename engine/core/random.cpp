/*
 * Advances a 64-bit state with each draw and derives all other distributions from randi(), so the
 * seed and call order fix the sequence.
 */
#include "engine/core/random.h"

#include <chrono>
#include <cmath>

#include "engine/core/math.h"

namespace engine {

void Random::set_seed(uint64_t seed) {
    seed_ = seed;
    state_ = 0;
    // The increment must be odd for the state to run through its full period.
    inc_ = (seed << 1u) | 1u;
    randi();
    state_ += seed ^ 0xda3e39cb94b95bdbULL;
    randi();
}

uint32_t Random::randi() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = uint32_t(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

double Random::randf() {
    return (randi() >> 8) * (1.0 / 16777216.0);
}

double Random::randf_range(double from, double to) {
    return from + (to - from) * randf();
}

int64_t Random::randi_range(int64_t from, int64_t to) {
    if (to < from) std::swap(from, to);
    uint64_t span = uint64_t(to) - uint64_t(from) + 1;
    // The full int64 range wraps span to 0, and a modulo by 0 must be avoided.
    if (span == 0) return int64_t(uint64_t(randi()) << 32 | randi());
    // Rejection sampling keeps the distribution even.
    uint64_t r;
    // For span 6, 2^32 % 6 is 4, so draws from 4294967292 up are repeated. Zero marks spans beyond
    // 32 bits.
    uint64_t limit = span > 0xFFFFFFFFull ? 0 : (0x100000000ull - (0x100000000ull % span));
    if (limit == 0) {
        r = (uint64_t(randi()) << 32 | randi()) % span;
    } else {
        do {
            r = randi();
        } while (r >= limit);
        r %= span;
    }
    return int64_t(uint64_t(from) + r);
}

double Random::randfn(double mean, double deviation) {
    double u1 = randf();
    double u2 = randf();
    // randf() can return 0, whose logarithm is infinite.
    if (u1 < 1e-300) u1 = 1e-300;
    return mean + deviation * std::sqrt(-2.0 * std::log(u1)) * std::cos(TAU * u2);
}

Random& default_random() {
    static Random r;
    return r;
}

void randomize() {
    auto t = std::chrono::steady_clock::now().time_since_epoch().count();
    auto w = std::chrono::system_clock::now().time_since_epoch().count();
    default_random().set_seed(uint64_t(t) * 0x9E3779B97F4A7C15ULL ^ uint64_t(w));
}

}  // namespace engine
