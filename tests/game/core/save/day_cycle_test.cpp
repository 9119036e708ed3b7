// The world clock: phases under a stepped feed, signal order, loads, daily limits.
#include "engine/io/faulty_file_system.h"
#include "engine/scene/scene_tree.h"
#include "game/core/day_cycle_manager.h"
#include "save_fixture.h"

using namespace pelko;

namespace {
// The fixture shared by the clock tests. A test creates the clock itself and calls listen() at the
// point from which signals matter, so that earlier setup stays out of the record. The handlers
// capture the fixture and append to its event list, so the fixture must outlive any clock that
// still emits.
struct DayCycle : pelko_test::SaveTest {
    /// Records every signal as one line, in emit order.
    void listen(DayCycleManager& clock) {
        // The time is cut to whole seconds, so an event line can be compared as text: 1200.0 on
        // day 1 at night becomes "time 1 1200 night".
        clock.time_changed.connect([this](int64_t d, double t, std::string p) {
            events.push_back("time " + std::to_string(d) + " " + std::to_string(int(t)) + " " + p);
        });
        clock.phase_changed.connect([this](std::string p) { events.push_back("phase " + p); });
        clock.night_started.connect([this](int64_t d) {
            // The save comes right after this signal: the file still holds the evening.
            events.push_back("night " + std::to_string(d) +
                             " stored=" + stored_day().get("phase").as_string());
        });
        clock.day_started.connect(
            [this](int64_t d) { events.push_back("day " + std::to_string(d)); });
        clock.daily_resources_reset.connect(
            [this](int64_t d) { events.push_back("reset " + std::to_string(d)); });
        clock.daily_resource_consumed.connect(
            [this](std::string id) { events.push_back("consumed " + id); });
    }
    // Reads the file rather than the clock, so a test can tell what was saved from what is held in
    // memory.
    Dictionary stored_day() {
        return parse_dict(bytes("savegame.json")).get("world_day").dictionary();
    }
    // Replaces the whole world_day section and keeps the other defaults. A key left out of the
    // given JSON is therefore absent from the file, which lets a test cover missing fields too.
    void stored_world_day(const std::string& json) {
        Dictionary d = SaveGame::default_data();
        d.set("world_day", parse_dict(json));
        plant("savegame.json", engine::json_write(Variant(d)));
    }
    std::vector<std::string> events;
};
}  // namespace

TEST_F(DayCycle, PhasesFollowTheFedTime) {
    DayCycleManager clock;
    clock.load_state();
    EXPECT_TRUE(present("savegame.json")) << "the first load creates the save";
    // The feeds add up on one clock: 239.9, 240, 839.9, 840, 1199.9 and 1200 seconds. Each pair
    // stands just before and on a phase boundary. The last two feeds, 50 and -5, must leave the
    // clock at 1200, since night neither runs on nor goes back.
    struct Step {
        double feed;
        const char* phase;
    } steps[] = {{239.9, "morning"}, {0.1, "day"},   {599.9, "day"}, {0.1, "evening"},
                 {359.9, "evening"}, {0.1, "night"}, {50, "night"},  {-5, "night"}};
    for (const auto& s : steps) {
        clock.advance_worldmap_time(s.feed);
        EXPECT_EQ(clock.get_phase(), s.phase) << clock.get_elapsed_seconds();
    }
    EXPECT_DOUBLE_EQ(clock.get_elapsed_seconds(), 1200.0);
    EXPECT_TRUE(clock.is_night());
    // No save is requested here, so finding night in the file shows that nightfall itself wrote
    // it.
    EXPECT_EQ(stored_day().get("phase").as_string(), "night");
    EXPECT_DOUBLE_EQ(clock.get_day_progress(), 1.0);
}

