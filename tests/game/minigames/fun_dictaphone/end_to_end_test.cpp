// The whole way with the shipped resources and the game's services: the home card, the
// loading screen, the learn button, synthetic touches on the keys the demonstration lit, a
// recording fed through the manual mixer with its echo replay, and back home.
#include <gtest/gtest.h>

#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream_microphone.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/clock.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_loader.h"
#include "game/app/app_frame.h"
#include "game/app/loading_screen.h"
#include "game/app/node_types.h"
#include "game/app/title_screen.h"
#include "game/core/music_manager.h"
#include "game/core/pelko_texture_cache.h"
#include "game/minigames/fun_dictaphone/fun_dictaphone_game.h"
#include "support/scene_wait.h"
#include "support/temp_folder.h"
#include "tests/engine/gui/gui_fixture.h"

namespace pelko_test {
namespace {

using pelko::fun_dictaphone::FunDictaphoneGame;

// Member order matters, because members are destroyed in reverse: the tree goes first, while the
// file system and the temporary folder it may still use are alive.
struct ToyEndToEnd : ::testing::Test {
    TempFolder folder;
    // Resources are read from the build's resource folder, while user files go to the temporary
    // one, so the run leaves no save file outside it.
    engine::PosixFileSystem fs{engine::FileRoots{PELKO_RES_BUILD_DIR, folder.root() + "/user"}};
    engine::ScopedFileSystem scoped{fs};
    GuiFixture gui;
    std::shared_ptr<engine::AudioStreamMicrophone> mic;

    // The order counts: the user folder and the audio server come before the services, and the
    // node types are registered before a scene that names them is loaded. The caches are cleared
    // because they outlive a single test.
    ToyEndToEnd() {
        fs.make_dirs(folder.root() + "/user");
        // In manual mode sound advances only when frame() mixes it, which keeps audio time in step
        // with the frames.
        engine::AudioServer::init(engine::AudioServer::Mode::Manual);
        engine::ResourceLoader::clear_exists_cache();
        engine::SceneLoader::clear_cache();
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
        pelko::create_pelko_services(gui.tree);
        engine::AudioStreamMicrophone::Settings s;
        // A fed microphone takes its samples from feed() instead of a device.
        s.fed = true;
        mic = std::make_shared<engine::AudioStreamMicrophone>(s);
    }
    // The current scene is removed before the texture cache is emptied and the audio server shut
    // down, so its nodes do not outlive what they use.
    ~ToyEndToEnd() override {
        gui.tree.get_root()->remove_child(gui.tree.get_current_scene());
        pelko::PelkoTextureCache::clear();
        engine::AudioServer::shutdown();
    }

