// The aquarium screen headless: bubbles under load, the tick cadence, one followed pointer,
// the message line, the play area, catching and its rules, escapes, failed saves and the kraken.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/io/faulty_file_system.h"
#include "game/app/loading_screen.h"
#include "game/core/player_inventory.h"
#include "support/scene_wait.h"
#include "tests/game/minigames/aquarium/aquarium_game_fixture.h"
#include "tests/support/idle_damage.h"

namespace pelko_test {
namespace {

using engine::Vector2;
using pelko::SaveGame;
using pelko::aquarium::AquariumAnimalGroup;
using pelko::aquarium::AquariumGame;

// `start` takes the array by pointer, so the result has to be kept in a named variable for that
// call; a temporary has no address to pass.
engine::Array records(std::initializer_list<engine::Dictionary> list) {
    engine::Array a;
    for (const auto& d : list) a.push_back(d);
    return a;
}

// A species of exactly `n` members per group, alone in its lane so forced spawns pile up.
engine::Dictionary crowd(const std::string& id, int n) {
    // The text is JSON joined around the number: n = 3 gives `"min_size": 3, "max_size": 3`, so
    // the size is not left to chance. `aquatic_record` replaces whole top-level keys, so this
    // `aquarium_profile` takes the place of the default one and must name each field it needs. The
    // picture is the salmon's whatever the id, so a test can use an id without giving it a picture
    // of its own.
    return aquatic_record(id, "saumon",
                          R"({"max_count": 500, "aquarium_profile": {"role": "background_large",
                              "zones": ["background_large_lane"], "spawn_mode": "transit",
                              "min_size": )" +
                              std::to_string(n) + R"(, "max_size": )" + std::to_string(n) + "}}");
}

// Only the test's forced spawns (and an eel, when the records have one) swim: the test species
// are large visitors whose own timer never comes.
void quiet_population(AquariumGame& g) {
    // Passed to `start` as its tweak, this runs before the game becomes the current scene, so the
    // first population pass already sees these values. The delay of 1e6 s is more than eleven days
    // of stepped time, and 500 members per spawn leaves room for groups of 70.
    auto& p = g.settings.population;
    p.initial_school_groups = 0;
    p.max_active_school_groups = 0;
    p.max_active_bottom_habitats = 0;
    p.max_active_floating_groups = 0;
    p.max_active_large_events = 10;
    p.large_event_initial_delay = 1e6;
    p.max_school_spawn_members = 500;
}

// A key and its value without the outer braces. The caller either wraps it, as `"{" + LARGE_SOLO +
// "}"`, or splices it into an object that already holds another key.
const char* LARGE_SOLO = R"("aquarium_profile": {"role": "background_large",
    "zones": ["background_large_lane"], "min_size": 1, "max_size": 1})";

TEST_F(AquariumFixture, BurstsShrinkWithTheLiveMembersAndTheCapDropsTheOldest) {
    struct Case {
        std::vector<int> groups;
        int press;
        int capture;
    };
    // The three loads are 70, 105 and 140 live members. A press that asks for 10 bubbles gets 10,
    // 7 and 4; a capture that asks for 18 gets 18, 11 and 4.
    for (const Case& c : {Case{{70}, 10, 18}, Case{{70, 35}, 7, 11}, Case{{70, 70}, 4, 4}}) {
        engine::Array recs;
        // Each group gets its own id, `banc0` and `banc1`, so that the spawn below can name one
        // species at a time.
        for (size_t i = 0; i < c.groups.size(); ++i)
            recs.push_back(crowd("banc" + std::to_string(i), c.groups[i]));
        start(&recs, quiet_population);
        for (size_t i = 0; i < c.groups.size(); ++i)
            ASSERT_TRUE(game->spawn_specific_aquarium_animal("banc" + std::to_string(i), true));
        ASSERT_EQ(game->live_members().size(),
                  size_t(c.groups[0] + (c.groups.size() > 1 ? c.groups[1] : 0)));
        EXPECT_EQ(game->bubble_count_for_current_load(10), c.press);
        EXPECT_EQ(game->bubble_count_for_current_load(18), c.capture);
        // A burst of 2 comes through whole even with 140 members, where a burst of 18 falls to 4.
        EXPECT_EQ(game->bubble_count_for_current_load(2), 2);
    }

    engine::Array none;
    start(&none);
    // Twelve bursts of 10 ask for 120 bubbles and 96 stay. The 24 dropped are bursts 0 and 1 and
    // four bubbles of burst 2, so the oldest one left was asked for at x = 102 and the newest at x
    // = 111. The tolerance covers the sideways scatter of a burst. No step runs between the calls,
    // so time removes none of them.
    for (int i = 0; i < 12; ++i) game->spawn_bubbles({100.0 + i, 300}, 10);
    ASSERT_EQ(game->bubbles().size(), 96u);
    EXPECT_NEAR(game->bubbles().back().pos.x, 111, 20.01);
    EXPECT_NEAR(game->bubbles().front().pos.x, 102, 20.01);  // the first two bursts were dropped

    // With a cap of 5, the 3 old bubbles and 10 new ones make 13. Eight go: all the old ones and
    // then five of the new burst itself, which is why each one left lies near x = 900.
    start(&none, [](AquariumGame& g) { g.settings.screen.max_active_bubbles = 5; });
    game->spawn_bubbles({100, 300}, 3);
    game->spawn_bubbles({900, 300}, 10);
    ASSERT_EQ(game->bubbles().size(), 5u);
    for (const auto& b : game->bubbles()) EXPECT_NEAR(b.pos.x, 900, 20.01);
}

