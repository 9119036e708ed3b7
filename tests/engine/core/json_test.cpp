/*
 * Parses JSON text into Variant trees and writes them back, checking values, key order, error
 * results and the nesting limit. A parse gives a result with ok, value and error rather than
 * throwing, so the tests look at ok before they use the value. Round trips join the two
 * directions, and a folder of independent sample files tests the verdicts on a wider set of texts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/json.h"

using namespace engine;

TEST(Json, NumbersReadAsReals) {
    auto r = json_parse(R"({"a": 3, "b": -2.5, "c": 1e3, "d": 12345678901234567890})");
    ASSERT_TRUE(r.ok) << r.error;
    const Dictionary& d = r.value.dictionary();
    // Even 3, written without a fraction, becomes a real. The last number is above the int64
    // maximum of about 9.22e18 and would not fit an integer.
    for (const char* k : {"a", "b", "c", "d"}) EXPECT_TRUE(d.get(k).is_real()) << k;
    EXPECT_EQ(d.get("a").as_int(), 3);
    EXPECT_DOUBLE_EQ(d.get("c").as_real(), 1000.0);
}

TEST(Json, ReadKeepsMemberOrderAndWriteSortsThem) {
    auto r = json_parse(R"({"zeta": 1, "alpha": {"y": true, "b": null}, "mid": [3, "x"]})");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value.dictionary().keys(), (std::vector<std::string>{"zeta", "alpha", "mid"}));
    // Sorting applies at each level, so "b" comes before "y" inside alpha, while array elements
    // keep their order. Whole reals are written without a fraction.
    EXPECT_EQ(json_write(r.value), R"({"alpha":{"b":null,"y":true},"mid":[3,"x"],"zeta":1})");
    JsonWriteOptions keep;
    keep.sort_keys = false;
    EXPECT_EQ(json_write(r.value, keep), R"({"zeta":1,"alpha":{"y":true,"b":null},"mid":[3,"x"]})");
}

TEST(Json, RoundTripPreservesValues) {
    Dictionary d;
    d.set("int", 7);
    d.set("real", 0.1);
    // The smallest positive double, and the next entry is the largest finite one. Too few digits
    // in the writer would change such values on the way back.
    d.set("tiny", 5e-324);
    d.set("big", 1.7976931348623157e308);
    d.set("neg", -0.0);
    d.set("text", "l'\u00e9t\u00e9 \"cite\"\n\ttab \\ \x01");
    d.set("list", Array{Variant(1), Variant("deux"), Variant(Array{}), Variant(Dictionary{})});
    std::string text = json_write(Variant(d));
    auto r = json_parse(text);
    ASSERT_TRUE(r.ok) << r.error << "\n" << text;
    // The 7 was stored as an integer and comes back as a real, so this equality has to compare
    // numbers across the two types.
    EXPECT_EQ(r.value, Variant(d));
    EXPECT_EQ(json_write(r.value), text) << "writing what was read gives the same bytes";
    EXPECT_EQ(r.value.dictionary().get("real").as_real(), 0.1);
    EXPECT_EQ(r.value.dictionary().get("tiny").as_real(), 5e-324);
}

TEST(Json, NonFiniteRealsAndEngineTypesWriteAsPlainJson) {
    Dictionary d;
    d.set("nan", std::nan(""));
    d.set("inf", HUGE_VAL);
    d.set("v2", Vector2(1.5, -2));
    d.set("v3", Vector3(0, 1, 2));
    d.set("c", Color(1, 0, 0, 0.5));
    // JSON has no form for NaN or infinity, so both become null. The colour's alpha of 0.5 is
    // 127.5 of 255, rounded to 128, which is 80 in hexadecimal.
    EXPECT_EQ(json_write(Variant(d)),
              R"({"c":"#ff000080","inf":null,"nan":null,"v2":[1.5,-2],"v3":[0,1,2]})");
}

TEST(Json, IndentedForm) {
    Dictionary inner;
    inner.set("k", 1);
    Dictionary d;
    d.set("b", Array{Variant(true)});
    d.set("a", inner);
    // The indented form sorts its keys too: "a" was set last and is written first.
    EXPECT_EQ(json_write_pretty(Variant(d)),
              "{\n\t\"a\": {\n\t\t\"k\": 1\n\t},\n\t\"b\": [\n\t\ttrue\n\t]\n}");
}

TEST(Json, MalformedTextIsAnErrorNotAnException) {
    // The last two texts fail on their encoding: one starts with bytes that never occur in UTF-8,
    // the other has a lead byte followed by the closing quote instead of a continuation byte.
    const char* bad[] = {"",        "{",       "{\"a\":}",  "[1,]",     "{'a':1}",   "nul",
                         "\"\\x\"", "[1] [2]", "{\"a\" 1}", "\xff\xfe", "[\"\xc3\"]"};
    for (const char* text : bad) {
        auto r = json_parse(text);
        EXPECT_FALSE(r.ok) << text;
        EXPECT_FALSE(r.error.empty()) << text;
        // A failed parse hands back nil, never the part read before the error.
        EXPECT_TRUE(r.value.is_nil());
    }
}

TEST(Json, NestingIsBoundedInsteadOfOverflowingTheStack) {
    EXPECT_FALSE(json_parse(std::string(200000, '[')).ok);
    // The brackets are balanced here, so depth is the only reason left to refuse the text, and the
    // message must say so.
    auto deep = json_parse(std::string(50000, '[') + std::string(50000, ']'));
    EXPECT_FALSE(deep.ok);
    EXPECT_NE(deep.error.find("profonde"), std::string::npos) << deep.error;
    auto fine = json_parse(std::string(400, '[') + std::string(400, ']'));
    EXPECT_TRUE(fine.ok);
}

TEST(Json, RepeatedKeyKeepsLastValue) {
    auto r = json_parse(R"({"a":1,"b":2,"a":3})");
    ASSERT_TRUE(r.ok);
    // The repeated "a" replaces the first one instead of adding an entry.
    EXPECT_EQ(r.value.dictionary().size(), 2u);
    EXPECT_EQ(r.value.dictionary().get("a").as_int(), 3);
}

// The independent corpus: accepted (y_), refused (n_) and free (i_) cases.
TEST(Json, IndependentCorpus) {
    namespace fs = std::filesystem;
    fs::path dir = PELKO_JSON_SUITE_DIR;
    ASSERT_TRUE(fs::exists(dir)) << "corpus not exported: " << dir;
    // Counts per kind of case. The minimums after the loop make an incomplete folder fail instead
    // of passing unnoticed.
    int y = 0, n = 0, i = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name.size() < 2 || name[1] != '_') continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        auto r = json_parse(text);
        switch (name[0]) {
            case 'y':
                ++y;
                EXPECT_TRUE(r.ok) << name << ": " << r.error;
                break;
            case 'n':
                ++n;
                EXPECT_FALSE(r.ok) << name;
                break;
            case 'i':
                ++i;  // Either answer is fine; reaching here without a crash is the check.
                // A text that was accepted is written out as well, so the writer also has to
                // survive these odd values.
                if (r.ok) json_write(r.value);
                break;
        }
    }
    EXPECT_GT(y, 50);
    EXPECT_GT(n, 100);
    EXPECT_GT(i, 10);
}
