/*
 * Teaches a tune by demonstrating a passage, waiting for the player to repeat it, and lengthening
 * it by one note after each success; it can also play the whole tune as a preview. Key presses
 * come in through on_note_down, while sounds, key lights and texts go out through optional host
 * callbacks. Both modes advance as chains of timer callbacks that carry a run token and go no
 * further once that run is over. Game and preview have their own counters and flags, and starting
 * one stops the other, because they share the melody index, the measure highlight and the lit demo
 * note.
 */
#include "game/minigames/fun_dictaphone/melody_memory_game.h"

#include <algorithm>

#include "game/minigames/fun_dictaphone/piano_notes.h"

namespace pelko::fun_dictaphone {

namespace {
// Note colours in the measure line: plain, then demonstrated or correctly played, then missed.
constexpr const char* kNoteColor = "#573b1d";
constexpr const char* kHighlightColor = "#9b5d00";
constexpr const char* kMissColor = "#c72c23";
}  // namespace

MelodyMemoryGame::MelodyMemoryGame(MelodyMemoryHost host, const Settings& settings,
                                   std::vector<MemoryMelody> melodies)
    : host_(std::move(host)), settings_(settings), melodies_(std::move(melodies)) {}

// Without a localisation hook the built-in fallback text is shown as it is. The other host hooks
// are optional too: an unset one is skipped.
std::string MelodyMemoryGame::text(const std::string& key, const std::string& fallback) const {
    return host_.loc_text ? host_.loc_text(key, fallback) : fallback;
}

void MelodyMemoryGame::status(const std::string& s) {
    if (host_.set_status) host_.set_status(s);
}

void MelodyMemoryGame::buttons() {
    if (host_.update_action_buttons) host_.update_action_buttons();
}

void MelodyMemoryGame::clear_keys() {
    if (host_.clear_key_highlights) host_.clear_key_highlights();
}

// Puts back the light of the note being demonstrated after a late clean-up from an earlier run has
// wiped the keys. Does nothing when no demo note is lit.
void MelodyMemoryGame::relight_demonstrated_key() {
    if (!demo_lit_note_.empty() && host_.set_key_highlight)
        host_.set_key_highlight(demo_lit_note_, "demo");
}

void MelodyMemoryGame::silence() {
    if (host_.stop_note_samples) host_.stop_note_samples();
    if (host_.clear_voices) host_.clear_voices();
}

// Null when there are no melodies. An index outside the list is clamped rather than refused: index
// 7 with three melodies gives the third one. The pointer refers into melodies_, so it must not
// outlive that list.
const MemoryMelody* MelodyMemoryGame::current_memory_data() const {
    if (melodies_.empty()) return nullptr;
    const int i = std::clamp(memory_melody_index, 0, int(melodies_.size()) - 1);
    return &melodies_[size_t(i)];
}

std::vector<std::string> MelodyMemoryGame::current_memory_notes() const {
    const MemoryMelody* row = current_memory_data();
    return row ? row->notes : std::vector<std::string>{};
}

// The passage is the first memory_sequence_length notes of the tune: length 3 in a tune of eight
// gives notes 0 to 2. A negative length counts as 0, and a length past the end gives the whole
// tune.
std::vector<std::string> MelodyMemoryGame::current_memory_passage_notes() const {
    std::vector<std::string> notes = current_memory_notes();
    const size_t n = size_t(std::max(0, memory_sequence_length));
    if (notes.size() > n) notes.resize(n);
    return notes;
}

// A delayed step may go on while three things hold: the screen is in the tree, the game is active
// and the token belongs to the current run. A host without the tree hook counts as being in the
// tree.
bool MelodyMemoryGame::memory_run_is_current(const engine::RunToken& run) const {
    const bool in_tree = host_.is_in_tree ? host_.is_in_tree() : true;
    return in_tree && memory_game_active && run.is_current();
}

bool MelodyMemoryGame::melody_preview_run_is_current(const engine::RunToken& run) const {
    const bool in_tree = host_.is_in_tree ? host_.is_in_tree() : true;
    return in_tree && melody_preview_active && run.is_current();
}

std::string MelodyMemoryGame::memory_title() const {
    const MemoryMelody* row = current_memory_data();
    if (!row) return "";
    return text(row->title_key, row->title);
}

std::string MelodyMemoryGame::memory_progress_text() const {
    const std::vector<std::string> notes = current_memory_notes();
    if (notes.empty()) return memory_title() + "  0 / 0";
    return memory_title() + "  " + std::to_string(memory_sequence_length) + " / " +
           std::to_string(notes.size());
}

std::string MelodyMemoryGame::full_melody_progress_text(int done, int total) const {
    if (total <= 0) return memory_title() + "  0 / 0";
    return memory_title() + "  " + std::to_string(std::clamp(done, 0, total)) + " / " +
           std::to_string(total);
}

std::string MelodyMemoryGame::memory_listen_text() const {
    return text("dictaphone.memory.listen", "Écoute") + " - " + memory_title();
}

// Picks a melody other than the current one when there are at least two. It draws up to
// random_draws times and, if every draw hits the current melody, takes the next one with
// wrap-around: with three melodies and index 2 the fallback is 0. The bounded loop guarantees an
// end even with an unlucky or fixed generator.
void MelodyMemoryGame::choose_random_memory_melody() {
    const int count = int(melodies_.size());
    if (count < 2) {
        memory_melody_index = 0;
        return;
    }
    const int current = std::clamp(memory_melody_index, 0, count - 1);
    engine::Random& rng = rng_ ? *rng_ : engine::default_random();
    for (int draw = 0; draw < settings_.random_draws; ++draw) {
        const int pick = int(rng.randi_range(0, count - 1));
        if (pick != current) {
            memory_melody_index = pick;
            return;
        }
    }
    memory_melody_index = (current + 1) % count;
}

// Keeps the current melody. The status is written after the start because starting the game writes
// its own listening text, which this one replaces.
void MelodyMemoryGame::on_learn_melody_pressed() {
    start_memory_game(false);
    status(text("dictaphone.memory.learn", "On apprend") + " - " + memory_title());
}

// The key sounds in every state, even during a demonstration. What differs is the follow-up: a
// demo or preview ignores the press, the player's turn judges it, and at other times, including
// the pauses after a success or a miss, the status just names the note.
void MelodyMemoryGame::on_note_down(const std::string& id, double frequency) {
    if (host_.start_note_sound) host_.start_note_sound(id, frequency, 1.0);
    if (melody_preview_active || memory_game_playing_demo) return;
    if (memory_game_active && memory_game_waiting_input) {
        handle_memory_input(id);
        return;
    }
    status(text("dictaphone.status.note", "Note") + " " + label_for_note_id(id));
}

void MelodyMemoryGame::on_note_up(const std::string& id) {
    if (host_.release_note_sound) host_.release_note_sound(id);
}

// Recording, preview, replay and sounding notes are ended before the new run begins, so nothing
// from them overlaps the first demonstration. The melody is chosen before the texts are written,
// since they contain its title. The game restarts from a passage of one note.
void MelodyMemoryGame::start_memory_game(bool randomize_melody) {
    if (host_.discard_recording) host_.discard_recording();
    stop_melody_preview();
    if (host_.stop_playback) host_.stop_playback();
    if (host_.stop_note_samples) host_.stop_note_samples();
    if (randomize_melody) choose_random_memory_melody();
    if (host_.clear_voices) host_.clear_voices();
    clear_keys();
    // This token travels through every later step of the game, which is how a waiting callback can
    // tell whether its run still counts.
    const engine::RunToken run = memory_runs.start();
    memory_game_active = true;
    memory_game_waiting_input = false;
    memory_game_playing_demo = false;
    memory_sequence_length = 1;
    memory_input_index = 0;
    clear_memory_measure_highlight();
    update_memory_measure();
    status(memory_listen_text());
    if (host_.set_duration_text) host_.set_duration_text(memory_progress_text());
    buttons();
    play_memory_prompt(run);
}

// Cancelling the run makes callbacks still waiting in the timer give up when they fire. The flags
// must be cleared before the measure is updated, as they decide whether it is visible.
void MelodyMemoryGame::stop_memory_game() {
    memory_runs.cancel();
    memory_game_active = false;
    memory_game_waiting_input = false;
    memory_game_playing_demo = false;
    memory_input_index = 0;
    clear_memory_measure_highlight();
    update_memory_measure();
    clear_keys();
    demo_lit_note_.clear();
    silence();
    if (host_.set_duration_seconds) host_.set_duration_seconds(0.0);
    buttons();
}

// Sounds and lights one note, then calls next after its hold time and gap. Needs a current melody,
// since the row is dereferenced unchecked; both callers get here with a note taken from that
// melody. The preview flag selects which run check applies.
void MelodyMemoryGame::play_demo_note(const std::string& id, int index, bool last, bool preview,
                                      const engine::RunToken& run, std::function<void()> next) {
    const MemoryMelody& row = *current_memory_data();
    const double on_seconds = memory_note_on_seconds(row, index, settings_.timing);
    const double gap_seconds = last ? 0.0 : memory_note_gap_seconds(row, index, settings_.timing);
    if (host_.start_note_sound)
        host_.start_note_sound(id, note_frequency_for_id(id), settings_.demo_velocity);
    if (host_.set_key_highlight) host_.set_key_highlight(id, "demo");
    // Remembered so that relight_demonstrated_key can restore this light if an older flash clears
    // all keys meanwhile.
    demo_lit_note_ = id;
    set_memory_measure_highlight(index, "demo");
    auto current = [this, preview, run] {
        return preview ? melody_preview_run_is_current(run) : memory_run_is_current(run);
    };
    // The hold time has a floor: if min_note_on were 0.12, a note computed at 0.08 s would still
    // be held for 0.12 s.
    timer_.wait(std::max(settings_.min_note_on, on_seconds),
                [this, id, last, gap_seconds, current, next] {
                    // A cancelled run leaves the clean-up to whatever cancelled it.
                    if (!current()) return;
                    if (host_.release_note_sound) host_.release_note_sound(id);
                    // The light goes out before the gap starts, which lets a repeated note appear
                    // as separate presses.
                    if (host_.set_key_highlight) host_.set_key_highlight(id, "");
                    if (demo_lit_note_ == id) demo_lit_note_.clear();
                    set_memory_measure_highlight(-1, "");
                    // The last note of a passage has no gap after it.
                    if (last)
                        next();
                    else
                        timer_.wait(gap_seconds, next);
                });
}

// Starts one round: demonstrate the passage from its first note, then hand over. It is also the
// return point after a success or a miss, so it resets the input position and highlight itself.
void MelodyMemoryGame::play_memory_prompt(const engine::RunToken& run) {
    if (!memory_run_is_current(run)) return;
    // Set before the start delay, so keys pressed during that pause are already treated as part of
    // the demonstration and not judged.
    memory_game_playing_demo = true;
    memory_game_waiting_input = false;
    memory_input_index = 0;
    clear_memory_measure_highlight();
    update_memory_measure();
    status(memory_listen_text());
    if (host_.set_duration_text) host_.set_duration_text(memory_progress_text());
    buttons();
    timer_.wait(settings_.demo_start_delay, [this, run] { play_memory_step(run, 0); });
}

// Plays note i and schedules itself with i + 1. For a passage of two notes it runs with i = 0, 1
// and 2, and the last call, past the end, opens the player's turn.
void MelodyMemoryGame::play_memory_step(const engine::RunToken& run, int i) {
    if (!memory_run_is_current(run)) return;
    const std::vector<std::string> passage = current_memory_passage_notes();
    if (i >= int(passage.size())) {
        memory_game_playing_demo = false;
        memory_game_waiting_input = true;
        memory_input_index = 0;
        clear_memory_measure_highlight();
        update_memory_measure();
        status(text("dictaphone.memory.your_turn", "À toi"));
        buttons();
        return;
    }
    const bool last = i + 1 >= int(passage.size());
    play_demo_note(passage[size_t(i)], i, last, false, run,
                   [this, run, i] { play_memory_step(run, i + 1); });
}

// Compares one press with the expected note. With a passage of three, correct presses move the
// index from 0 to 3, and reaching 3 completes the passage.
void MelodyMemoryGame::handle_memory_input(const std::string& id) {
    if (!memory_game_active || !memory_game_waiting_input) return;
    const std::vector<std::string> notes = current_memory_notes();
    // Guards the access below; with no melody the list is empty and the press is dropped.
    if (memory_input_index < 0 || memory_input_index >= int(notes.size())) return;
    const std::string& expected = notes[size_t(memory_input_index)];
    if (id != expected) {
        miss_memory_note(id, memory_runs.token());
        return;
    }
    set_memory_measure_highlight(memory_input_index, "played");
    ++memory_input_index;
    if (memory_input_index >= memory_sequence_length)
        complete_memory_passage(memory_runs.token());
    else
        status(text("dictaphone.memory.continue", "Continue"));
}

// Flashes the passage's keys, then either lengthens the passage or moves to the next tune.
void MelodyMemoryGame::complete_memory_passage(const engine::RunToken& run) {
    if (!memory_run_is_current(run)) return;
    // Closes the turn at once, so further presses during the flash cannot be judged against an
    // index past the passage.
    memory_game_waiting_input = false;
    status(text("dictaphone.memory.bravo", "Bravo !"));
    buttons();
    const std::vector<std::string> passage = current_memory_passage_notes();
    if (host_.set_key_highlight)
        for (const std::string& id : passage) host_.set_key_highlight(id, "success");
    timer_.wait(settings_.success_flash, [this, run] {
        // The flash is removed even if the run has ended, otherwise its keys could stay lit. As
        // this clears all keys, a note that a newer run is demonstrating gets its light back
        // below.
        clear_keys();
        if (!memory_run_is_current(run)) {
            relight_demonstrated_key();
            return;
        }
        const int total = int(current_memory_notes().size());
        // A tune of five notes is asked for at lengths 1, 2, 3, 4 and 5; success at 5 falls
        // through to the completed-tune branch.
        if (memory_sequence_length < total) {
            ++memory_sequence_length;
            // No check is needed in this callback, because play_memory_prompt tests the run first.
            timer_.wait(settings_.pause_before_longer, [this, run] { play_memory_prompt(run); });
            return;
        }
        status(text("dictaphone.memory.complete", "Morceau complet !"));
        timer_.wait(settings_.pause_after_tune, [this, run] {
            if (!memory_run_is_current(run)) return;
            const int count = int(melodies_.size());
            // Tunes follow in list order here, without a random draw, and wrap: after index 2 of
            // three comes 0. The zero count is tested to avoid a modulo by zero.
            memory_melody_index = count > 0 ? (memory_melody_index + 1) % count : 0;
            memory_sequence_length = 1;
            play_memory_prompt(run);
        });
    });
}

// Shows the mistake for a while, then replays the same passage. The length is left alone, so a
// miss costs no progress beyond the current repetition.
void MelodyMemoryGame::miss_memory_note(const std::string& pressed, const engine::RunToken& run) {
    if (!memory_run_is_current(run)) return;
    memory_game_waiting_input = false;
    status(text("dictaphone.memory.listen_again", "On réécoute"));
    if (host_.set_key_highlight) host_.set_key_highlight(pressed, "miss");
    // The index still points at the note that was expected, so the measure marks that one and adds
    // the wrongly pressed note after it.
    set_memory_measure_highlight(memory_input_index, "miss", pressed);
    buttons();
    timer_.wait(settings_.miss_shown, [this, pressed, run] {
        if (host_.set_key_highlight) host_.set_key_highlight(pressed, "");
        // Resets the highlight without redrawing; the marks stay on screen until the next update
        // of the measure, normally the one in play_memory_prompt.
        clear_memory_measure_highlight();
        if (!memory_run_is_current(run)) {
            relight_demonstrated_key();
            return;
        }
        timer_.wait(settings_.pause_after_miss, [this, run] { play_memory_prompt(run); });
    });
}

// With no melodies it returns before touching a recording or replay. The running game is stopped
// before the preview becomes active, because stopping resets the duration line and measure that
// the preview then fills.
void MelodyMemoryGame::play_current_melody_full() {
    if (melodies_.empty()) return;
    if (host_.discard_recording) host_.discard_recording();
    if (memory_game_active) stop_memory_game();
    stop_melody_preview();
    if (host_.stop_playback) host_.stop_playback();
    silence();
    const engine::RunToken run = preview_runs.start();
    melody_preview_active = true;
    clear_memory_measure_highlight();
    update_memory_measure();
    status(text("dictaphone.memory.play_full", "Je te la joue") + " - " + memory_title());
    if (host_.set_duration_text)
        host_.set_duration_text(full_melody_progress_text(0, int(current_memory_notes().size())));
    buttons();
    timer_.wait(settings_.demo_start_delay, [this, run] { play_full_melody_step(run, 0); });
}

// Same stepping as the game's demonstration, but over the whole tune. The counter shows the note
// being played, so the first of eight reads "1 / 8". The call past the last note leaves a pause
// before finishing.
void MelodyMemoryGame::play_full_melody_step(const engine::RunToken& run, int i) {
    if (!melody_preview_run_is_current(run)) return;
    const std::vector<std::string> notes = current_memory_notes();
    const int total = int(notes.size());
    if (i >= total) {
        timer_.wait(settings_.pause_after_preview, [this, run] { finish_preview(run); });
        return;
    }
    if (host_.set_duration_text) host_.set_duration_text(full_melody_progress_text(i + 1, total));
    play_demo_note(notes[size_t(i)], i, i + 1 >= total, true, run,
                   [this, run, i] { play_full_melody_step(run, i + 1); });
}

void MelodyMemoryGame::finish_preview(const engine::RunToken& run) {
    if (!melody_preview_run_is_current(run)) return;
    // Cleared before the measure update so that the line is hidden; the title then replaces the
    // note count.
    melody_preview_active = false;
    clear_keys();
    demo_lit_note_.clear();
    clear_memory_measure_highlight();
    update_memory_measure();
    status(text("dictaphone.memory.complete", "Morceau complet !"));
    if (host_.set_duration_text) host_.set_duration_text(memory_title());
    buttons();
}

// Callers use this without asking whether a preview runs. The early return keeps an idle call from
// clearing key lights or cutting off sounding notes.
void MelodyMemoryGame::stop_melody_preview() {
    if (!melody_preview_active) return;
    preview_runs.cancel();
    melody_preview_active = false;
    clear_keys();
    demo_lit_note_.clear();
    clear_memory_measure_highlight();
    update_memory_measure();
    silence();
    buttons();
}

// Marks one note of the measure line and redraws it at once; index -1 with an empty state marks
// none. The pressed note matters for the "miss" state.
void MelodyMemoryGame::set_memory_measure_highlight(int index, const std::string& state,
                                                    const std::string& pressed) {
    memory_measure_highlight_index = index;
    memory_measure_highlight_state = state;
    memory_measure_played_note = pressed;
    update_memory_measure();
}

void MelodyMemoryGame::clear_memory_measure_highlight() {
    memory_measure_highlight_index = -1;
    memory_measure_highlight_state.clear();
    memory_measure_played_note.clear();
}

// Builds the marked-up line: the whole tune during a preview, just the current passage during a
// game, so later notes stay hidden. With index 1 and state "demo", the second note is bold in the
// highlight colour and the others stay plain.
std::string MelodyMemoryGame::memory_measure_text() const {
    if (!memory_game_active && !melody_preview_active) return "";
    const std::vector<std::string> shown =
        melody_preview_active ? current_memory_notes() : current_memory_passage_notes();
    std::string out = "[center][b]" + text("dictaphone.memory.measure", "Mesure") + "[/b]  ";
    for (size_t i = 0; i < shown.size(); ++i) {
        std::string name = label_for_note_id(shown[i]);
        std::string color = kNoteColor;
        if (int(i) == memory_measure_highlight_index) {
            if (memory_measure_highlight_state == "miss") {
                color = kMissColor;
            } else {
                color = kHighlightColor;
                name = "[b]" + name + "[/b]";
            }
        }
        out += (i ? "  [color=" : "[color=") + color + "]" + name + "[/color]";
    }
    // A miss appends a cross and the pressed note's label, letting the player compare it with the
    // expected one coloured above.
    if (memory_measure_highlight_state == "miss" && !memory_measure_played_note.empty())
        out += std::string("  [color=") + kMissColor + "]\u2715 " +
               label_for_note_id(memory_measure_played_note) + "[/color]";
    return out + "[/center]";
}

// Visibility follows the two mode flags, so callers change those first and then call this.
void MelodyMemoryGame::update_memory_measure() {
    if (!host_.set_measure) return;
    const bool visible = memory_game_active || melody_preview_active;
    host_.set_measure(visible, visible ? memory_measure_text() : std::string());
}

}  // namespace pelko::fun_dictaphone
