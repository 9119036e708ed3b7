#pragma once
// An effect in a bus's chain. The main thread owns and configures it (through atomics in the
// subclasses); the mixer calls process() on its own thread, before the bus fader.
namespace engine {

class AudioEffect {
  public:
    virtual ~AudioEffect() = default;
    /// Mixer thread: changes `frames` interleaved stereo frames in place.
    virtual void process(float* stereo, int frames, double mix_rate) = 0;
};

}  // namespace engine
