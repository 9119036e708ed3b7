// The world root over the real scene: where the avatar starts, the day's messages, tint and
// music, the sleep sequence on the tree's clock, the home button and the clock saved on leaving.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "game/core/music_catalog.h"
#include "game/core/save_game.h"
#include "tests/game/world/world_fixture.h"

namespace pelko_test {
namespace {

using engine::Vector3;

// The text of pos goes into the JSON unquoted and unchecked, so a case can hand over any value:
// "[3, 0]" gives {"version":1,"player":{"pos":[3, 0]}}, while a string has to bring its own
// quotes.
std::string save_with_pos(const std::string& pos) {
    return "{\"version\":1,\"player\":{\"pos\":" + pos + "}}";
}

// Height is not compared, only x and z. A null node ends this helper alone, because ASSERT returns
// from the function it stands in: the calling test goes on to its next line.
void expect_at(engine::Node3D* n, Vector3 p) {
    ASSERT_TRUE(n);
    const Vector3 g = n->get_global_position();
    EXPECT_NEAR(g.x, p.x, 1e-6);
    EXPECT_NEAR(g.z, p.z, 1e-6);
}

// Only three finite numbers that lie on the ground are taken. Every other row ends at the scene's
// own start, (0, 0, 0), and never at a position taken in part: [3, 0] does not give x = 3.
TEST_F(WorldFixture, PlacementFromTheSave) {
    struct Case {
        const char* what;
        std::string save;
        Vector3 expected;
    } cases[] = {
        {"three numbers", save_with_pos("[3, 0, -2]"), {3, 0, -2}},
        {"two numbers", save_with_pos("[3, 0]"), {0, 0, 0}},
        {"not an array", save_with_pos("\"3,0,-2\""), {0, 0, 0}},
        {"a text among numbers", save_with_pos("[3, \"x\", -2]"), {0, 0, 0}},
        // An infinity written to the save comes back as the largest real.
        {"non-finite", save_with_pos("[1.7976931348623157e308, 0, 0]"), {0, 0, 0}},
        {"off the ground", save_with_pos("[500, 0, 2]"), {0, 0, 0}},
        {"player not a dictionary", "{\"version\":1,\"player\":[1,2,3]}", {0, 0, 0}},
        {"no save", "", {0, 0, 0}},
    };
    // The services are added once and serve all the cases; the world and the save file are made
    // anew for each.
    add_services();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::remove(folder.user("savegame.json").c_str());
        // The file of the case before was just removed. Without that, "no save" would open on the
        // text its predecessor left behind.
        if (!c.save.empty()) write_save(c.save);
        engine::LogCapture quiet;
        ASSERT_TRUE(open_world());
        expect_at(avatar(), c.expected);
        EXPECT_TRUE(avatar()->is_in_group("player"));
    }
}

// The save keeps (3, 0, -2) through all four entries, and each return point lies elsewhere, so the
// avatar's position alone tells which source was used.
TEST_F(WorldFixture, PlacementFromTheReturnPointIsConsumed) {
    add_services();
    write_save(save_with_pos("[3, 0, -2]"));
    nav->has_return_player_position = true;
    nav->return_player_position = {5, 0, 4};
    nav->has_return_player_rotation = true;
    nav->return_player_rotation_y = 1.25;
    ASSERT_TRUE(open_world());
    expect_at(avatar(), {5, 0, 4});
    EXPECT_NEAR(avatar()->get_rotation().y, 1.25, 1e-6);
    // Clearing the flag is what makes the return point good for one entry; left set, it would win
    // over the save on every later one.
    EXPECT_FALSE(nav->has_return_player_position);
    // Without a heading the scene's own stays; the next entry uses the save again.
    nav->has_return_player_position = true;
    nav->return_player_position = {-4, 0, 6};
    // The flag decides, not the number: whatever return_player_rotation_y holds from the first
    // entry must not turn the avatar.
    nav->has_return_player_rotation = false;
    ASSERT_TRUE(open_world());
    expect_at(avatar(), {-4, 0, 6});
    EXPECT_NEAR(avatar()->get_rotation().y, 0.0, 1e-6);
    // No return point was set for this third entry, so it reads the save.
    ASSERT_TRUE(open_world());
    expect_at(avatar(), {3, 0, -2});
    // A return point outside the world is consumed too, and the scene's start is kept.
    nav->has_return_player_position = true;
    nav->return_player_position = {std::numeric_limits<double>::infinity(), 0, 0};
    engine::LogCapture quiet;
    ASSERT_TRUE(open_world());
    // The save still holds a valid (3, 0, -2). Ending at the origin shows that a refused return
    // point does not fall back to the save.
    expect_at(avatar(), {0, 0, 0});
    EXPECT_FALSE(nav->has_return_player_position);
}

// Two things decide whether the message shows: the clock's day, and the day the world remembers in
// night_message_day. The memory belongs to one WorldMap, so it lasts for one visit.
TEST_F(WorldFixture, NightMessageOncePerDayAndOnEachEntryAtNight) {
    add_services();
    pelko::WorldMap* w = open_world();
    ASSERT_TRUE(w);
    EXPECT_FALSE(banner_shown());
    EXPECT_NEAR(w->tint_overlay()->get_color().a, 0.08, 1e-9);  // a new day starts at morning
    make_night();
    EXPECT_TRUE(banner_shown());
    EXPECT_EQ(banner_text(), "La nuit tombe. Va dans ta chambre ou près du feu.");
    EXPECT_DOUBLE_EQ(w->day_message_timer(), 4.5);
    EXPECT_NEAR(w->tint_overlay()->get_color().a, 0.68, 1e-9);
    const int64_t day = clock->get_day_index();
    EXPECT_EQ(w->night_message_day(), day);
    // Longer than the 4.5 s of the message, so the next checks start from a hidden banner.
    seconds(5.0);
    EXPECT_FALSE(banner_shown());
    // Called directly with the day already remembered. A banner here would mean that a repeated
    // signal brings the message back.
    w->on_night_started(day);  // the same night again within the visit
    EXPECT_FALSE(banner_shown());
    // A new entry at night shows it again.
    w = open_world();
    // w is now a new world, while the clock went on: same day, still night. The message shows
    // because the new world has not told it yet.
    EXPECT_TRUE(banner_shown());
    EXPECT_EQ(w->night_message_day(), day);
}

TEST_F(WorldFixture, BannerTimesAndReplacement) {
    add_services();
    pelko::WorldMap* w = open_world();
    // A time of 0 is raised to the floor of 0.25 s, which is 15 frames at 60 a second. The checks
    // stand at 14 and 16 frames, one to each side, so rounding on the 15th cannot matter.
    w->show_world_message("Un", 0.0);
    EXPECT_DOUBLE_EQ(w->day_message_timer(), 0.25);
    frames(14);
    EXPECT_TRUE(banner_shown());
    frames(2);
    EXPECT_FALSE(banner_shown());
    w->show_world_message("Un", 1.0);
    seconds(0.5);
    w->show_world_message("Deux", 1.0);  // replaces and runs its own full time
    // 1.4 s after "Un" began, which would have ended at 1.0 s. "Deux" began at 0.5 s and runs
    // until 1.5 s, so it still shows here and is gone at 1.6 s.
    seconds(0.9);
    EXPECT_TRUE(banner_shown());
    EXPECT_EQ(banner_text(), "Deux");
    seconds(0.2);
    EXPECT_FALSE(banner_shown());
}

// The world opens in the morning, so the request is answered with a banner only: no fade begins,
// the sleep layer stays hidden and the day does not move.
TEST_F(WorldFixture, SleepByDayOnlyTellsTheEvening) {
    add_services();
    pelko::WorldMap* w = open_world();
    const int64_t day = clock->get_day_index();
    w->start_sleep_sequence();
    EXPECT_FALSE(w->sleep_transition_active());
    EXPECT_EQ(banner_text(), "Pelko pourra dormir ce soir.");
    EXPECT_DOUBLE_EQ(w->day_message_timer(), 2.0);
    EXPECT_FALSE(w->sleep_layer()->is_visible());
    EXPECT_EQ(clock->get_day_index(), day);
}

// The checks follow one sequence at 0.2 s, 0.5 s and 1.2 s after the request: darkening on the old
// day, the new day already begun under the overlay, and everything hidden again.
TEST_F(WorldFixture, SleepAtNightFadesIntoTheNextMorning) {
    add_services();
    pelko::WorldMap* w = open_world();
    make_night();
    const int64_t day = clock->get_day_index();
    w->start_sleep_sequence();
    ASSERT_TRUE(w->sleep_transition_active());
    EXPECT_TRUE(w->sleep_layer()->is_visible());
    EXPECT_EQ(w->sleep_label()->get_text(), "Bonne nuit");
    // Were it accepted, the fade would start over or the day would advance twice; the check for
    // day + 1 below would then fail.
    w->start_sleep_sequence();  // a second request is ignored
    seconds(0.2);
    EXPECT_GT(w->sleep_overlay()->get_color().a, 0.2);
    // The day must not change while the world can still be seen through the overlay.
    EXPECT_EQ(clock->get_day_index(), day);
    seconds(0.3);
    EXPECT_EQ(clock->get_day_index(), day + 1);
    EXPECT_EQ(clock->get_phase(), "morning");
    EXPECT_EQ(w->sleep_label()->get_text(), "Bonjour");
    EXPECT_EQ(banner_text(), "Bonjour ! Jour " + std::to_string(day + 1));
    // Back to -1, no day remembered, so the coming night can show its message.
    EXPECT_EQ(w->night_message_day(), -1);
    EXPECT_NEAR(w->tint_overlay()->get_color().a, 0.08, 1e-9);
    seconds(0.7);
    EXPECT_FALSE(w->sleep_transition_active());
    EXPECT_FALSE(w->sleep_layer()->is_visible());
    EXPECT_NEAR(w->sleep_overlay()->get_color().a, 0.0, 1e-9);
}

// The greeting prints the new day_index as it is: 2 in the save becomes 3 after the sleep, and
// "Jour 3" is shown, with nothing added for counting from one.
TEST_F(WorldFixture, AfterSleepingThroughDayTwoTheGreetingSaysDayThree) {
    write_save(
        "{\"version\":1,\"world_day\":{\"day_index\":2,\"elapsed_seconds\":1200,"
        "\"phase\":\"night\",\"daily_resources\":{}}}");
    add_services();
    pelko::WorldMap* w = open_world();
    ASSERT_TRUE(clock->is_night());
    EXPECT_EQ(banner_text(), "La nuit tombe. Va dans ta chambre ou près du feu.");
    w->start_sleep_sequence();
    // Covers the whole sequence. The night message of 4.5 s would still be running now, so the
    // greeting has to replace it rather than wait.
    seconds(1.2);
    EXPECT_EQ(banner_text(), "Bonjour ! Jour 3");
}

TEST_F(WorldFixture, LeavingMidFadeStopsTheSequenceCleanly) {
    add_services();
    pelko::WorldMap* w = open_world();
    make_night();
    const int64_t day = clock->get_day_index();
    w->start_sleep_sequence();
    // Stops inside the first fade: the day is still the old one at 0.2 s.
    seconds(0.1);
    gui.tree.change_scene_to_node(std::make_unique<engine::Node>("Elsewhere"));
    // Longer than the whole sequence, so a step left waiting on the tree's clock would have run by
    // now. From the scene change on, only the clock is asked; w belongs to the scene that was
    // left.
    seconds(1.5);
    EXPECT_EQ(clock->get_day_index(), day);  // the fade never reached the new day
    EXPECT_TRUE(clock->is_night());
}

// phase_playlist is what the world wants and current_playlist_paths what the music service was
// given. Both are compared, so a list that was chosen but not passed on is noticed.
TEST_F(WorldFixture, MusicFollowsThePhaseWithoutRestartingByDay) {
    add_services(true, true, true, true);
    pelko::WorldMap* w = open_world();
    ASSERT_TRUE(w);
    const std::vector<std::string> day_list = pelko::MusicCatalog::world_playlist(false);
    EXPECT_EQ(w->phase_playlist(), day_list);
    EXPECT_EQ(music->current_playlist_paths(), day_list);
    // Morning, day and evening: the same list, the same track.
    clock->advance_worldmap_time(0.5 * clock->settings.day_length_seconds);
    // Half a day's length from the morning reaches "day", and 0.3 more, 0.8 in all, reaches
    // "evening". The ASSERTs make sure the phases really changed before the unchanged playlist is
    // taken as a result.
    ASSERT_EQ(clock->get_phase(), "day");
    clock->advance_worldmap_time(0.3 * clock->settings.day_length_seconds);
    ASSERT_EQ(clock->get_phase(), "evening");
    EXPECT_EQ(music->current_playlist_paths(), day_list);
    EXPECT_EQ(music->current_playlist_index(), 0);
    // Nightfall: the night track comes after every day track.
    make_night();
    std::vector<std::string> night_list = day_list;
    night_list.push_back(pelko::MusicCatalog::WORLD_NIGHT_TRACK);
    EXPECT_EQ(w->phase_playlist(), night_list);
    EXPECT_EQ(music->current_playlist_paths(), night_list);
}

// The state set up before go_home is there to be undone: an open bag, an inventory snapshot and a
// return path. Each would otherwise reach into the next scene or the next entry.
TEST_F(WorldFixture, HomeGoesStraightHomeDropsTheGuardAndSavesTheClock) {
    add_services();
    write_save("{\"version\":1,\"inventory\":{\"red_berry\":1}}");
    pelko::WorldMap* w = open_world();
    seconds(1.0);
    nav->has_world_inventory_snapshot = true;
    // Five berries here against one in the save: if leaving gave the snapshot back, the inventory
    // read at the end would be 5.
    nav->world_inventory_snapshot = engine::Dictionary{{"red_berry", 5}};
    nav->return_scene_path = "MiniGames/Aquarium/Aquarium";
    w->bag().show_window();
    ASSERT_TRUE(w->bag().is_window_open());
    w->go_home();
    EXPECT_FALSE(w->bag().is_window_open());
    // The scene change takes effect with the next frame, so the current scene is read only after
    // it.
    frames(1);
    ASSERT_TRUE(gui.tree.get_current_scene());
    EXPECT_EQ(gui.tree.get_current_scene()->get_name(), "TitleScreen");
    EXPECT_TRUE(nav_backend->changes.empty());  // not through the loading screen
    EXPECT_FALSE(nav->has_world_inventory_snapshot);
    EXPECT_EQ(nav->return_scene_path, "");
    EXPECT_EQ(pelko::SaveGame::get_inventory().get("red_berry").as_int(), 1);  // nothing given back
    const engine::Dictionary day = pelko::SaveGame::get_world_day();
    // One second was played, and 0.9 leaves room for the frame steps. The autosave comes only at 2
    // s, so this value was written by going home.
    EXPECT_GT(day.get("elapsed_seconds").as_real(), 0.9);
}

TEST_F(WorldFixture, TheClockIsSavedWheneverTheWorldLeaves) {
    add_services();
    open_world();
    seconds(1.0);  // under the 2 s autosave
    // Read before leaving, to show that the second played is not yet in the save; otherwise the
    // last check would prove nothing about leaving.
    const double before = pelko::SaveGame::get_world_day().get("elapsed_seconds").as_real();
    EXPECT_LT(before, 0.5);
    gui.tree.change_scene_to_node(std::make_unique<engine::Node>("Elsewhere"));
    frames(1);
    EXPECT_GT(pelko::SaveGame::get_world_day().get("elapsed_seconds").as_real(), 0.9);
}

// add_services is not called at all. Without a clock the sleep request gets the daytime answer and
// the tint stays fully clear, and none of it may log an error.
TEST_F(WorldFixture, WithoutServicesTheWorldStillRuns) {
    engine::LogCapture capture;
    pelko::WorldMap* w = open_world();
    ASSERT_TRUE(w);
    seconds(0.5);
    w->start_sleep_sequence();
    EXPECT_EQ(banner_text(), "Pelko pourra dormir ce soir.");
    EXPECT_EQ(w->tint_overlay()->get_color().a, 0.0);
    EXPECT_EQ(w->talk_button()->get_text(), "Parler");
    EXPECT_EQ(capture.count(engine::LogLevel::Error), 0u);
}

TEST_F(WorldFixture, MissingSceneNodesAreReportedAndTheRestRuns) {
    add_services();
    engine::LogCapture capture;
    // The function passed in changes the scene before the world looks up its nodes; the same
    // changes made after open_world would come too late to be reported.
    pelko::WorldMap* w = open_world({1280, 720}, [](engine::Node& root) {
        auto* world = dynamic_cast<pelko::WorldMap*>(&root);
        world->settings.poulet_path = "Nobody";
        world->settings.camera_path = "NoCamera";
        engine::Node* ui = root.find_child("UI", false);
        ui->remove_child(ui->find_child("TalkButton", false));
        ui->remove_child(ui->find_child("DialoguePanel", false));
    });
    ASSERT_TRUE(w);
    EXPECT_TRUE(capture.contains("WorldMap: assigne poulet_path dans l'Inspector"));
    EXPECT_TRUE(capture.contains("WorldMap: assigne camera_path dans l'Inspector"));
    // Only the end of the path is matched, so the test does not depend on where the UI node hangs
    // in the tree.
    EXPECT_TRUE(capture.contains("/TalkButton introuvable"));
    EXPECT_TRUE(capture.contains("/DialoguePanel introuvable"));
    // Prompts were made, the banner works, a prompt never shows without a camera.
    ASSERT_TRUE(w->interaction_prompt());
    auto* guest = w->add_new_child<TestGuest>("A", "A");
    // A candidate is registered on purpose: the prompt has something to offer and stays hidden
    // only for want of a camera to place it.
    w->register_portal_candidate(guest);
    seconds(0.2);
    EXPECT_EQ(w->interaction_prompt()->state(), pelko::PromptState::Hidden);
    w->show_world_message("Salut");
    EXPECT_TRUE(banner_shown());
}

}  // namespace
}  // namespace pelko_test