    // Advances sound and screen together by one sixtieth of a second: 735 sample frames at 44,100
    // Hz. The voice is fed before mixing so that this same step can capture it, and its buffer
    // holds two values per sample frame, 1470 in all.
    void frame(bool voice = false) {
        if (voice) {
            std::vector<float> v(735 * 2, 0.3f);
            mic->feed(v.data(), 735);
        }
        engine::AudioServer::mix(735);
        engine::AudioServer::pump();
        gui.frame();
    }
    template <class T>
    T* wait_for_scene() {
        // The namespace must be written out, since inside the class the bare name would find this
        // member. Frames are run through frame(), so the sound keeps moving while a scene loads.
        return pelko_test::wait_for_scene<T>(gui.tree, [&] { frame(); });
    }
    // Lays out first so that the rectangle is up to date, taps its centre, then runs a frame for
    // the effects. A failed ASSERT_TRUE leaves only this helper; the test itself goes on.
    void tap(engine::Control* c) {
        ASSERT_TRUE(c);
        gui.layout();
        const engine::Rect2 r = c->get_global_rect();
        gui.tap(r.position + r.size * 0.5);
        frame();
    }
    // Gives null both for a missing node and for one that is not a Control; tap() then reports it.
    engine::Control* control(engine::Node* in, const char* name) {
        return dynamic_cast<engine::Control*>(in->find_child(name));
    }
    pelko::MusicManager* music() {
        return dynamic_cast<pelko::MusicManager*>(
            gui.tree.get_root()->find_child(pelko::MusicManager::SERVICE_NAME, false));
    }
};

TEST_F(ToyEndToEnd, FromTheHomeCardThroughALessonAndARecordingBackHome) {
    auto packed = engine::SceneLoader::load("scenes/app/TitleScreen");
    ASSERT_TRUE(packed);
    gui.tree.change_scene_to_node(packed->instantiate());
    frame();
    auto* home = dynamic_cast<pelko::TitleScreen*>(gui.tree.get_current_scene());
    ASSERT_TRUE(home);
    ASSERT_TRUE(music());
    // Kept to compare at the end, when the home screen must bring back the same list of tracks.
    const auto home_music = music()->current_playlist_paths();
    EXPECT_FALSE(home_music.empty());
    // Read before the toy opens: the visit must leave the save file exactly as it was.
    const std::string save_before = TempFolder::get(folder.user("savegame.json"));

    tap(control(home, "BtnDictaphone"));
    ASSERT_TRUE(wait_for_scene<pelko::LoadingScreen>());
    // The loading screen builds the toy from its scene: the test's microphone goes in as the
    // toy enters the tree, before its first frame.
    FunDictaphoneGame* toy = wait_for_scene<FunDictaphoneGame>();
    ASSERT_TRUE(toy);
    frame();
    EXPECT_TRUE(music()->current_playlist_paths().empty()) << "the title music stops";
    EXPECT_TRUE(dynamic_cast<engine::Control*>(toy->find_child("BackgroundImage")));

    // Learn: the demonstration lights each key of the passage; the child taps them back.
    tap(control(toy, "LearnMelodyButton"));
    auto& game = toy->memory();
    bool bravo = false;
    int passages = 0;
    // The guard caps the wait at 9000 frames, about 150 s of game time, so a game that stops
    // offering its turn fails the checks below instead of hanging.
    for (int guard = 0; guard < 9000 && passages < 3; ++guard) {
        frame();
        if (!game.memory_game_waiting_input) continue;
        for (const std::string& id : game.current_memory_passage_notes()) {
            engine::Button* key = toy->key_button(id);
            ASSERT_TRUE(key);
            gui.layout();
            const engine::Rect2 r = key->get_global_rect();
            // An S in the id marks a black key, as in CS4. White keys are touched at 85% of their
            // height, below the black ones, which lie over their upper part and would take the
            // touch.
            const bool black = id.find('S') != std::string::npos;
            const engine::Vector2 at(r.position.x + r.size.x * 0.5,
                                     r.position.y + r.size.y * (black ? 0.5 : 0.85));
            gui.touch(0, at, true);
            // The key is held for one frame before it is let go, so the press and the release are
            // handled in separate frames.
            frame();
            gui.touch(0, at, false);
            frame();
        }
        // Looked at right after the last note of each passage and kept once seen, because the
        // status line may show something else by the end.
        bravo = bravo || toy->status_text() == "Bravo !";
        ++passages;
    }
    EXPECT_TRUE(bravo);
    EXPECT_GE(game.memory_sequence_length, 3) << "a longer passage followed";
    // Recording is not offered while the game demonstrates or waits for notes, so the lesson is
    // stopped first.
    tap(control(toy, "StopButton"));

    // Record a fed voice, replay it with the echo.
    toy->set_microphone(mic);
    tap(control(toy, "RecordButton"));
    // 60 fed frames give a take of about one second, long enough to be still sounding when the
    // echo copies start.
    for (int i = 0; i < 60; ++i) frame(true);
    tap(control(toy, "RecordButton"));
    EXPECT_TRUE(toy->has_take());
    tap(control(toy, "EffectEchoButton"));
    tap(control(toy, "ReplayButton"));
    // 24 frames are 0.4 s, after the last of the three echo copies has started and before the
    // one-second take ends.
    for (int i = 0; i < 24; ++i) frame();
    EXPECT_TRUE(toy->playback_player(2)->is_playing());

    tap(control(toy, "MenuButton"));
    ASSERT_TRUE(wait_for_scene<pelko::LoadingScreen>());
    ASSERT_TRUE(wait_for_scene<pelko::TitleScreen>());
    frame();
    EXPECT_EQ(music()->current_playlist_paths(), home_music) << "home music plays again";
    EXPECT_EQ(TempFolder::get(folder.user("savegame.json")), save_before);
}

}  // namespace
}  // namespace pelko_test
