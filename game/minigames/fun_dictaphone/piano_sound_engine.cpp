/*
 * Plays piano notes from recordings where one can be loaded and from a synthesiser otherwise.
 * ensure_audio_graph sets up the buses, the synthesiser's stream and player, then the recordings
 * and their pools of players, and has to run before notes are wanted. After that a note start
 * tries the pool first, and fill_synth_buffer has to be called regularly to keep the synthesiser's
 * stream supplied. Recordings and synthesiser share one bus and one pitch scale.
 */
#include "game/minigames/fun_dictaphone/piano_sound_engine.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_effect_record.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream_file.h"
#include "engine/audio/audio_stream_generator.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/math.h"
#include "engine/core/strings.h"
#include "engine/io/file_system.h"
#include "engine/scene/resource_loader.h"
#include "game/minigames/fun_dictaphone/piano_notes.h"

namespace pelko::fun_dictaphone {

namespace {
// The order is the search priority: a wav is preferred to an ogg, and an ogg to an mp3.
constexpr const char* kExtensions[] = {"wav", "ogg", "mp3"};

std::string resource_path(std::string_view folder, std::string_view file) {
    return "res://" + engine::path_join(folder, file);
}
}  // namespace

PianoSoundEngine::PianoSoundEngine() = default;
// synth_ was handed a plain pointer to the player, so it is detached before the members are
// destroyed, whatever their order.
PianoSoundEngine::~PianoSoundEngine() {
    synth_.set_player(nullptr);
}

// Looks the bus up by name first, so repeated calls add no second bus. An existing bus is returned
// with its settings untouched.
int PianoSoundEngine::ensure_bus(const std::string& name) {
    using engine::AudioServer;
    int bus = AudioServer::get_bus_index(name);
    if (bus < 0) {
        bus = AudioServer::add_bus();
        AudioServer::set_bus_name(bus, name);
        AudioServer::set_bus_send(bus, "Master");
    }
    return bus;
}

// Reuses the first recorder found on the bus, skipping effects of other types, so that setting up
// again does not stack a second one.
std::shared_ptr<engine::AudioEffectRecord> PianoSoundEngine::ensure_record_effect(int bus) {
    using engine::AudioServer;
    for (int i = 0; i < AudioServer::get_bus_effect_count(bus); ++i) {
        auto effect = std::dynamic_pointer_cast<engine::AudioEffectRecord>(
            AudioServer::get_bus_effect(bus, i));
        if (effect) return effect;
    }
    auto effect = std::make_shared<engine::AudioEffectRecord>();
    AudioServer::add_bus_effect(bus, effect);
    return effect;
}

void PianoSoundEngine::ensure_audio_graph() {
    using engine::AudioServer;
    const int synth_bus = ensure_bus(SYNTH_BUS_NAME);
    const int record_bus = ensure_bus(RECORD_BUS_NAME);
    const int playback_bus = ensure_bus(PLAYBACK_BUS_NAME);
    // The sends are set again because ensure_bus leaves a bus that already existed as it was.
    AudioServer::set_bus_send(synth_bus, "Master");
    AudioServer::set_bus_send(record_bus, "Master");
    AudioServer::set_bus_mute(record_bus, false);
    // -80 dB scales the amplitude by 0.0001, which makes this bus practically inaudible at Master
    // while it stays unmuted.
    AudioServer::set_bus_volume_db(record_bus, -80.0);
    ensure_record_effect(record_bus);
    AudioServer::set_bus_send(playback_bus, "Master");

    synth_.clear_voices();
    synth_.set_effect("none");
    synth_stream_ = std::make_shared<engine::AudioStreamGenerator>();
    synth_stream_->set_mix_rate(SAMPLE_RATE);
    synth_stream_->set_buffer_length(SYNTH_RING_LENGTH);
    // On a repeated call this assignment destroys the former player, so synth_ must not be filled
    // again until set_player has given it the new one.
    synth_player_ = std::make_unique<engine::AudioStreamPlayer>();
    synth_player_->set_stream(synth_stream_);
    synth_player_->set_bus(SYNTH_BUS_NAME);
    synth_player_->set_volume_db(SYNTH_VOLUME_DB);
    synth_player_->play();
    synth_.set_player(synth_player_.get());
    // Both values are in frames, seconds times the sample rate. This is only the starting lead;
    // fill_synth_buffer sets it anew on each call.
    synth_.set_lead(int(SYNTH_BUFFER_LENGTH * SAMPLE_RATE * 2.0),
                    int(SYNTH_RING_LENGTH * SAMPLE_RATE));

    // The recordings come first, because the pools are built from the list of those that loaded.
    load_note_samples();
    ensure_note_sample_players();
}

// For "C4" the file names are C4.wav, c4.wav, C4.ogg, c4.ogg, C4.mp3 and c4.mp3, in that order.
// Both spellings are tried because some file systems distinguish case.
std::vector<std::string> PianoSoundEngine::note_sample_path_candidates(std::string_view id) {
    std::vector<std::string> out;
    const std::string lower = engine::to_lower(id);
    for (const char* ext : kExtensions) {
        out.push_back(resource_path(NOTE_SAMPLE_FOLDER, std::string(id) + "." + ext));
        out.push_back(resource_path(NOTE_SAMPLE_FOLDER, lower + "." + ext));
    }
    return out;
}

bool PianoSoundEngine::resource_file_exists(const std::string& path) {
    return engine::ResourceLoader::exists(path) || engine::files().exists(path);
}

std::shared_ptr<engine::AudioStream> PianoSoundEngine::load_audio_stream_from_path(
    const std::string& path) {
    // The loader first: it decodes every sound kind the engine knows, OGG included.
    if (engine::ResourceLoader::exists(path))
        if (auto stream = engine::ResourceLoader::load_audio(path)) return stream;
    // Reached when the loader does not know the path or gave no stream. Only mp3 and wav are
    // decoded from raw bytes, so an ogg depends on the loader.
    const std::string ext = engine::to_lower(engine::path_extension(path));
    if (ext != "mp3" && ext != "wav") return nullptr;
    auto bytes = engine::files().read_bytes(path);
    if (!bytes || bytes->empty()) return nullptr;
    return engine::AudioStreamFile::load_from_bytes(std::move(*bytes), path);
}

// A recording of the key itself wins and plays at its own pitch, 1.0. A candidate that exists but
// does not load is passed over for the next one. Only then is the shared recording tried, and an
// empty result leaves the key to the synthesiser.
std::optional<NoteSample> PianoSoundEngine::load_note_sample_data(std::string_view id,
                                                                  double target_frequency) {
    for (const std::string& path : note_sample_path_candidates(id)) {
        if (!resource_file_exists(path)) continue;
        if (auto stream = load_audio_stream_from_path(path)) return NoteSample{stream, 1.0};
    }
    const SoundtrackNoteSample* row = soundtrack_note_sample_for(id);
    if (!row) return std::nullopt;
    const std::string path = resource_path(SOUNDTRACK_NOTE_SAMPLE_FOLDER, row->file_name);
    if (!resource_file_exists(path)) return std::nullopt;
    auto stream = load_audio_stream_from_path(path);
    if (!stream) return std::nullopt;
    // The pitch is the wanted frequency over the recorded one: C4 from C6.mp3 gives 261.63 /
    // 1046.5 = 0.25, two octaves down. An unset source frequency counts as the target itself, and
    // the floor of 1.0 keeps the divisor away from zero.
    const double source = row->source_frequency > 0.0 ? row->source_frequency : target_frequency;
    return NoteSample{stream, target_frequency / std::max(1.0, source)};
}

// sample_ids_ and samples_ run in parallel, so an id is added only together with its recording.
// Keys without one appear in neither list.
void PianoSoundEngine::load_note_samples() {
    sample_ids_.clear();
    samples_.clear();
    for (const PianoNote& note : all_note_data()) {
        const std::string id = engine::trim(note.id);
        if (id.empty()) continue;
        if (auto sample = load_note_sample_data(id, note.frequency)) {
            sample_ids_.push_back(id);
            samples_.push_back(std::move(*sample));
        }
    }
}

// Several players per key let a repeated note overlap the one still ringing. Clearing the pools
// destroys the old players, so pointers obtained from pool_for or sample_players do not survive
// this call.
void PianoSoundEngine::ensure_note_sample_players() {
    pools_.clear();
    for (size_t i = 0; i < sample_ids_.size(); ++i) {
        Pool pool;
        pool.id = sample_ids_[i];
        for (int k = 0; k < NOTE_SAMPLE_POOL_SIZE; ++k) {
            auto player = std::make_unique<engine::AudioStreamPlayer>();
            player->set_bus(SYNTH_BUS_NAME);
            player->set_volume_db(NOTE_SAMPLE_VOLUME_DB);
            player->set_stream(samples_[i].stream);
            pool.players.push_back(std::move(player));
        }
        pools_.push_back(std::move(pool));
    }
}

PianoSoundEngine::Pool* PianoSoundEngine::pool_for(std::string_view id) {
    for (Pool& p : pools_)
        if (p.id == id) return &p;
    return nullptr;
}

const PianoSoundEngine::Pool* PianoSoundEngine::pool_for(std::string_view id) const {
    for (const Pool& p : pools_)
        if (p.id == id) return &p;
    return nullptr;
}

const NoteSample* PianoSoundEngine::note_sample(std::string_view id) const {
    for (size_t i = 0; i < sample_ids_.size(); ++i)
        if (sample_ids_[i] == id) return &samples_[i];
    return nullptr;
}

// Takes the pool's players in turn, so the slot reused is the one started longest ago. False means
// nothing was started. An emptied slot returns before the cursor moves, so later presses of that
// key go to the synthesiser too.
bool PianoSoundEngine::play_note_sample(const std::string& id, double velocity) {
    Pool* pool = pool_for(id);
    const NoteSample* sample = note_sample(id);
    if (!pool || !sample || pool->players.empty()) return false;
    const int size = int(pool->players.size());
    engine::AudioStreamPlayer* player = pool->players[size_t(pool->cursor % size)].get();
    if (!player) return false;
    pool->cursor = (pool->cursor + 1) % size;
    // Stopped before pitch and volume change, so that a note still ringing in this player is not
    // bent by the new settings.
    player->stop();
    player->set_pitch_scale(sample->pitch * synth_.pitch_scale());
    // The floor keeps the logarithm finite and soft notes audible: 0.15 gives about -16.5 dB, 0.82
    // about -1.7 dB and 1.0 no change.
    const double v = engine::clamp_safe(velocity, 0.15, 1.0);
    player->set_volume_db(NOTE_SAMPLE_VOLUME_DB + 20.0 * std::log10(v));
    player->play();
    return true;
}

void PianoSoundEngine::start_note_sound(const std::string& id, double frequency, double velocity) {
    if (play_note_sample(id, velocity)) return;
    synth_.start_note(id, frequency, velocity);
}

// A recording is not cut on release: it rings on until it ends, its player is reused or
// stop_note_samples is called.
void PianoSoundEngine::release_note_sound(const std::string& id) {
    // A sampled note whose pool had no player sounded on the synthesiser; without a voice
    // this does nothing.
    synth_.release_note(id);
}

// Keeps about two frames of sound ready, so a slow frame does not drain the stream. A frame of
// 0.05 s asks for 0.1 s, raised to SYNTH_BUFFER_LENGTH if that is longer and capped at
// SYNTH_RING_LENGTH. A negative or non-finite frame time counts as 0 and gives the minimum lead.
void PianoSoundEngine::fill_synth_buffer(double frame_seconds) {
    const double dt = std::isfinite(frame_seconds) ? std::max(0.0, frame_seconds) : 0.0;
    const double lead = std::min(SYNTH_RING_LENGTH, std::max(SYNTH_BUFFER_LENGTH, 2.0 * dt));
    synth_.set_lead(int(lead * SAMPLE_RATE), int(SYNTH_RING_LENGTH * SAMPLE_RATE));
    synth_.fill_buffer();
}

void PianoSoundEngine::stop_note_samples() {
    for (Pool& pool : pools_)
        for (auto& player : pool.players)
            if (player) player->stop();
}

// Silences the synthesiser only; recordings still ringing need stop_note_samples. The check covers
// a call before the audio graph exists.
void PianoSoundEngine::shut_down() {
    synth_.clear_voices();
    if (synth_player_) synth_player_->stop();
}

// The pointers stay owned by the pool. A forgotten slot appears as null, and an unknown id gives
// an empty list.
std::vector<engine::AudioStreamPlayer*> PianoSoundEngine::sample_players(
    std::string_view id) const {
    std::vector<engine::AudioStreamPlayer*> out;
    if (const Pool* pool = pool_for(id))
        for (const auto& p : pool->players) out.push_back(p.get());
    return out;
}

// The first player has no number and the second gets 2: index 0 of C4 is "Sample_C4" and index 1
// is "Sample_C4_2".
std::string PianoSoundEngine::sample_player_name(std::string_view id, int index) const {
    // Appended piece by piece: GCC 12 warns (-Wrestrict) on "_" + std::to_string(...).
    std::string name = "Sample_";
    name += id;
    if (index > 0) {
        name += '_';
        name += std::to_string(index + 1);
    }
    return name;
}

// The slot the next press will try; an unknown id also gives 0.
int PianoSoundEngine::sample_cursor(std::string_view id) const {
    const Pool* pool = pool_for(id);
    return pool ? pool->cursor : 0;
}

// Empties the slot without removing it, so the other players keep their indexes and the cursor
// still fits the pool's size.
void PianoSoundEngine::forget_sample_player(std::string_view id, int index) {
    Pool* pool = pool_for(id);
    if (pool && index >= 0 && index < int(pool->players.size()))
        pool->players[size_t(index)].reset();
}

}  // namespace pelko::fun_dictaphone