namespace pelko_test {
namespace {

// The pose is stored before the scene changes, which lets the next entry put the avatar back where
// it stood. Of the rotation only y, the heading, is kept.
TEST_F(WorldFixture, TheDialoguesMiniGameOpensFromTheWorldWithTheAvatarsPose) {
    add_services();
    pelko::WorldMap* w = open_world();
    ASSERT_TRUE(w);
    avatar()->set_global_position({2, 0, -3});
    avatar()->set_rotation({0, 0.5, 0});
    w->on_play_requested(pelko::scene_paths::LEGACY_MENU);
    EXPECT_TRUE(nav->has_return_player_position);
    EXPECT_NEAR(nav->return_player_position.x, 2, 1e-6);
    EXPECT_NEAR(nav->return_player_position.z, -3, 1e-6);
    EXPECT_NEAR(nav->return_player_rotation_y, 0.5, 1e-6);
    EXPECT_EQ(nav->return_scene_path, pelko::scene_paths::WORLD_MAP);
    ASSERT_FALSE(nav_backend->changes.empty());
    // The backend is sent to the loading screen, not to the requested mini-game itself.
    EXPECT_EQ(nav_backend->changes.back(), pelko::scene_paths::LOADING_SCREEN);
}

TEST_F(WorldFixture, WithoutNavigationTheMiniGameOpensDirectlyAndTheNextEntryStartsThere) {
    // The second argument leaves out navigation, so there is no return point to carry the
    // position: the next entry has to find (-5, 7) without it.
    add_services(true, false, true);
    pelko::WorldMap* w = open_world();
    ASSERT_TRUE(w);
    avatar()->set_global_position({-5, 0, 7});
    w->on_play_requested(pelko::scene_paths::LEGACY_MENU);
    frames(1);
    ASSERT_TRUE(gui.tree.get_current_scene());
    EXPECT_EQ(gui.tree.get_current_scene()->get_name(), "menu");
    ASSERT_TRUE(open_world());
    EXPECT_NEAR(avatar()->get_global_position().x, -5, 1e-6);
    EXPECT_NEAR(avatar()->get_global_position().z, 7, 1e-6);
}

TEST_F(WorldFixture, ALanguageChangeRetextsTheControls) {
    add_services();
    // The scene owns the villager; this pointer is good only while that world is open.
    TestVillager* sheep = nullptr;
    pelko::WorldMap* w = open_world({1280, 720}, [&](engine::Node& root) {
        // Added before the world starts, so that the world is already listening when the signal is
        // emitted below.
        sheep = root.add_new_child<TestVillager>("Mouton");
        sheep->character_name = "Mouton";
    });
    ASSERT_TRUE(w);
    EXPECT_EQ(w->bag().bag_button()->get_text(), "Sac");
    sheep->interaction_available.emit(sheep);
    EXPECT_EQ(w->talk_button()->get_text(), "Parler à Mouton");
    // The controls that already exist must change in place. The talk button is composed again from
    // the new language's pattern and the villager's name: "Parler à Mouton" becomes "Fol me
    // Mouton".
    loc->set_locale("sq");
    EXPECT_EQ(w->bag().bag_button()->get_text(), "Çanta");
    EXPECT_EQ(w->bag().home_button()->get_text(), "Kreu");
    EXPECT_EQ(w->talk_button()->get_text(), "Fol me Mouton");
}

}  // namespace
}  // namespace pelko_test
