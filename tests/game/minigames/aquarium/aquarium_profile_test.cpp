/*
 * Checks how an animal's aquarium profile is read, written and chosen, and how the animal
 * catalogue is filtered. Text goes in as JSON through parse or jv, then through the tolerant
 * readers such as profile_string and profile_int, which later tests also use to inspect results.
 * The resolving tests cover the order of sources: the entry's own profile, then the scene's, then
 * a fallback built from the entry. The catalogue test feeds raw records to load_aquarium_animals
 * and reads the captured log as well as the result.
 */
#include <gtest/gtest.h>

#include "tests/game/minigames/aquarium/aquarium_test_data.h"

#include "engine/core/log.h"
#include "game/minigames/aquarium/aquarium_profile.h"

using namespace pelko;
using namespace pelko::aquarium;
using aquarium_test::jv;
using aquarium_test::parse;
using engine::Array;
using engine::Dictionary;
using engine::Variant;

TEST(AquariumProfileValues, StringsAndListsAreTrimmedWithFallbacks) {
    Dictionary p = parse(R"({"role":"  seabed ","blank":"   ","n":3,"one":" jellyfish_zone ",
        "list":[" a ","", "b", " a ", 7, null],"empty_one":"  "})");
    EXPECT_EQ(profile_string(p, "role"), "seabed");
    EXPECT_EQ(profile_string(p, "blank", "fb"), "fb");
    EXPECT_EQ(profile_string(p, "missing", "fb"), "fb");
    // A number is read as its text, so 3 becomes "3" and does not fall back.
    EXPECT_EQ(profile_string(p, "n"), "3");
    // A single string stands for a list of one, trimmed like any list item.
    EXPECT_EQ(profile_string_array(p, "one"), std::vector<std::string>{"jellyfish_zone"});
    // Blank and null items drop out, but the order and the duplicate "a" stay, and 7 turns into
    // text.
    EXPECT_EQ(profile_string_array(p, "list"), (std::vector<std::string>{"a", "b", "a", "7"}));
    EXPECT_TRUE(profile_string_array(p, "empty_one").empty());
    EXPECT_TRUE(profile_string_array(p, "missing").empty());
}

TEST(AquariumProfileValues, HandEditedNumbersNeverMisbehave) {
    // Fractions are cut towards zero (2.9 gives 2, -3.7 gives -3). The quoted "4" is not converted
    // and yields the fallback, and 1e300 is held at 1000000 because it would not fit an int.
    Dictionary p = parse(R"({"a":2.9,"b":-3.7,"c":"4","d":1e300,"e":true})");
    EXPECT_EQ(profile_int(p, "a", 1), 2);
    EXPECT_EQ(profile_int(p, "b", 1), -3);
    EXPECT_EQ(profile_int(p, "c", 1), 1);
    EXPECT_EQ(profile_int(p, "d", 1), 1000000);
    EXPECT_EQ(profile_int(p, "e", 1), 1);
    EXPECT_DOUBLE_EQ(profile_real(p, "c", 0.5), 0.5);
    EXPECT_TRUE(profile_enabled(parse(R"({})")));
    // Only a real false switches a profile off; the number 0 leaves it on, as does a missing key.
    EXPECT_TRUE(profile_enabled(parse(R"({"enabled":0})")));
    EXPECT_FALSE(profile_enabled(parse(R"({"enabled":false})")));
}

TEST(AquariumSchoolProfileTest, ToDictionaryCarriesAllTwentyKeys) {
    AquariumSchoolProfile s;
    s.animal_id = "saumon";
    s.zones = {"midwater_school_lane_left"};
    Dictionary d = s.to_dictionary();
    EXPECT_EQ(d.size(), 20u);
    // The id says whom the profile belongs to and is not part of the dictionary, so the twenty
    // keys do not include it.
    EXPECT_FALSE(d.has("animal_id"));
    // The "x" handed to as_string differs from the expected empty text, so getting that argument
    // back would fail the check.
    EXPECT_EQ(d.get("spawn_mode").as_string("x"), "");
    EXPECT_EQ(d.get("movement").as_string("x"), "");
    EXPECT_EQ(d.get("min_size").as_int(), 2);
    EXPECT_EQ(d.get("max_size").as_int(), 4);
    EXPECT_DOUBLE_EQ(d.get("vertical_spacing").as_real(), 14.0);
    EXPECT_DOUBLE_EQ(d.get("amplitude").as_real(), 10.0);
    EXPECT_EQ(profile_string_array(d, "zones"),
              std::vector<std::string>{"midwater_school_lane_left"});
}

TEST(AquariumSchoolProfileTest, FieldTableReadsBackWhatItWritesAndKeepsTheRanges) {
    AquariumSchoolProfile s;
    s.zones = {"a", "b"};
    s.spacing = 80.0;
    s.movement_override = "zigzag";
    const AquariumSchoolProfile back = AquariumSchoolProfile::fields().from(s.to_dictionary());
    // Both sides are compared as dictionaries, so a key that is written but not read back shows up
    // here unless it held its default. That is why some fields are set to other values first.
    EXPECT_TRUE(back.to_dictionary().strict_equals(s.to_dictionary()));
    // The capture must exist before the out-of-range values are read, since the warning is logged
    // during that read. Here 40 is pulled down to 12 and -5.0 up to 0.0.
    engine::LogCapture log;
    Dictionary edited = s.to_dictionary();
    edited.set("max_size", 40);
    edited.set("jitter", -5.0);
    const AquariumSchoolProfile clamped = AquariumSchoolProfile::fields().from(edited);
    EXPECT_EQ(clamped.max_size, 12);
    EXPECT_DOUBLE_EQ(clamped.jitter, 0.0);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning,
                             "AquariumSchoolProfile: valeur hors limites pour \"max_size\""));
}

