// The melody memory game and the whole-tune preview, driven on game time with a recording host.
#include <gtest/gtest.h>

#include <map>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/minigames/fun_dictaphone/melody_memory_game.h"
#include "game/minigames/fun_dictaphone/memory_melodies.h"

namespace {

using pelko::fun_dictaphone::MelodyMemoryGame;
using pelko::fun_dictaphone::MemoryMelody;

// Drives the melody game on its own clock and checks what it tells its host. The fixture gives the
// game callbacks that write sounds, key looks and texts into plain fields; a test presses a button
// or key, advances the time and then reads those fields. Steps fall due only inside advance, so
// times can be compared to a hundredth of a second. The two table tests need no game, and the rest
// go through demonstration, the child's turn, misses, restarts, stopping and the preview. Tests
// with a table of their own build a second game whose callbacks write into the same fields.
struct Sound {
    std::string id;
    double frequency;
    double velocity;
    // Read from the fixture's own game even when a second game made the sound. Where only a second
    // game is advanced this stays at 0, and just the order of the sounds means anything.
    double at;
};

class MemoryGameTest : public ::testing::Test {
  protected:
    // The game receives the address of rng, seeded with 7, so its random picks repeat from run to
    // run.
    MemoryGameTest() : game(make_host()) { game.set_rng(&rng); }

    pelko::fun_dictaphone::MelodyMemoryHost make_host() {
        pelko::fun_dictaphone::MelodyMemoryHost h;
        h.start_note_sound = [this](const std::string& id, double f, double v) {
            sounds.push_back({id, f, v, game.time()});
        };
        h.release_note_sound = [this](const std::string& id) { releases.push_back(id); };
        h.stop_note_samples = [this] { ++sample_stops; };
        h.clear_voices = [this] { ++voice_clears; };
        h.set_status = [this](const std::string& s) { status = s; };
        h.set_duration_text = [this](const std::string& s) { duration = s; };
        h.set_duration_seconds = [this](double s) {
            // Shares one string with the text callback; the prefix tells which of the two wrote
            // last. The cast drops the fraction, so 0.9 s would also read "seconds:0".
            duration = "seconds:" + std::to_string(int(s));
        };
        h.set_key_highlight = [this](const std::string& id, const std::string& state) {
            // An entry such as "C4=demo" is a key being lit, and an empty state, "C4=", is that
            // key put back to plain. Order matters, because tests read the last entry or replay
            // the whole list.
            lit.push_back(id + "=" + state);
        };
        h.clear_key_highlights = [this] { lit.push_back("clear"); };
        h.set_measure = [this](bool visible, const std::string& text) {
            measure_visible = visible;
            measure = text;
        };
        h.discard_recording = [this] { ++recording_discards; };
        h.stop_playback = [this] { ++playback_stops; };
        h.is_in_tree = [this] { return in_tree; };
        return h;
    }

    /// Advances to the child's turn, failing when it does not come.
    void until_waiting(double limit = 30.0) {
        // Steps of 0.01 s mean the turn is noticed at most one step late. The limit counts game
        // time, so a game that never hands over ends the loop instead of hanging the test.
        for (double t = 0; t < limit && !game.memory_game_waiting_input; t += 0.01)
            game.advance(0.01);
        // A fatal assertion in a helper leaves only the helper: the calling test still runs its
        // next lines.
        ASSERT_TRUE(game.memory_game_waiting_input);
    }
    /// Plays back the current passage right.
    void play_passage() {
        // The frequency is 0 on purpose: a press is judged by its note id, so the passage still
        // counts as right.
        for (const std::string& id : game.current_memory_passage_notes()) game.on_note_down(id, 0);
    }

