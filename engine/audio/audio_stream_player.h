#pragma once
// Plays a stream on a named bus, with its own level and a pitch scale that can change while
// it plays. Not a scene node: the game wraps it. Main thread only.
#include <memory>
#include <string>

#include "engine/audio/audio_stream.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"

namespace engine {

struct MixVoice;

class AudioStreamPlayer : public Object {
  public:
    struct Settings {
        /// Lowest and highest pitch scale; values outside are clamped (crossed bounds: the lowest).
        double min_pitch_scale = 0.01;
        double max_pitch_scale = 16.0;
    };

    AudioStreamPlayer() = default;
    explicit AudioStreamPlayer(const Settings& settings) : settings_(settings) {}
    ~AudioStreamPlayer() override;
    AudioStreamPlayer(const AudioStreamPlayer&) = delete;
    AudioStreamPlayer& operator=(const AudioStreamPlayer&) = delete;

    /// Emitted on the main thread, from AudioServer::pump(), when the stream ran out. Not
    /// emitted by stop() or by a new play().
    Signal<> finished;

    /// Replaces the stream; a playing stream stops.
    void set_stream(std::shared_ptr<AudioStream> stream);
    const std::shared_ptr<AudioStream>& get_stream() const { return stream_; }
    /// Bus by name ("Master" by default); a missing bus plays on "Master". Live.
    void set_bus(const std::string& bus);
    const std::string& get_bus() const { return bus_; }
    /// Level in dB (0 by default). Live.
    void set_volume_db(double db);
    double get_volume_db() const { return volume_db_; }
    /// Speed and pitch together (1 by default). Live.
    void set_pitch_scale(double scale);
    double get_pitch_scale() const { return pitch_scale_; }

    /// Starts from `from_position` seconds, cutting off what this player was playing.
    void play(double from_position = 0.0);
    void stop();
    /// Plays on from `position` seconds when playing.
    void seek(double position);
    bool is_playing() const;
    /// Seconds into the stream, as far as the mixer got; 0 when stopped.
    double get_playback_position() const;
    /// The playback running now (a generator's ring, for instance); null when stopped.
    std::shared_ptr<AudioStreamPlayback> get_stream_playback() const;

  private:
    void on_voice_end(MixVoice* voice);

    Settings settings_;
    std::shared_ptr<AudioStream> stream_;
    std::string bus_ = "Master";
    double volume_db_ = 0.0;
    double pitch_scale_ = 1.0;
    std::shared_ptr<MixVoice> voice_;
};

}  // namespace engine
