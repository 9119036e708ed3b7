/*
 * Drives a MusicManager through simulated time and checks its state, its status texts and the
 * level of the mixed sound. The tests ask for a track, a playlist or a stop, let time pass with
 * run(), then read the player and the tail of the returned output. The expected times follow from
 * default fades of 0.8 s in and 0.65 s out, between -60 and -8 dB. A change of track fades out
 * first and in afterwards, so the old track stays current during the first part. Messages are
 * compared word for word, so rewording one in the manager breaks tests here.
 */
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include "engine/audio/audio_stream_file.h"
#include "engine/core/log.h"
#include "game/core/music_catalog.h"
#include "music_fixture.h"

using music_test::db_to_gain;
using music_test::MusicFixture;
using pelko::MusicManager;

namespace {

// The two levels differ so that the mixed output tells which track is heard: at -8 dB, a gain of
// about 0.398, a gives about 0.199 and b about 0.100, far more than the tolerance of 0.005 apart.
constexpr double kA = 0.5;   // level written into track a
constexpr double kB = 0.25;  // level written into track b

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class MusicManagerTest : public MusicFixture {};

TEST_F(MusicManagerTest, StartsWithPlayerAndDefaults) {
    ASSERT_NE(music->player(), nullptr);
    EXPECT_EQ(music->player()->get_name(), "MusicPlayer");
    EXPECT_EQ(tree.service<MusicManager>("MusicManager"), music);
    const pelko::MusicStatus s = music->get_music_status();
    EXPECT_TRUE(s.enabled);
    EXPECT_TRUE(s.player_ready);
    EXPECT_FALSE(s.playing);
    EXPECT_DOUBLE_EQ(s.volume_db, -8.0);
    EXPECT_EQ(s.track_label, "aucune piste");
    EXPECT_EQ(s.last_status, "lecteur audio pret sur bus Master");
    const engine::Dictionary d = s.to_dictionary();
    // The dictionary carries the struct's values under the names the settings panel reads.
    const std::pair<const char*, engine::Variant> fields[] = {
        {"enabled", s.enabled},         {"player_ready", s.player_ready},
        {"playing", s.playing},         {"track_path", s.track_path},
        {"track_label", s.track_label}, {"playlist_index", s.playlist_index},
        {"volume_db", s.volume_db},     {"bus", s.bus},
        {"bus_exists", s.bus_exists},   {"last_status", s.last_status},
    };
    // Compares the dictionary with the struct it was made from, so a key that is renamed or filled
    // from the wrong member fails here under its own name.
    for (const auto& [key, value] : fields) {
        ASSERT_TRUE(d.has(key)) << key;
        EXPECT_EQ(d.get(key), value) << key;
    }
    // The loop shows only that both sides agree; these lines pin the values themselves, read
    // through the typed accessors.
    EXPECT_TRUE(d.get("enabled").as_bool());
    EXPECT_DOUBLE_EQ(d.get("volume_db").as_real(), -8.0);
    // The argument is true so that falling back to it would fail the check instead of passing for
    // a real false.
    EXPECT_FALSE(d.get("playing").as_bool(true));
}

TEST_F(MusicManagerTest, FadeInThenCrossFadeLevels) {
    const std::string a = track("a", kA), b = track("b", kB);
    music->play_music_path(a);
    EXPECT_EQ(music->last_status(), "lecture lancee avec fondu entrant: a (AudioStreamFile)");
    // No frame has run yet, so the fade-in is still at its silent starting level.
    EXPECT_DOUBLE_EQ(player_db(), MusicManager::SILENCE_VOLUME_DB);
    run(0.4);
    EXPECT_NEAR(player_db(), -34.0, 1.0);  // half-way along the eased curve from -60 to -8
    auto out = run(0.6);
    EXPECT_DOUBLE_EQ(player_db(), -8.0);
    // The level is measured at the end of the output, where the fade is over: 0.4 + 0.6 = 1.0 s
    // against a fade of 0.8 s.
    EXPECT_NEAR(music_test::MusicFixture::tail_level(out), kA * db_to_gain(-8.0), 0.005);

    music->play_music_path(b);
    EXPECT_TRUE(music->is_switching_track());
    EXPECT_EQ(music->last_status(), "fondu sortant: a -> b");
    EXPECT_EQ(music->current_track_path(), a);  // a fades out first
    // Half of the 0.65 s fade-out, so the level is again midway between -8 and -60 dB.
    out = run(0.325);
    EXPECT_NEAR(player_db(), -34.0, 1.0);
    // The expected level is worked out from the player's present volume, not from -34, so the
    // easing and the frame step do not add to the error.
    EXPECT_NEAR(tail_level(out), kA * db_to_gain(player_db()), 0.004);
    // Brings the total to 0.675 s, just past the end of the fade-out, so b has only begun its
    // fade-in.
    run(0.35);
    EXPECT_FALSE(music->is_switching_track());
    EXPECT_EQ(music->current_track_path(), b);
    run(0.4);
    EXPECT_NEAR(player_db(), -34.0, 2.5);  // the fade-in began inside a frame
    out = run(0.5);
    EXPECT_DOUBLE_EQ(player_db(), -8.0);
    EXPECT_NEAR(tail_level(out), kB * db_to_gain(-8.0), 0.005);
}

TEST_F(MusicManagerTest, SamePlaylistTwicePlaysOnWithoutBreak) {
    const std::vector<std::string> list = {track("a", kA), track("b", kB)};
    music->play_music_playlist(list);
    run(1.5);
    const double before = music->player()->player().get_playback_position();
    // The position must be past 1.0 for the later comparison to mean something: a restart would
    // put it at 0.5 at most after the next run, below before + 0.4.
    ASSERT_GT(before, 1.0);
    // The same list with blanks and a repeat cleans to the same playlist.
    music->play_music_playlist(std::vector<std::string>{" " + list[0], "", list[1], list[0]});
    EXPECT_EQ(music->last_status(), "playlist deja en cours: 2 piste(s)");
    EXPECT_FALSE(music->is_switching_track());
    const auto out = run(0.5);
    EXPECT_GT(music->player()->player().get_playback_position(), before + 0.4);
    EXPECT_NEAR(tail_level(out), kA * db_to_gain(-8.0), 0.005);

    // The same tracks in another order become a new playlist, with a cross-fade to b.
    music->play_music_playlist(std::vector<std::string>{list[1], list[0]});
    EXPECT_TRUE(music->is_switching_track());
    // The new playlist and its index are in place as soon as it is asked for, while a is still
    // fading out.
    EXPECT_EQ(music->current_playlist_index(), 0);
    EXPECT_EQ(music->current_playlist_paths().front(), list[1]);
}

TEST_F(MusicManagerTest, StopFadesOutAndEnds) {
    const std::string a = track("a", kA);
    music->play_music_path(a);
    run(1.0);
    music->stop_music();
    EXPECT_TRUE(music->is_stopping_music());
    EXPECT_EQ(music->last_status(), "fondu sortant avant arret");
    run(0.325);
    EXPECT_NEAR(player_db(), -34.0, 1.0);
    EXPECT_TRUE(music->player()->player().is_playing());
    // 0.325 + 0.4 = 0.725 s, past the 0.65 s fade. The player is stopped only once the fade is
    // over, which is why it still played at the half-way check.
    run(0.4);
    EXPECT_FALSE(music->player()->player().is_playing());
    EXPECT_FALSE(music->is_stopping_music());
    EXPECT_EQ(music->current_track_path(), "");
    EXPECT_EQ(music->last_status(), "musique arretee");
    // The volume goes back to the music level after the stop; left at -60 dB, a later start
    // without a fade would be inaudible.
    EXPECT_DOUBLE_EQ(player_db(), -8.0);
    const auto out = run(0.2);
    EXPECT_DOUBLE_EQ(music_test::MusicFixture::tail_level(out), 0.0);
}

TEST_F(MusicManagerTest, MissingTrackIsSkippedWithWarningAndNextPlays) {
    const std::string a = track("a", kA);
    engine::LogCapture log;
    music->play_music_playlist(std::vector<std::string>{"SoundTracks/missing.wav", a});
    // The log line is the error text followed by the state at that moment; playing=false shows
    // that the missing entry is reported before the next one starts.
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning,
                             "MusicManager: piste playlist introuvable: SoundTracks/missing.wav | "
                             "playing=false, volume=-8.0 dB, bus=Master (bus_volume=0.0 dB, "
                             "bus_muted=false)"));
    // The error stays readable although the playlist went on to start a.
    EXPECT_EQ(music->last_error(), "piste playlist introuvable: SoundTracks/missing.wav");
    EXPECT_EQ(music->current_track_path(), a);
    const pelko::MusicStatus s = music->get_music_status();
    EXPECT_TRUE(s.playing);
    // Size and index refer to the cleaned list, so a is entry 0 of 1 although it was asked for as
    // the second entry.
    EXPECT_EQ(s.playlist_size, 1);
    EXPECT_EQ(s.playlist_index, 0);
    EXPECT_EQ(s.track_path, a);
    EXPECT_EQ(s.track_label, "a");
    EXPECT_EQ(s.load_mode, "AudioStreamFile");
    EXPECT_EQ(s.stream_details, "charge par AudioStreamFile duree=4.00 s");
    EXPECT_NEAR(s.stream_length_sec, 4.0, 1e-6);
    EXPECT_EQ(s.bus, "Master");
    EXPECT_TRUE(s.bus_exists);
    // No time has been run in this test, so the start is stamped 0; a zero here does not mean that
    // nothing was started.
    EXPECT_EQ(s.started_msec, 0);

    music->play_music_playlist(std::vector<std::string>{"SoundTracks/x.wav", "  "});
    // A list with nothing left after cleaning is refused as a whole and does not count as a
    // request to stop.
    EXPECT_EQ(music->last_status(), "playlist vide ou sans piste chargeable");
    EXPECT_EQ(music->current_track_path(), a);  // the music goes on
}

