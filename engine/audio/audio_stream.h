#pragma once
// A sound source. A stream is shared data (a file, samples, a ring buffer); every playback of
// it gets its own AudioStreamPlayback, so several players can play one stream at once.
#include <memory>

namespace engine {

/// One playing instance of a stream. Made on the main thread, then read by the mixer.
class AudioStreamPlayback {
  public:
    virtual ~AudioStreamPlayback() = default;

    /// Main thread, before mixing starts: moves to `seconds` from the start.
    virtual void seek(double seconds) = 0;
    /// Mixer thread: writes up to `frames` interleaved stereo frames at source_rate() and
    /// returns how many were written. Fewer than asked means the stream has ended.
    virtual int read(float* stereo, int frames) = 0;
    /// Frames per second of what read() gives.
    virtual double source_rate() const = 0;
    /// Length in seconds when known and finite (0 for endless streams).
    virtual double length() const { return 0.0; }
    /// True when read() wraps to the start at the end.
    virtual bool loops() const { return false; }
};

class AudioStream {
  public:
    virtual ~AudioStream() = default;

    /// Seconds of one pass through the stream; 0 for endless or empty streams.
    virtual double get_length() const = 0;
    /// A new, independent playback; null when the stream cannot be played.
    virtual std::shared_ptr<AudioStreamPlayback> instantiate_playback() = 0;
};

}  // namespace engine
