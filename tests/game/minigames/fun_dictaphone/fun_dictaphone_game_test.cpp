// The music toy's screen and recorder, headless: enabling rules, layouts, lines, the capture
// and its take, the echo replay, permissions, keys during the memory game, leaving the tree.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/audio/audio_effect_record.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/log.h"
#include "game/minigames/fun_dictaphone/piano_sound_engine.h"
#include "tests/game/minigames/fun_dictaphone/toy_fixture.h"

namespace pelko_test {
namespace {

using pelko::fun_dictaphone::FunDictaphoneGame;
using pelko::fun_dictaphone::PianoSoundEngine;

/// Enabled state of Record, Game (with Other, Play, Learn), Replay, Clear and Stop.
struct Enabled {
    // enabled() and the expected values fill this by position, so changing the order here would
    // silently change what every brace list below means.
    bool record, game, replay, clear, stop;
};

// Reads the buttons as a child would find them. Game stands for four buttons, so the other three
// are checked against it here, and Back must be enabled whatever the state.
Enabled enabled(ToyFixture& f) {
    auto on = [&](const char* n) { return !f.button(n)->is_disabled(); };
    const bool game = on("GameButton");
    EXPECT_EQ(on("OtherMelodyButton"), game);
    EXPECT_EQ(on("PlayMelodyButton"), game);
    EXPECT_EQ(on("LearnMelodyButton"), game);
    EXPECT_TRUE(on("MenuButton"));
    return {on("RecordButton"), game, on("ReplayButton"), on("ClearButton"), on("StopButton")};
}

// Compares button by button rather than all at once, so a failure names both the state and the
// button that is wrong.
void expect_enabled(ToyFixture& f, Enabled want, const char* state) {
    const Enabled got = enabled(f);
    EXPECT_EQ(got.record, want.record) << state << ": Record";
    EXPECT_EQ(got.game, want.game) << state << ": Game";
    EXPECT_EQ(got.replay, want.replay) << state << ": Replay";
    EXPECT_EQ(got.clear, want.clear) << state << ": Clear";
    EXPECT_EQ(got.stop, want.stop) << state << ": Stop";
}

TEST_F(ToyFixture, EnablingRulesFollowEveryStateOfTheScreen) {
    open();
    expect_enabled(*this, {true, true, false, false, false}, "idle, no take");
    // The record button is a toggle: it stays pressed for as long as the capture runs, and the
    // next tap ends the capture.
    tap("RecordButton");
    EXPECT_TRUE(toy->is_recording());
    EXPECT_TRUE(button("RecordButton")->is_pressed());
    expect_enabled(*this, {true, false, false, true, true}, "capturing");
    run(1.0);
    tap("RecordButton");
    ASSERT_TRUE(toy->has_take());
    expect_enabled(*this, {true, true, true, true, false}, "idle, a take kept");
    tap("ReplayButton");
    EXPECT_TRUE(toy->playback_is_active());
    expect_enabled(*this, {true, true, true, true, true}, "replaying");
    run(1.2);  // the take ends by itself; the player's end applies the rules
    EXPECT_FALSE(toy->playback_is_active());
    expect_enabled(*this, {true, true, true, true, false}, "replay ended");

    // The take recorded above is kept on purpose, so that the waiting state can be checked once
    // with a take and once without.
    tap("LearnMelodyButton");
    ASSERT_TRUE(toy->memory().memory_game_playing_demo);
    expect_enabled(*this, {false, true, false, false, true}, "demonstrating");
    // Eight seconds are enough for the first demonstration to finish and the child's turn to
    // begin.
    run(8.0);
    ASSERT_TRUE(toy->memory().memory_game_waiting_input);
    expect_enabled(*this, {false, true, false, true, true}, "waiting, with a take");
    // Back to idle, then the take is dropped. The second lesson reaches the same waiting state,
    // and the only difference in the rules is that Clear is now disabled.
    tap("StopButton");
    tap("ClearButton");
    tap("LearnMelodyButton");
    run(8.0);
    ASSERT_TRUE(toy->memory().memory_game_waiting_input);
    expect_enabled(*this, {false, true, false, false, true}, "waiting, no take");
    // The right key ends the passage: between two passages REC is offered again.
    const auto notes = toy->memory().current_memory_passage_notes();
    // The notes were copied before the loop, so the list stays the same while the game moves on
    // with each key.
    for (const auto& id : notes) play_key(id);
    EXPECT_FALSE(toy->memory().memory_game_waiting_input);
    EXPECT_FALSE(toy->memory().memory_game_playing_demo);
    // Stop stays enabled between passages because the lesson is still running, although it neither
    // plays nor waits.
    expect_enabled(*this, {true, true, false, false, true}, "between passages");

    tap("PlayMelodyButton");
    ASSERT_TRUE(toy->memory().melody_preview_active);
    expect_enabled(*this, {false, true, false, false, true}, "preview");
}

TEST_F(ToyFixture, LayoutsFollowTheViewport) {
    struct Case {
        engine::Vector2 size;
        bool compact;
        double controls_width;
        int columns;
    };
    // At 800 high the change from compact to side by side falls exactly at 820 wide. Compact
    // controls take the width less 32: 819 gives 787 and 360 gives 328. The side-by-side widths
    // fit 30% held between 300 and 380: 1100 gives 330, 820 would give 246 and gets 300, 1280
    // would give 384 and gets 380. A 640x360 window is side by side although it is narrow, with
    // its own width of 285.
    const Case cases[] = {
        {{819, 800}, true, 787, 3},   {{820, 800}, false, 300, 2},  {{1000, 800}, false, 300, 2},
        {{1100, 800}, false, 330, 3}, {{1280, 800}, false, 380, 3}, {{360, 640}, true, 328, 3},
        {{640, 360}, false, 285, 2},
    };
    open();
    for (const Case& c : cases) {
        gui.viewport.set_size(c.size);
        gui.layout();
        const auto& l = toy->layout();
        EXPECT_EQ(l.compact, c.compact) << c.size.x;
        EXPECT_NEAR(l.controls.size.x, c.controls_width, 1e-9) << c.size.x;
        EXPECT_EQ(l.effect_columns, c.columns) << c.size.x;
    }
    gui.viewport.set_size({1280, 800});
    gui.layout();
    // 1280 less the 380 of the controls leaves 900, of which margins and gaps take 48.
    EXPECT_NEAR(toy->layout().keyboard.size.x, 852, 1e-9);
    EXPECT_NEAR(toy->layout().keyboard.size.y, 680, 1e-9);
    const engine::Rect2 c4 = toy->key_button("C4")->get_rect();
    const engine::Rect2 cs4 = toy->key_button("CS4")->get_rect();
    EXPECT_NEAR(c4.size.x, 102.5 + 1, 1e-9);  // one pixel of overlap with the next key
    EXPECT_NEAR(toy->key_button("D4")->get_rect().position.x, 102.5, 1e-9);
    // The black key is 0.58 of a white one, 0.58 x 102.5 = 59.45, and begins half of that before
    // the edge between C and D, at 72.775, so it is centred on that edge. Its height is the same
    // share of the 648 px of the white keys: 0.58 x 648 = 375.84.
    EXPECT_NEAR(cs4.size.x, 59.45, 1e-9);
    EXPECT_NEAR(cs4.size.y, 375.84, 1e-9);
    EXPECT_NEAR(cs4.position.x, 102.5 - 0.29 * 102.5, 1e-9);
    // A black key is drawn over (and takes the touch before) its white neighbours.
    EXPECT_GT(toy->key_button("CS4")->get_index(), toy->key_button("C5")->get_index());

    // The measure line pushes the keys 62 px down and takes the space back when it hides.
    const double top = toy->key_button("C4")->get_global_rect().position.y;
    tap("LearnMelodyButton");
    gui.layout();
    EXPECT_NEAR(toy->key_button("C4")->get_global_rect().position.y, top + 62, 1e-9);
    tap("StopButton");
    gui.layout();
    // The line must give back exactly the space it took, or the keys would creep downwards with
    // each lesson.
    EXPECT_NEAR(toy->key_button("C4")->get_global_rect().position.y, top, 1e-9);
}

// Goes through tall, wide and phone-sized windows and compares real rectangles with the window and
// the scroll view, so a longer label or a bigger margin that pushes something out is caught.
TEST_F(ToyFixture, NoButtonIsCutAndTheTitleShowsAtEveryTargetSize) {
    open();
    const char* names[] = {"RecordButton",      "GameButton",        "ReplayButton",
                           "StopButton",        "OtherMelodyButton", "PlayMelodyButton",
                           "LearnMelodyButton", "ClearButton",       "EffectSimpleButton",
                           "EffectRobotButton"};
    for (engine::Vector2 size :
         {engine::Vector2(800, 1280), engine::Vector2(1024, 768), engine::Vector2(1280, 720),
          engine::Vector2(1920, 1080), engine::Vector2(360, 640)}) {
        const std::string at = std::to_string(int(size.x)) + "x" + std::to_string(int(size.y));
        gui.viewport.set_size(size);
        gui.layout();
        // Laid out twice so that sizes which depend on the result of the first pass have been
        // applied before they are measured.
        gui.layout();
        auto* scroll = dynamic_cast<engine::ScrollContainer*>(toy->find_child("ControlsScroll"));
        ASSERT_TRUE(scroll);
        const engine::Rect2 view = scroll->get_global_rect();
        EXPECT_LE(view.position.y + view.size.y, size.y) << at;
        // A scroll range of 0 means the content is no taller than its view, so no button has to be
        // scrolled to.
        EXPECT_EQ(scroll->get_max_scroll().y, 0.0) << at << ": everything fits";
        for (const char* name : names) {
            const engine::Rect2 r = button(name)->get_global_rect();
            EXPECT_GE(r.position.y, view.position.y - 1e-6) << name << " at " << at;
            EXPECT_LE(r.position.y + r.size.y, view.position.y + view.size.y + 1e-6)
                << name << " at " << at;
            // Only the 360 px window is under 600 wide and may use the lower height of 44; the
            // other sizes must keep 54.
            EXPECT_GE(r.size.y, size.x < 600 ? 44 : 54) << name << " at " << at;
        }
        // The toy's name stays in the header, inside the window.
        auto* title = dynamic_cast<engine::Control*>(toy->find_child("TitleLabel"));
        ASSERT_TRUE(title);
        EXPECT_TRUE(title->is_visible_in_tree()) << at;
        const engine::Rect2 t = title->get_global_rect();
        EXPECT_GE(t.position.x, 0) << at;
        EXPECT_GE(t.position.y, 0) << at;
        EXPECT_LE(t.position.x + t.size.x, size.x) << at;
        EXPECT_LE(t.position.y + t.size.y, size.y) << at;
        // A label narrower than its minimum size would have its text cut, even while it still lies
        // inside the window.
        EXPECT_GE(t.size.x, title->get_combined_minimum_size().x) << at;
        // The status line stays inside the window, however narrow.
        const engine::Rect2 status =
            dynamic_cast<engine::Control*>(toy->find_child("StatusLabel"))->get_global_rect();
        EXPECT_LE(status.position.x + status.size.x, size.x - 16) << at;
        EXPECT_GE(status.size.x, 150) << at;
        // The keys keep at least their least area, inside the window.
        auto* area = dynamic_cast<engine::Control*>(toy->find_child("KeyboardArea"));
        EXPECT_GE(area->get_rect().size.x, 160) << at;
        EXPECT_GE(area->get_rect().size.y, 140) << at;
        const engine::Rect2 keys = area->get_global_rect();
        EXPECT_LE(keys.position.y + keys.size.y, size.y) << at;
    }
}

TEST_F(ToyFixture, DurationLineAndNodesPlacedByTheScene) {
    // One decimal, rounded and not cut off: 3.44 gives 3.4 and 7.96 gives 8.0. A negative length
    // is shown as zero.
    EXPECT_EQ(FunDictaphoneGame::duration_text(3.44), "3.4 s");
    EXPECT_EQ(FunDictaphoneGame::duration_text(-1), "0.0 s");
    EXPECT_EQ(FunDictaphoneGame::duration_text(7.96), "8.0 s");

    // A record button the scene put elsewhere and a status line of the wrong kind.
    gui.viewport.set_size({1280, 800});
    // Built by hand instead of through open(), because the platform, the microphone and the placed
    // nodes must all be there before the toy enters the tree.
    auto made = std::make_unique<FunDictaphoneGame>();
    made->set_platform(platform);
    made->set_microphone(mic);
    auto* corner = made->add_new_child<engine::Control>();
    corner->set_name("Corner");
    auto* rec = corner->add_new_child<engine::Button>();
    rec->set_name("RecordButton");
    auto* wrong = made->add_new_child<engine::Button>();
    wrong->set_name("StatusLabel");
    // The pointer is taken before the move: afterwards the tree owns the toy and made is empty.
    toy = made.get();
    gui.tree.get_root()->add_child(std::move(made));
    step(1);
    // The button the scene placed is used where it stands, not replaced or moved, and still gets
    // its toggle mode and its sign.
    EXPECT_EQ(toy->find_child("RecordButton"), rec);
    EXPECT_EQ(rec->get_parent(), corner);
    EXPECT_TRUE(rec->is_toggle_mode());
    EXPECT_EQ(rec->get_text(), "●");
    // A Button had this name, which cannot serve as a status line. The toy has to supply a Label
    // of its own that is then found under the name.
    auto* status = dynamic_cast<engine::Label*>(toy->find_child("StatusLabel"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->get_text(), "Prêt à jouer");
    // Configured and connected once, like a built one.
    EXPECT_EQ(rec->toggled.connection_count(), 1u);
    // Setting the state from code goes through the same toggled signal as a tap, so it starts and
    // ends a real capture.
    rec->set_pressed(true);
    EXPECT_TRUE(toy->is_recording());
    run(0.5);
    rec->set_pressed(false);
    EXPECT_FALSE(toy->is_recording());
    EXPECT_EQ(toy->status_text(), "Son gardé");
}

TEST_F(ToyFixture, CapturesThatLeaveATakeAndCapturesThatLeaveNone) {
    open();
    // Pressed and released within a few hundredths of a second: nothing captured.
    tap("RecordButton");
    // Two frames are about 0.03 s, too little to count as a take.
    step(2);
    tap("RecordButton");
    EXPECT_FALSE(toy->has_take());
    EXPECT_EQ(toy->status_text(), "Aucun son capté");
    EXPECT_EQ(toy->duration_line(), "0.0 s");
    EXPECT_TRUE(button("ReplayButton")->is_disabled());

    // Left running, the capture ends by itself at eight seconds and keeps its take.
    tap("RecordButton");
    run(7.5);
    EXPECT_TRUE(toy->is_recording());
    EXPECT_EQ(toy->duration_line(), "7.5 s");
    // 7.5 s and 0.6 s make 8.1 s, just over the limit. The capture must then end without a tap,
    // and the button must come up by itself so that it does not show a recording that is over.
    run(0.6);
    EXPECT_FALSE(toy->is_recording());
    EXPECT_FALSE(toy->record_effect()->is_recording_active());
    EXPECT_FALSE(button("RecordButton")->is_pressed());
    EXPECT_EQ(toy->status_text(), "Son gardé");
    // The tolerance allows for the capture ending on a whole frame and not at exactly eight
    // seconds.
    EXPECT_NEAR(toy->take_seconds(), 8.0, 0.05);
    EXPECT_EQ(toy->duration_line(), "8.0 s");

    // Stop during a capture keeps it; a second, too short capture leaves none.
    tap("RecordButton");
    run(1.0);
    // Stop keeps the second of sound already captured, unlike Clear and Back further down.
    tap("StopButton");
    EXPECT_EQ(toy->status_text(), "Stop");
    EXPECT_TRUE(toy->has_take());
    EXPECT_EQ(toy->duration_line(), "1.0 s");
    tap("RecordButton");
    EXPECT_FALSE(toy->has_take()) << "a new capture drops the old take at once";
    // One frame of sound is too short, and the old take is already gone, so nothing is left to
    // replay.
    step(1);
    tap("RecordButton");
    EXPECT_FALSE(toy->has_take());

    // Clear and Back during a capture keep nothing.
    tap("RecordButton");
    // A full second would have been long enough for a take, so its absence comes from Clear and
    // not from a short capture.
    run(1.0);
    tap("ClearButton");
    EXPECT_FALSE(toy->has_take());
    EXPECT_FALSE(toy->is_recording());
    EXPECT_EQ(toy->status_text(), "Effacé");
    tap("RecordButton");
    run(1.0);
    // Back has to switch the recording effect off as well as drop the sound, since the effect sits
    // on an audio bus and not in the toy's own nodes. The toy is read right after the tap, which
    // relies on it still being in the tree here.
    tap("MenuButton");
    EXPECT_FALSE(toy->has_take());
    EXPECT_FALSE(toy->record_effect()->is_recording_active());
}

TEST_F(ToyFixture, EchoReplayPlaysThreeCopiesAndStopDropsTheWaitingOnes) {
    open();
    tap("RecordButton");
    run(1.0);
    tap("RecordButton");
    tap("EffectEchoButton");
    EXPECT_EQ(toy->status_text(), "Écho");
    tap("ReplayButton");
    EXPECT_EQ(toy->status_text(), "Lecture - Écho");
    auto* p0 = toy->playback_player(0);
    auto* p1 = toy->playback_player(1);
    auto* p2 = toy->playback_player(2);
    EXPECT_TRUE(p0->is_playing());
    // The copies step down from -1 dB to -11 dB and -17 dB, which is what makes them sound like an
    // echo and not like three equal voices.
    EXPECT_DOUBLE_EQ(p0->get_volume_db(), -1.0);
    EXPECT_FALSE(p1->is_playing());
    run(0.1);
    EXPECT_FALSE(p1->is_playing());
    run(0.1);  // 0.2 s
    EXPECT_TRUE(p1->is_playing());
    EXPECT_DOUBLE_EQ(p1->get_volume_db(), -11.0);
    EXPECT_FALSE(p2->is_playing());
    run(0.15);  // 0.35 s
    EXPECT_TRUE(p2->is_playing());
    EXPECT_DOUBLE_EQ(p2->get_volume_db(), -17.0);
    // Echo works by delay and volume alone; the pitch must stay at 1.0 on all three players.
    for (auto* p : {p0, p1, p2}) EXPECT_DOUBLE_EQ(p->get_pitch_scale(), 1.0);

    // An effect change retunes all three at once.
    tap("EffectHighButton");
    // The new pitch has to reach the players already sounding, and all three together, or the
    // copies would drift apart.
    for (auto* p : {p0, p1, p2}) EXPECT_DOUBLE_EQ(p->get_pitch_scale(), 1.36);

    // Stop within 0.32 s of a replay: no copy plays afterwards, also with echo chosen again.
    tap("EffectEchoButton");
    tap("ReplayButton");
    // At 0.1 s the first copy plays and the other two are still waiting. Stop has to cancel the
    // waiting ones too, not just silence what is heard.
    run(0.1);
    tap("StopButton");
    tap("EffectEchoButton");
    // Half a second passes both start times, so a copy that had survived the stop would be playing
    // by now.
    run(0.5);
    for (auto* p : {p0, p1, p2}) EXPECT_FALSE(p->is_playing());
    // The same for a game started during the wait.
    tap("ReplayButton");
    run(0.1);
    // Starting a game must cancel the waiting copies just as Stop does, or the echo would sound
    // over the melody.
    tap("GameButton");
    run(0.4);
    EXPECT_FALSE(p1->is_playing());
    EXPECT_FALSE(p2->is_playing());
}

TEST_F(ToyFixture, PermissionsAndAMissingCaptureDevice) {
    // The name is set before the toy is opened, so the toy sees an Android device from its first
    // moment.
    platform->name = "Android";
    open();
    tap("RecordButton");
    // Without the permission the press is undone: no capture runs and the button comes back up
    // while the question is put to the user.
    EXPECT_FALSE(toy->is_recording());
    EXPECT_FALSE(button("RecordButton")->is_pressed());
    EXPECT_EQ(toy->status_text(), "Autorise le micro puis REC");
    // The second tap is refused as well, but it must not bring the question up again.
    tap("RecordButton");
    ASSERT_EQ(platform->requests.size(), 1u) << "asked once per visit";
    EXPECT_EQ(platform->requests[0], "android.permission.RECORD_AUDIO");
    // No list offered at all counts as not granted.
    platform->granted.reset();
    tap("RecordButton");
    EXPECT_FALSE(toy->is_recording());
    // Once granted, the next tap records in the same visit, without opening the toy again and
    // without a further request.
    platform->granted = std::vector<std::string>{"android.permission.RECORD_AUDIO"};
    tap("RecordButton");
    EXPECT_TRUE(toy->is_recording());
    EXPECT_EQ(platform->requests.size(), 1u);
}

TEST_F(ToyFixture, DesktopNeverAsksAndADeadMicrophoneGivesNoSilentTake) {
    // Created before the toy opens, so that the warning is caught whenever it is written.
    engine::LogCapture log;
    open({1280, 800}, false);  // the real capture stream: the manual mixer opens no device
    tap("RecordButton");
    // The fixture's platform keeps its default name here, and the permission path must not run at
    // all.
    EXPECT_TRUE(platform->requests.empty());
    EXPECT_FALSE(toy->is_recording());
    EXPECT_FALSE(toy->has_take());
    EXPECT_FALSE(button("RecordButton")->is_pressed());
    EXPECT_EQ(toy->status_text(), "Enregistreur indisponible");
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "FunDictaphoneGame: micro indisponible"));
    // A capture that could not start has to be wound back fully; an effect left on would go on
    // recording with no button to show it.
    EXPECT_FALSE(toy->record_effect()->is_recording_active());
}

TEST_F(ToyFixture, KeysSoundButAreJudgedOnlyWhileTheChildPlays) {
    open();
    play_key("G4");
    EXPECT_EQ(toy->status_text(), "Note Sol");
    tap("LearnMelodyButton");
    ASSERT_TRUE(toy->memory().memory_game_playing_demo);
    const int length = toy->memory().memory_sequence_length;
    // If B4 were judged here it could change the length of the passage or the status line, so both
    // are compared after the press.
    play_key("B4");  // during the demonstration: sounds, never a miss
    EXPECT_EQ(toy->memory().memory_sequence_length, length);
    EXPECT_NE(toy->status_text(), "Note Si");
    run(8.0);
    ASSERT_TRUE(toy->memory().memory_game_waiting_input);
    const std::string first = toy->memory().current_memory_passage_notes().front();
    // Picks a key that is sure to be wrong: B4, unless the passage begins with B4, in which case
    // C4.
    const std::string wrong = first == "B4" ? "C4" : "B4";
    play_key(wrong);
    EXPECT_EQ(toy->key_state(wrong), "miss");
}

TEST_F(ToyFixture, KeysHeldByTwoFingersSoundTogether) {
    open();
    PianoSoundEngine& piano = toy->piano();
    gui.layout();
    // A point low on the white key, at 85% of its height, clear of the black keys that lie over
    // its upper part.
    auto at = [&](const char* id) {
        const engine::Rect2 r = toy->key_button(id)->get_global_rect();
        return engine::Vector2(r.position.x + r.size.x * 0.5, r.position.y + r.size.y * 0.85);
    };
    // Voices may already exist before the touches, so only the increase is counted.
    const size_t before = piano.synth().voices().size();
    // Two finger numbers, with the second finger going down before the first is lifted; with one
    // number the second press would not count as another finger.
    gui.touch(0, at("C4"), true);
    gui.touch(1, at("E4"), true);
    step(1);
    // Sampled notes ring on their own players, synthesised ones as voices: both count.
    const size_t voices = piano.synth().voices().size() - before;
    size_t sampled = 0;
    for (const char* id : {"C4", "E4"})
        for (auto* p : piano.sample_players(id)) sampled += p && p->is_playing() ? 1 : 0;
    // Each note may sound either way, depending on whether it has a sample, so only the sum is
    // fixed: two keys, two sounds.
    EXPECT_EQ(voices + sampled, 2u);
    gui.touch(0, at("C4"), false);
    gui.touch(1, at("E4"), false);
}

TEST_F(ToyFixture, LeavingDuringACaptureLeavesTheEffectOffAndTheNextVisitStartsClean) {
    open();
    tap("EffectRobotButton");
    tap("RecordButton");
    run(0.5);
    // Kept in a local because the toy is freed below, and the effect still has to be asked
    // afterwards whether it was switched off.
    auto effect = toy->record_effect();
    ASSERT_TRUE(effect->is_recording_active());
    gui.tree.get_root()->remove_child(toy);  // frees the toy
    toy = nullptr;
    EXPECT_FALSE(effect->is_recording_active());

    // The second visit shares the audio server with the first, which is where leftovers would
    // show. The take and the chosen effect, in contrast, must be back at their starting values.
    open();
    EXPECT_FALSE(toy->has_take());
    EXPECT_EQ(toy->active_effect_id(), "none");
    EXPECT_TRUE(button("EffectSimpleButton")->is_pressed());
    EXPECT_FALSE(button("EffectRobotButton")->is_pressed());
    int buses = 0;
    for (int i = 0; i < engine::AudioServer::get_bus_count(); ++i) {
        const std::string name = engine::AudioServer::get_bus_name(i);
        // Counts the buses by the prefix of their name. After two visits there must still be
        // three: the second visit uses the existing ones and does not add another set.
        if (name.rfind("FunDictaphone", 0) == 0) ++buses;
    }
    EXPECT_EQ(buses, 3);
    const int record = engine::AudioServer::get_bus_index(PianoSoundEngine::RECORD_BUS_NAME);
    int effects = 0;
    for (int i = 0; i < engine::AudioServer::get_bus_effect_count(record); ++i)
        effects += std::dynamic_pointer_cast<engine::AudioEffectRecord>(
                       engine::AudioServer::get_bus_effect(record, i))
                       ? 1
                       : 0;
    // A second recording effect on the bus would mean that each visit adds one, so exactly one may
    // remain.
    EXPECT_EQ(effects, 1);
}

TEST_F(ToyFixture, TheActiveEffectStaysPressedAndTooltipsFollowTheLanguage) {
    // The localisation node is in the tree before the toy opens, so the toy can follow it from the
    // start.
    auto* loc = gui.add<pelko::PelkoLocalization>();
    open();
    tap("EffectLowButton");
    // A toggle button would come up on its second press; the chosen effect must stay pressed, as
    // one effect is always active.
    tap("EffectLowButton");
    EXPECT_TRUE(button("EffectLowButton")->is_pressed());
    EXPECT_EQ(toy->status_text(), "Grave");
    // An unknown id must be ignored and leave the current effect in force, not clear it.
    toy->on_effect_pressed("disco");
    EXPECT_EQ(toy->active_effect_id(), "low");
    // Puts a passing message on the status line before the language changes, so that the check
    // below can tell whether it was rewritten.
    tap("RecordButton");
    const std::string fr = button("ReplayButton")->get_tooltip_text();
    auto* title = dynamic_cast<engine::Label*>(toy->find_child("TitleLabel"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->get_text(), "Dictaphone");
    loc->set_locale("sq");
    EXPECT_EQ(title->get_text(), "Diktofon");
    EXPECT_NE(button("ReplayButton")->get_tooltip_text(), fr);
    EXPECT_EQ(toy->status_text(), "Enregistrement…") << "the status line is not rewritten";
    // The sign on the button is a symbol and not a word, so it stays the same in both languages
    // while its tooltip changes.
    EXPECT_EQ(button("ReplayButton")->get_text(), "↺");
}

}  // namespace
}  // namespace pelko_test