TEST_F(MusicManagerTest, RefusalsLeaveTheMusicAsItWas) {
    struct Case {
        const char* path;
        const char* error;
    } cases[] = {
        {"   ", "chemin de piste vide"},
        {"SoundTracks/none.wav", "piste introuvable: SoundTracks/none.wav"},
        {"SoundTracks/bad.wav", "piste non chargeable: SoundTracks/bad.wav"},
    };
    // The file exists and is refused only for its format, which separates "non chargeable" from
    // "introuvable".
    files.put(files.res("SoundTracks/bad.wav"),
              music_test::wav_bytes(0x1234, 1, 44100, 16, std::string(64, '\0')));
    const std::string a = track("a", kA);
    music->play_music_path(a);
    // The unloadable file has to come last, because the checks after the loop read the details its
    // load attempt left behind.
    for (const Case& c : cases) {
        music->play_music_path(c.path);
        EXPECT_EQ(music->last_error(), c.error);
        EXPECT_EQ(music->current_track_path(), a) << c.path;
    }
    // These two describe the latest load attempt, not the track still playing. 4660 is 0x1234, the
    // format number written into bad.wav.
    EXPECT_EQ(music->last_stream_details(), "format wav non PCM: 4660");
    EXPECT_EQ(music->last_load_mode(), "non charge");
}

