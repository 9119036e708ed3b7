#pragma once
// Fixed-capacity single-producer single-consumer queue: the mixer's link between the main
// thread and the audio thread. Neither side ever blocks or allocates after construction.
#include <atomic>
#include <cstddef>
#include <vector>

namespace engine {

template <class T>
class SpscQueue {
  public:
    explicit SpscQueue(size_t capacity) : slots_(capacity < 1 ? 1 : capacity) {}
    SpscQueue(const SpscQueue&) = delete;
    SpscQueue& operator=(const SpscQueue&) = delete;

    /// Producer side. False when full; the value is left untouched then.
    bool push(T&& value) {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) >= slots_.size()) return false;
        slots_[tail % slots_.size()] = std::move(value);
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }
    /// Consumer side. False when empty.
    bool pop(T& out) {
        const size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        out = std::move(slots_[head % slots_.size()]);
        slots_[head % slots_.size()] = T{};
        head_.store(head + 1, std::memory_order_release);
        return true;
    }
    size_t capacity() const { return slots_.size(); }

  private:
    std::vector<T> slots_;
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace engine
