#pragma once
// Records what reaches its place in a bus's chain, before the bus fader, so a bus turned down
// to be inaudible still records at full level. The take comes back as 16-bit stereo samples at
// the mix rate.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_effect.h"
#include "engine/audio/audio_stream_sample.h"

namespace engine {

class AudioEffectRecord : public AudioEffect {
  public:
    struct Settings {
        /// Longest take in seconds; the rest of a longer capture is dropped.
        double max_seconds = 30.0;
        /// Frames per second of the takes (the mixer's rate).
        int mix_rate = 44100;
    };

    AudioEffectRecord() : AudioEffectRecord(Settings{}) {}
    explicit AudioEffectRecord(const Settings& settings);

    /// Main thread: on starts a new, empty take; off ends it.
    void set_recording_active(bool active);
    bool is_recording_active() const { return active_.load(std::memory_order_acquire); }
    /// Main thread: the last take as 16-bit stereo samples at the mix rate; null before the
    /// first take. Read it after switching recording off.
    std::shared_ptr<AudioStreamSample> get_recording() const;

    void process(float* stereo, int frames, double mix_rate) override;

  private:
    int mix_rate_;
    size_t capacity_frames_;
    std::vector<int16_t> buffer_;
    std::atomic<bool> active_{false};
    std::atomic<bool> has_take_{false};
    // Bumped by each start; the mixer sees it and rewinds to the start of the buffer.
    std::atomic<uint32_t> take_id_{0};
    uint32_t mixer_take_id_ = 0;  // mixer thread only
    std::atomic<size_t> frames_written_{0};
    // The take id the mixer has written for; frames_written_ belongs to that take.
    std::atomic<uint32_t> written_take_id_{0};
};

}  // namespace engine
