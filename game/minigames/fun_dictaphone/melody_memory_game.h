#pragma once
// The melody memory game and the whole-tune preview: the toy plays the first notes of a tune,
// the child plays them back, and each right passage adds a note. Run tokens cancel the
// pending steps of an older game or preview.
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/scene/run_counter.h"
#include "game/minigames/fun_dictaphone/melody_memory_host.h"
#include "game/minigames/fun_dictaphone/memory_melodies.h"
#include "game/minigames/fun_dictaphone/step_timer.h"

namespace pelko::fun_dictaphone {

struct MelodyMemorySettings {
    /// Pause before the first note of a demonstration or preview, seconds.
    double demo_start_delay = 0.2;
    /// Loudness of demonstrated notes.
    double demo_velocity = 0.82;
    /// Shortest sounding time of a demonstrated note, seconds.
    double min_note_on = 0.01;
    /// Keys of the passage lit after a right passage, seconds.
    double success_flash = 0.28;
    /// Pause after the flash before a longer passage, seconds.
    double pause_before_longer = 0.34;
    /// Pause after the flash once the whole tune was played back, seconds.
    double pause_after_tune = 0.86;
    /// Wrong key lit, seconds.
    double miss_shown = 0.42;
    /// Pause after a miss before the passage is played again, seconds.
    double pause_after_miss = 0.3;
    /// Pause after the preview's last note, seconds.
    double pause_after_preview = 0.65;
    /// Draws made to find another tune.
    int random_draws = 12;
    MelodyTimingSettings timing;
};

class MelodyMemoryGame {
  public:
    using Settings = MelodyMemorySettings;

    explicit MelodyMemoryGame(MelodyMemoryHost host, const Settings& settings = Settings{},
                              std::vector<MemoryMelody> melodies = memory_melodies());

    /// The generator that draws the random tune (the toy seeds its own at scene start).
    void set_rng(engine::Random* rng) { rng_ = rng; }
    /// Moves game time on; runs the steps that fall due.
    void advance(double seconds) { timer_.advance(seconds); }

    // Buttons.
    void on_game_pressed() { start_memory_game(true); }
    void on_other_melody_pressed() { start_memory_game(true); }
    void on_play_melody_pressed() { play_current_melody_full(); }
    void on_learn_melody_pressed();

    // Keys.
    /// Sounds the key, then judges it, ignores it or shows it on the status line.
    void on_note_down(const std::string& id, double frequency);
    void on_note_up(const std::string& id);

    void start_memory_game(bool randomize_melody = false);
    void stop_memory_game();
    void play_current_melody_full();
    void stop_melody_preview();
    /// The child's key while it is their turn.
    void handle_memory_input(const std::string& id);
    /// Start-up check of the tune table; the number of warnings.
    int validate() const { return validate_memory_melodies(melodies_); }
    void choose_random_memory_melody();

    std::string memory_title() const;
    std::string memory_progress_text() const;
    std::string full_melody_progress_text(int done, int total) const;
    std::string memory_listen_text() const;
    /// The rich text of the measure line as it would show now.
    std::string memory_measure_text() const;

    bool memory_game_active = false;
    bool memory_game_playing_demo = false;
    bool memory_game_waiting_input = false;
    /// One run per game started; a newer start or a stop supersedes the steps still waiting.
    engine::RunCounter memory_runs;
    int memory_melody_index = 0;
    int memory_sequence_length = 1;
    int memory_input_index = 0;
    int memory_measure_highlight_index = -1;
    std::string memory_measure_highlight_state;
    std::string memory_measure_played_note;
    bool melody_preview_active = false;
    /// The same for the whole-tune preview.
    engine::RunCounter preview_runs;

    const std::vector<MemoryMelody>& melodies() const { return melodies_; }
    const MemoryMelody* current_memory_data() const;
    std::vector<std::string> current_memory_passage_notes() const;
    double time() const { return timer_.now(); }

  private:
    bool memory_run_is_current(const engine::RunToken& run) const;
    bool melody_preview_run_is_current(const engine::RunToken& run) const;
    std::vector<std::string> current_memory_notes() const;
    void play_memory_prompt(const engine::RunToken& run);
    void play_memory_step(const engine::RunToken& run, int i);
    /// Sounds and lights note `index` of the tune, then runs `next` after its time and gap.
    void play_demo_note(const std::string& id, int index, bool last, bool preview,
                        const engine::RunToken& run, std::function<void()> next);
    void complete_memory_passage(const engine::RunToken& run);
    void miss_memory_note(const std::string& pressed, const engine::RunToken& run);
    void play_full_melody_step(const engine::RunToken& run, int i);
    void finish_preview(const engine::RunToken& run);
    void update_memory_measure();
    void set_memory_measure_highlight(int index, const std::string& state,
                                      const std::string& pressed = "");
    void clear_memory_measure_highlight();
    std::string text(const std::string& key, const std::string& fallback) const;
    void status(const std::string& s);
    void buttons();
    void clear_keys();
    void silence();
    /// Lights again the key a newer run is demonstrating, after an older run's tidy-up.
    void relight_demonstrated_key();

    MelodyMemoryHost host_;
    Settings settings_;
    std::vector<MemoryMelody> melodies_;
    engine::Random* rng_ = nullptr;
    StepTimer timer_;
    /// The key lit "demo" now, by whichever run; "" when none.
    std::string demo_lit_note_;
};

}  // namespace pelko::fun_dictaphone
