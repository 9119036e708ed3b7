#pragma once
// One playback as the mixer holds it: live controls as atomics, the resampling window on the
// mixer side.
#include <atomic>
#include <functional>
#include <memory>

#include "engine/audio/audio_stream.h"

namespace engine {

/// One playing playback.
struct MixVoice {
    /// Source frames the mixer holds at a time.
    static constexpr int kWindow = 260;

    std::shared_ptr<AudioStreamPlayback> playback;
    std::atomic<float> gain{1.0f};
    std::atomic<float> pitch{1.0f};
    std::atomic<int> bus{0};
    std::atomic<bool> stop_requested{false};
    /// Set by the mixer when the stream ran out.
    std::atomic<bool> ended{false};
    /// Seconds into the stream.
    std::atomic<double> position{0.0};
    /// Main thread: called from AudioServer::pump() when the stream ran out.
    std::function<void(MixVoice*)> on_end;

    // Mixer side only.
    float src[kWindow * 2] = {};
    int src_count = 0;
    double src_pos = 0.0;
    double consumed = 0.0;  // frames read from the playback, counting the start offset
    bool primed = false;
    bool source_done = false;
    float ramp_gain = 0.0f;
};

}  // namespace engine
