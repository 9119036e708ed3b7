#pragma once
// MusicManager: the long-lived service node (named "MusicManager" under the tree's root) that
// plays all background music through one player of its own, so music goes on across scene
// changes. Single looping tracks and playlists, cross-fades, its own looping at track ends,
// enable and volume for the run, a test track, a fallback PCM WAV reader, silencing of older
// music players that scenes may carry, and a status report. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_stream.h"
#include "engine/core/object.h"
#include "engine/scene/node.h"
#include "game/core/audio_player_node.h"
#include "game/core/music_status.h"

namespace engine {
class Tween;
}

namespace pelko {

/// Tuning of the music service (values a scene file may set on the node).
struct MusicManagerSettings {
    /// Music level (dB).
    double music_volume_db = -8.0;
    /// Music allowed.
    bool music_enabled = true;
    /// Mixer bus the player sends to.
    std::string music_bus_name = "Master";
    /// Logs information statuses and a check after each start.
    bool print_diagnostics = false;
    /// Seconds of a fade-in; 0 or less starts at full level.
    double fade_in_duration = 0.8;
    /// Seconds of a fade-out; 0 or less switches and stops without fading.
    double fade_out_duration = 0.65;
};

class MusicManager : public engine::Node {
  public:
    /// Name of the service under the scene tree's root.
    static constexpr const char* SERVICE_NAME = "MusicManager";
    /// Name of the service's own player child.
    static constexpr const char* PLAYER_NAME = "MusicPlayer";
    static constexpr const char* DEFAULT_TEST_TRACK_PATH = "SoundTracks/Vandrel Little World.wav";
    /// Level that fades start from and end at (dB).
    static constexpr double SILENCE_VOLUME_DB = -60.0;
    /// Older scene players whose lower-cased name contains this are silenced.
    static constexpr const char* LEGACY_MUSIC_NAME_TOKEN = "music";
    /// A track that ends sooner than this after its start is not restarted (milliseconds).
    static constexpr int64_t MIN_LOOP_RESTART_MSEC = 1500;
    /// Status before any request.
    static constexpr const char* INITIAL_STATUS = "Aucune musique demandee.";

    MusicManager();
    explicit MusicManager(const MusicManagerSettings& settings);
    ~MusicManager() override;

    /// Stops older music players, forgets the playlist, then plays the one track, looping.
    void play_music_path(std::string_view track_path);
    /// Plays a playlist from its first track; the playlist already playing goes on untouched.
    void play_music_playlist(const std::vector<std::string>& track_paths);
    /// The same for a list from a scene or data file (entries that are not text count blank).
    void play_music_playlist(const engine::Array& track_paths);
    /// Stops older music players, forgets the playlist, then fades out and stops.
    void stop_music();
    /// Stores the switch; false stops as `stop_music`; true starts nothing.
    void set_music_enabled(bool enabled);
    /// Stores the level (dB) and applies it at once unless a fade runs; a fade that runs ends at
    /// its own level and then takes this one.
    void set_music_volume_db(double value);
    /// `play_music_path` of DEFAULT_TEST_TRACK_PATH.
    void play_test_music();
    /// The service's state.
    MusicStatus get_music_status() const;

    /// Tuning; change through the operations above where one exists.
    const MusicManagerSettings& settings() const { return settings_; }
    /// The service's player, or null before start-up. Note it may be freed by the scene.
    AudioPlayerNode* player() const { return player_.get(); }
    /// Makes sure the player exists (start-up calls it).
    AudioPlayerNode* ensure_player();

    const std::string& current_track_path() const { return current_track_path_; }
    const std::vector<std::string>& current_playlist_paths() const { return playlist_; }
    int current_playlist_index() const { return playlist_index_; }
    const std::string& last_status() const { return last_status_; }
    const std::string& last_error() const { return last_error_; }
    const std::string& last_load_mode() const { return last_load_mode_; }
    const std::string& last_stream_details() const { return last_stream_details_; }
    bool is_switching_track() const { return is_switching_track_; }
    bool is_stopping_music() const { return is_stopping_music_; }
    /// True while a fade tween runs.
    bool is_fading() const;

    /// File name without extension, or "aucune piste" for a blank path.
    static std::string track_label(std::string_view path);
    /// "-8.0 dB".
    static std::string level_text(double db);

    bool set_value(const std::string& key, const engine::Variant& value) override;

  protected:
    void _ready() override;

  private:
    struct LoadedStream {
        std::shared_ptr<engine::AudioStream> stream;
        double length = 0.0;
    };

    void play_track(std::string_view raw_path);
    void play_cleaned_playlist(std::vector<std::string> cleaned);
    std::vector<std::string> clean_playlist(const std::vector<std::string>& paths);
    LoadedStream load_stream(const std::string& path);
    void start_stream(const std::string& path, const std::shared_ptr<engine::AudioStream>& stream,
                      double length, bool fade_in);
    void cross_fade(const std::string& path, std::shared_ptr<engine::AudioStream> stream,
                    double length);
    void fade_back_in();
    void finish_stop();
    void fade_to(double target_db, double duration, std::function<void()> then);
    void cancel_fade();
    void take_volume_setting();
    void on_track_finished();
    void stop_legacy_music_players();
    void forget_playlist();
    bool player_playing() const;
    std::string summary() const;
    void status(const std::string& text, bool error = false);
    static bool is_packaged_track(const std::string& path);

    MusicManagerSettings settings_;
    engine::WeakRef<AudioPlayerNode> player_;
    std::shared_ptr<engine::Tween> music_tween_;
    std::string current_track_path_;
    std::vector<std::string> playlist_;
    int playlist_index_ = -1;
    std::string last_load_mode_;
    std::string last_stream_details_;
    double last_stream_length_sec_ = 0.0;
    std::string last_status_ = INITIAL_STATUS;
    std::string last_error_;
    int64_t last_started_msec_ = 0;
    bool is_switching_track_ = false;
    bool is_stopping_music_ = false;
};

}  // namespace pelko