    engine::Random rng{7};
    std::vector<Sound> sounds;
    std::vector<std::string> releases, lit;
    int sample_stops = 0, voice_clears = 0, recording_discards = 0, playback_stops = 0;
    std::string status, duration, measure;
    bool measure_visible = false, in_tree = true;
    // Declared last so that the fields its callbacks write, and the random source it points to,
    // are built before it and destroyed after it.
    MelodyMemoryGame game;
};

// Pins the number of rows and the notes in each row, so adding, dropping or reordering a tune
// means changing the numbers here too.
TEST(MemoryMelodies, TableIsSoundAndTimed) {
    const auto& rows = pelko::fun_dictaphone::memory_melodies();
    ASSERT_EQ(rows.size(), 31u);
    const std::vector<size_t> counts = {14, 25, 11, 25, 11, 14, 14, 13, 13, 10, 12,
                                        17, 15, 13, 12, 14, 13, 12, 13, 20, 13, 11,
                                        12, 14, 12, 15, 11, 11, 8,  10, 13};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].notes.size(), counts[i]) << rows[i].id;
        EXPECT_EQ(rows[i].title_key, "dictaphone.melody." + rows[i].id);
    }
    engine::LogCapture capture;
    EXPECT_EQ(pelko::fun_dictaphone::validate_memory_melodies(rows), 0);
    EXPECT_EQ(rows[0].title, "Frère Jacques");
    EXPECT_EQ(rows[3].notes[19], "AS4");
    // The sounding part and the gap split each note 0.85 to 0.15. Here 0.53125 + 0.09375 = 0.625 s
    // for the first note; note 10 sounds twice as long, 1.0625 s, so it lasts 1.25 s in all.
    EXPECT_DOUBLE_EQ(pelko::fun_dictaphone::memory_note_on_seconds(rows[0], 0), 0.53125);
    EXPECT_DOUBLE_EQ(pelko::fun_dictaphone::memory_note_gap_seconds(rows[0], 0), 0.09375);
    EXPECT_DOUBLE_EQ(pelko::fun_dictaphone::memory_note_on_seconds(rows[0], 10), 1.0625);
    EXPECT_NEAR(pelko::fun_dictaphone::memory_note_on_seconds(rows[3], 1), 0.145, 0.001);
    EXPECT_NEAR(pelko::fun_dictaphone::memory_note_gap_seconds(rows[3], 1), 0.026, 0.001);
}

TEST(MemoryMelodies, FaultyRowsWarnAndFallBack) {
    // Holds one fault of each kind: three notes against two beats, a tempo of 0, an unknown note
    // and a negative beat. The validator returns the number of faults, and each one also gives a
    // warning.
    MemoryMelody bad{"bad", "dictaphone.melody.bad", "Bad", 0, {"C4", "H2", "D4"}, {1, -0.5}};
    // Has to exist before the validator runs, or the warnings would not be recorded.
    engine::LogCapture capture;
    EXPECT_EQ(pelko::fun_dictaphone::validate_memory_melodies({bad}), 4);
    EXPECT_EQ(capture.count(engine::LogLevel::Warning), 4u);
    for (const char* line :
         {"Melody 'bad' has 3 notes but 2 beats.", "Melody 'bad' has invalid bpm: 0.",
          "Melody 'bad' uses unknown note: H2.", "Melody 'bad' has invalid beat at index 1: -0.5."})
        EXPECT_TRUE(capture.contains(engine::LogLevel::Warning, line)) << line;
    EXPECT_DOUBLE_EQ(pelko::fun_dictaphone::melody_bpm(bad), 90.0);
    // A bad beat and a missing beat both count as 1: index 1 holds -0.5 and index 2 lies past the
    // end of the list. With the fallback tempo of 90, a one-beat note lasts 60 / 90 = 0.667 s.
    EXPECT_DOUBLE_EQ(pelko::fun_dictaphone::melody_note_beat(bad, 1), 1.0);
    EXPECT_DOUBLE_EQ(pelko::fun_dictaphone::melody_note_beat(bad, 2), 1.0);
    EXPECT_DOUBLE_EQ(pelko::fun_dictaphone::melody_note_duration_seconds(bad, 0), 60.0 / 90.0);
}

