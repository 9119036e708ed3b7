#pragma once
// The mixing core behind AudioServer. The main thread hands it voices and bus graphs through
// a lock-free queue and changes levels through atomics; the mixing side (the device thread,
// or the main loop without a device) never blocks and gives everything it lets go of back
// through a second queue, so nothing is freed on the audio thread.
#include <memory>
#include <vector>

#include "engine/audio/mix_graph.h"
#include "engine/audio/mix_voice.h"
#include "engine/audio/spsc_queue.h"

namespace engine {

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
        /// Frames per second (Hz).
        double mix_rate = 44100.0;
        /// Frames mixed per block (a frame is one left and one right sample).
        int block_frames = 512;
        /// Commands (and, apart, events) the queues between the threads hold.
        size_t queue_capacity = 1024;
        /// Voices room is kept for before the mixing side has to allocate.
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

    /// Frames per second (Hz).
    double mix_rate() const { return settings_.mix_rate; }
    /// Frames per block.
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