TEST_F(MusicManagerTest, SingleTrackLoopsAtMusicLevelAndQuickEndIsNotRestarted) {
    const std::string a = track("a", kA, 2.0);
    music->play_music_path(a);
    // Just past the 2.0 s length, so the track has ended once and been started again.
    run(2.1);
    EXPECT_EQ(music->last_status(), "boucle musique relancee: a");
    EXPECT_DOUBLE_EQ(player_db(), -8.0);  // no fade-in on a loop
    EXPECT_FALSE(music->is_fading());
    EXPECT_TRUE(music->player()->player().is_playing());

    const std::string quick = track("quick", kA, 0.5);
    music->play_music_path(quick);
    // Long enough for a to fade out (0.65 s) and for the 0.5 s track to play to its end. A track
    // that ends this soon is not restarted, while the 2.0 s one above was, so the limit lies
    // between the two lengths.
    run(1.5);
    // The measured time depends on where the frames fall, so the pattern accepts any number of
    // milliseconds.
    EXPECT_THAT(music->last_error(),
                ::testing::MatchesRegex("lecture terminee trop vite apres [0-9]+ ms, boucle non "
                                        "relancee"));
    EXPECT_FALSE(music->player()->player().is_playing());
}

TEST_F(MusicManagerTest, PlaylistAdvancesAndWraps) {
    const std::vector<std::string> list = {track("a", kA, 2.0), track("b", kB, 2.0)};
    music->play_music_playlist(list);
    run(2.1);
    // A track that ends by itself needs no fade-out: with one starting at 2.0 s, b would not
    // become current before 2.65 s.
    EXPECT_EQ(music->current_track_path(), list[1]);
    EXPECT_EQ(music->current_playlist_index(), 1);
    EXPECT_EQ(music->last_status(), "lecture lancee avec fondu entrant: b (AudioStreamFile)");
    // At 4.1 s b has ended too, and the index wraps from 1 back to 0.
    run(2.0);
    EXPECT_EQ(music->current_track_path(), list[0]);
    EXPECT_EQ(music->current_playlist_index(), 0);
}