TEST_F(AquariumFixture, PopulationTicksGatherAQuarterSecondAndGetTheWholeTime) {
    engine::Array none;
    start(&none);
    // `start` has already run two frames, so some time is waiting towards the next tick. Stepping
    // until a tick has just happened empties that wait; otherwise the counts below would depend on
    // what was left over.
    int64_t before = game->maintenance_tick_count();
    while (game->maintenance_tick_count() == before) step_frames(1, 0.1);
    before = game->maintenance_tick_count();
    // Steps of 0.1 s reach the quarter second on every third one, so nine steps give three ticks.
    step_frames(9, 0.1);
    ASSERT_EQ(game->maintenance_tick_count(), before + 3);
    const std::deque<double>& recent = game->recent_maintenance_ticks();
    ASSERT_GE(recent.size(), 3u);
    // Each tick is handed the 0.3 s that really passed, not 0.25 s with 0.05 s carried over.
    for (auto t = recent.end() - 3; t != recent.end(); ++t) EXPECT_NEAR(*t, 0.3, 1e-9);
    // One long frame gives one tick of 0.6 s. It is not cut into two ticks of 0.25 s with a
    // remainder.
    step_frames(1, 0.6);
    ASSERT_EQ(game->maintenance_tick_count(), before + 4);
    EXPECT_NEAR(game->recent_maintenance_ticks().back(), 0.6, 1e-9);

    // A long stay keeps only the last few ticks.
    step_frames(400, 0.25);
    // A step of exactly 0.25 s is enough for a tick, so 400 steps give 400 ticks. The value has an
    // exact binary form, so rounding cannot leave the sum just short of the threshold.
    EXPECT_EQ(game->maintenance_tick_count(), before + 4 + 400);
    EXPECT_LE(game->recent_maintenance_ticks().size(), AquariumGame::RECENT_TICKS_KEPT);
    EXPECT_NEAR(game->recent_maintenance_ticks().back(), 0.25, 1e-9);
}

TEST_F(AquariumFixture, OneFingerIsFollowedAndMotionWithoutTheButtonDoesNothing) {
    engine::Array none;
    start(&none);
    // The returned boolean tells whether the game took the event. Finger 0 comes first and is the
    // one followed; while it is down, finger 1 can neither add bubbles nor move the pointer.
    EXPECT_TRUE(gui.touch(0, {300, 300}, true));
    EXPECT_EQ(game->bubbles().size(), 10u);
    EXPECT_FALSE(gui.touch(1, {600, 300}, true));
    EXPECT_FALSE(gui.drag(1, {650, 320}));
    EXPECT_EQ(game->pointer_position(), Vector2(300, 300));
    EXPECT_TRUE(gui.drag(0, {320, 310}));
    EXPECT_EQ(game->pointer_position(), Vector2(320, 310));
    // Lifting a finger that is not followed must not end the hold of the one that is.
    EXPECT_FALSE(gui.touch(1, {600, 300}, false));
    EXPECT_TRUE(game->pointer_held());
    EXPECT_TRUE(gui.touch(0, {320, 310}, false));
    EXPECT_FALSE(game->pointer_held());
    EXPECT_FALSE(gui.drag(1, {660, 330}));  // the second finger stayed down: still ignored
    EXPECT_TRUE(gui.touch(2, {500, 400}, true));
    // Ten bubbles from the first press and ten from this one. No time is stepped between them, and
    // the drag above added none by itself.
    EXPECT_EQ(game->bubbles().size(), 20u);
    gui.touch(2, {500, 400}, false);

    // The same move event is ignored without a button and followed when its mask says that the
    // left button is held.
    EXPECT_FALSE(gui.move({700, 500}));
    EXPECT_TRUE(gui.mouse({700, 500}, true));
    EXPECT_TRUE(gui.move({720, 520}, engine::MouseMaskLeft));
    EXPECT_EQ(game->pointer_position(), Vector2(720, 520));
    // The count is taken after the press, so its burst is not mistaken for the trail. The 0.35 s
    // below hold three whole intervals, about 6 bubbles; asking for 4 leaves room for where the
    // timer stood.
    size_t held = game->bubbles().size();
    step(0.35);
    EXPECT_GE(game->bubbles().size(), held + 4);  // the trail: 2 every 0.1 s
    // A right press is refused even while the left button is held, and does not disturb that hold.
    EXPECT_FALSE(gui.mouse({720, 520}, true, engine::MouseButton::Right));
    gui.mouse({720, 520}, false);
    EXPECT_FALSE(game->pointer_held());
}

// The three members swim close together in one lane, so a single tap may have several within
// reach. It must still take one: one fish more in the save, one capture in the total and two
// members left alive.
TEST_F(AquariumFixture, OneTapOnASchoolIsOneCatchAttempt) {
    engine::Array recs = records({crowd("saumon", 3)});
    start(&recs, quiet_population);
    engine::Sprite2D* leader = game->spawn_specific_aquarium_animal("saumon", true);
    ASSERT_TRUE(leader);
    // The steps between spawn and tap let the school swim on from where it was placed. The tap
    // position is read after them, since an earlier one would be out of date.
    step(2.5);
    ASSERT_EQ(game->live_members().size(), 3u);
    Vector2 p = at(leader);
    int64_t fish = fish_in_save();
    // The save starts without a catch of this species, so the line says "découvert" rather than
    // "capturé".
    gui.tap(p);
    EXPECT_EQ(fish_in_save(), fish + 1);
    EXPECT_EQ(total_captures(), 1);
    EXPECT_EQ(game->live_members().size(), 2u);
    EXPECT_EQ(game->progression().session_capture_total, 1);
    EXPECT_EQ(game->message_text(), "Saumon découvert !");
}

