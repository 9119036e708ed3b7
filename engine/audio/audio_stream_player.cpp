#include "engine/audio/audio_stream_player.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_math.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/mixer.h"
#include "engine/core/log.h"
#include "engine/core/math.h"

namespace engine {

AudioStreamPlayer::~AudioStreamPlayer() {
    stop();
}

void AudioStreamPlayer::set_stream(std::shared_ptr<AudioStream> stream) {
    stop();
    stream_ = std::move(stream);
}

void AudioStreamPlayer::set_bus(const std::string& bus) {
    bus_ = bus;
    if (voice_) voice_->bus.store(AudioServer::resolve_bus(bus_));
}

void AudioStreamPlayer::set_volume_db(double db) {
    volume_db_ = std::isnan(db) ? 0.0 : std::clamp(db, -200.0, 24.0);
    if (voice_) voice_->gain.store(float(db_to_linear(volume_db_)));
}

void AudioStreamPlayer::set_pitch_scale(double scale) {
    if (!std::isfinite(scale)) scale = 1.0;
    // The settings come from outside; crossed bounds give the minimum.
    pitch_scale_ = clamp_safe(scale, settings_.min_pitch_scale, settings_.max_pitch_scale);
    if (voice_) voice_->pitch.store(float(pitch_scale_));
}

void AudioStreamPlayer::play(double from_position) {
    stop();
    if (!stream_) {
        log_warning("AudioStreamPlayer: aucun flux a jouer");
        return;
    }
    auto playback = stream_->instantiate_playback();
    if (!playback) {
        log_warning("AudioStreamPlayer: flux non jouable");
        return;
    }
    const double from = std::isfinite(from_position) && from_position > 0.0 ? from_position : 0.0;
    playback->seek(from);
    auto v = std::make_shared<MixVoice>();
    v->playback = std::move(playback);
    v->gain.store(float(db_to_linear(volume_db_)));
    v->pitch.store(float(pitch_scale_));
    v->bus.store(AudioServer::resolve_bus(bus_));
    v->position.store(from);
    v->consumed = from * v->playback->source_rate();
    WeakRef<AudioStreamPlayer> self(this);
    v->on_end = [self](MixVoice* ended) {
        if (AudioStreamPlayer* p = self.get()) p->on_voice_end(ended);
    };
    voice_ = v;
    AudioServer::submit_voice(std::move(v));
}

void AudioStreamPlayer::stop() {
    if (!voice_) return;
    // The mixer drops the voice at its next block and hands it back to be freed here.
    voice_->stop_requested.store(true, std::memory_order_release);
    voice_.reset();
}

void AudioStreamPlayer::seek(double position) {
    if (is_playing()) play(position);
}

bool AudioStreamPlayer::is_playing() const {
    return voice_ && !voice_->ended.load(std::memory_order_acquire);
}

double AudioStreamPlayer::get_playback_position() const {
    return voice_ ? voice_->position.load(std::memory_order_relaxed) : 0.0;
}

std::shared_ptr<AudioStreamPlayback> AudioStreamPlayer::get_stream_playback() const {
    return voice_ ? voice_->playback : nullptr;
}

void AudioStreamPlayer::on_voice_end(MixVoice* voice) {
    // A voice that this player already stopped or replaced says nothing.
    if (!voice_ || voice_.get() != voice) return;
    voice_.reset();
    finished.emit();
}

}  // namespace engine