TEST_F(MemoryGameTest, LearnFirstVisitDemonstratesAndAcceptsC4) {
    game.on_learn_melody_pressed();
    EXPECT_EQ(status, "On apprend - Frère Jacques");
    EXPECT_EQ(duration, "Frère Jacques  1 / 14");
    EXPECT_TRUE(measure_visible);
    EXPECT_EQ(measure, "[center][b]Mesure[/b]  [color=#573b1d]Do[/color][/center]");
    EXPECT_EQ(recording_discards, 1);
    EXPECT_EQ(playback_stops, 1);
    // The first note is due 0.2 s after the start, so 0.19 s is still silent and 0.21 s is not.
    // The sound is stamped with 0.2, the moment it was due, and not with the end of the advance.
    game.advance(0.19);
    EXPECT_TRUE(sounds.empty());
    game.advance(0.02);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].id, "C4");
    EXPECT_NEAR(sounds[0].at, 0.2, 1e-9);
    EXPECT_DOUBLE_EQ(sounds[0].velocity, 0.82);
    EXPECT_DOUBLE_EQ(sounds[0].frequency, 261.63);
    EXPECT_EQ(lit.back(), "C4=demo");
    EXPECT_NE(measure.find("[color=#9b5d00][b]Do[/b][/color]"), std::string::npos);
    // C4 starts at 0.2 and sounds for 0.53125 s, so it ends at 0.73125. The clock now stands at
    // 0.73, just before that, and the next step takes it to 0.75.
    game.advance(0.52);
    EXPECT_TRUE(game.memory_game_playing_demo);
    game.advance(0.02);
    EXPECT_EQ(releases, std::vector<std::string>{"C4"});
    EXPECT_EQ(lit.back(), "C4=");
    // The turn comes with the last note-off, without waiting for the 0.09375 s gap that would end
    // at 0.825.
    EXPECT_TRUE(game.memory_game_waiting_input);
    EXPECT_EQ(status, "À toi");
    game.on_note_down("C4", 261.63);
    EXPECT_EQ(status, "Bravo !");
    // The child's notes sound at full velocity and demonstrated ones at 0.82, which lets later
    // tests tell the two apart in the list of sounds.
    EXPECT_DOUBLE_EQ(sounds.back().velocity, 1.0);
}

TEST_F(MemoryGameTest, PassagesGrowAndNextDemoStartsAfterPauses) {
    game.start_memory_game();
    for (int n = 1; n <= 3; ++n) {
        until_waiting();
        EXPECT_EQ(game.memory_sequence_length, n);
        const size_t before = sounds.size();
        play_passage();
        EXPECT_EQ(status, "Bravo !");
        const double done = game.time();
        // Drops all that sounded before the child played. Entries 0 to n - 1 are then the child's
        // own presses and entry n is the first note of the next demonstration.
        sounds.erase(sounds.begin(), sounds.begin() + std::ptrdiff_t(before));
        for (int i = 0; i < 400 && sounds.size() <= size_t(n); ++i) game.advance(0.005);
        ASSERT_GT(sounds.size(), size_t(n));
        // Measured from the last right press to the next first note. The tolerance is just over
        // one 0.005 s step.
        EXPECT_NEAR(sounds[size_t(n)].at - done, 0.82, 0.006);
        EXPECT_EQ(sounds[size_t(n)].id, "C4");  // demonstrations start from the first note
    }
    EXPECT_EQ(duration, "Frère Jacques  4 / 14");
}

TEST_F(MemoryGameTest, PartialPassageShowsContinueAndMeasureHighlight) {
    game.start_memory_game();
    // Set before the first note falls due at 0.2 s, so the demonstration already has three notes
    // and the shorter passages are skipped.
    game.memory_sequence_length = 3;
    until_waiting();
    game.memory_sequence_length = 3;
    game.on_note_down("C4", 0);
    game.on_note_down("D4", 0);
    EXPECT_EQ(status, "Continue");
    // The highlight stays on the note just played, Ré, and does not move ahead to the one expected
    // next.
    EXPECT_EQ(measure,
              "[center][b]Mesure[/b]  [color=#573b1d]Do[/color]  [color=#9b5d00][b]Ré[/b][/color]  "
              "[color=#573b1d]Mi[/color][/center]");
}