// The capture line agrees with the animal's name in both languages: a feminine French name
// takes "découverte", "capturée"; the Albanian line does not change with the gender.
TEST_F(AquariumFixture, TheCaptureLineAgreesWithTheAnimalsGender) {
    add_services();
    struct Case {
        const char* locale;
        const char* id;
        const char* gender;
        const char* discovered;
        const char* captured;
    };
    const Case cases[] = {
        {"fr", "saumon", "m", "Saumon découvert !", "Saumon capturé !"},
        {"fr", "requin", "m", "Requin découvert !", "Requin capturé !"},
        {"fr", "huitre", "f", "Huître découverte !", "Huître capturée !"},
        {"fr", "baleine", "f", "Baleine découverte !", "Baleine capturée !"},
        {"sq", "saumon", "m", "Salmon u zbulua!", "Salmon u kap!"},
        {"sq", "huitre", "f", "Gocë deti u zbulua!", "Gocë deti u kap!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.id);
        // The first line depends on the species never having been caught. `saumon` and `huitre`
        // come once per language, so without a fresh save their second case would open with the
        // "captured" text.
        SaveGame::reset_data();
        loc->set_locale(c.locale);
        // Two members are needed, one for the discovery line and one for the ordinary capture
        // line. The title is not set from the id here, so the names expected above do not come
        // from the record's own "Saumon".
        engine::Dictionary record = crowd(c.id, 2);
        record.set("gender_fr", c.gender);
        engine::Array recs = records({record});
        start(&recs, quiet_population);
        ASSERT_TRUE(game->spawn_specific_aquarium_animal(c.id, true));
        step(2.5);
        ASSERT_EQ(game->live_members().size(), 2u);
        gui.tap(at(game->live_members().front()));
        EXPECT_EQ(game->message_text(), c.discovered);
        step(0.5);
        // The list is read again because the member tapped first is gone; `front()` is now the
        // second one.
        gui.tap(at(game->live_members().front()));
        EXPECT_EQ(game->message_text(), c.captured);
    }
}

TEST_F(AquariumFixture, LeftUntouchedTheSwimmersAreDrawnAtTheCrowdsRateATouchAtEveryFrame) {
    engine::Array recs = records({crowd("saumon", 3)});
    start(&recs, quiet_population);
    engine::Sprite2D* fish = game->spawn_specific_aquarium_animal("saumon", true);
    ASSERT_TRUE(fish);
    AquariumAnimalGroup* school = game->group_of(fish);
    ASSERT_TRUE(school);
    step(5.0);
    // This gives the number of frames that changed out of 60, compared with the crowd's rate with
    // one frame of slack.
    const IdleDamage idle = idle_damage(gui, 2, 60);
    EXPECT_FALSE(idle.full);
    EXPECT_NEAR(idle.changed_frames, pelko::ui::FramePace::CROWD_RATE, 1.0);
    // The rules swim on at every step; between the pace's turns the node keeps the drawn place
    // and the tree is asked for a step, not a frame.
    int drawn = 0;
    for (int i = 0; i < 6; ++i) {
        const Vector2 rules = school->swim_position();
        // The counter is read before the frame so that a difference afterwards shows whether this
        // frame drew the school. On a drawn frame the node has caught up with `swim_position()`;
        // on the others it lags behind, and a step request above zero keeps the rules running.
        const uint64_t changes = gui.tree.get_change_counter();
        gui.frame();
        // The comparison is on x and expects a growing value, so it relies on the school heading
        // right. The fixed seed of `start` keeps that the same from run to run.
        EXPECT_GT(school->swim_position().x, rules.x);
        if (gui.tree.get_change_counter() != changes) {
            ++drawn;
            EXPECT_EQ(school->get_position(), school->swim_position());
        } else {
            EXPECT_NE(school->get_position(), school->swim_position());
            EXPECT_GT(gui.tree.take_step_request(), 0.0);
        }
    }
    // About every second frame draws, so three of six; one more or less depends on where in the
    // pace the loop began.
    EXPECT_NEAR(drawn, 3, 1);

    // A finger on the water: the swimmers follow at every frame with its bubbles.
    const Vector2 water(at(fish).x, at(fish).y < 360 ? 620 : 120);
    // The point lies in the other half of the window from the fish: at y = 620 when the fish is
    // above 360, else at 120. That leaves at least 240 pixels between them, so the touch makes
    // bubbles and catches nothing.
    gui.touch(0, water, true);
    for (int i = 0; i < 8; ++i) {
        gui.frame();
        EXPECT_EQ(school->get_position(), school->swim_position());
    }
    gui.touch(0, water, false);
    // The finger is up but its bubbles still rise, so all 30 frames change.
    EXPECT_EQ(idle_damage(gui, 0, 30).changed_frames, 30);
    // The bubbles gone, the water goes back to its pace.
    step(2.5);
    EXPECT_NEAR(idle_damage(gui, 2, 60).changed_frames, pelko::ui::FramePace::CROWD_RATE, 1.0);
}

TEST_F(AquariumFixture, MessagesReplaceEachOtherAndALanguageChangeKeepsTheShowingOne) {
    add_services();
    engine::Array none;
    start(&none);
    const std::string prompt_fr = "Regarde l’aquarium et tape un animal pour l’attraper.";
    EXPECT_EQ(game->message_text(), prompt_fr);
    // Timeline: "premier" would last until 2.0 s, but "second" replaces it at 0.5 s and runs until
    // 1.7 s. At 1.6 s "second" still shows.
    game->show_feedback("premier", 2.0);
    step(0.5);
    game->show_feedback("second", 1.2);
    step(1.1);
    EXPECT_EQ(game->message_text(), "second");
    // The button takes the new language at once, while a message that is already showing keeps its
    // text until its time is up.
    loc->set_locale("sq");
    EXPECT_EQ(game->back_button()->get_text(), "Kthehu");
    EXPECT_EQ(game->message_text(), "second");
    // This reaches 1.8 s, past the end of "second" but before "premier" would have ended. The
    // prompt must come back, now in Albanian, which shows that the replaced message was dropped
    // and not just covered.
    step(0.2);
    EXPECT_EQ(game->message_text(), "Shiko akuariumin dhe prek një kafshë për ta kapur.");
}

TEST_F(AquariumFixture, ThePlayAreaAndTheInterfaceFitEachWindowShape) {
    engine::Array none;
    start(&none);
    // At 1280 by 720 this leaves 42 pixels free on each side, 76 above and 72 below.
    EXPECT_EQ(game->play_area_rect(), engine::Rect2(42, 76, 1196, 572));
    for (Vector2 size : {Vector2(1280, 720), Vector2(1920, 1080), Vector2(800, 1280),
                         Vector2(1024, 768), Vector2(360, 640)}) {
        // The window changes while the same screen stays open, and one frame must be enough for
        // everything to find its new place.
        gui.viewport.set_size(size);
        step_frames(1, 1.0 / 60.0);
        engine::Rect2 screen({0, 0}, size);
        engine::Rect2 panel = game->top_panel()->get_global_rect();
        engine::Rect2 back = game->back_button()->get_global_rect();
        EXPECT_TRUE(screen.encloses(panel)) << size.x;
        EXPECT_TRUE(panel.encloses(back)) << size.x;
        // The Back button keeps a size a finger can hit, 96 by 40, even in the window 360 pixels
        // wide.
        EXPECT_GE(back.size.x, 96);
        EXPECT_GE(back.size.y, 40);
        // The darkness has to cover the whole window, not just the play area, and the camera has
        // to sit at its middle or the picture would be shifted.
        EXPECT_EQ(game->kraken_dark_overlay()->get_size(), size);
        EXPECT_EQ(game->kraken_camera()->get_position(), size * 0.5);
    }
}

// Capture rules: who may be caught, what the save gains, what the child reads.
struct RuleCase {
    // Printed when a check fails, to tell which case it was.
    const char* name;
    // A JSON object with at least one key: the test inserts a comma and the profile before its
    // closing brace, so an empty `{}` would become invalid text.
    std::string extra;
    // Items put into the save before the screen opens.
    std::vector<const char*> items;
    bool caught;
    // Kept apart from `caught`, because a catch can add a fish to the save without raising the
    // species' own count, as with the eel taken with the net.
    bool counts_for_quests;
    std::string message;
};

TEST_F(AquariumFixture, CaptureRulesDecideWhatATapGives) {
    const RuleCase cases[] = {
        {"eel without protection",
         R"({"special": "electric"})",
         {},
         false,
         false,
         "Bzzzt ! Il faut des gants isolants."},
        {"eel with the net",
         R"({"special": "electric"})",
         {"filet_isolant"},
         true,
         false,
         "Saumon découvert !"},
        {"rare that may not be caught",
         R"({"catchable": false, "rare": true})",
         {},
         false,
         false,
         "Saumon retourne dans les bulles."},
        {"needs an item it lacks",
         R"({"requires_item": "canne"})",
         {},
         false,
         false,
         "Saumon reste dans l’aquarium."},
        {"needs an item it has",
         R"({"requires_item": "canne"})",
         {"canne"},
         true,
         true,
         "Saumon découvert !"},
        {"gives no quest fish",
         R"({"gives_quest_fish": false})",
         {},
         true,
         false,
         "Saumon découvert !"},
    };
    for (const RuleCase& c : cases) {
        SaveGame::reset_data();
        for (const char* item : c.items) SaveGame::add_item(item, 1);
        std::string extra = c.extra;
        // The last character is the closing brace, so the text goes in just before it: `{"rare":
        // true}` becomes `{"rare": true, "aquarium_profile": {...}}`.
        extra.insert(extra.size() - 1, std::string(", ") + LARGE_SOLO);
        engine::Array recs = records({aquatic_record("saumon", "saumon", extra)});
        start(&recs, quiet_population);
        // An eel comes by itself at the start; anything else is brought.
        if (game->live_members().empty()) game->spawn_specific_aquarium_animal("saumon", true);
        ASSERT_EQ(game->live_members().size(), 1u) << c.name;
        engine::Sprite2D* m = game->live_members().front();
        step(2.5);
        // Read just before the tap, so the checks below measure what this tap gave and nothing
        // earlier.
        int64_t fish = fish_in_save();
        gui.tap(at(m));
        EXPECT_EQ(fish_in_save() - fish, c.caught ? 1 : 0) << c.name;
        EXPECT_EQ(SaveGame::get_caught_animal_count("saumon"), c.counts_for_quests ? 1 : 0)
            << c.name;
        EXPECT_EQ(game->message_text(), c.message) << c.name;
    }
}

// The same tap, 70 pixels below the animal, misses an ordinary fish and reaches one that needs
// three touches. Such an animal is driven away and recorded as encountered, without adding to the
// captures.
TEST_F(AquariumFixture, ASpecialEncounterIsReachedFartherAndHiddenMembersNever) {
    engine::Array recs =
        records({aquatic_record("saumon", "saumon", std::string("{") + LARGE_SOLO + "}"),
                 aquatic_record("hippocampe", "hippocampe",
                                std::string(R"({"touches_required": 3, )") + LARGE_SOLO + "}")});
    start(&recs, quiet_population);
    engine::Sprite2D* fish = game->spawn_specific_aquarium_animal("saumon", true);
    engine::Sprite2D* seahorse = game->spawn_specific_aquarium_animal("hippocampe", true);
    ASSERT_TRUE(fish && seahorse);
    step(3.0);
    // Keep the two apart so that each tap has only one animal near it.
    auto* fish_group = game->group_of(fish);
    // The group is moved, not the sprite, because the members follow their group's position.
    fish_group->set_position(fish_group->get_position() + Vector2(300, 250));
    gui.tap(at(fish) + Vector2(0, 70));
    EXPECT_EQ(total_captures(), 0);
    gui.tap(at(seahorse) + Vector2(0, 70));
    EXPECT_EQ(game->member_data(seahorse)->touches_received, 1);
    // Second touch of three, so one is left to announce.
    gui.tap(at(seahorse));
    EXPECT_EQ(game->message_text(), "Presque ! Encore 1 touche !");
    // Each touch swells the animal once: 1.13 times its size halfway, then back to rest.
    const Vector2 rest = game->member_data(seahorse)->base_scale;
    // Eighteen steps of 0.01 s reach 0.18 s, the top of the swelling; thirty more reach 0.48 s,
    // after its end. The scale is divided by `base_scale` since the sprite does not rest at 1, and
    // at the end it must equal that value exactly, so that repeated touches cannot make the animal
    // grow.
    step_frames(18, 0.01);
    EXPECT_NEAR(seahorse->get_scale().x / rest.x, 1.13, 0.005);
    step_frames(30, 0.01);
    EXPECT_EQ(seahorse->get_scale(), rest);
    EXPECT_EQ(seahorse->get_modulate(), engine::Color::white());
    // The message names "Saumon" because the seahorse's record keeps the default title of
    // `aquatic_record`; only its id and picture differ.
    gui.tap(at(seahorse));
    EXPECT_EQ(game->message_text(), "Incroyable ! Tu as repoussé Saumon !");
    EXPECT_TRUE(SaveGame::is_animal_encountered("hippocampe"));
    EXPECT_EQ(total_captures(), 0);
    // Once driven back, the animal takes no more touches: the count stays at 3.
    gui.tap(at(seahorse));
    EXPECT_EQ(game->member_data(seahorse)->touches_received, 3);

    // Hiding the group hides its members through the tree, without a change to the members' own
    // visibility. A tap right on one must then do nothing.
    game->group_of(fish)->set_visible(false);
    gui.tap(at(fish));
    EXPECT_EQ(total_captures(), 0);
}

TEST_F(AquariumFixture, EscapesCostPointsInOneWriteWithOneMessagePerCooldown) {
    engine::Array recs = records({crowd("saumon", 3), crowd("truite", 2)});
    start(&recs, quiet_population);
    ASSERT_TRUE(game->spawn_specific_aquarium_animal("saumon", true));
    auto* school = game->active_groups().back();
    // At 2000 pixels a second the school crosses the 1280 pixels of the window well within the
    // second stepped below. `back()` is the group just spawned.
    school->speed = 2000;
    step(1.0);
    // One point is lost for each member that leaves: three here, then two for the next group,
    // which makes -5.
    EXPECT_EQ(SaveGame::get_minigame_score("aquarium").get("points").as_int(), -3);
    EXPECT_EQ(game->message_text(), "3 poissons sont repartis : -3");
    EXPECT_EQ(game->progression().session_escape_total, 3);

    ASSERT_TRUE(game->spawn_specific_aquarium_animal("truite", true));
    // This message lasts 5 s, longer than the step that follows. An escape line inside the
    // cooldown would replace it, so finding "autre" afterwards proves that none was shown,
    // although the points were still taken.
    game->show_feedback("autre", 5.0);
    game->active_groups().back()->speed = 4000;
    step(1.0);
    EXPECT_EQ(SaveGame::get_minigame_score("aquarium").get("points").as_int(), -5);
    EXPECT_EQ(game->message_text(), "autre");

    // Caught to its last member: no escape at all.
    ASSERT_TRUE(game->spawn_specific_aquarium_animal("saumon", true));
    step(2.5);
    for (engine::Sprite2D* m : game->live_members()) gui.tap(at(m));
    EXPECT_TRUE(game->live_members().empty());
    step(1.0);
    // Still the 3 and 2 of the first two groups; a group emptied by catching adds nothing when it
    // ends.
    EXPECT_EQ(game->progression().session_escape_total, 5);
}

TEST_F(AquariumFixture, NegativeSpeedsInTheDataFallBackToTheDefaults) {
    engine::Array recs = records({aquatic_record(
        "saumon", "saumon",
        std::string(R"({"speed_min": -90, "speed_max": -40, )") + LARGE_SOLO + "}")});
    start(&recs, quiet_population);
    ASSERT_TRUE(game->spawn_specific_aquarium_animal("saumon", true));
    EXPECT_GT(game->active_groups().back()->speed, 0.0);
    // A group that had left the water by now would show up in the escape total.
    step(3.0);
    EXPECT_EQ(game->progression().session_escape_total, 0);
}

TEST_F(AquariumFixture, AZoneMarkerOfTheSceneMovesItsZone) {
    engine::Array recs = records({aquatic_record(
        "saumon", "saumon",
        R"({"aquarium_profile": {"role": "background_large", "zones": ["background_large_lane"],
            "min_size": 1, "max_size": 1}})")});
    start(&recs, [](AquariumGame& g) {
        quiet_population(g);
        // The marker is added in the tweak, before the game enters the tree, so that it is there
        // when the zones are set up. Its name is the zone's name in another spelling:
        // `BackgroundLargeLane` for `background_large_lane`.
        auto* zones = g.add_new_child<engine::Node2D>("AquariumZones");
        zones->add_new_child<engine::Marker2D>("BackgroundLargeLane")->set_position({640, 500});
    });
    ASSERT_TRUE(game->spawn_specific_aquarium_animal("saumon", true));
    engine::Rect2 zone = game->active_groups().back()->zone_rect;
    EXPECT_NEAR(zone.center().x, 640, 1e-6);
    EXPECT_NEAR(zone.center().y, 500, 1e-6);
}

TEST_F(AquariumFixture, AVisitStartsItsKrakenGateFromTheLifetimeCaptures) {
    pelko::Dictionary data = SaveGame::load_or_default();
    // `ensure_aquarium_stats` comes first so that there is a statistics dictionary to write the
    // 100 into.
    SaveGame::ensure_aquarium_stats(data)["aquarium_stats"].dictionary_mut().set("total_captures",
                                                                                 100);
    ASSERT_TRUE(SaveGame::save_data(data));
    engine::Array none;
    start(&none);
    EXPECT_EQ(game->capture_total(), 100);
    // The saved gate counts lifetime captures and the visit's gate counts from zero: 100 already
    // caught plus a gap of 40 gives 140 in the save and 40 for this visit.
    EXPECT_EQ(SaveGame::get_aquarium_stats().get("kraken_next_capture_at").as_int(), 140);
    EXPECT_EQ(game->kraken().next_session_capture_at, 40);
}

TEST_F(AquariumFixture, PressesOnTheTopPanelNeverReachTheWater) {
    engine::Array none;
    start(&none);
    engine::Rect2 panel = game->top_panel()->get_global_rect();
    engine::Rect2 back = game->back_button()->get_global_rect();
    // The point is 40 pixels to the right of the Back button at the panel's mid height, so it hits
    // the panel and not the button.
    gui.tap({back.end().x + 40, panel.center().y});
    EXPECT_TRUE(game->bubbles().empty());
    EXPECT_FALSE(game->showing_message());
}

TEST_F(AquariumFixture, BackGoesToTheOriginOrTheWorldMapThroughTheLoadingScreen) {
    add_services();
    engine::Array none;
    start(&none);
    engine::LogCapture capture;
    // Without an origin, Back warns and falls back to the world map. The scene change asked for is
    // the loading screen; the real destination waits in `pending_scene_path`.
    tap(game->back_button());
    EXPECT_TRUE(capture.contains(engine::LogLevel::Warning, "aucune origine definie"));
    ASSERT_FALSE(nav_backend->changes.empty());
    EXPECT_EQ(nav_backend->changes.back(), pelko::scene_paths::LOADING_SCREEN);
    EXPECT_EQ(nav->pending_scene_path, pelko::scene_paths::WORLD_MAP);

    // With an origin set, the same button leads there. The game can be tapped again because the
    // first change was noted by the test's backend and did not replace the scene.
    nav->return_scene_path = pelko::scene_paths::TITLE_SCREEN;
    tap(game->back_button());
    EXPECT_EQ(nav->pending_scene_path, pelko::scene_paths::TITLE_SCREEN);
}

TEST_F(AquariumFixture, ASpeciesWithoutAPictureIsLeftOutForTheVisitWithOneWarning) {
    engine::Dictionary lost =
        aquatic_record("fantome", "saumon", std::string("{") + LARGE_SOLO + "}");
    // Set after the record is built, since `aquatic_record` writes a path to an existing picture.
    lost.set("image_path", "assets/Animaux coloriers/introuvable.png");
    engine::Array recs = records({lost});
    start(&recs, quiet_population);
    // The capture begins after the screen has opened, so the count covers the two spawn attempts
    // alone. The first warns; the second is refused in silence.
    engine::LogCapture capture;
    EXPECT_FALSE(game->spawn_specific_aquarium_animal("fantome", true));
    EXPECT_FALSE(game->spawn_specific_aquarium_animal("fantome", true));
    EXPECT_EQ(capture.count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(capture.contains("Aquarium: image introuvable pour fantome"));
}

TEST_F(AquariumFixture, SceneValuesGoThroughTheirTablesAndBadOnesKeepTheDefault) {
    // This game is never put in a tree: the values go straight into its settings.
    AquariumGame g;
    engine::LogCapture capture;
    EXPECT_TRUE(g.set_value("catch_radius", 80));
    EXPECT_TRUE(g.set_value("kraken_min_taps", 4));
    // The call returns true although the text is not a number; the refusal shows in the value,
    // which stays at 55.
    EXPECT_TRUE(g.set_value("fish_min_speed", "vite"));
    EXPECT_TRUE(g.set_value("school_profiles", engine::Array{}));
    EXPECT_DOUBLE_EQ(g.settings.screen.catch_radius, 80);
    EXPECT_EQ(g.settings.kraken.kraken_min_taps, 4);
    EXPECT_DOUBLE_EQ(g.settings.population.fish_min_speed, 55);
    EXPECT_EQ(capture.count(engine::LogLevel::Warning), 1u);
}

TEST_F(AquariumFixture, AFailedCaptureWriteLeavesEverythingAsItWas) {
    // The failing layer wraps the fixture's file system and is in place before the screen opens,
    // so the game's writes pass through it from the start.
    engine::FaultyFileSystem faulty(fs);
    engine::ScopedFileSystem use_faulty(faulty);
    engine::Array recs = records({crowd("saumon", 2)});
    start(&recs, quiet_population);
    engine::Sprite2D* m = game->spawn_specific_aquarium_animal("saumon", true);
    ASSERT_TRUE(m);
    step(2.5);
    // The fault is set just before the tap, so everything written while opening goes through and
    // the capture's own write is the one that fails.
    faulty.fail({engine::FileOp::Write, 0, "savegame"});
    gui.tap(at(m));
    EXPECT_EQ(game->message_text(), "Sauvegarde impossible. Réessaie.");
    // Nothing may change before the write has succeeded: if the fish vanished or the session
    // counted it first, the screen and the save would disagree.
    EXPECT_EQ(game->live_members().size(), 2u);
    EXPECT_EQ(game->progression().session_capture_total, 0);
    EXPECT_DOUBLE_EQ(game->progression().capture_pace_bonus_steps, 0.0);
    faulty.clear_faults();
    EXPECT_EQ(total_captures(), 0);
    // The same member is still alive and can be caught once writing works again.
    gui.tap(at(m));
    EXPECT_EQ(total_captures(), 1);
}

TEST_F(AquariumFixture, AKrakenThatCannotComeSaysSoOnce) {
    // The records hold no kraken, so the forced spawn has nothing to bring.
    engine::Array recs = records({crowd("saumon", 2)});
    start(&recs, quiet_population);
    engine::LogCapture capture;
    EXPECT_FALSE(game->spawn_specific_aquarium_animal("kraken", true));
    EXPECT_FALSE(game->spawn_specific_aquarium_animal("kraken", true));
    auto lines = capture.lines();
    // The whole text is compared, so other lines logged meanwhile do not count.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const engine::LogLine& l) {
                                return l.text ==
                                       "Aquarium: le Kraken ne peut pas venir (aucune "
                                       "fiche kraken)";
                            }),
              1);
}

