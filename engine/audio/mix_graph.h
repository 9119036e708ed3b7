#pragma once
// The bus layout the mixer plays: built on the main thread, swapped in whole.
#include <atomic>
#include <memory>
#include <vector>

#include "engine/audio/audio_effect.h"

namespace engine {

/// Live state of one bus shared by the main thread and the mixer.
struct BusState {
    /// Fader gain, 0 while muted.
    std::atomic<float> gain{1.0f};
    /// Peak of the last mixed block after the fader, per channel.
    std::atomic<float> peak_left{0.0f};
    std::atomic<float> peak_right{0.0f};
    float ramp_gain = 1.0f;  // mixer side
    bool ramp_started = false;
};

/// One bus as the mixer sees it.
struct MixBus {
    std::shared_ptr<BusState> state;
    std::vector<std::shared_ptr<AudioEffect>> effects;
    /// Index of the bus this one adds into; -1 for the output bus.
    int send = -1;
};

/// An immutable bus layout, swapped in whole when buses or effects change.
struct MixGraph {
    std::vector<MixBus> buses;
    /// Processing order: every bus before the bus it sends to.
    std::vector<int> order;
    std::vector<float> buffers;
    int block_frames = 0;
};

}  // namespace engine