TEST_F(MemoryGameTest, MissShowsRedAndReplaysSamePassage) {
    game.start_memory_game();
    game.memory_sequence_length = 5;
    until_waiting();
    game.on_note_down("C4", 0);
    game.on_note_down("D4", 0);
    game.on_note_down("G4", 0);  // the third note is E4
    EXPECT_EQ(status, "On réécoute");
    EXPECT_EQ(lit.back(), "G4=miss");
    // Both sides of the mistake are red: the expected Mi in its place, and the wrong Sol added
    // after the passage with a cross.
    EXPECT_EQ(measure,
              "[center][b]Mesure[/b]  [color=#573b1d]Do[/color]  [color=#573b1d]Ré[/color]  "
              "[color=#c72c23]Mi[/color]  [color=#573b1d]Do[/color]  [color=#573b1d]Do[/color]  "
              "[color=#c72c23]\u2715 Sol[/color][/center]");
    EXPECT_FALSE(game.memory_game_waiting_input);
    game.on_note_down("A4", 0);  // a pause: sounds and shows the note
    EXPECT_EQ(status, "Note La");
    const size_t before = sounds.size();
    const double missed = game.time();
    // The miss look lasts 0.42 s, so at 0.43 the key is plain again. The clock then goes on to
    // 0.73, past the 0.3 s pause that ends at 0.72, and the listening status is back.
    game.advance(0.43);
    EXPECT_EQ(lit.back(), "G4=");
    EXPECT_EQ(game.memory_measure_highlight_index, -1);
    game.advance(0.3);
    EXPECT_EQ(status, "Écoute - Frère Jacques");
    until_waiting();
    EXPECT_EQ(game.memory_sequence_length, 5);
    std::vector<std::string> replayed;
    for (size_t i = before; i < sounds.size(); ++i)
        if (sounds[i].velocity == 0.82) replayed.push_back(sounds[i].id);
    EXPECT_EQ(replayed, (std::vector<std::string>{"C4", "D4", "E4", "C4", "C4"}));
    // The first replayed note comes after 0.42 s of miss look, 0.3 s of pause and the usual 0.2 s
    // before a demonstration: 0.92 s in all.
    EXPECT_NEAR(sounds[before].at - missed, 0.42 + 0.3 + 0.2, 1e-6);
}

TEST_F(MemoryGameTest, KeysDuringDemoAreNeitherJudgedNorShown) {
    game.start_memory_game();
    game.advance(0.25);
    ASSERT_TRUE(game.memory_game_playing_demo);
    game.on_note_down("B4", 0);
    EXPECT_EQ(status, "Écoute - Frère Jacques");
    EXPECT_EQ(sounds.back().id, "B4");
    EXPECT_EQ(game.memory_input_index, 0);
}

// A tune with two notes and one with a single note go through both endings: moving on to the next
// row with the passage back to one note, and returning from the last row to the first.
TEST_F(MemoryGameTest, WholeTuneMovesToNextRowAndWrapsAfterLast) {
    std::vector<MemoryMelody> rows = {
        {"a", "dictaphone.melody.a", "Aa", 120, {"C4", "D4"}, {1, 1}},
        {"b", "dictaphone.melody.b", "Bb", 120, {"E4"}, {1}},
    };
    MelodyMemoryGame small(make_host(), {}, rows);
    small.start_memory_game();
    // The fixture's until_waiting advances only its own game, so the second game needs this loop,
    // capped at 10 s of its time.
    auto wait_turn = [&] {
        for (int i = 0; i < 1000 && !small.memory_game_waiting_input; ++i) small.advance(0.01);
        ASSERT_TRUE(small.memory_game_waiting_input);
    };
    wait_turn();
    small.on_note_down("C4", 0);
    wait_turn();
    small.on_note_down("C4", 0);
    small.on_note_down("D4", 0);
    // Just past the 0.28 s success flash, after which the status for a finished tune replaces the
    // one for a right passage.
    small.advance(0.3);
    EXPECT_EQ(status, "Morceau complet !");
    wait_turn();
    EXPECT_EQ(small.memory_melody_index, 1);
    EXPECT_EQ(small.memory_sequence_length, 1);
    small.on_note_down("E4", 0);
    wait_turn();
    EXPECT_EQ(small.memory_melody_index, 0);
}

TEST_F(MemoryGameTest, RestartCancelsOlderRun) {
    game.start_memory_game();
    game.advance(0.3);  // C4 demonstrating
    const uint64_t run = game.memory_runs.current();
    game.on_learn_melody_pressed();
    // Each start takes a new run number, and steps still waiting from an older run can be told
    // apart by it.
    EXPECT_EQ(game.memory_runs.current(), run + 1);
    const size_t sounded = sounds.size();
    game.advance(0.15);  // the old note-off would fall here
    EXPECT_TRUE(releases.empty());
    EXPECT_EQ(sounds.size(), sounded);
    // The second run began at 0.3 s, so its first note is due at 0.5: nothing new has sounded at
    // 0.45, and exactly one more note at 0.55.
    game.advance(0.1);
    EXPECT_EQ(sounds.size(), sounded + 1);  // only the new run's C4
}

