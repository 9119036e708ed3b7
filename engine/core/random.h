#pragma once
// Seedable random numbers (PCG32). Game code draws from `default_random()`, which tests can
// reseed or replace, so chance is repeatable.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class Random {
  public:
    explicit Random(uint64_t seed = 0x853c49e6748fea9bULL) { set_seed(seed); }
    void set_seed(uint64_t seed);
    uint64_t seed() const { return seed_; }

    /// Uniform 32-bit value.
    uint32_t randi();
    /// Uniform in [0, 1).
    double randf();
    /// Uniform in [from, to] (bounds in either order).
    double randf_range(double from, double to);
    /// Uniform whole number in [from, to] (bounds in either order).
    int64_t randi_range(int64_t from, int64_t to);
    /// Normally distributed.
    double randfn(double mean = 0.0, double deviation = 1.0);

    template <class T>
    void shuffle(std::vector<T>& v) {
        for (size_t i = v.size(); i > 1; --i) {
            size_t j = size_t(randi_range(0, int64_t(i - 1)));
            std::swap(v[i - 1], v[j]);
        }
    }

  private:
    uint64_t seed_ = 0;
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

/// The process-wide generator (seeded from the clock at start-up).
Random& default_random();
/// Seeds the process-wide generator from the system time and monotonic clock.
void randomize();

}  // namespace engine