TEST_F(DayCycle, NightfallOrderAndNothingAfter) {
    DayCycleManager clock;
    clock.load_state();
    clock.advance_worldmap_time(1199.0);
    listen(clock);
    // 1199 + 5 would be 1204, but the time stops at the day length, hence the 1200 in the expected
    // event.
    clock.advance_worldmap_time(5.0);
    EXPECT_EQ(events, (std::vector<std::string>{"phase night", "night 1 stored=evening",
                                                "time 1 1200 night"}));
    EXPECT_EQ(stored_day().get("phase").as_string(), "night");
    events.clear();
    // Comparing the raw bytes also catches a write that would change a field this test doesn't
    // look at.
    const std::string before = bytes("savegame.json");
    clock.advance_worldmap_time(10.0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(bytes("savegame.json"), before);

    clock.start_new_day_after_sleep();
    EXPECT_EQ(events,
              (std::vector<std::string>{"phase morning", "day 2", "reset 2", "time 2 0 morning"}));
    EXPECT_EQ(stored_day().get("day_index").as_int(), 2);
    EXPECT_EQ(stored_day().get("phase").as_string(), "morning");
}

// A stored night wins over its time, so 300 s becomes 1200, and a time past the end of the day
// gives night. A known phase is kept even when it disagrees with the time: morning at 900 s stays
// morning. The unknown "dusk" is worked out from the time, and 900 lies between 840 and 1200, so
// it is evening. Values of the wrong type fall back to morning and 0, day 3.7 is cut to 3, day -2
// is raised to 1, and a huge day stops at INT64_MAX.
TEST_F(DayCycle, LoadsRepairTheStoredState) {
    struct Case {
        const char* stored;
        const char* phase;
        double elapsed;
        int64_t day;
    } cases[] = {
        {R"({"phase":"night","elapsed_seconds":300})", "night", 1200, 1},
        {R"({"phase":"day","elapsed_seconds":1500})", "night", 1200, 1},
        {R"({"phase":"morning","elapsed_seconds":900,"day_index":3.7})", "morning", 900, 3},
        {R"({"phase":"dusk","elapsed_seconds":900})", "evening", 900, 1},
        {R"({"phase":7,"elapsed_seconds":"x","day_index":-2})", "morning", 0, 1},
        {R"({"elapsed_seconds":1e300,"day_index":1e300})", "night", 1200, INT64_MAX},
    };
    for (const auto& c : cases) {
        stored_world_day(c.stored);
        DayCycleManager clock;
        // The list belongs to the fixture and outlives each clock, so it is emptied before the
        // next case counts its events.
        events.clear();
        listen(clock);
        clock.load_state();
        EXPECT_EQ(clock.get_phase(), c.phase) << c.stored;
        EXPECT_DOUBLE_EQ(clock.get_elapsed_seconds(), c.elapsed) << c.stored;
        EXPECT_EQ(clock.get_day_index(), c.day) << c.stored;
        ASSERT_EQ(events.size(), 1u) << "a load emits only time_changed";
    }
    stored_world_day(R"({"phase":"morning","elapsed_seconds":900})");
    DayCycleManager clock;
    clock.load_state();
    clock.advance_worldmap_time(0.5);
    EXPECT_EQ(clock.get_phase(), "evening") << "the next advance recomputes the phase";
}

TEST_F(DayCycle, AutosaveCountsWorldTime) {
    DayCycleManager clock;
    clock.load_state();
    // No failure is set up here: the wrapper just counts renames, which stand for completed saves.
    // It is put in place after the load, so the save created by that load isn't counted.
    engine::FaultyFileSystem counting(files.fs());
    engine::ScopedFileSystem scope(counting);
    // Nineteen steps make 1.9 s, just short of the 2 s interval; the twentieth reaches it. The sum
    // of 0.1 steps isn't exact, which is why the stored time is compared with a tolerance.
    for (int i = 0; i < 19; ++i) clock.advance_worldmap_time(0.1);
    EXPECT_EQ(counting.calls(engine::FileOp::Rename), 0);
    clock.advance_worldmap_time(0.1);
    EXPECT_GT(counting.calls(engine::FileOp::Rename), 0) << "saved after 2 s of world time";
    EXPECT_NEAR(stored_day().get("elapsed_seconds").as_real(), 2.0, 1e-9);

    // An autosave interval of 0 is raised to 0.25 s, so a feed of 0.2 s must not write yet.
    DayCycleManager fast({1200.0, 0.0});
    fast.load_state();
    // Taken after the load, so that a rename made by loading can't be mistaken for an autosave.
    int renames = counting.calls(engine::FileOp::Rename);
    fast.advance_worldmap_time(0.2);
    EXPECT_EQ(counting.calls(engine::FileOp::Rename), renames) << "never below 0.25 s";
}

TEST_F(DayCycle, DailyLimitsRideOnTransactions) {
    DayCycleManager clock;
    clock.load_state();
    listen(clock);
    // The id is trimmed before it is counted, so " bush_1 " uses up "bush_1". With no limit given,
    // one use a day is allowed, and the second call is refused without adding a berry.
    EXPECT_TRUE(clock.inventory_transaction({}, Dictionary{{"red_berry", 1}}, " bush_1 "));
    EXPECT_FALSE(clock.is_daily_resource_available("bush_1"));
    EXPECT_FALSE(clock.inventory_transaction({}, Dictionary{{"red_berry", 1}}, "bush_1"));
    EXPECT_EQ(SaveGame::get_item_count("red_berry"), 1);

    // The well: three fills a day, the fourth is refused without writing.
    for (int fill = 0; fill < 3; ++fill) {
        // The bucket is handed out and taken back through SaveGame directly, which leaves the
        // well's counter alone. Each round so starts with one empty bucket and adds exactly one
        // fill.
        ASSERT_TRUE(SaveGame::inventory_transaction({}, Dictionary{{"bucket_empty", 1}}));
        EXPECT_TRUE(clock.inventory_transaction(Dictionary{{"bucket_empty", 1}},
                                                Dictionary{{"bucket_water", 1}}, "well_water", 3));
        ASSERT_TRUE(SaveGame::inventory_transaction(Dictionary{{"bucket_water", 1}}, {}));
    }
    // The fourth try has its bucket too, so the daily limit is the sole reason for the refusal.
    SaveGame::inventory_transaction({}, Dictionary{{"bucket_empty", 1}});
    const std::string before = bytes("savegame.json");
    EXPECT_FALSE(clock.inventory_transaction(Dictionary{{"bucket_empty", 1}},
                                             Dictionary{{"bucket_water", 1}}, "well_water", 3));
    EXPECT_EQ(bytes("savegame.json"), before);
    EXPECT_EQ(stored_day().get("daily_resources").dictionary().get("well_water").as_int(), 3);

    // A refused item change leaves the counter as it was.
    EXPECT_FALSE(clock.inventory_transaction(Dictionary{{"seed", 1}}, {}, "farm", 2));
    EXPECT_EQ(clock.get_daily_resource_count("farm"), 0);
    // An id that is blank after trimming is refused, even though no items change hands.
    EXPECT_FALSE(clock.inventory_transaction({}, {}, "  "));

    // Of the two tries on bush_1 one was accepted, so the signal must have come once: a refusal
    // emits nothing.
    EXPECT_EQ(std::count(events.begin(), events.end(), "consumed bush_1"), 1);
    clock.start_new_day_after_sleep();
    EXPECT_TRUE(clock.is_daily_resource_available("bush_1"));
    EXPECT_TRUE(stored_day().get("daily_resources").dictionary().empty());
}

TEST_F(DayCycle, FailedDailyWriteChangesNothing) {
    DayCycleManager clock;
    clock.load_state();
    engine::FaultyFileSystem faulty(files.fs());
    engine::ScopedFileSystem scope(faulty);
    // Set after the load, so the initial save succeeds and the fault hits the transaction. The
    // counter and the berry must then both stay at 0: they are saved together or not at all.
    faulty.fail({engine::FileOp::Rename, 1, "tmp.json"});
    EXPECT_FALSE(clock.inventory_transaction({}, Dictionary{{"red_berry", 1}}, "bush"));
    EXPECT_EQ(clock.get_daily_resource_count("bush"), 0);
    EXPECT_EQ(SaveGame::get_item_count("red_berry"), 0);
}

TEST_F(DayCycle, StoredCountersAreReadSafely) {
    stored_world_day(
        R"({"daily_resources":{"a":true,"b":2.7,"c":"3","d":-4,"e":false,"f":1e300}})");
    DayCycleManager clock;
    clock.load_state();
    struct Case {
        const char* id;
        int64_t count;
    } cases[] = {{"a", 1}, {"b", 2},         {"c", 0},   {"d", 0},
                 {"e", 0}, {"f", INT64_MAX}, {" a ", 1}, {"", 0}};
    // True counts as 1 and 2.7 is cut to 2, while text, false and negative numbers count as 0. A
    // number too large stops at INT64_MAX. The lookup trims its id, so " a " finds "a", and an
    // empty id gives 0.
    for (const auto& c : cases) EXPECT_EQ(clock.get_daily_resource_count(c.id), c.count) << c.id;
    EXPECT_TRUE(clock.consume_daily_resource_charge("a", 3));
    EXPECT_EQ(clock.get_daily_resource_count("a"), 2) << "a stored true becomes 2";
    // The counter already stands at INT64_MAX, so one more use must be refused rather than
    // overflow.
    EXPECT_FALSE(clock.consume_daily_resource("f"));
}

TEST_F(DayCycle, DebugDayLength) {
    DayCycleManager clock;
    clock.load_state();
    clock.advance_worldmap_time(100.0);
    listen(clock);
    // The 100 s already elapsed exceed the new length, so the time is cut to 50 and night falls at
    // once.
    clock.set_day_length_for_debug(50.0);
    EXPECT_TRUE(clock.is_night());
    EXPECT_DOUBLE_EQ(clock.get_elapsed_seconds(), 50.0);
    // The elapsed time stays at 50 s, which is below 240 in a day of 1200 s, so the phase is
    // worked out again as morning.
    clock.reset_day_length();
    EXPECT_EQ(clock.get_phase(), "morning") << "a longer day can end the night";
    EXPECT_EQ(events.front(), "phase night");
    // Not-a-number must not reach the time arithmetic; the length becomes 1 s instead.
    clock.set_day_length_for_debug(std::nan(""));
    EXPECT_DOUBLE_EQ(clock.settings.day_length_seconds, 1.0);
}

TEST_F(DayCycle, RunsAsTheServiceNodeUnderTheRoot) {
    engine::SceneTree tree;
    // The tree owns the node after add_child, so this plain pointer is valid as long as the tree
    // lives. No load_state() call follows: entering the tree has to do it.
    auto* clock = static_cast<DayCycleManager*>(
        tree.get_root()->add_child(std::make_unique<DayCycleManager>()));
    ASSERT_TRUE(clock);
    EXPECT_EQ(tree.service<DayCycleManager>("DayCycleManager"), clock);
    EXPECT_TRUE(clock->is_loaded()) << "the service loads its state when it starts";
    EXPECT_TRUE(present("savegame.json"));
    // Settings can be changed by name, and an unknown name is reported with false. The new length
    // takes effect on the running clock, so a feed of 10 s fills the whole day.
    EXPECT_TRUE(clock->set_value("day_length_seconds", Variant(10.0)));
    EXPECT_FALSE(clock->set_value("no_such_value", Variant(1)));
    clock->advance_worldmap_time(10.0);
    EXPECT_TRUE(clock->is_night());
}