TEST_F(MusicManagerTest, DisabledMusicRefusesRequestsUntilAsked) {
    const std::string a = track("a", kA);
    music->set_music_enabled(false);
    music->play_music_playlist(std::vector<std::string>{a});
    // The playlist is refused with its count and a single track with its path, so the two messages
    // tell the callers apart.
    EXPECT_EQ(music->last_error(), "musique desactivee, playlist ignoree: 1 piste(s)");
    music->play_music_path(a);
    EXPECT_EQ(music->last_error(), "musique desactivee, demande ignoree: " + a);
    music->set_music_enabled(true);
    EXPECT_EQ(music->last_status(), "musique activee");
    // Requests refused while disabled are not remembered; enabling starts nothing by itself.
    EXPECT_FALSE(music->get_music_status().playing);
    music->play_test_music();
    // Getting as far as the file lookup shows that requests are accepted again; the test track is
    // not in the fixture's folder.
    EXPECT_EQ(music->last_error(), "piste introuvable: SoundTracks/Vandrel Little World.wav");
}

TEST_F(MusicManagerTest, DisablingWhilePlayingFadesOut) {
    music->play_music_path(track("a", kA));
    run(1.0);
    music->set_music_enabled(false);
    // Disabling takes the same way out as stop_music(), with a fade instead of a cut.
    EXPECT_TRUE(music->is_stopping_music());
    run(0.7);
    EXPECT_FALSE(music->get_music_status().playing);
    EXPECT_FALSE(music->get_music_status().enabled);
}

// A request for the track that a stop is fading out used to find it "already playing" and
// leave the stop to end in silence.
TEST_F(MusicManagerTest, TrackAskedForDuringStopFadePlaysOn) {
    const std::string a = track("a", kA);
    music->play_music_path(a);
    run(1.0);
    music->stop_music();
    // Less than the 0.65 s fade-out, so the stop is still under way when a is asked for again.
    run(0.3);
    const double position = music->player()->player().get_playback_position();
    music->play_music_path(a);
    EXPECT_FALSE(music->is_stopping_music());
    EXPECT_EQ(music->last_status(), "lecture deja en cours: a");
    const auto out = run(1.5);
    EXPECT_TRUE(music->player()->player().is_playing());
    EXPECT_EQ(music->current_track_path(), a);
    // The position was about 1.3 s and should now be about 2.8 s; a restart would give 1.5 s at
    // most, below the 2.3 s needed.
    EXPECT_GT(music->player()->player().get_playback_position(), position + 1.0);  // no restart
    EXPECT_DOUBLE_EQ(player_db(), -8.0);
    EXPECT_NEAR(tail_level(out), kA * db_to_gain(-8.0), 0.005);

    // The same through a playlist whose first track is the one fading out.
    music->stop_music();
    run(0.3);
    music->play_music_playlist(std::vector<std::string>{a});
    // a was at about 2.8 s before this stop, so these 1.8 s carry it past its 4 s end; to be still
    // playing, the playlist of one must also have started it over.
    run(1.5);
    EXPECT_TRUE(music->player()->player().is_playing());
    EXPECT_EQ(music->current_playlist_paths().size(), 1u);
}

TEST_F(MusicManagerTest, TrackFadingOutInCrossFadeCanBeKept) {
    const std::string a = track("a", kA), b = track("b", kB);
    music->play_music_path(a);
    run(1.0);
    music->play_music_path(b);
    run(0.3);
    // a is still the current track during the fade-out, so asking for it calls off the change to
    // b.
    music->play_music_path(a);
    EXPECT_FALSE(music->is_switching_track());
    // Longer than the rest of the fade-out and a whole fade-in together (0.35 + 0.8 s), so a
    // change to b that was still pending would show.
    run(1.5);
    EXPECT_EQ(music->current_track_path(), a);
    EXPECT_DOUBLE_EQ(player_db(), -8.0);
}

// A volume change during a fade leaves that fade alone but must not be lost afterwards.
TEST_F(MusicManagerTest, VolumeChangeDuringFadeIsKept) {
    music->play_music_path(track("a", kA));
    run(0.4);
    const double mid = player_db();
    music->set_music_volume_db(-20.0);
    EXPECT_EQ(music->last_status(), "volume musique: -20.0 dB");
    EXPECT_DOUBLE_EQ(player_db(), mid);  // the fade is not altered
    run(0.1);
    EXPECT_GT(player_db(), mid);  // still heading for -8
    // 1.0 s in all, past the 0.8 s fade; the new level is taken up when the fade ends.
    run(0.5);
    EXPECT_DOUBLE_EQ(player_db(), -20.0);
    EXPECT_DOUBLE_EQ(music->get_music_status().volume_db, -20.0);

    music->set_music_volume_db(-12.0);  // no fade: applied at once
    EXPECT_DOUBLE_EQ(player_db(), -12.0);
}

