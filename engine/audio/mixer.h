#pragma once
// The mixing core behind AudioServer. The main thread hands it voices and bus graphs through
// a lock-free queue and changes levels through atomics; the mixing side (the device thread,
// or the main loop without a device) never blocks and gives everything it lets go of back
// through a second queue, so nothing is freed on the audio thread.
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/audio_effect.h"
#include "engine/audio/audio_stream.h"
#include "engine/audio/spsc_queue.h"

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

struct MixCommand {
    std::shared_ptr<MixVoice> voice;
    std::shared_ptr<MixGraph> graph;
};

struct MixEvent {
    enum class Kind { None, VoiceEnded, Released };
    Kind kind = Kind::None;
    std::shared_ptr<MixVoice> voice;
    std::shared_ptr<MixGraph> graph;
};

class Mixer {
  public:
    struct Settings {
        double mix_rate = 44100.0;
        int block_frames = 512;
        size_t queue_capacity = 1024;
        size_t voice_reserve = 256;
    };

    explicit Mixer(const Settings& settings);

    /// Main thread. False when the queue is full.
    bool post(MixCommand&& command);
    /// Main thread. False when no event waits.
    bool pop_event(MixEvent& out);

    /// Mixing side: `frames` interleaved stereo frames into `out`, limited to -1..1.
    void mix(float* out, int frames);
    /// Mixing side: applies the waiting commands.
    void drain_commands();
    /// Main thread, with nothing mixing: forgets every voice (marked ended, no event) and
    /// the graph.
    void reset();

    double mix_rate() const { return settings_.mix_rate; }
    int block_frames() const { return settings_.block_frames; }
    size_t voice_count() const { return voices_.size(); }

  private:
    void mix_block(float* out, int frames);
    /// Adds the voice into `dst`; `fade_out` ramps it to silence over the block. True at the
    /// end of the stream.
    bool render_voice(MixVoice& v, float* dst, int frames, bool fade_out);
    void release(MixEvent&& event);
    void flush_pending();

    Settings settings_;
    SpscQueue<MixCommand> commands_;
    SpscQueue<MixEvent> events_;
    std::vector<MixEvent> pending_;  // events that did not fit, retried each block
    std::vector<std::shared_ptr<MixVoice>> voices_;
    std::shared_ptr<MixGraph> graph_;
};

}  // namespace engine
