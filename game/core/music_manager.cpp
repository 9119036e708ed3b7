/*
 * Plays background music through a single child player, turning requests into one running track at
 * a time. A request passes its checks, loads its stream, and then either starts at once or waits
 * behind a fade-out of the current track. One tween slot serves every fade, and two flags, for
 * switching and stopping, tell the end-of-track handler to keep out while a fade-out runs. Looping
 * and playlist steps come from the player's finished signal rather than from the stream. Outcomes
 * are recorded as status texts, with errors also kept apart in last_error_.
 */
#include "game/core/music_manager.h"

#include <cmath>
#include <unordered_set>

#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream_file.h"
#include "engine/audio/pcm_wav_reader.h"
#include "engine/core/clock.h"
#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/io/file_system.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"

namespace pelko {

namespace {

constexpr const char* FILE_LOADER_NAME = "AudioStreamFile";

std::string duration_text(double seconds) {
    return engine::format_real(seconds, 2) + " s";
}

std::string playlist_text(size_t count) {
    return std::to_string(count) + " piste(s)";
}

bool is_wav(const std::string& path) {
    return engine::to_lower(engine::path_extension(path)) == "wav";
}

}  // namespace

MusicManager::MusicManager() : MusicManager(MusicManagerSettings{}) {}

MusicManager::MusicManager(const MusicManagerSettings& settings)
    : Node(SERVICE_NAME), settings_(settings) {}

MusicManager::~MusicManager() {
    // The fade callbacks hold a raw this, so a tween that ran on after this node is gone would
    // call into freed memory.
    if (music_tween_) music_tween_->kill();
}

void MusicManager::_ready() {
    ensure_player();
}

std::string MusicManager::track_label(std::string_view path) {
    const std::string trimmed = engine::trim(path);
    if (trimmed.empty()) return "aucune piste";
    std::string name = engine::path_file_name(trimmed);
    const size_t dot = name.rfind('.');
    // Cuts at the last dot only: "SoundTracks/Tiny Toe Cast(1).wav" gives "Tiny Toe Cast(1)". A
    // name whose only dot comes first, such as ".wav", is kept whole.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string MusicManager::level_text(double db) {
    return engine::format_real(db, 1) + " dB";
}

bool MusicManager::is_fading() const {
    return music_tween_ && music_tween_->is_valid();
}

bool MusicManager::player_playing() const {
    AudioPlayerNode* p = player_.get();
    return p && p->player().is_playing();
}

bool MusicManager::is_packaged_track(const std::string& path) {
    engine::FileSystem& fs = engine::files();
    return fs.is_resource_path(path) && fs.exists(path) && !fs.is_dir(path);
}

// The player is held weakly, so if the scene frees it the next call builds a new one from the
// current settings and connects its finished signal again. Callers must still cope with null when
// no child can be added.
AudioPlayerNode* MusicManager::ensure_player() {
    if (AudioPlayerNode* p = player_.get()) return p;
    auto* p = add_new_child<AudioPlayerNode>(PLAYER_NAME);
    if (!p) return nullptr;
    p->player().set_bus(settings_.music_bus_name);
    p->player().set_volume_db(settings_.music_volume_db);
    if (!p->player().finished.is_connected_to(this))
        p->player().finished.connect(this, &MusicManager::on_track_finished);
    player_ = p;
    status("lecteur audio pret sur bus " + settings_.music_bus_name);
    return p;
}

// --- Status ---------------------------------------------------------------------------------

std::string MusicManager::summary() const {
    const int bus = engine::AudioServer::get_bus_index(settings_.music_bus_name);
    std::string bus_state = "bus introuvable";
    if (bus >= 0)
        bus_state = "bus_volume=" + level_text(engine::AudioServer::get_bus_volume_db(bus)) +
                    ", bus_muted=" + (engine::AudioServer::is_bus_mute(bus) ? "true" : "false");
    return std::string("playing=") + (player_playing() ? "true" : "false") +
           ", volume=" + level_text(settings_.music_volume_db) +
           ", bus=" + settings_.music_bus_name + " (" + bus_state + ")";
}

// last_status_ takes every text, while last_error_ changes only on errors and is not cleared by a
// later success, so it may describe an older request. Errors are logged even when
// print_diagnostics is off.
void MusicManager::status(const std::string& text, bool error) {
    last_status_ = text;
    if (error) {
        last_error_ = text;
        engine::log_warning("MusicManager: " + text + " | " + summary());
    } else if (settings_.print_diagnostics) {
        engine::log_info("MusicManager: " + text + " | " + summary());
    }
}

MusicStatus MusicManager::get_music_status() const {
    MusicStatus s;
    s.enabled = settings_.music_enabled;
    s.player_ready = player_.valid();
    s.playing = player_playing();
    s.track_path = current_track_path_;
    s.track_label = track_label(current_track_path_);
    s.playlist_size = int(playlist_.size());
    s.playlist_index = playlist_index_;
    s.load_mode = last_load_mode_;
    s.stream_details = last_stream_details_;
    s.stream_length_sec = last_stream_length_sec_;
    s.volume_db = settings_.music_volume_db;
    s.bus = settings_.music_bus_name;
    const int bus = engine::AudioServer::get_bus_index(settings_.music_bus_name);
    s.bus_exists = bus >= 0;
    s.bus_muted = bus >= 0 && engine::AudioServer::is_bus_mute(bus);
    s.bus_volume_db = bus >= 0 ? engine::AudioServer::get_bus_volume_db(bus) : 0.0;
    s.output_device = engine::AudioServer::get_output_device();
    s.sound_available = engine::AudioServer::is_initialized() &&
                        (engine::AudioServer::get_mode() == engine::AudioServer::Mode::Manual ||
                         engine::AudioServer::has_device());
    s.output_devices = engine::AudioServer::get_output_device_list();
    s.last_status = last_status_;
    s.last_error = last_error_;
    s.started_msec = last_started_msec_;
    return s;
}

// --- Requests -------------------------------------------------------------------------------

void MusicManager::forget_playlist() {
    playlist_.clear();
    playlist_index_ = -1;
}

void MusicManager::play_music_path(std::string_view track_path) {
    stop_legacy_music_players();
    forget_playlist();
    play_track(track_path);
}

void MusicManager::play_test_music() {
    play_music_path(DEFAULT_TEST_TRACK_PATH);
}

void MusicManager::play_music_playlist(const engine::Array& track_paths) {
    std::vector<std::string> paths;
    for (const engine::Variant& v : track_paths) paths.push_back(v.as_string());
    play_music_playlist(paths);
}

std::vector<std::string> MusicManager::clean_playlist(const std::vector<std::string>& paths) {
    std::vector<std::string> cleaned;
    std::unordered_set<std::string> seen;
    for (const std::string& raw : paths) {
        std::string path = engine::trim(raw);
        // A path enters the seen set before the package check, so a missing track listed twice is
        // reported once. First occurrences keep their order: A, B, A becomes A, B.
        if (path.empty() || !seen.insert(path).second) continue;
        if (!is_packaged_track(path)) {
            status("piste playlist introuvable: " + path, true);
            continue;
        }
        cleaned.push_back(std::move(path));
    }
    return cleaned;
}

void MusicManager::play_music_playlist(const std::vector<std::string>& track_paths) {
    stop_legacy_music_players();
    play_cleaned_playlist(clean_playlist(track_paths));
}

// The refusals here come before playlist_ is touched, so an empty or refused list leaves this
// service's current music and playlist as they were.
void MusicManager::play_cleaned_playlist(std::vector<std::string> cleaned) {
    if (cleaned.empty()) {
        status("playlist vide ou sans piste chargeable", true);
        return;
    }
    if (!settings_.music_enabled) {
        status("musique desactivee, playlist ignoree: " + playlist_text(cleaned.size()), true);
        return;
    }
    // A stop that is fading has already forgotten its playlist, so asking for the same list
    // then starts it again rather than letting the fade end in silence.
    if (player_playing() && cleaned == playlist_) {
        status("playlist deja en cours: " + playlist_text(cleaned.size()));
        return;
    }
    playlist_ = std::move(cleaned);
    playlist_index_ = 0;
    play_track(playlist_[0]);
}

// The order of the tests matters: the same-track case comes before the file check and the load, so
// a track already playing is neither reloaded nor restarted.
void MusicManager::play_track(std::string_view raw_path) {
    const std::string path = engine::trim(raw_path);
    if (path.empty()) {
        status("chemin de piste vide", true);
        return;
    }
    if (!settings_.music_enabled) {
        status("musique desactivee, demande ignoree: " + path, true);
        return;
    }
    if (!ensure_player()) return;
    if (path == current_track_path_ && player_playing()) {
        // The track asked for may be the one fading out (before a stop or a switch to another
        // track). Leaving that fade alone would end in silence or in the other track, so the
        // fade is turned back towards the music level instead.
        if (is_stopping_music_ || is_switching_track_) fade_back_in();
        status("lecture deja en cours: " + track_label(path));
        return;
    }
    if (!is_packaged_track(path)) {
        status("piste introuvable: " + path, true);
        return;
    }
    // The new stream is loaded before the old track is touched, so a file that cannot be read
    // leaves the current music playing.
    LoadedStream loaded = load_stream(path);
    if (!loaded.stream) {
        status("piste non chargeable: " + path, true);
        return;
    }
    // Looping is left to on_track_finished: a WAV stream looping by itself would never finish, so
    // a playlist would stay on that track.
    if (auto* file = dynamic_cast<engine::AudioStreamFile*>(loaded.stream.get());
        file && file->get_format_name() == "wav")
        file->set_loop(false);
    if (player_playing() && !current_track_path_.empty() && settings_.fade_out_duration > 0.0)
        cross_fade(path, loaded.stream, loaded.length);
    else
        start_stream(path, loaded.stream, loaded.length, settings_.fade_in_duration > 0.0);
}

// Tries AudioStreamFile on the resolved native path first, then, for WAV files only, the PCM
// reader on the path as given. The load mode, details and length are set on each way out, so they
// describe the latest attempt, even when the track still playing came from an earlier one.
MusicManager::LoadedStream MusicManager::load_stream(const std::string& path) {
    LoadedStream out;
    const std::string native = engine::files().resolve(path);
    {
        // The decoder's own complaint is not ours to report: the fallbacks below may still read
        // the file, and the status says what finally happened.
        engine::LogCapture quiet;
        if (!native.empty()) out.stream = engine::AudioStreamFile::load_from_file(native);
    }
    if (out.stream) {
        out.length = out.stream->get_length();
        last_load_mode_ = FILE_LOADER_NAME;
        last_stream_length_sec_ = out.length;
        last_stream_details_ =
            std::string("charge par ") + FILE_LOADER_NAME + " duree=" + duration_text(out.length);
        return out;
    }
    if (is_wav(path)) {
        engine::PcmWavResult wav = engine::read_pcm_wav_file(path);
        last_stream_details_ = wav.details;
        if (wav.stream) {
            out.length = wav.stream->get_length();
            out.stream = std::move(wav.stream);
            last_load_mode_ = "WAV PCM manuel";
            last_stream_length_sec_ = out.length;
            return out;
        }
        // No third reader: the decoder above is the platform's WAV reader as well.
        last_load_mode_ = "non charge";
        last_stream_length_sec_ = 0.0;
        return out;
    }
    last_load_mode_ = "non charge";
    last_stream_length_sec_ = 0.0;
    last_stream_details_ = "aucun chargeur audio disponible";
    return out;
}

// --- Playback and fades ---------------------------------------------------------------------

void MusicManager::cancel_fade() {
    // Killing the tween drops its callback too, so a cancelled fade neither starts the next track
    // nor completes a stop; whoever cancels must set the flags for what follows.
    if (music_tween_) music_tween_->kill();
    music_tween_.reset();
}

// Shared by fades in, out and back. It starts from the player's present level, so a fade that
// replaces another goes on from where that one was: one caught at -30 dB on its way to -60 turns
// back up from -30.
void MusicManager::fade_to(double target_db, double duration, std::function<void()> then) {
    cancel_fade();
    AudioPlayerNode* p = player_.get();
    if (!p) return;
    // Written as a negated test so that a NaN duration also takes the immediate path. The
    // continuation then runs inside this call, before fade_to returns.
    if (!(duration > 0.0)) {
        p->player().set_volume_db(target_db);
        if (then) then();
        return;
    }
    music_tween_ = create_tween();
    engine::WeakRef<AudioPlayerNode> weak = p;
    music_tween_
        ->tween_method(
            [weak](double db) {
                if (AudioPlayerNode* live = weak.get()) live->player().set_volume_db(db);
            },
            p->player().get_volume_db(), target_db, duration)
        .set_trans(engine::TransitionType::Sine)
        .set_ease(engine::EaseType::InOut);
    if (then) music_tween_->tween_callback(std::move(then));
}

void MusicManager::take_volume_setting() {
    // A fade-in keeps the level it started with; a volume change made meanwhile would be lost
    // until the next track, so the setting is applied as soon as the fade is over.
    music_tween_.reset();
    if (AudioPlayerNode* p = player_.get()) p->player().set_volume_db(settings_.music_volume_db);
}

void MusicManager::start_stream(const std::string& path,
                                const std::shared_ptr<engine::AudioStream>& stream, double length,
                                bool fade_in) {
    // Both flags are cleared first, since this track's own end must reach on_track_finished; left
    // set, they would make it return early and the music would not loop.
    is_switching_track_ = false;
    is_stopping_music_ = false;
    cancel_fade();
    AudioPlayerNode* p = ensure_player();
    if (!p) return;
    // Assigned only here and cleared only in finish_stop, so during a cross-fade it still names
    // the old track.
    current_track_path_ = path;
    p->player().set_stream(stream);
    p->player().set_bus(settings_.music_bus_name);
    // Set before play so that a fading start is not heard at full level; the fade then runs from
    // -60 dB to the music level, -8 by default.
    p->player().set_volume_db(fade_in ? SILENCE_VOLUME_DB : settings_.music_volume_db);
    p->player().play();
    last_started_msec_ = int64_t(engine::clock().ticks_msec());
    status(std::string("lecture lancee") + (fade_in ? " avec fondu entrant" : "") + ": " +
           track_label(path) + " (" + last_load_mode_ + ")");
    if (settings_.print_diagnostics) {
        if (engine::SceneTree* tree = get_tree()) {
            // The check runs later, when this node may be gone, so it holds a weak reference
            // rather than this.
            engine::WeakRef<MusicManager> self = this;
            tree->call_deferred([self, length] {
                if (MusicManager* m = self.get())
                    engine::log_info("MusicManager: controle apres lancement | " + m->summary() +
                                     ", duree=" + duration_text(length));
            });
        }
    }
    if (fade_in)
        fade_to(settings_.music_volume_db, settings_.fade_in_duration,
                [this] { take_volume_setting(); });
}

void MusicManager::cross_fade(const std::string& path, std::shared_ptr<engine::AudioStream> stream,
                              double length) {
    // Raised before the fade so that the old track, if it ends by itself meanwhile, does not
    // trigger a loop or playlist step; start_stream lowers it.
    is_switching_track_ = true;
    is_stopping_music_ = false;
    cancel_fade();
    status("fondu sortant: " + track_label(current_track_path_) + " -> " + track_label(path));
    // The continuation owns the loaded stream until the fade is over. It reads fade_in_duration at
    // that time, not when the switch was asked for.
    fade_to(SILENCE_VOLUME_DB, settings_.fade_out_duration,
            [this, path, stream = std::move(stream), length] {
                start_stream(path, stream, length, settings_.fade_in_duration > 0.0);
            });
}

// Clearing the flags calls off the pending stop or switch, and fade_to drops the old tween with
// its callback. The track goes on from its present position, without a new play.
void MusicManager::fade_back_in() {
    is_switching_track_ = false;
    is_stopping_music_ = false;
    fade_to(settings_.music_volume_db, settings_.fade_in_duration,
            [this] { take_volume_setting(); });
}

void MusicManager::stop_music() {
    stop_legacy_music_players();
    forget_playlist();
    if (player_playing() && settings_.fade_out_duration > 0.0) {
        is_stopping_music_ = true;
        is_switching_track_ = false;
        cancel_fade();
        status("fondu sortant avant arret");
        fade_to(SILENCE_VOLUME_DB, settings_.fade_out_duration, [this] { finish_stop(); });
        return;
    }
    finish_stop();
}

void MusicManager::finish_stop() {
    cancel_fade();
    if (AudioPlayerNode* p = player_.get()) {
        // After a fade-out the stopping flag is still up at this point, so a finished signal
        // raised by the stop itself would be ignored.
        p->player().stop();
        p->player().set_volume_db(settings_.music_volume_db);
    }
    current_track_path_.clear();
    is_switching_track_ = false;
    is_stopping_music_ = false;
    status("musique arretee");
}

void MusicManager::set_music_enabled(bool enabled) {
    // Stored before stopping, so requests arriving during the fade-out are already refused.
    settings_.music_enabled = enabled;
    if (!enabled) {
        stop_music();
        return;
    }
    status("musique activee");
}

void MusicManager::set_music_volume_db(double value) {
    // A hand-edited or computed NaN would silence the player for good.
    if (!std::isfinite(value)) value = settings_.music_volume_db;
    settings_.music_volume_db = value;
    // A running fade would overwrite the level at its next step. Changing -8 to -12 during a
    // fade-in lets it reach -8, and take_volume_setting then applies -12.
    if (!is_fading())
        if (AudioPlayerNode* p = player_.get()) p->player().set_volume_db(value);
    status("volume musique: " + level_text(value));
}

void MusicManager::on_track_finished() {
    if (is_switching_track_ || is_stopping_music_) return;
    if (current_track_path_.empty() || !settings_.music_enabled) return;
    const int64_t elapsed = int64_t(engine::clock().ticks_msec()) - last_started_msec_;
    // Keeps a stream that ends at once from being restarted without pause. An end after 1200 ms
    // stops the loop with an error; one after 1500 ms or more goes on.
    if (elapsed < MIN_LOOP_RESTART_MSEC) {
        status("lecture terminee trop vite apres " + std::to_string(elapsed) +
                   " ms, boucle non relancee",
               true);
        return;
    }
    // A playlist of one track has no next entry and loops below like a single track. With three
    // tracks, index 2 wraps by (2 + 1) % 3 to 0.
    if (playlist_.size() >= 2) {
        playlist_index_ = (playlist_index_ + 1) % int(playlist_.size());
        play_track(playlist_[size_t(playlist_index_)]);
        return;
    }
    AudioPlayerNode* p = player_.get();
    if (p && p->player().get_stream()) {
        p->player().play(0.0);
        last_started_msec_ = int64_t(engine::clock().ticks_msec());
        status("boucle musique relancee: " + track_label(current_track_path_));
    }
}

void MusicManager::stop_legacy_music_players() {
    engine::SceneTree* tree = get_tree();
    if (!tree) return;
    std::vector<engine::Node*> pending{tree->get_root()};
    std::vector<AudioPlayerNode*> found;
    while (!pending.empty()) {
        engine::Node* node = pending.back();
        pending.pop_back();
        // Skips this node with its whole subtree: its own player is named "MusicPlayer" and would
        // match the token below.
        if (node == this) continue;
        if (auto* p = dynamic_cast<AudioPlayerNode*>(node);
            p && !p->is_positional() && p->player().is_playing() &&
            engine::to_lower(p->get_name()).find(LEGACY_MUSIC_NAME_TOKEN) != std::string::npos)
            found.push_back(p);
        // Depth first in child order: children go on the stack last to first.
        const auto children = node->get_children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
    }
    // Stopping waits until the walk is over, so nothing it sets off can disturb the tree while raw
    // node pointers are still on the stack.
    for (AudioPlayerNode* p : found) {
        p->player().stop();
        status("ancien lecteur musique stoppe: " + p->get_name());
    }
}

namespace {
// A fade or a level that is not a finite number would hold the music where it stands.
const engine::FieldTable<MusicManagerSettings> MUSIC_TUNING{
    "MusicManager",
    {{"music_volume_db", &MusicManagerSettings::music_volume_db,
      engine::FieldRule::any().keep_outside()},
     {"music_enabled", &MusicManagerSettings::music_enabled},
     {"music_bus_name", &MusicManagerSettings::music_bus_name},
     {"print_diagnostics", &MusicManagerSettings::print_diagnostics},
     {"fade_in_duration", &MusicManagerSettings::fade_in_duration,
      engine::FieldRule::any().keep_outside()},
     {"fade_out_duration", &MusicManagerSettings::fade_out_duration,
      engine::FieldRule::any().keep_outside()}}};
}  // namespace

bool MusicManager::set_value(const std::string& key, const engine::Variant& value) {
    // Unlike set_music_volume_db, a level set this way changes settings_ only; the player takes it
    // when it is next created, started or stopped, or when a fade-in ends.
    if (MUSIC_TUNING.apply(settings_, key, value)) return true;
    return Node::set_value(key, value);
}

}  // namespace pelko
