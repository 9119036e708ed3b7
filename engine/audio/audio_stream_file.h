#pragma once
// A compressed or PCM sound file (WAV, OGG Vorbis, MP3, FLAC … whatever libsndfile reads),
// decoded while it plays: each playback opens its own decoder on the file or on the bytes,
// so a long track is never decoded whole.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_stream.h"

namespace engine {

class AudioStreamFile : public AudioStream {
  public:
    /// Opens `path` to check it and read its facts; null with a logged error when unreadable.
    static std::shared_ptr<AudioStreamFile> load_from_file(const std::string& path);
    /// Keeps `bytes` in memory; null with a logged error when they are not a sound file.
    /// `label` names the source in log lines.
    static std::shared_ptr<AudioStreamFile> load_from_bytes(std::vector<uint8_t> bytes,
                                                            std::string_view label = "");

    double get_length() const override;
    std::shared_ptr<AudioStreamPlayback> instantiate_playback() override;

    /// Restart at the start after the end.
    void set_loop(bool loop) { loop_ = loop; }
    bool get_loop() const { return loop_; }
    /// Frames per second of the file.
    int get_mix_rate() const { return rate_; }
    int get_channels() const { return channels_; }
    /// Frames in the file as its decoder reports them.
    int64_t get_frame_count() const { return frames_; }
    /// "wav", "ogg", "mp3", "flac" or "other".
    const std::string& get_format_name() const { return format_name_; }
    /// The file path, or the label for a stream from bytes.
    const std::string& get_source() const { return source_; }

  private:
    AudioStreamFile() = default;
    static std::shared_ptr<AudioStreamFile> check(std::shared_ptr<AudioStreamFile> s);

    std::string source_;
    bool from_bytes_ = false;
    std::shared_ptr<const std::vector<uint8_t>> bytes_;
    int rate_ = 0;
    int channels_ = 0;
    int64_t frames_ = 0;
    std::string format_name_ = "other";
    bool loop_ = false;

    friend class AudioFileDecoder;
};

}  // namespace engine