// A restart cancels the game steps of the old run but not the duty to put its keys back; otherwise
// a red or flashing key would stay lit.
TEST_F(MemoryGameTest, CancelledMissAndFlashStillTidyTheirKeys) {
    game.start_memory_game();
    until_waiting();
    game.on_note_down("A4", 0);  // wrong: the first note is C4
    game.on_learn_melody_pressed();
    // Emptied after the restart, so that the entry found below comes from the delayed tidy-up and
    // not from the restart itself. The search covers the whole list, as the new demonstration
    // lights keys in the meantime.
    lit.clear();
    game.advance(0.43);
    EXPECT_NE(std::find(lit.begin(), lit.end(), "A4="), lit.end());
    until_waiting();
    game.on_note_down("C4", 0);  // right: the success flash lights the passage
    game.on_learn_melody_pressed();
    lit.clear();
    game.advance(0.29);
    EXPECT_NE(std::find(lit.begin(), lit.end(), "clear"), lit.end());
    EXPECT_EQ(game.memory_sequence_length, 1);  // the old run did not lengthen the new one
}

TEST_F(MemoryGameTest, StopEndsEverythingAndKeepsTune) {
    game.memory_melody_index = 4;
    game.start_memory_game();
    game.advance(0.3);
    game.stop_memory_game();
    EXPECT_FALSE(game.memory_game_active);
    EXPECT_FALSE(measure_visible);
    EXPECT_EQ(measure, "");
    EXPECT_EQ(duration, "seconds:0");
    EXPECT_EQ(lit.back(), "clear");
    // One clearing for the start and one for the stop is the least expected; more are allowed.
    EXPECT_GE(voice_clears, 2);
    const size_t sounded = sounds.size();
    game.advance(5.0);
    EXPECT_EQ(sounds.size(), sounded);
    EXPECT_EQ(game.memory_melody_index, 4);
    // With no game running a key is free play: it is named in the status and not judged.
    game.on_note_down("C4", 0);
    EXPECT_EQ(status, "Note Do");
}

TEST_F(MemoryGameTest, LeavingTheTreeEndsPendingSteps) {
    game.start_memory_game();
    // Changed before the first step is due at 0.2 s. Pending steps ask the host whether it is
    // still in the tree, so none of them sounds a note.
    in_tree = false;
    game.advance(2.0);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(MemoryGameTest, RandomTuneIsNeverTheCurrentOne) {
    // Of 31 tunes, a pick that could repeat the current one would do so at least once in 50
    // presses about four times in five.
    for (int i = 0; i < 50; ++i) {
        const int before = game.memory_melody_index;
        game.on_game_pressed();
        EXPECT_NE(game.memory_melody_index, before);
        EXPECT_GE(game.memory_melody_index, 0);
        EXPECT_LT(game.memory_melody_index, 31);
    }
    MelodyMemoryGame one(make_host(), {}, {pelko::fun_dictaphone::memory_melodies()[0]});
    // Index 5 is out of range for a table of one row. The pick has to land on 0, since there is no
    // other tune to choose.
    one.memory_melody_index = 5;
    one.choose_random_memory_melody();
    EXPECT_EQ(one.memory_melody_index, 0);
}

TEST_F(MemoryGameTest, PreviewPlaysWholeTuneThenIdles) {
    std::vector<MemoryMelody> rows = {
        {"a", "dictaphone.melody.a", "Aa", 60, {"C4", "G4", "A4"}, {1, 0.5, 1}}};
    MelodyMemoryGame p(make_host(), {}, rows);
    p.start_memory_game();
    p.on_play_melody_pressed();
    // The preview and the game exclude each other: starting either one ends the other.
    EXPECT_FALSE(p.memory_game_active);
    EXPECT_TRUE(p.melody_preview_active);
    EXPECT_EQ(status, "Je te la joue - Aa");
    EXPECT_EQ(duration, "Aa  0 / 3");
    EXPECT_EQ(measure,
              "[center][b]Mesure[/b]  [color=#573b1d]Do[/color]  [color=#573b1d]Sol[/color]  "
              "[color=#573b1d]La[/color][/center]");
    sounds.clear();
    p.advance(0.2);
    p.on_note_down("B4", 0);  // sounds, not judged, status unchanged
    EXPECT_EQ(status, "Je te la joue - Aa");
    EXPECT_EQ(duration, "Aa  1 / 3");
    // Notes at 0.2, 0.2 + 1.0, 1.2 + 0.5; the last sounds 0.85 s, then 0.65 s of pause.
    p.advance(1.0 + 0.5 + 0.85 + 0.64);
    EXPECT_TRUE(p.melody_preview_active);
    p.advance(0.02);
    EXPECT_FALSE(p.melody_preview_active);
    std::vector<std::string> played;
    for (const Sound& s : sounds)
        if (s.velocity == 0.82) played.push_back(s.id);
    EXPECT_EQ(played, (std::vector<std::string>{"C4", "G4", "A4"}));
    EXPECT_EQ(status, "Morceau complet !");
    EXPECT_EQ(duration, "Aa");
    EXPECT_FALSE(measure_visible);
    EXPECT_EQ(p.memory_melody_index, 0);
}

TEST_F(MemoryGameTest, StartingGameStopsPreview) {
    game.on_play_melody_pressed();
    game.advance(0.5);
    game.start_memory_game();
    EXPECT_FALSE(game.melody_preview_active);
    EXPECT_TRUE(game.memory_game_active);
    // Only 0.05 s in, no note has sounded yet, but the demonstration flag is already set during
    // the 0.2 s before the first one.
    game.advance(0.05);
    EXPECT_TRUE(game.memory_game_playing_demo);
}

TEST(MemoryGameEmpty, EmptyTableIsHarmless) {
    // Neither callbacks nor rows are given, so each call has to cope with both being absent;
    // getting to the end without a crash is part of the result.
    MelodyMemoryGame g(pelko::fun_dictaphone::MelodyMemoryHost{}, {}, {});
    g.on_play_melody_pressed();
    EXPECT_FALSE(g.melody_preview_active);
    g.start_memory_game(true);
    g.advance(1.0);
    // The title is empty, which leaves just the two spaces that normally part it from the counts.
    EXPECT_EQ(g.memory_progress_text(), "  0 / 0");
    g.on_note_down("C4", 0);
}

}  // namespace

