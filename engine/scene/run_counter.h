#pragma once
// Run numbers: each start of an action takes a new number, and everything still holding an
// older one knows that it has been superseded.
#include <cstdint>
#include <memory>

namespace engine {

class RunCounter;

/// The number of one run; a default token belongs to no counter and is always current.
class RunToken {
  public:
    RunToken() = default;
    /// True while no newer run was started and the counter still exists.
    bool is_current() const {
        if (!bound_) return true;
        auto c = counter_.lock();
        return c && *c == number_;
    }
    uint64_t number() const { return number_; }

  private:
    friend class RunCounter;
    RunToken(std::weak_ptr<uint64_t> c, uint64_t n)
        : counter_(std::move(c)), number_(n), bound_(true) {}
    std::weak_ptr<uint64_t> counter_;
    uint64_t number_ = 0;
    bool bound_ = false;
};

class RunCounter {
  public:
    /// Starts a new run; every older token stops being current.
    RunToken start() { return RunToken(number_, ++*number_); }
    /// Supersedes every run without starting one.
    void cancel() { ++*number_; }
    /// The number of the latest run (0 before the first).
    uint64_t current() const { return *number_; }
    /// A token for the latest run.
    RunToken token() const { return RunToken(number_, *number_); }

  private:
    std::shared_ptr<uint64_t> number_ = std::make_shared<uint64_t>(0);
};

}  // namespace engine
