/*
 * Checks how quest records are loaded from a JSON file and handed out by giver. The tests write
 * their JSON into a temporary resource folder and read it back through new QuestDatabase objects,
 * because an instance loads once, at its first query, and keeps that result. The log is captured
 * along the way, which tells a record dropped with a warning from one dropped in silence.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/data/quest_database.h"
#include "support/temp_folder.h"

using namespace pelko;
using engine::LogLevel;

namespace {
struct Quests : ::testing::Test {
    void quest_file(const std::string& json) {
        files.put(files.res(QuestDatabase::FISHERMAN_QUESTS_PATH), json);
    }
    pelko_test::ScopedTempFiles files;
    engine::LogCapture log;
};
}  // namespace

TEST_F(Quests, MissingFileWarnsOnceAndGivesNothing) {
    QuestDatabase db;
    EXPECT_TRUE(db.get_quests_for_giver("fisherman").empty());
    // The file arrives after the first query, so the same instance still finds nothing and logs no
    // second warning.
    quest_file(R"([{"id":"q","giver_id":"fisherman","animal_id":"a","reward_type":"r"}])");
    EXPECT_TRUE(db.get_quests_for_giver("fisherman").empty()) << "one load per instance";
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.contains(LogLevel::Warning,
                             "QuestDatabase: fichier introuvable: "
                             "data/quests/fisherman_encyclopedia_quests.json"));
    EXPECT_EQ(QuestDatabase().get_quests_for_giver("fisherman").size(), 1u)
        << "a new instance reads";
}

TEST_F(Quests, FileThatIsNotAnArray) {
    for (const char* text : {R"({"quests":[]})", "[1,2", ""}) {
        quest_file(text);
        // With the log cleared, the warning must come from this text: an object, an array cut
        // short and an empty file are refused alike.
        log.clear();
        EXPECT_TRUE(QuestDatabase().get_quests_for_giver("fisherman").empty());
        EXPECT_TRUE(log.contains(LogLevel::Warning, "QuestDatabase: tableau JSON attendu: "));
    }
}

TEST_F(Quests, RecordsAreNormalised) {
    quest_file(R"([
      {"id":" q1 ","giver_id":"fisherman","animal_id":" poisson_clown ","reward_type":"encyclopedia_page"},
      {"id":"q2","giver_id":"fisherman","animal_id":"b","reward_type":"r","required_count":0},
      {"id":"q3","giver_id":"fisherman","animal_id":"c","reward_type":"r","required_count":2.9},
      {"id":"q4","giver_id":"fisherman","animal_id":"d","reward_type":"r","required_count":-7},
      {"id":"q5","giver_id":"fisherman","animal_id":"e","reward_type":"r","required_count":"lots"},
      {"id":"q6","giver_id":"fisherman","animal_id":"f","reward_type":"r","required_count":1e300},
      {"id":"q7","giver_id":"fisherman","animal_id":"g","reward_type":"  "},
      {"id":"q1","giver_id":"farmer","animal_id":"h","reward_type":"r"},
      "not an object"
    ])");
    QuestDatabase db;
    auto quests = db.get_quests_for_giver(" fisherman ");
    ASSERT_EQ(quests.size(), 6u);
    EXPECT_EQ(quests[0].id, "q1");
    EXPECT_EQ(quests[0].animal_id, "poisson_clown");
    EXPECT_EQ(quests[0].required_count, 1);
    // A missing, zero, negative or non-numeric count becomes 1, 2.9 is cut to 2, and 1e300
    // saturates at INT64_MAX instead of overflowing.
    int64_t want[] = {1, 1, 2, 1, 1, INT64_MAX};
    for (size_t i = 0; i < quests.size(); ++i) EXPECT_EQ(quests[i].required_count, want[i]) << i;
    EXPECT_EQ(log.count(LogLevel::Warning), 1u) << "only the blank reward is warned";
    EXPECT_TRUE(log.contains("QuestDatabase: quete ignoree, champ requis manquant."));
    EXPECT_TRUE(db.get_quests_for_giver("Fisherman").empty());
    // The farmer's record reuses the id q1 and is kept, so an id may occur under two givers.
    EXPECT_EQ(db.get_quests_for_giver("farmer").size(), 1u);

    // The result is a copy, so changing it leaves the database as it was.
    quests[0].animal_id = "changed";
    EXPECT_EQ(db.get_quests_for_giver("fisherman")[0].animal_id, "poisson_clown");
}
