#pragma once
// Time sources behind one seam, so tests can step time.
#include <cstdint>
#include <memory>

namespace engine {

class Clock {
  public:
    virtual ~Clock() = default;
    /// Seconds since the Unix epoch (UTC), with a fraction.
    virtual double unix_time() const = 0;
    /// Monotonic milliseconds and microseconds since start-up.
    virtual uint64_t ticks_msec() const = 0;
    virtual uint64_t ticks_usec() const = 0;
    /// Offset of local time from UTC in minutes (for the solar clock and dates).
    virtual int utc_offset_minutes() const { return 0; }
};

/// The system's clocks.
class SystemClock : public Clock {
  public:
    double unix_time() const override;
    uint64_t ticks_msec() const override;
    uint64_t ticks_usec() const override;
    int utc_offset_minutes() const override;
};

/// A clock that only moves when told to.
class ManualClock : public Clock {
  public:
    explicit ManualClock(double unix_start = 1'700'000'000.0) : unix_(unix_start) {}
    double unix_time() const override { return unix_ + double(usec_) / 1e6; }
    uint64_t ticks_msec() const override { return usec_ / 1000; }
    uint64_t ticks_usec() const override { return usec_; }
    void advance(double seconds) { usec_ += uint64_t(seconds * 1e6 + 0.5); }
    void set_unix_time(double t) { unix_ = t - double(usec_) / 1e6; }

  private:
    double unix_;
    uint64_t usec_ = 0;
};

/// The process-wide clock; a SystemClock unless replaced. Call it qualified (`engine::clock()`):
/// with `using namespace engine` the C library's clock() makes the plain name ambiguous.
const Clock& clock();
/// Replaces the process-wide clock (null restores the system clock). The caller keeps it alive.
void set_clock(const Clock* c);

/// Restores the previous clock when it goes out of scope (tests).
class ScopedClock {
  public:
    explicit ScopedClock(const Clock& c);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

  private:
    const Clock* previous_;
};

/// A UTC calendar date and time of day (proleptic Gregorian calendar, no leap seconds).
struct UtcDateTime {
    int64_t year = 1970;  ///< astronomical numbering: 0 is 1 BC, -1 is 2 BC
    int month = 1;        ///< 1..12
    int day = 1;          ///< 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const UtcDateTime&) const = default;
};

/// Whole unix seconds as a UTC date and time; right for every 64-bit value, years before 1970
/// and beyond 9999 included.
UtcDateTime utc_date_time(int64_t unix_seconds);

/// A unix time in seconds with a fraction, taken in whole seconds (the fraction dropped, toward
/// the past) and kept within what `utc_date_time` can take; NaN gives 0.
int64_t whole_unix_seconds(double unix_time);

}  // namespace engine