// The kraken of the shipped data, brought early by a low gate.
struct KrakenFixture : AquariumFixture {
    // Opens the aquarium and brings the kraken through a real capture. That catch adds a fish, so
    // the save then holds `fish` + 1. An `ASSERT` in a helper leaves only the helper, which is why
    // callers wrap it in `ASSERT_NO_FATAL_FAILURE`.
    void open_with_kraken(int fish, Vector2 size = {1280, 720}) {
        SaveGame::add_item("poisson", fish);
        engine::Array recs =
            records({crowd("saumon", 1), pelko::AnimalGameplayDatabase().get_animal("kraken")});
        start(
            &recs,
            [](AquariumGame& g) {
                quiet_population(g);
                // A gate of 1 makes the first capture of the visit enough to call the kraken.
                g.settings.kraken.kraken_first_stage_capture_gate = 1;
                g.settings.kraken.kraken_retry_capture_gap = 1;
            },
            size);
        engine::Sprite2D* m = game->spawn_specific_aquarium_animal("saumon", true);
        ASSERT_TRUE(m);
        step(2.5);
        gui.tap(at(m));
        ASSERT_TRUE(game->active_kraken());
    }
    // Asks for the circles again on each call, because a paid circle disappears and an older list
    // would still hold it.
    void tap_circle() {
        auto circles = game->kraken_hit_markers();
        ASSERT_FALSE(circles.empty());
        tap(circles.front());
    }
};

