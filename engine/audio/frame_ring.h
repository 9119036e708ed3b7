#pragma once
// Lock-free ring of stereo float frames with one writer thread and one reader thread
// (generator: main loop -> mixer; microphone: capture thread -> mixer).
#include <atomic>
#include <cstddef>
#include <vector>

namespace engine {

class FrameRing {
  public:
    explicit FrameRing(size_t capacity_frames)
        : capacity_(capacity_frames < 1 ? 1 : capacity_frames), data_(capacity_ * 2, 0.0f) {}
    FrameRing(const FrameRing&) = delete;
    FrameRing& operator=(const FrameRing&) = delete;

    size_t capacity() const { return capacity_; }
    /// Writer side: frames that can be written now.
    size_t space() const {
        return capacity_ -
               (write_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire));
    }
    /// Reader side: frames that can be read now.
    size_t available() const {
        return write_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed);
    }
    /// Writes up to `frames` interleaved stereo frames; returns how many fitted.
    size_t write(const float* stereo, size_t frames) {
        const size_t w = write_.load(std::memory_order_relaxed);
        const size_t free_frames = capacity_ - (w - read_.load(std::memory_order_acquire));
        if (frames > free_frames) frames = free_frames;
        for (size_t i = 0; i < frames; ++i) {
            const size_t at = ((w + i) % capacity_) * 2;
            data_[at] = stereo[i * 2];
            data_[at + 1] = stereo[i * 2 + 1];
        }
        write_.store(w + frames, std::memory_order_release);
        return frames;
    }
    /// Reads up to `frames` frames into `stereo`; returns how many were there.
    size_t read(float* stereo, size_t frames) {
        const size_t r = read_.load(std::memory_order_relaxed);
        const size_t avail = write_.load(std::memory_order_acquire) - r;
        if (frames > avail) frames = avail;
        for (size_t i = 0; i < frames; ++i) {
            const size_t at = ((r + i) % capacity_) * 2;
            stereo[i * 2] = data_[at];
            stereo[i * 2 + 1] = data_[at + 1];
        }
        read_.store(r + frames, std::memory_order_release);
        return frames;
    }

  private:
    size_t capacity_;
    std::vector<float> data_;
    alignas(64) std::atomic<size_t> write_{0};
    alignas(64) std::atomic<size_t> read_{0};
};

}  // namespace engine
