// Save sections: normalisers and the operations on them, including failed writes.
#include "engine/core/clock.h"
#include "engine/io/faulty_file_system.h"
#include "save_fixture.h"

using namespace pelko;
using engine::FileOp;
using engine::LogLevel;

namespace {
/// Plants a main file from JSON text.
struct Sections : pelko_test::SaveTest {
    // The planted text usually holds a single section, so each load must also cope with the others
    // missing, as in an old or hand-edited save.
    void main_file(const std::string& json) { plant("savegame.json", json); }
    Dictionary stored() { return parse_dict(bytes("savegame.json")); }
    // Shows what really reached the disk; the SaveGame getters repair sections as they read and
    // could hide a missing write.
    Dictionary stored_section(const char* name) { return stored().get(name).dictionary(); }
};

/// Makes every write of the main file's temp fail while alive.
struct FailingWrites {
    explicit FailingWrites(engine::FileSystem& inner) : faulty(inner), scope(faulty) {
        // Count 0 repeats the failure for each matching open, so several operations can be tried
        // while one object is alive.
        faulty.fail({FileOp::Open, 0, "tmp.json"});
    }
    // Must stay declared before scope: members are built in this order and destroyed in reverse,
    // so the scope never refers to a file system that is already gone.
    engine::FaultyFileSystem faulty;
    engine::ScopedFileSystem scope;
};
}  // namespace

TEST_F(Sections, AnimalCollectionMergesBothLookups) {
    // The older form: a plain list, and only one of the two lookups. Loading trims the ids, turns
    // the list into id-to-true entries and gives both lookups the union.
    main_file(R"({"animal_collection":{"discovered":["lapin"," chat "]}})");
    EXPECT_TRUE(SaveGame::encounter_animal(" renard "));
    Dictionary s = stored_section("animal_collection");
    Dictionary want{{"lapin", true}, {"chat", true}, {"renard", true}};
    EXPECT_EQ(s.get("encountered").dictionary(), want);
    EXPECT_EQ(s.get("discovered").dictionary(), want);
    std::string before = bytes("savegame.json");
    // The result means "newly met", not "known". A repeat is therefore false, as is a blank id.
    EXPECT_FALSE(SaveGame::encounter_animal("renard")) << "already met";
    EXPECT_FALSE(SaveGame::encounter_animal("  "));
    EXPECT_TRUE(SaveGame::is_animal_encountered("chat"));
    EXPECT_TRUE(SaveGame::is_animal_discovered("lapin"));
    // Ids are trimmed but not lowercased, so "Chat" is a different animal from "chat".
    EXPECT_FALSE(SaveGame::is_animal_encountered("Chat"));
    // The list comes back sorted by id, whatever the order in the file, which had lapin before
    // chat.
    EXPECT_EQ(SaveGame::get_encountered_animals(),
              (std::vector<std::string>{"chat", "lapin", "renard"}));
}

TEST_F(Sections, FailedWritesAreNotReportedAsSuccess) {
    main_file(
        R"({"aquarium_stats":{"total_captures":3,"kraken_next_capture_at":9,"kraken_encounters":1}})");
    const std::string before = bytes("savegame.json");
    {
        FailingWrites failing(files.fs());
        // Starts as true, so the later false proves that the call reported the failure through the
        // pointer.
        bool saved = true;
        EXPECT_FALSE(SaveGame::encounter_animal("hibou", &saved))
            << "a meeting that was not stored";
        EXPECT_FALSE(saved);
        // Functions that return a dictionary signal a failed write with an empty one, so a caller
        // cannot show values that were never stored.
        EXPECT_TRUE(SaveGame::set_aquarium_kraken_next_capture(20, 1).empty());
        EXPECT_TRUE(SaveGame::add_minigame_score("maze", 3).empty());
        SaveGame::get_world_day(&saved);
        EXPECT_FALSE(saved);
        EXPECT_FALSE(SaveGame::unlock_encyclopedia_page("hibou"));
        EXPECT_FALSE(SaveGame::unlock_cooking_recipe("soupe"));
        EXPECT_FALSE(SaveGame::set_player_position({1, 2, 3}));
        EXPECT_FALSE(SaveGame::record_coloring_drawing(Dictionary{{"choice_id", "a:b"}}));
        // This one returns a dictionary even on failure, so success has to be read first. The
        // total is left out and the inventory is empty, so the fish that was not stored is not
        // reported either.
        Dictionary capture = SaveGame::record_aquarium_capture("poisson_clown");
        EXPECT_FALSE(capture.get("success").as_bool());
        EXPECT_FALSE(capture.has("total_captures"));
        EXPECT_EQ(capture.get("inventory").dictionary(), Dictionary{});
    }
    // Compared before the next SaveGame call, since a load with working writes may store repaired
    // sections and change the bytes.
    EXPECT_EQ(bytes("savegame.json"), before);
    EXPECT_FALSE(SaveGame::is_animal_encountered("hibou"));
}