TEST(AquariumProfileResolve, SourcesApplyInOrderWithoutMerging) {
    AquariumSchoolProfile first, second;
    // The spaces differ between this id and the entry's below, so a match needs both to be
    // trimmed.
    first.animal_id = " saumon ";
    first.role = "midwater_school";
    second.animal_id = "saumon";
    second.role = "jellyfish";
    std::vector<AquariumSchoolProfile> scene = {first, second};

    // An empty own profile falls through to the scene; the first scene match wins.
    Dictionary entry = parse(R"({"id":" saumon","aquarium_profile":{}})");
    EXPECT_EQ(profile_for_entry(entry, scene).get("role").as_string(), "midwater_school");
    // A non-empty own profile is taken whole.
    entry = parse(R"({"id":"saumon","aquarium_profile":{"min_size":3}})");
    Dictionary own = profile_for_entry(entry, scene);
    // Only min_size comes back: the scene profile with the same id does not fill in the missing
    // role.
    EXPECT_EQ(own.size(), 1u);
    EXPECT_FALSE(own.has("role"));
}

TEST(AquariumProfileResolve, FallbacksByMovementDepthAndRarity) {
    struct Case {
        const char* entry;
        const char* profile;
    } cases[] = {
        {R"({"id":"crabe","behavior":"bottom_crawl"})", "bottom_dweller"},
        {R"({"id":"x","movement":"horizontal","depth":" bottom "})", "bottom_dweller"},
        {R"({"id":"x","rare":true,"depth":"bottom"})", "bottom_dweller"},
        {R"({"id":"x","rare":true,"depth":"back"})", "rare_large_encounter"},
        {R"({"id":"x","depth":"surface"})", ""},
        {R"({"id":"x","aquarium_profile":"bad"})", ""},
    };
    // The rows show the precedence: a rare animal at the bottom is still a bottom_dweller, and
    // rarity counts only after that. A profile that is not an object, like "bad", is ignored, and
    // with no fallback matching the result is empty.
    for (const Case& c : cases) {
        Dictionary p = profile_for_entry(parse(c.entry), {});
        EXPECT_EQ(profile_string(p, "profile"), c.profile) << c.entry;
        // An empty name could also come from a profile that merely lacks the key, so the
        // dictionary itself must be empty too.
        if (std::string(c.profile).empty()) {
            EXPECT_TRUE(p.empty()) << c.entry;
        }
    }
    Dictionary bottom = fallback_profile_for_entry(parse(R"({"behavior":"bottom_crawl"})"));
    EXPECT_EQ(profile_string(bottom, "role"), "seabed");
    EXPECT_EQ(profile_string_array(bottom, "zones"), std::vector<std::string>{"seabed_walk_lane"});
    EXPECT_EQ(profile_string(bottom, "movement"), "bottom_crawl");
    EXPECT_DOUBLE_EQ(profile_real(bottom, "speed_multiplier", 0), 0.5);
    Dictionary rare = fallback_profile_for_entry(parse(R"({"rare":true,"behavior":"float"})"));
    // The rare fallback sets its own movement; the entry's "float" does not carry over.
    EXPECT_EQ(profile_string(rare, "movement"), "horizontal");
    EXPECT_EQ(profile_string(rare, "z_layer"), "back_large");
    EXPECT_DOUBLE_EQ(profile_real(rare, "speed_multiplier", 0), 0.55);
}

TEST(AquariumCatalogue, FiltersDisabledIdsAndColouringPictures) {
    engine::LogCapture log;
    Array records = jv(R"([
        {"id":" morse ","image_path":"a.png"},
        {"id":"a","image_path":" assets/Coloriages/a.png ","behavior":" float ","depth":" back "},
        {"id":"b","image_path":"b_LineArt.png"},
        {"id":"c","image_path":"c.png"},
        {"id":"d","behavior":" float ","depth":" back "},
        7
    ])")
                        .array();
    Array cat = load_aquarium_animals(records);
    // Of six records only c and d stay, in their order. " morse " is dropped by its trimmed id, a
    // and b by their picture paths, and 7 because it is not an object. Having no picture, as with
    // d, is no reason to be dropped.
    ASSERT_EQ(cat.size(), 2u);
    EXPECT_EQ(cat[0].dictionary().get("id").as_string(), "c");
    // Movement is taken from the trimmed behavior; without one it becomes "idle", and a missing
    // depth becomes "middle".
    EXPECT_EQ(cat[0].dictionary().get("movement").as_string(), "idle");
    EXPECT_EQ(cat[0].dictionary().get("depth").as_string(), "middle");
    EXPECT_EQ(cat[1].dictionary().get("movement").as_string(), "float");
    EXPECT_EQ(cat[1].dictionary().get("depth").as_string(), "back");
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning,
                             "Aquarium: image de coloriage ignoree: assets/Coloriages/a.png"));
    EXPECT_TRUE(log.contains("Aquarium: image de coloriage ignoree: b_LineArt.png"));
    EXPECT_FALSE(log.contains("aucun animal"));
    for (const char* p : {"x_coloring.png", "line_art/x.png", "x_transparent.png"}) {
        EXPECT_TRUE(is_forbidden_aquarium_image_path(p)) << p;
    }
    // Sharing the start "colori" with the forbidden "Coloriages" is not enough to reject a path.
    EXPECT_FALSE(is_forbidden_aquarium_image_path("assets/Animaux coloriers/crabe.png"));

    // Clearing first ensures that the warning found below comes from loading the empty list.
    log.clear();
    EXPECT_TRUE(load_aquarium_animals(Array{}).empty());
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning,
                             "Aquarium: aucun animal aquatique charge depuis la bibliotheque."));
}