namespace {

/// The last look each key was given, from the recorded highlight calls.
std::map<std::string, std::string> key_looks(const std::vector<std::string>& lit) {
    std::map<std::string, std::string> looks;
    for (const std::string& e : lit) {
        if (e == "clear") {
            // A clear puts out every key at once, so looks given before it no longer count.
            looks.clear();
            continue;
        }
        const size_t eq = e.find('=');
        // Later entries overwrite earlier ones, and "C4=" leaves C4 with an empty look. A key that
        // was never mentioned also reads as empty through operator[].
        looks[e.substr(0, eq)] = e.substr(eq + 1);
    }
    return looks;
}

TEST_F(MemoryGameTest, AnOlderRunsTidyUpLeavesTheNewerDemonstrationLit) {
    struct Case {
        const char* what;
        bool miss;
        double restart_after;
        double tidy_up_at;
    };
    // The flash lasts 0.28 s and the miss 0.42 s; the new demonstration lights its first key
    // 0.2 s after the restart, so both tidy-ups fall while it is lit.
    for (const Case c :
         {Case{"success flash", false, 0.05, 0.28}, Case{"miss", true, 0.15, 0.42}}) {
        SCOPED_TRACE(c.what);
        game.on_learn_melody_pressed();
        until_waiting();
        if (c.miss) {
            // The wrong key must differ from the first note of the passage, so C4 stands in when
            // that note is itself B4.
            const std::string first = game.current_memory_passage_notes().front();
            game.on_note_down(first == "B4" ? "C4" : "B4", 0);
        } else {
            play_passage();
        }
        game.advance(c.restart_after);
        game.on_learn_melody_pressed();
        game.advance(0.22);  // the first note of the new run is lit
        const std::string shown = game.current_memory_passage_notes().front();
        ASSERT_EQ(key_looks(lit)[shown], "demo");
        // Brings the time since the old press to 0.02 s past its tidy-up. For the flash, 0.05 +
        // 0.22 + 0.03 = 0.30 against 0.28; for the miss, 0.15 + 0.22 + 0.07 = 0.44 against 0.42.
        game.advance(c.tidy_up_at - c.restart_after - 0.22 + 0.02);  // the older tidy-up
        EXPECT_EQ(key_looks(lit)[shown], "demo") << "the demonstrated key went dark";
        // Ends the run and forgets its looks, so the second case does not start with keys lit by
        // the first.
        game.stop_memory_game();
        lit.clear();
    }
}

}  // namespace