TEST_F(KrakenFixture, TheKrakenIsNeverCaughtAndItsCirclesArePaidWithFish) {
    ASSERT_NO_FATAL_FAILURE(open_with_kraken(1));  // 2 fish with the one just caught
    EXPECT_EQ(SaveGame::get_aquarium_stats().get("kraken_encounters").as_int(), 1);
    EXPECT_EQ(game->message_text(), "Le Kraken arrive… observe-le !");
    ASSERT_TRUE(game->active_kraken() && !game->active_kraken()->member_nodes().empty());
    engine::Sprite2D* kraken = game->active_kraken()->member_nodes().front();
    int64_t captures = total_captures();
    // A tap on the kraken itself is no catch; the circles are the way to drive it off.
    gui.tap(at(kraken));
    EXPECT_EQ(total_captures(), captures);

    // The circles appear when this timer runs out; the extra 0.05 s steps safely past that moment.
    step(game->kraken_hitbox_reveal_timer() + 0.05);
    ASSERT_EQ(game->kraken_hit_markers().size(), 3u);
    for (engine::Button* b : game->kraken_hit_markers()) {
        EXPECT_TRUE(game->play_area_rect().encloses(b->get_global_rect()));
    }
    // Two fish pay for two circles, one each. The third tap finds none left, so the message asks
    // for fish and the circle stays.
    int64_t fish = fish_in_save();
    tap_circle();
    tap_circle();
    EXPECT_EQ(fish_in_save(), fish - 2);
    tap_circle();
    EXPECT_EQ(game->message_text(), "Il faut des poissons pour repousser le Kraken !");
    EXPECT_EQ(game->kraken_hit_markers().size(), 1u);

    // The last 3 s darken the water; it arrives, takes what is left and shakes the screen.
    ASSERT_TRUE(game->active_kraken());
    double left = game->active_kraken()->kraken_approach_duration -
                  game->active_kraken()->kraken_approach_timer;
    // Stops 1.5 s before the arrival, halfway through the darkening, so the darkness must lie
    // between its two ends.
    step(left - 1.5);
    EXPECT_GT(game->kraken_screen_darkness(), 0.2);
    EXPECT_LT(game->kraken_screen_darkness(), 0.37);
    // Ends 1.5 s after the arrival, when the kraken has gone. It was not driven back, so it is not
    // recorded as encountered.
    step(3.0);
    EXPECT_FALSE(game->active_kraken());
    EXPECT_EQ(fish_in_save(), 0);
    EXPECT_FALSE(SaveGame::is_animal_encountered("kraken"));
    // The shake over, the darkness fades out to nothing rather than changing for ever.
    step(3.0);
    // Exact zero is asked for, since a fade that only came close to it would go on changing the
    // picture.
    EXPECT_EQ(game->kraken_screen_darkness(), 0.0);
}

