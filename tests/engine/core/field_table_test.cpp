/*
 * Reads dictionaries into a struct through a table of key, member and rule, and writes them back.
 * The tests share one table and one full dictionary; a typical case spoils some entries, reads the
 * result and then checks the members, the counters of the FieldReport and the lines held by a
 * LogCapture. A bad entry costs only its own member, which keeps its old value or is clamped,
 * while the other rows are still read. The capture is created before the read it observes.
 */
#include "engine/core/field_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/json.h"
#include "engine/core/log.h"

using namespace engine;

namespace {

// Every default differs from the value complete() gives for the same key, so a member that kept
// its default can be told from one that was read.
struct Tuning {
    bool enabled = true;
    int lives = 3;
    int64_t points = 10;
    double seconds = 1.5;
    double ratio = 0.5;
    std::string name = "base";
    Vector2 offset{1, 2};
    Dictionary extra;
    std::vector<std::string> tags;
};

// Built on the first call and shared by the tests through a const reference. Six rows are required
// and three are optional. Only ratio refuses a number outside its limits; lives, points and
// seconds clamp it.
const FieldTable<Tuning>& table() {
    static const FieldTable<Tuning> t{
        "Tuning",
        {{"enabled", &Tuning::enabled},
         {"lives", &Tuning::lives, FieldRule::range(0, 9)},
         {"points", &Tuning::points, FieldRule::at_least(0)},
         {"seconds", &Tuning::seconds, FieldRule::at_least(0.1)},
         {"ratio", &Tuning::ratio, FieldRule::range(0, 1).keep_outside()},
         {"name", &Tuning::name},
         {"offset", &Tuning::offset, FieldRule::any().optional_key()},
         {"extra", &Tuning::extra, FieldRule::any().optional_key()},
         {"tags", &Tuning::tags, FieldRule::any().optional_key()}}};
    return t;
}

// Returns a new dictionary on each call, so a test may overwrite entries without disturbing the
// others. The real 5.0 for lives is deliberate: a whole real has to be accepted by an int member.
Dictionary complete() {
    return Dictionary{{"enabled", false},       {"lives", 5.0},
                      {"points", 42},           {"seconds", 2.25},
                      {"ratio", 0.75},          {"name", "loup"},
                      {"offset", Array{3, 4}},  {"extra", Dictionary{{"a", 1}}},
                      {"tags", Array{"x", "y"}}};
}

TEST(FieldTable, ReadsEveryRowOfACompleteRecordWithoutWarnings) {
    LogCapture log;
    FieldReport report;
    Tuning t = table().from(complete(), &report);
    EXPECT_TRUE(report.clean());
    EXPECT_EQ(log.count(LogLevel::Warning), 0u);
    EXPECT_FALSE(t.enabled);
    EXPECT_EQ(t.lives, 5);
    EXPECT_EQ(t.points, 42);
    EXPECT_DOUBLE_EQ(t.seconds, 2.25);
    EXPECT_DOUBLE_EQ(t.ratio, 0.75);
    EXPECT_EQ(t.name, "loup");
    EXPECT_EQ(t.offset, Vector2(3, 4));
    EXPECT_EQ(t.extra.get("a").as_int(), 1);
    EXPECT_EQ(t.tags, (std::vector<std::string>{"x", "y"}));
}

// One bad value per case: the member keeps its default and the log names the key and problem.
TEST(FieldTable, BadValuesKeepTheDefaultWithOneWarningEach) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* key;
        Variant value;
        const char* expected_line;
        // Pointer to the counter this case must raise, which lets one loop check different fields
        // of the report.
        int FieldReport::*counter;
    };
    // Only ratio stands for the out-of-range cases, because its rule leaves the member alone. A
    // clamped member would differ from its default and fail the comparison below.
    const Case cases[] = {
        {"enabled", 1, "Tuning: type incorrect pour \"enabled\"", &FieldReport::wrong_type},
        {"lives", "3", "type incorrect pour \"lives\"", &FieldReport::wrong_type},
        {"points", nan, "Tuning: valeur NaN pour \"points\"", &FieldReport::not_a_number},
        {"seconds", nan, "valeur NaN pour \"seconds\"", &FieldReport::not_a_number},
        {"ratio", 1.5, "valeur hors limites pour \"ratio\"", &FieldReport::out_of_range},
        {"ratio", inf, "valeur hors limites pour \"ratio\"", &FieldReport::out_of_range},
        {"name", Array{}, "type incorrect pour \"name\"", &FieldReport::wrong_type},
        {"offset", Array{1, "x"}, "type incorrect pour \"offset\"", &FieldReport::wrong_type},
        {"tags", Array{"a", 2}, "type incorrect pour \"tags\"", &FieldReport::wrong_type},
    };
    const Tuning defaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Dictionary d = complete();
        // Replaces the good value under that key, so the other eight entries remain valid and
        // exactly one warning is due.
        d.set(c.key, c.value);
        // Created inside the loop so that the warning count starts from zero for each case.
        LogCapture log;
        Tuning t;
        FieldReport report = table().read(d, t);
        // The member access c.counter binds tighter than .*, so no parentheses are needed around
        // it.
        EXPECT_EQ(report.*c.counter, 1);
        EXPECT_EQ(log.count(LogLevel::Warning), 1u);
        EXPECT_TRUE(log.contains(LogLevel::Warning, c.expected_line));
        // The bad member is untouched; the others are read.
        Dictionary written = table().to_dictionary(t);
        // Comparing the written forms lets one line check a member of any type, here against a
        // Tuning that was never read into.
        EXPECT_TRUE(written.get(c.key).strict_equals(table().to_dictionary(defaults).get(c.key)));
        // The name acts as witness that the other rows were read. In the case that spoils name
        // itself both sides are false, as the member is still "base".
        EXPECT_EQ(t.name == "loup", std::string(c.key) != "name");
    }
}