TEST_F(MusicManagerTest, OlderMusicPlayersInScenesAreSilenced) {
    auto* scene = tree.get_root()->add_new_child<engine::Node>("Scene");
    auto* holder = scene->add_new_child<engine::Node>("Holder");
    // The word "music" is matched whatever its case and at any depth below the root; Ambience
    // plays the same stream and is spared because of its name.
    auto* old_music = holder->add_new_child<pelko::AudioPlayerNode>("BackgroundMUSICPlayer");
    auto* ambience = scene->add_new_child<pelko::AudioPlayerNode>("Ambience");
    const std::string a = track("a", kA);
    for (auto* p : {old_music, ambience}) {
        p->player().set_stream(engine::AudioStreamFile::load_from_file(files.res(a)));
        p->player().play();
    }
    music->stop_music();
    EXPECT_FALSE(old_music->player().is_playing());
    EXPECT_TRUE(ambience->player().is_playing());
    // The manager's own player had nothing to fade, so the stop is complete at once.
    EXPECT_EQ(music->last_status(), "musique arretee");
}

TEST_F(MusicManagerTest, DiagnosticsLogInformationAndTheCheckAfterStart) {
    ASSERT_TRUE(music->set_value("print_diagnostics", true));
    auto* old_music = tree.get_root()->add_new_child<pelko::AudioPlayerNode>("music_old");
    const std::string a = track("a", kA);
    old_music->player().set_stream(engine::AudioStreamFile::load_from_file(files.res(a)));
    old_music->player().play();
    // Capturing starts after the old player is set up, so what is found below comes from the
    // request for a.
    engine::LogCapture log;
    music->play_music_path(a);
    EXPECT_TRUE(log.contains(engine::LogLevel::Info,
                             "MusicManager: ancien lecteur musique stoppe: music_old | "));
    // The logged volume is the music level of -8 dB, not the player's momentary one, which is at
    // -60 at the start of the fade-in.
    EXPECT_TRUE(
        log.contains(engine::LogLevel::Info,
                     "MusicManager: lecture lancee avec fondu entrant: a (AudioStreamFile) | "
                     "playing=true, volume=-8.0 dB, bus=Master (bus_volume=0.0 dB, "
                     "bus_muted=false)"));
    EXPECT_FALSE(log.contains("controle apres lancement"));  // at the end of the frame
    run(1.0 / 60.0);
    EXPECT_TRUE(log.contains(engine::LogLevel::Info,
                             "MusicManager: controle apres lancement | "
                             "playing=true, volume=-8.0 dB"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, ", duree=4.00 s"));
}

TEST_F(MusicManagerTest, ZeroFadeDurationsSwitchAtOnce) {
    // A duration of zero means no fade at all: the change happens within the call, so the checks
    // below need no run() before them.
    ASSERT_TRUE(music->set_value("fade_in_duration", 0.0));
    ASSERT_TRUE(music->set_value("fade_out_duration", 0.0));
    const std::string a = track("a", kA), b = track("b", kB);
    music->play_music_path(a);
    // The text loses "avec fondu entrant" when there is no fade-in.
    EXPECT_EQ(music->last_status(), "lecture lancee: a (AudioStreamFile)");
    EXPECT_DOUBLE_EQ(player_db(), -8.0);
    music->play_music_path(b);
    EXPECT_EQ(music->current_track_path(), b);
    const auto out = run(0.1);
    EXPECT_NEAR(tail_level(out), kB * db_to_gain(-8.0), 0.005);
    music->stop_music();
    EXPECT_EQ(music->current_track_path(), "");
}

TEST(MusicCatalogTest, PlaylistsNamePackagedTracks) {
    EXPECT_EQ(pelko::MusicCatalog::WORLD_DAY_PLAYLIST.size(), 11u);
    EXPECT_EQ(pelko::MusicCatalog::CHILD_GAME_PLAYLIST.size(), 6u);
    EXPECT_EQ(pelko::MusicCatalog::WORLD_DAY_PLAYLIST.front(),
              "SoundTracks/Garden Path Vandrel.wav");
    EXPECT_EQ(pelko::MusicCatalog::CHILD_GAME_PLAYLIST.front(), "SoundTracks/Puzzle Parade.wav");
    const auto night = pelko::MusicCatalog::world_playlist(true);
    // The night list is one longer than the 11 of the day list. The size is asserted because
    // back() on an empty list is undefined.
    ASSERT_EQ(night.size(), 12u);
    EXPECT_EQ(night.back(), "SoundTracks/Moonlit Fox Path.wav");
}

}  // namespace