TEST_F(KrakenFixture, FromTheWorldThePaidAndTakenFishStayGoneAndTheCaughtOneStays) {
    add_services();
    SaveGame::add_item("poisson", 30);
    // The 30 fish are in the save before the mini-game is opened from the map, so they belong to
    // what the child brought along.
    nav->open_minigame_from_worldmap(pelko::scene_paths::AQUARIUM, {1, 0, 2});
    ASSERT_NO_FATAL_FAILURE(open_with_kraken(0));  // one fish caught: 31
    step(game->kraken_hitbox_reveal_timer() + 0.05);
    tap_circle();
    tap_circle();
    EXPECT_EQ(fish_in_save(), 29);
    ASSERT_TRUE(game->active_kraken());
    step(game->active_kraken()->kraken_approach_duration + 1.0);
    ASSERT_FALSE(game->active_kraken());
    EXPECT_EQ(fish_in_save(), 16);  // the arrival took 13
    // Going back must not restore the fish count from before the visit: 31 less 2 paid and 13
    // taken leaves 16, and the catch stays recorded.
    nav->return_to_origin();
    EXPECT_EQ(fish_in_save(), 16);
    EXPECT_EQ(SaveGame::get_caught_animal_count("saumon"), 1);
}

TEST_F(KrakenFixture, AFailedPaymentKeepsTheCircleAndTheFish) {
    engine::FaultyFileSystem faulty(fs);
    engine::ScopedFileSystem use_faulty(faulty);
    ASSERT_NO_FATAL_FAILURE(open_with_kraken(5));
    step(game->kraken_hitbox_reveal_timer() + 0.05);
    int64_t fish = fish_in_save();
    // Set after the opening, which needs its own writes to succeed, and cleared before the save is
    // read again.
    faulty.fail({engine::FileOp::Write, 0, "savegame"});
    tap_circle();
    faulty.clear_faults();
    EXPECT_EQ(game->message_text(), "Sauvegarde impossible. Réessaie.");
    // The circle goes only once its fish is really paid in the save: after a failed write there
    // are still three circles, three hits to make and the same number of fish.
    EXPECT_EQ(game->kraken_hit_markers().size(), 3u);
    EXPECT_EQ(game->kraken_hits_remaining(), 3);
    EXPECT_EQ(fish_in_save(), fish);
    tap_circle();
    EXPECT_EQ(fish_in_save(), fish - 1);
}