TEST(FieldTable, OutOfRangeNumbersAreClampedUnlessTheRuleKeepsThem) {
    Dictionary d = complete();
    d.set("lives", 12);
    d.set("points", -4.0);
    // This row has a lower limit only, so infinity is brought down to the largest finite double.
    d.set("seconds", std::numeric_limits<double>::infinity());
    d.set("ratio", -0.1);
    LogCapture log;
    Tuning t;
    FieldReport report = table().read(d, t);
    // Clamped and refused numbers share this counter: lives 12 becomes 9, points -4 becomes 0,
    // seconds becomes finite, and ratio -0.1 is ignored and stays 0.5.
    EXPECT_EQ(report.out_of_range, 4);
    EXPECT_EQ(t.lives, 9);
    EXPECT_EQ(t.points, 0);
    EXPECT_EQ(t.seconds, std::numeric_limits<double>::max());
    EXPECT_DOUBLE_EQ(t.ratio, 0.5);
    EXPECT_TRUE(log.contains("ramenee dans les limites"));
    EXPECT_TRUE(log.contains("\"ratio\" (-0.1, limites 0 a 1), ignoree"));
}

TEST(FieldTable, HugeRealsSaturateIntoSmallIntegerMembers) {
    // The row has no rule, so the only limit left is the range of int itself. Converting 1e300 to
    // int without a check would be undefined behaviour.
    static const FieldTable<Tuning> wide{"Tuning", {{"lives", &Tuning::lives}}};
    Tuning t;
    LogCapture log;
    FieldReport report = wide.read(Dictionary{{"lives", 1e300}}, t);
    EXPECT_EQ(t.lives, std::numeric_limits<int>::max());
    EXPECT_EQ(report.out_of_range, 1);
}

TEST(FieldTable, MissingKeysWarnOnlyWhenRequiredAndQuietReadsLogNothing) {
    LogCapture log;
    Tuning t;
    FieldReport report = table().read(Dictionary{}, t);
    EXPECT_EQ(report.missing, 6);  // offset, extra and tags are optional
    EXPECT_TRUE(log.contains("Tuning: cle manquante \"lives\""));
    EXPECT_FALSE(log.contains("\"offset\""));
    // Drops the lines of the first read, so the count below covers the quiet read alone.
    log.clear();
    // The quiet read also lacks the five other required keys, and that must stay silent too. The
    // report is still filled in, which is how a caller learns of the problem.
    report = table().read(Dictionary{{"lives", "x"}}, t, FieldLog::Quiet);
    EXPECT_EQ(report.wrong_type, 1);
    EXPECT_EQ(log.lines().size(), 0u);
}

TEST(FieldTable, WritesBackWhatItReadsWholeNumbersWithoutAFraction) {
    Tuning t = table().from(complete());
    Dictionary out{{"unrelated", "kept"}};
    // Writing merges into the dictionary it is given: a key the table doesn't know keeps its value
    // and its place in front.
    table().write(t, out);
    EXPECT_EQ(out.get("unrelated").as_string(), "kept");
    EXPECT_EQ(out.keys().front(), "unrelated");
    // The source held the real 5.0, but the written type follows the int member.
    EXPECT_TRUE(out.get("lives").is_int());
    EXPECT_TRUE(out.get("points").is_int());
    Tuning again = table().from(out);
    EXPECT_TRUE(table().to_dictionary(again).strict_equals(table().to_dictionary(t)));
    const std::string json = json_write(Variant(table().to_dictionary(t)));
    EXPECT_NE(json.find("\"lives\":5"), std::string::npos) << json;
}

TEST(FieldTable, TextRowsMayTakeNumbersAsTheirDecimalText) {
    struct Id {
        std::string id;
    };
    // With the text rule 12 and 12.0 both give "12", as a whole real loses its fraction, while 2.5
    // gives "2.5". Without the rule a number is a wrong type and id stays empty.
    static const FieldTable<Id> ids{"Ids", {{"id", &Id::id, FieldRule::text()}}};
    static const FieldTable<Id> strict{"Ids", {{"id", &Id::id}}};
    LogCapture log;
    EXPECT_EQ(ids.from(Dictionary{{"id", 12}}).id, "12");
    EXPECT_EQ(ids.from(Dictionary{{"id", 12.0}}).id, "12");
    EXPECT_EQ(ids.from(Dictionary{{"id", 2.5}}).id, "2.5");
    // Checked before the strict read, whose refusal adds the single warning expected afterwards.
    EXPECT_EQ(log.count(LogLevel::Warning), 0u);
    EXPECT_EQ(strict.from(Dictionary{{"id", 12}}).id, "");
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
}

TEST(FieldTable, ApplyTakesOneSceneValueByKey) {
    Tuning t;
    LogCapture log;
    // The result tells whether the key belongs to the table, not whether the value was accepted. A
    // refused "slow" or NaN therefore still returns true and leaves 4.0 in place.
    EXPECT_TRUE(table().apply(t, "seconds", 4.0));
    EXPECT_DOUBLE_EQ(t.seconds, 4.0);
    EXPECT_TRUE(table().apply(t, "seconds", "slow"));  // known key, refused with a warning
    EXPECT_DOUBLE_EQ(t.seconds, 4.0);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "type incorrect pour \"seconds\""));
    EXPECT_TRUE(table().apply(t, "seconds", std::nan("")));
    EXPECT_DOUBLE_EQ(t.seconds, 4.0);
    EXPECT_FALSE(table().apply(t, "unknown", 1));  // left to the caller's base class
    EXPECT_EQ(table().find("unknown"), nullptr);
}

}  // namespace