TEST_F(Sections, AquariumCaptureAndStats) {
    // No stats section is present, so the total is rebuilt from the captures: 2 plus 3.9 cut to 3
    // gives 5.
    main_file(R"({"caught_animals":{"a":2,"b":3.9},"inventory":{"fish":2}})");
    // Stats rebuilt from the captures on the first load, and written.
    EXPECT_EQ(SaveGame::get_aquarium_stats(),
              (Dictionary{
                  {"total_captures", 5}, {"kraken_next_capture_at", 0}, {"kraken_encounters", 0}}));
    EXPECT_EQ(stored_section("aquarium_stats").get("total_captures").as_int(), 5);

    // With false the capture still raises the total to 6, adds a fish (2 stored under "fish" + 1 =
    // 3 poisson) and records the meeting, but the animal is not added to the caught ones.
    Dictionary r = SaveGame::record_aquarium_capture("poisson_clown", false);
    EXPECT_TRUE(r.get("success").as_bool());
    EXPECT_TRUE(r.get("is_new_encounter").as_bool());
    EXPECT_EQ(r.get("total_captures").as_int(), 6);
    EXPECT_EQ(r.get("inventory").dictionary(), (Dictionary{{"poisson", 3}}));
    EXPECT_EQ(stored_section("caught_animals"), (Dictionary{{"a", 2}, {"b", 3}}));
    r = SaveGame::record_aquarium_capture("poisson_clown");
    EXPECT_FALSE(r.get("is_new_encounter").as_bool());
    EXPECT_EQ(SaveGame::get_caught_animal_count(" poisson_clown "), 1);
    // The total is a counter of its own after the first rebuild. The caught animals now add up to
    // 2 + 3 + 1 = 6, while the total is 7 because one capture was not kept.
    EXPECT_EQ(SaveGame::get_aquarium_total_captures(), 7);
    EXPECT_FALSE(SaveGame::record_aquarium_capture(" ").get("success").as_bool());

    // Negative input is raised to 0 for the next capture as well as for the number of encounters.
    EXPECT_EQ(SaveGame::set_aquarium_kraken_next_capture(-4).get("kraken_next_capture_at").as_int(),
              0);
    EXPECT_EQ(SaveGame::set_aquarium_kraken_next_capture(12, -3).get("kraken_encounters").as_int(),
              0);
    EXPECT_EQ(SaveGame::set_aquarium_kraken_next_capture(12, 2).get("kraken_encounters").as_int(),
              2);
    EXPECT_EQ(stored_section("aquarium_stats").get("kraken_next_capture_at").as_int(), 12);
}

TEST_F(Sections, CaughtAnimalsRepairAndConsume) {
    // " a " and "a" collide once trimmed. The entry of -2 is dropped, not summed, so the count is
    // 1 and not -1.
    main_file(R"({"caught_animals":{" a ":1,"a":-2,"b":0,"":4,"c":"x","d":1e300}})");
    Dictionary caught = SaveGame::get_caught_animals();
    EXPECT_EQ(caught.get("a").as_int(), 1);
    EXPECT_FALSE(caught.has("b"));
    EXPECT_FALSE(caught.has("c"));
    EXPECT_EQ(caught.get("d").as_int(), INT64_MAX) << "huge counts saturate";
    // Adding to a count already at the limit must stay there; plain signed addition would
    // overflow.
    EXPECT_EQ(SaveGame::add_caught_animal("d", 5).get("d").as_int(), INT64_MAX);
    // A removal is all or nothing: 2 cannot be taken from 1, and the single animal stays for the
    // exact removal that follows.
    EXPECT_FALSE(SaveGame::consume_caught_animal("a", 2));
    EXPECT_TRUE(SaveGame::consume_caught_animal("a", 1));
    EXPECT_FALSE(SaveGame::get_caught_animals().has("a"));
}