TEST_F(KrakenFixture, TheCirclesStayInsideTheWaterAtEachWindowShape) {
    for (Vector2 size :
         {Vector2(1280, 720), Vector2(1920, 1080), Vector2(800, 1280), Vector2(1024, 768)}) {
        // Each shape starts from an empty save, so that the first capture brings the kraken again.
        SaveGame::reset_data();
        ASSERT_NO_FATAL_FAILURE(open_with_kraken(3, size));
        step(game->kraken_hitbox_reveal_timer() + 0.05);
        ASSERT_EQ(game->kraken_hit_markers().size(), 3u) << size.x;
        for (engine::Button* b : game->kraken_hit_markers()) {
            EXPECT_TRUE(game->play_area_rect().encloses(b->get_global_rect())) << size.x;
            EXPECT_GE(b->get_size().x, 64.0) << size.x;  // a child's finger
        }
    }
}

TEST_F(KrakenFixture, TappingEveryCircleDrivesTheKrakenBack) {
    ASSERT_NO_FATAL_FAILURE(open_with_kraken(10));
    // The encounter count rises as soon as the kraken comes, while `is_animal_encountered` below
    // waits until it has been driven back.
    EXPECT_EQ(SaveGame::get_aquarium_stats().get("kraken_encounters").as_int(), 1);
    step(game->kraken_hitbox_reveal_timer() + 0.05);
    int64_t fish = fish_in_save();
    // Eleven fish, the ten given and the one caught, are plenty for three circles at one fish
    // each.
    for (int i = 0; i < 3; ++i) tap_circle();
    EXPECT_EQ(fish_in_save(), fish - 3);
    EXPECT_EQ(game->message_text(), "Le Kraken repart dans les abysses !");
    EXPECT_TRUE(SaveGame::is_animal_encountered("kraken"));
    EXPECT_FALSE(game->active_kraken());
    step(2.0);
    EXPECT_EQ(game->kraken().stage, 1);
}

}  // namespace
}  // namespace pelko_test

