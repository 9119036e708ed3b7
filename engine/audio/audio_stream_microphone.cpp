#include "engine/audio/audio_stream_microphone.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_server.h"
#include "engine/audio/frame_ring.h"
#include "engine/core/log.h"

namespace engine {

namespace {

class MicrophonePlayback : public AudioStreamPlayback {
  public:
    MicrophonePlayback(double rate, size_t capacity) : rate_(rate), ring_(capacity) {}
    ~MicrophonePlayback() override {
        // Closing waits for a running capture callback, so the ring outlives it.
        if (device_) SDL_CloseAudioDevice(device_);
    }

    bool open(int capture_frames) {
        SDL_AudioSpec want{};
        want.freq = int(rate_);
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = Uint16(std::clamp(capture_frames, 64, 8192));
        want.callback = &MicrophonePlayback::captured;
        want.userdata = this;
        device_ = SDL_OpenAudioDevice(nullptr, 1, &want, nullptr, 0);
        if (!device_) return false;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void seek(double) override {}
    int read(float* stereo, int frames) override {
        const auto got = int(ring_.read(stereo, size_t(frames)));
        std::fill(stereo + got * 2, stereo + frames * 2, 0.0f);
        return frames;
    }
    double source_rate() const override { return rate_; }
    size_t push(const float* stereo, size_t frames) { return ring_.write(stereo, frames); }

  private:
    static void captured(void* user, Uint8* stream, int len) {
        auto* self = static_cast<MicrophonePlayback*>(user);
        // When the mixer falls behind, the newest sound is dropped.
        self->ring_.write(reinterpret_cast<const float*>(stream),
                          size_t(len) / (2 * sizeof(float)));
    }

    double rate_;
    FrameRing ring_;
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::shared_ptr<AudioStreamPlayback> AudioStreamMicrophone::instantiate_playback() {
    const double rate = AudioServer::get_mix_rate();
    const double secs = std::isfinite(settings_.buffer_seconds)
                            ? std::clamp(settings_.buffer_seconds, 0.05, 10.0)
                            : 0.5;
    auto pb = std::make_shared<MicrophonePlayback>(rate, size_t(rate * secs));
    latest_ = pb;
    open_->store(false, std::memory_order_release);
    if (settings_.fed) {
        open_->store(true, std::memory_order_release);
        return pb;
    }
    if (!AudioServer::has_device()) {
        log_warning("AudioStreamMicrophone: pas de sortie audio, micro muet");
        return pb;
    }
    if (!pb->open(settings_.capture_frames)) {
        log_warning(std::string("AudioStreamMicrophone: aucun micro disponible, silence: ") +
                    SDL_GetError());
        return pb;
    }
    open_->store(true, std::memory_order_release);
    return pb;
}

size_t AudioStreamMicrophone::feed(const float* stereo, size_t frames) {
    if (!settings_.fed || !stereo) return 0;
    auto pb = std::static_pointer_cast<MicrophonePlayback>(latest_.lock());
    return pb ? pb->push(stereo, frames) : 0;
}

}  // namespace engine
