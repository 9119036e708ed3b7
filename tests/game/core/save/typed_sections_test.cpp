// A save written before the sections were typed loads into them and writes back unchanged.
#include <fstream>
#include <sstream>

#include "game/core/save_section.h"
#include "game/core/world_day_section.h"
#include "game/minigames/aquarium/aquarium_save.h"
#include "game/minigames/minigame_scores.h"
#include "save_fixture.h"

using namespace pelko;

namespace {

// A fixture that cannot be opened gives an empty string here instead of an error, so the caller
// has to check for that.
std::string fixture_bytes() {
    std::ifstream in(std::string(PELKO_SOURCE_DIR) +
                     "/tests/game/core/save/fixtures/savegame.json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TypedSections : pelko_test::SaveTest {
    void SetUp() override {
        SaveTest::SetUp();
        original = fixture_bytes();
        // A fatal failure in SetUp keeps the test body from running, so a missing fixture is
        // reported here and not as a string of odd mismatches.
        ASSERT_FALSE(original.empty());
        plant("savegame.json", original);
    }
    std::string original;
};

}  // namespace

TEST_F(TypedSections, FixtureLoadsIntoTheRecords) {
    Dictionary data = SaveGame::load_data();
    SaveView view(data);
    const auto day = view.get<WorldDaySection>();
    EXPECT_EQ(day.day_index, 4);
    EXPECT_DOUBLE_EQ(day.elapsed_seconds, 321.75);
    EXPECT_EQ(day.phase, "day");
    EXPECT_EQ(day.daily_resources.get("puits").as_int(), 2);
    const auto aquarium = view.get<AquariumStatsSection>();
    EXPECT_EQ(aquarium.total_captures, 2);
    EXPECT_EQ(aquarium.kraken_next_capture_at, 14);
    EXPECT_EQ(aquarium.kraken_encounters, 1);
    const auto player = view.get<PlayerSection>();
    // Stops the test before pos[0] is read from an array that may be shorter.
    ASSERT_EQ(player.pos.size(), 3u);
    EXPECT_DOUBLE_EQ(player.pos[0].as_real(), 12.5);
    const auto maze = MinigameScoreRecord::from(
        view.section(MinigameScoreRecord::SECTION).get("maze").dictionary());
    EXPECT_EQ(maze.points, 30);
    EXPECT_EQ(maze.fast_wins, 1);
    EXPECT_EQ(maze.updated_at_unix, 1798710996);
    // The values alone would not show a repair or a complaint made on the way, so the log must
    // stay quiet too.
    EXPECT_EQ(log.count(engine::LogLevel::Warning) + log.count(engine::LogLevel::Error), 0u);
}

TEST_F(TypedSections, RecordsWrittenBackGiveTheSameBytes) {
    Dictionary data = SaveGame::load_data();
    SaveView view(data);
    // Each section goes through its record and back. The check at the end serialises data and not
    // the view, so it also proves that the view writes through to data.
    view.put(view.get<WorldDaySection>());
    view.put(view.get<AquariumStatsSection>());
    view.put(view.get<PlayerSection>());
    Dictionary& scores = view.section(MinigameScoreRecord::SECTION);
    for (auto& [id, record] : scores)
        MinigameScoreRecord::fields().write(MinigameScoreRecord::from(record.dictionary()),
                                            record.dictionary_mut());
    // Comparing bytes rather than values also catches a changed key order, number format or extra
    // key.
    EXPECT_EQ(engine::json_write(Variant(data)), original);
}

// Every normaliser and every rewrite of the file leaves a clean save as it was.
TEST_F(TypedSections, RewritesOfACleanSaveAreByteIdentical) {
    Dictionary data = SaveGame::load_data();
    // All the normalisers run one after another on the same data, so a change made by any of them
    // still shows in the comparison below.
    for (auto* ensure : {&SaveGame::ensure_animal_collection, &SaveGame::ensure_caught_animals,
                         &SaveGame::ensure_aquarium_stats, &SaveGame::ensure_coloring_collection,
                         &SaveGame::ensure_cooking_recipes, &SaveGame::ensure_minigame_scores,
                         &SaveGame::ensure_encyclopedia_pages, &SaveGame::ensure_world_day,
                         &SaveGame::ensure_inventory})
        ensure(data);
    for (const char* section :
         {"aquarium_stats", "coloring_collection", "cooking_recipes", "minigame_scores"})
        EXPECT_FALSE(data.get(section).dictionary().get("_changed").truthy()) << section;
    EXPECT_EQ(engine::json_write(Variant(data)), original);

    bool saved = false;
    SaveGame::get_world_day(&saved);  // rewrites the file on every call
    ASSERT_TRUE(saved);
    EXPECT_EQ(bytes("savegame.json"), original);
    // The rewrite above leaves the previous file as the backup, and that file was the original.
    EXPECT_EQ(bytes("savegame.backup.json"), original);
    // The change returns true without touching the view, so the transaction is accepted but has
    // nothing new to write.
    ASSERT_TRUE(save_transaction([](SaveView&) { return true; }));
    EXPECT_EQ(bytes("savegame.json"), original);
    SaveGame::get_aquarium_stats();
    SaveGame::get_inventory();
    EXPECT_EQ(bytes("savegame.json"), original);
}

TEST_F(TypedSections, TransactionWritesOnceOrNotAtAll) {
    EXPECT_FALSE(save_transaction([](SaveView& view) {
        // The put comes before the refusal, so an unchanged file proves that the 99 was dropped
        // and not merely never set.
        view.put(AquariumStatsSection{99, 0, 0});
        return false;
    }));
    EXPECT_EQ(bytes("savegame.json"), original) << "a refused change writes nothing";
    ASSERT_TRUE(save_transaction([](SaveView& view) {
        auto stats = view.get<AquariumStatsSection>();
        stats.kraken_encounters += 1;
        view.put(stats);
        return true;
    }));
    // The fixture holds 1 encounter, and the accepted transaction adds 1.
    EXPECT_EQ(SaveGame::get_aquarium_stats().get("kraken_encounters").as_int(), 2);
    // The backup holds what the file was before the last write. A second write would have put the
    // changed save there in place of the original.
    EXPECT_EQ(bytes("savegame.backup.json"), original);
}

TEST_F(TypedSections, DamagedSectionValuesAreRepairedToTheirDefaults) {
    // Replaces the fixture planted by SetUp. The two raw strings join into one JSON object, in
    // which each value is damaged in its own way.
    plant(
        "savegame.json",
        R"({"world_day":{"day_index":-3,"elapsed_seconds":"x","phase":"  ","daily_resources":[]},)"
        R"("aquarium_stats":{"total_captures":-1,"kraken_encounters":2.9}})");
    Dictionary day = SaveGame::get_world_day();
    // The strict comparison checks the type as well: the day must come back as an integer and the
    // seconds as a real number, not just as equal values.
    EXPECT_TRUE(day.get("day_index").strict_equals(Variant(1LL)));
    EXPECT_TRUE(day.get("elapsed_seconds").strict_equals(Variant(0.0)));
    EXPECT_EQ(day.get("phase").as_string(), "morning");
    EXPECT_TRUE(day.get("daily_resources").is_dictionary());
    Dictionary stats = SaveGame::get_aquarium_stats();
    EXPECT_EQ(stats.get("total_captures").as_int(), 0);
    // This key is absent from the planted section, so the default also has to fill gaps.
    EXPECT_EQ(stats.get("kraken_next_capture_at").as_int(), 0);
    // A fraction is not treated as damage: 2.9 is cut to 2, while the negative total above falls
    // back to 0.
    EXPECT_EQ(stats.get("kraken_encounters").as_int(), 2);
}