TEST_F(Sections, ColoringRecordsMoveToTheirKeys) {
    // Records are filed under their trimmed choice id. Without one, as in " spaced ", the old key
    // is kept and trimmed. A record whose two identifying fields are blank is dropped, and so is a
    // value that is not a dictionary.
    main_file(R"({"coloring_collection":{"drawings":{
        "old_name":{"choice_id":"animaux:chat","template_path":"t1"},
        "gone":{"choice_id":" ","template_path":"  "},
        " spaced ":{"template_path":"t2"},
        "junk":5}}})");
    EXPECT_TRUE(SaveGame::is_coloring_legacy_migration_pending()) << "flag missing in an old save";
    Dictionary drawings = SaveGame::get_coloring_drawings();
    EXPECT_EQ(drawings.keys(), (std::vector<std::string>{"animaux:chat", "spaced"}));
    // The moved keys must be on disk too, or the move would be repeated at each load.
    EXPECT_EQ(stored_section("coloring_collection").get("drawings").dictionary(), drawings);

    // A fixed clock makes the timestamp predictable; the half second shows that fractions are
    // stored and not rounded away.
    engine::ManualClock clock(1'800'000'000.5);
    engine::ScopedClock scoped(clock);
    // A category alone does not identify a drawing, so there is no key to store it under.
    EXPECT_FALSE(SaveGame::record_coloring_drawing(Dictionary{{"category", "x"}}));
    EXPECT_TRUE(SaveGame::record_coloring_drawing(Dictionary{
        {"choice_id", " animaux:chat "}, {"template_path", " t1 "}, {"drawing_path", "d"}}));
    Dictionary rec = SaveGame::get_coloring_drawings().get("animaux:chat").dictionary();
    EXPECT_EQ(rec.get("choice_id").as_string(), "animaux:chat");
    EXPECT_EQ(rec.get("template_path").as_string(), "t1");
    EXPECT_DOUBLE_EQ(rec.get("updated_at_unix").as_real(), 1'800'000'000.5);
    // Removing something that is not there counts as success, because the wanted state already
    // holds. Only a call with both arguments blank fails.
    EXPECT_TRUE(SaveGame::remove_coloring_drawing("nothing"));
    EXPECT_FALSE(SaveGame::remove_coloring_drawing(" ", " "));
    // When the first argument is blank, the second one selects the record.
    EXPECT_TRUE(SaveGame::remove_coloring_drawing("", "spaced"));
    EXPECT_FALSE(SaveGame::get_coloring_drawings().has("spaced"));
    EXPECT_TRUE(SaveGame::mark_coloring_legacy_migration_complete());
    EXPECT_FALSE(SaveGame::is_coloring_legacy_migration_pending());
}

TEST_F(Sections, RecipesAndPages) {
    main_file(R"({"cooking_recipes":{"unlocked":["YogurtHoney"," pain ",""]}})");
    // Called for its effect on the file: the old list of recipes is stored again as id-to-true
    // entries in snake case, without the blank one.
    SaveGame::load_or_default();
    EXPECT_EQ(stored_section("cooking_recipes").get("unlocked").dictionary(),
              (Dictionary{{"yogurt_honey", true}, {"pain", true}}));
    EXPECT_TRUE(SaveGame::unlock_cooking_recipe("Tarte Pomme"));
    // "Tarte Pomme", "TartePomme" and "tarte_pomme" reduce to the same id, so this recipe is
    // already unlocked and false means "not new".
    EXPECT_FALSE(SaveGame::unlock_cooking_recipe("tarte_pomme"));
    EXPECT_TRUE(SaveGame::has_cooking_recipe("TartePomme"));
    EXPECT_EQ(SaveGame::get_unlocked_cooking_recipes(),
              (std::vector<std::string>{"pain", "tarte_pomme", "yogurt_honey"}));

    EXPECT_TRUE(SaveGame::unlock_encyclopedia_text_page("dauphin"));
    EXPECT_FALSE(SaveGame::unlock_encyclopedia_text_page("dauphin"));
    EXPECT_FALSE(SaveGame::unlock_encyclopedia_page("  "));
    EXPECT_TRUE(SaveGame::has_encyclopedia_page(" dauphin"));
    // The two pairs of names work on the same set of pages: a page unlocked through the text
    // variant is also found through the other.
    EXPECT_EQ(SaveGame::has_encyclopedia_page("dauphin"),
              SaveGame::has_encyclopedia_text_page("dauphin"));
    EXPECT_EQ(SaveGame::get_unlocked_encyclopedia_text_pages(),
              (std::vector<std::string>{"dauphin"}));
}

TEST_F(Sections, MinigameScores) {
    engine::ManualClock clock(1'750'000'000.0);
    engine::ScopedClock scoped(clock);
    // Creates a file first, so the rejected calls below have bytes to be compared with.
    SaveGame::save_data(SaveGame::default_data());
    const std::string before = bytes("savegame.json");
    // A score of 0 or a blank id is refused at once and must not count as a round.
    EXPECT_TRUE(SaveGame::add_minigame_score("maze", 0).empty());
    EXPECT_TRUE(SaveGame::add_minigame_score(" ", 4).empty());
    EXPECT_EQ(bytes("savegame.json"), before) << "nothing read or written";
    Dictionary r = SaveGame::add_minigame_score("Shadows", 2);
    EXPECT_EQ(r.get("points").as_int(), 2);
    // A negative score is allowed and is added to the same record, since ids ignore case here: 2 -
    // 1 = 1 point after 2 rounds.
    r = SaveGame::add_minigame_score("shadows", -1);
    EXPECT_EQ(r.get("points").as_int(), 1);
    EXPECT_EQ(r.get("rounds").as_int(), 2);
    EXPECT_EQ(r.get("fast_wins").as_int(), 1);
    EXPECT_EQ(r.get("slow_wins").as_int(), 1);
    Dictionary stored = SaveGame::get_minigame_score("shadows");
    EXPECT_EQ(stored.get("updated_at_unix").as_int(), 1'750'000'000);
    // Points, rounds, the two win counters and the timestamp are the whole record; an unknown
    // field would raise the size.
    EXPECT_EQ(stored.size(), 5u);

    // A hand-edited section: wrong types, negative counts, a camel-case id.
    main_file(
        R"({"minigame_scores":{"CountingGame":{"points":-3.7,"rounds":-2,"extra":1},"bad":7}})");
    Dictionary scores = SaveGame::load_or_default().get("minigame_scores").dictionary();
    EXPECT_EQ(scores.keys(), (std::vector<std::string>{"counting_game"}));
    Dictionary rec = scores.get("counting_game").dictionary();
    // Points may be negative and are cut towards zero, so -3.7 gives -3 and not -4. Rounds cannot
    // be negative, so -2 becomes 0.
    EXPECT_EQ(rec.get("points").as_int(), -3);
    EXPECT_EQ(rec.get("rounds").as_int(), 0);
    EXPECT_FALSE(rec.has("extra"));
}

TEST_F(Sections, WorldDayAndPlayer) {
    bool saved = false;
    // No file exists yet, so the day has to be created and stored; the flag reports whether that
    // write worked.
    Dictionary day = SaveGame::get_world_day(&saved);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(present("savegame.json")) << "reading the world day creates the save";
    EXPECT_EQ(day.get("day_index").as_int(), 1);
    EXPECT_EQ(day.get("phase").as_string(), "morning");

    main_file(
        R"({"world_day":{"day_index":-5,"elapsed_seconds":-1e300,"phase":"  ","daily_resources":[1]},"keep":1})");
    day = SaveGame::get_world_day();
    // Each field is repaired separately: a day index below 1 becomes 1, negative time becomes 0, a
    // blank phase becomes "morning" and the list of resources is replaced by a dictionary.
    EXPECT_EQ(day.get("day_index").as_int(), 1);
    EXPECT_EQ(day.get("elapsed_seconds").as_real(), 0.0);
    EXPECT_EQ(day.get("phase").as_string(), "morning");
    EXPECT_TRUE(day.get("daily_resources").is_dictionary());
    // Keys that no section knows must survive a repair; losing them would drop data the save does
    // not understand.
    EXPECT_EQ(stored().get("keep").as_int(), 1);

    // The same normalising applies on the way in: the day index 3.9 is stored as 3.
    EXPECT_TRUE(SaveGame::set_world_day(Dictionary{{"day_index", 3.9}, {"phase", "night"}}));
    EXPECT_EQ(stored_section("world_day").get("day_index").as_int(), 3);
    EXPECT_TRUE(SaveGame::set_player_position({1.5, -2, 3}));
    Array pos = stored_section("player").get("pos").array();
    // Stops the test here if the size is wrong, because the lines below index into the array.
    ASSERT_EQ(pos.size(), 3u);
    EXPECT_EQ(pos[0].as_real(), 1.5);
    EXPECT_EQ(pos[1].as_real(), -2.0);
}