namespace pelko_test {
namespace {

// The whole road a child takes: the home card, the real loading screen, a tap on a fish,
// and Back home.
struct AquariumRoadFixture : AquariumFixture {
    // These nodes take the place of `add_services`, so that a change of scene really happens and
    // can be followed from screen to screen.
    void add_real_services() {
        loc = gui.add<pelko::PelkoLocalization>();
        nav = gui.add<pelko::NavigationContext>();
    }
    template <class T>
    T* wait_for_scene() {
        // Each try steps one frame through `step_frames`, which moves the clock and the tree
        // together, so loading advances while the test waits.
        return pelko_test::wait_for_scene<T>(gui.tree, [&] { step_frames(1, 1.0 / 60.0); });
    }
};

TEST_F(AquariumRoadFixture, FromTheHomeCardATapCatchesAFishAndBackReturnsHome) {
    add_real_services();
    ASSERT_TRUE(open_home());
    tap("BtnFish");
    EXPECT_TRUE(wait_for_scene<pelko::LoadingScreen>());
    // `start` is not used on this road, so `game` is set here; the fixture's helpers read the
    // screen through it.
    game = wait_for_scene<AquariumGame>();
    ASSERT_TRUE(game) << gui.tree.get_current_scene()->get_name();

    // An ordinary catchable member: no special, one touch, no item needed.
    engine::Sprite2D* target = nullptr;
    // The shipped animals come by themselves, so the test looks for up to 20 s, every six frames
    // or 0.1 s. The target must be at least 30 pixels inside the play area, so that it is in full
    // reach of the tap.
    for (double t = 0; t < 20.0 && !target; t += 0.1) {
        for (engine::Sprite2D* m : game->live_members()) {
            auto d = game->member_data(m);
            if (d && d->catchable && d->special.empty() && d->special_type.empty() &&
                d->touches_required <= 1 && d->requires_item.empty() && m->is_visible_in_tree() &&
                game->play_area_rect().grow(-30).has_point(at(m))) {
                target = m;
                break;
            }
        }
        if (!target) step_frames(6, 1.0 / 60.0);
    }
    ASSERT_TRUE(target);
    // Copied before the tap, because the member and its data may be gone once it is caught.
    const std::string id = game->member_data(target)->id;
    const int64_t caught = SaveGame::get_caught_animal_count(id);
    const int64_t fish = fish_in_save();
    const int64_t total = total_captures();
    gui.tap(at(target));
    EXPECT_EQ(SaveGame::get_caught_animal_count(id), caught + 1);
    EXPECT_EQ(fish_in_save(), fish + 1);
    EXPECT_EQ(total_captures(), total + 1);
    const std::string& message = game->message_text();
    // Either line may come, since it depends on whether this species was caught before; the checks
    // above compare with counts read just before the tap for the same reason.
    EXPECT_TRUE(message.ends_with(" capturé !") || message.ends_with(" découvert !")) << message;

    tap(game->back_button());
    EXPECT_TRUE(wait_for_scene<pelko::TitleScreen>());
}

}  // namespace
}  // namespace pelko_test
