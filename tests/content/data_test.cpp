// The packaged data files: the animal database loads cleanly through the game's own loader,
// holds the animals the screens need with pictures, every fisherman quest names a catchable
// aquatic animal, and the oven's recipes use every ingredient it offers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/io/file_system.h"
#include "engine/io/posix_file_system.h"
#include "game/core/music_catalog.h"
#include "game/core/pelko_localization.h"
#include "game/core/pelko_texts.h"
#include "game/core/save_game.h"
#include "game/data/animal_gameplay_database.h"
#include "game/data/content_registry.h"
#include "game/data/item_catalog.h"
#include "game/data/quest_database.h"
#include "game/minigames/cooking/cooking_data.h"
#include "game/minigames/decouvrir/discover_library.h"
#include "game/minigames/decouvrir/discover_media.h"
#include "game/minigames/letters/letter_alphabet.h"
#include "game/minigames/letters/letter_reward.h"
#include "tests/content/content_support.h"

namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;
using pelko_test::built;

// The process-wide caches are emptied around every test, so each one loads the packaged data
// itself and a log capture can see what that loading reports. The members exist before SetUp and
// outlive TearDown, so the clearing runs with this file system in place.
class ContentData : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        pelko::AnimalGameplayDatabase::reset_process_cache();
        pelko::ContentRegistry::clear_caches();
        pelko::decouvrir::DiscoverLibrary::clear_caches();
        pelko::decouvrir::DiscoverMedia::clear_caches();
    }

    // Declared before scoped_ because scoped_ is built from it and has to be destroyed first.
    engine::PosixFileSystem fs_{engine::FileRoots{PELKO_RES_BUILD_DIR, "/tmp/pelko-content-user"}};
    engine::ScopedFileSystem scoped_{fs_};
};

// Reads straight from the build folder with a standard stream, past the game's loaders, so a test
// can see the fields as they are written. A parse error is recorded without stopping the caller,
// which therefore has to check the type of the value before using it.
Variant parse_file(const std::string& rel) {
    std::ifstream in(built(rel), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = engine::json_parse(text.str());
    EXPECT_TRUE(parsed.ok) << rel << ": " << parsed.error;
    return parsed.value;
}

// An animal belongs to a group through its single "group" field or through any entry of its
// "groups" list; one of the two is enough.
bool has_group(const Dictionary& a, const std::string& group) {
    if (a.get("group").as_string() == group) return true;
    // Kept in a named value so that the list outlives the loop that walks it.
    const Variant groups = a.get("groups");
    for (const auto& g : groups.array())
        if (g.as_string() == group) return true;
    return false;
}

// Counts for the fisherman exactly when the aquarium would count it.
bool counts_for_quests(const Dictionary& a) {
    // An absent "gives_quest_fish" counts as true, so only an explicit false excludes an animal by
    // that field. Either special field being set excludes it too: the kraken is aquatic, but its
    // "special" is "kraken", so it does not count.
    return has_group(a, "aquatic") && a.get("catchable").as_bool() &&
           a.get("gives_quest_fish").as_bool(true) && a.get("special").as_string().empty() &&
           a.get("special_type").as_string().empty();
}

TEST_F(ContentData, AnimalFileLoadsThroughTheDatabaseWithoutWarnings) {
    // The capture has to exist before the database is used, or warnings logged while loading would
    // be missed.
    engine::LogCapture capture;
    pelko::AnimalGameplayDatabase db;
    Array all = db.get_all_animals();
    EXPECT_GE(all.size(), 60u);
    // Fails on each captured line whatever its level, and puts the text in the report; the two
    // counts below then say whether warnings or errors were among them.
    for (const auto& line : capture.lines()) ADD_FAILURE() << line.text;
    EXPECT_EQ(capture.count(engine::LogLevel::Warning), 0u);
    EXPECT_EQ(capture.count(engine::LogLevel::Error), 0u);

    // Every record keeps its picture (a refused picture would have been blanked) and says
    // which way that picture looks, so the crowd and the aquarium turn it the right way.
    for (const auto& v : all) {
        const Dictionary& a = v.dictionary();
        std::string id = a.get("id").as_string();
        // The default of false makes a record without this flag fail.
        EXPECT_TRUE(a.get("source_faces_right_explicit").as_bool(false)) << id;
        std::string image = a.get("image_path").as_string();
        // Picture, miniature and outline share one naming rule built on the id: "taupe" needs
        // taupe.png in each of the three folders. Renaming an id therefore means renaming its
        // files too.
        EXPECT_EQ(image, "assets/Animaux coloriers/" + id + ".png");
        EXPECT_TRUE(std::filesystem::is_regular_file(
            built("assets/Animaux coloriers/_miniatures/" + id + ".png")))
            << id;
        // Colouring is on unless the record turns it off, so a record that omits the field must
        // still have its template.
        if (a.get("coloring_enabled").as_bool(true)) {
            EXPECT_TRUE(std::filesystem::is_regular_file(built("assets/coloriages/" + id + ".png")))
                << id;
        }
    }
}

TEST_F(ContentData, EveryKindOfAnimalTheScreensAskForIsThere) {
    pelko::AnimalGameplayDatabase db;
    // Groups and biomes are separate fields with separate names: cold-climate animals are asked
    // for as the group "polar" here and as the biome "ice" below.
    for (const char* group : {"farm", "forest", "savanna", "polar", "aquatic", "bird", "insect"})
        EXPECT_GE(db.get_animals_by_group(group).size(), 3u) << group;
    for (const char* biome : {"farm", "forest", "savanna", "ice", "ocean", "jungle", "river"})
        EXPECT_GE(db.get_animals_by_biome(biome).size(), 2u) << biome;
    // The item catalogue shows these three animals as inventory icons.
    for (const char* id : {"carpe_koi", "taupe", "abeille"})
        EXPECT_FALSE(db.get_animal(id).get("image_path").as_string().empty()) << id;
    // These two are looked up by id and by the exact value of "special", so a change to either
    // word in the data has to be matched here.
    Dictionary kraken = db.get_animal("kraken");
    EXPECT_EQ(kraken.get("special").as_string(), "kraken");
    EXPECT_TRUE(has_group(kraken, "aquatic"));
    Dictionary eel = db.get_animal("anguille_electrique");
    EXPECT_EQ(eel.get("special").as_string(), "electric");
    EXPECT_EQ(eel.get("requires_item").as_string(), "gants_isolants");
}

// The texts that name an animal agree with its French title, so every record says the
// title's gender itself rather than leaning on the masculine default.
TEST_F(ContentData, EveryAnimalGivesTheGenderOfItsFrenchName) {
    // Taken from the raw file rather than the database, so that a default supplied on loading
    // cannot hide a record that leaves its gender out.
    const Variant animals =
        parse_file("data/animals/animal_gameplay_data.json").dictionary().get("animals");
    ASSERT_TRUE(animals.is_array());
    for (const auto& v : animals.array()) {
        const Dictionary& a = v.dictionary();
        const std::string g = a.get("gender_fr").as_string();
        EXPECT_TRUE(g == "m" || g == "f") << a.get("id").as_string() << ": " << g;
    }
    pelko::AnimalGameplayDatabase db;
    // The loop above accepts either letter, so "huitre" marked "m" would pass it; these pairs pin
    // the right answer for well-known names, and do so through the database, which shows that the
    // field survives loading.
    const std::pair<const char*, const char*> known[] = {
        {"huitre", "f"},  {"baleine", "f"},   {"orque", "f"},         {"raie_manta", "f"},
        {"tortue", "f"},  {"carpe_koi", "f"}, {"requin", "m"},        {"poulpe", "m"},
        {"piranha", "m"}, {"iguane", "m"},    {"poisson_clown", "m"}, {"kraken", "m"},
    };
    for (const auto& [id, gender] : known)
        EXPECT_EQ(db.get_animal(id).get("gender_fr").as_string(), gender) << id;
}

// The letters game shows an animal after every traced letter: its title or one of its
// aliases in the child's language must fit each letter, and the picture must load.
TEST_F(ContentData, EveryLetterOfBothAlphabetsGivesARewardAnimal) {
    pelko::PelkoLocalization loc;
    loc.start();
    pelko::AnimalGameplayDatabase db;
    const Array animals = db.get_all_animals();
    for (const char* locale : {"fr", "sq"}) {
        loc.set_locale(locale);
        // Stops the test if the switch did not take, since the rest of the loop would otherwise
        // check one language's letters against another's titles.
        ASSERT_EQ(loc.get_locale(), locale);
        for (const std::string& letter :
             pelko::letters::LetterAlphabet::letters_for_locale(locale)) {
            SCOPED_TRACE(std::string(locale) + " " + letter);
            // The title is fetched through a callback, so each animal is matched under its name in
            // the locale just set.
            const auto matches = pelko::letters::animals_for_letter(
                animals, letter, locale, [&](const Dictionary& e) { return loc.content_title(e); });
            ASSERT_FALSE(matches.empty());
            bool pictured = false;
            for (const auto& m : matches) {
                Dictionary entry = m.entry;
                // One match with a picture is enough for a letter. The short circuit keeps further
                // textures from being loaded once one has been found.
                pictured = pictured || db.texture_for(entry, 512) != nullptr;
            }
            EXPECT_TRUE(pictured);
        }
    }
}

// Every animal page of the picture book offers "Dessiner": its outline is packaged.
TEST_F(ContentData, EveryAnimalPageHasAColouringLink) {
    using pelko::decouvrir::DiscoverMedia;
    const auto pages = pelko::decouvrir::DiscoverLibrary::profiles_for_category("animaux");
    pelko::AnimalGameplayDatabase db;
    // Equal totals catch an animal without a page as well as a page without an animal, which the
    // loop below could not notice.
    EXPECT_EQ(pages.size(), db.get_all_animals().size());
    for (const Dictionary& page : pages) {
        const std::string id = page.get("id").as_string();
        const std::string link = DiscoverMedia::coloring_path_for_page(page, "animaux");
        // Checks the link's exact text first, then that the file exists, so a link to another
        // animal's outline fails even though that outline is packaged.
        EXPECT_EQ(link, "assets/coloriages/" + id + ".png") << id;
        EXPECT_TRUE(std::filesystem::is_regular_file(built(link))) << id;
    }
}

TEST_F(ContentData, AquaticRecordsCarryUsableAquariumFields) {
    // These four sets are the complete vocabularies the test accepts. A new movement, depth, zone
    // or spawn mode in the data must be added here as well, and a misspelt one fails under the
    // animal's id.
    const std::set<std::string> movements = {"horizontal", "vertical_pop", "bottom_crawl", "float",
                                             "special_event"};
    const std::set<std::string> depths = {"surface", "middle", "back", "bottom"};
    const std::set<std::string> zones = {
        "background_large_lane", "midwater_school_lane_left", "midwater_school_lane_right",
        "jellyfish_zone",        "seahorse_plant_zone",       "shrimp_shelter",
        "small_rock_shelter",    "seabed_walk_lane",          "right_low_habitat"};
    const std::set<std::string> modes = {"transit", "habitat", "float_zone"};
    pelko::AnimalGameplayDatabase db;
    Array aquatic = db.get_animals_by_group("aquatic");
    ASSERT_GE(aquatic.size(), 15u);
    int schools = 0;
    for (const auto& v : aquatic) {
        const Dictionary& a = v.dictionary();
        SCOPED_TRACE(a.get("id").as_string());
        EXPECT_TRUE(movements.count(a.get("behavior").as_string()));
        EXPECT_TRUE(depths.count(a.get("depth").as_string()));
        // Equal bounds are allowed and mean a fixed value; only a minimum above its maximum fails.
        EXPECT_LE(a.get("speed_min").as_real(), a.get("speed_max").as_real());
        EXPECT_LE(a.get("scale_min").as_real(), a.get("scale_max").as_real());
        // The named value keeps the profile alive for the reference taken on the next line.
        const Variant profile_value = a.get("aquarium_profile");
        const Dictionary& profile = profile_value.dictionary();
        ASSERT_FALSE(profile.get("role").as_string().empty());
        EXPECT_TRUE(modes.count(profile.get("spawn_mode").as_string()));
        // The type and the size are asserted before the list is walked, because an empty list
        // would pass the loop without a single check.
        ASSERT_TRUE(profile.get("zones").is_array());
        ASSERT_GT(profile.get("zones").array().size(), 0u);
        const Variant zone_list = profile.get("zones");
        for (const auto& z : zone_list.array())
            EXPECT_TRUE(zones.count(z.as_string())) << z.as_string();
        EXPECT_LE(profile.get("min_size").as_real(), profile.get("max_size").as_real());
        // Together with the line above, this puts the largest size at 1.0 or more as well.
        EXPECT_GE(profile.get("min_size").as_real(), 1.0);
        // Counted across all the aquatic animals and checked after the loop, since having enough
        // schools is a property of the set and not of one record.
        if (profile.get("role").as_string() == "midwater_school") ++schools;
    }
    EXPECT_GE(schools, 3);
}

TEST_F(ContentData, EveryQuestAnimalIsACatchableAquaticAnimal) {
    Variant quests = parse_file("data/quests/fisherman_encyclopedia_quests.json");
    ASSERT_TRUE(quests.is_array());
    ASSERT_GE(quests.array().size(), 8u);
    pelko::AnimalGameplayDatabase db;
    std::set<std::string> ids;
    for (const auto& q : quests.array()) {
        ASSERT_TRUE(q.is_dictionary());
        const Dictionary& d = q.dictionary();
        std::string animal = d.get("animal_id").as_string();
        SCOPED_TRACE(animal);
        // insert() reports false for an id already in the set, so two quests sharing an id fail
        // here. Two quests may still ask for the same animal.
        EXPECT_TRUE(ids.insert(d.get("id").as_string()).second);
        EXPECT_EQ(d.get("giver_id").as_string(), "fisherman");
        EXPECT_EQ(d.get("reward_type").as_string(), "encyclopedia_text_page");
        double count = d.get("required_count").as_real();
        EXPECT_GE(count, 1.0);
        // The count is read as a real number, so this rejects fractions: 2.5 becomes 2 and
        // differs, while 3.0 becomes 3 and matches.
        EXPECT_EQ(count, static_cast<double>(static_cast<int>(count)));
        Dictionary record = db.get_animal(animal);
        // An unknown animal id stops the test here, apart from the case of a known animal that
        // does not qualify.
        ASSERT_FALSE(record.empty());
        EXPECT_TRUE(counts_for_quests(record));
    }
}

TEST_F(ContentData, QuestDatabaseReadsEveryQuestWithoutWarnings) {
    engine::LogCapture capture;
    pelko::QuestDatabase quests;
    auto records = quests.get_quests_for_giver("fisherman");
    EXPECT_GE(records.size(), 8u);
    // Counted before the animal database below is created, so only what was logged while reading
    // the quests is judged.
    EXPECT_EQ(capture.count(engine::LogLevel::Warning), 0u);
    pelko::AnimalGameplayDatabase db;
    // Applies the same rule as the raw file test, this time to the animal ids as the quest loader
    // delivers them.
    for (const auto& q : records) EXPECT_TRUE(counts_for_quests(db.get_animal(q.animal_id)));
}

// A drawing recoloured into another animal does not read as that animal to a child, so one
// source serves two animals only within one kind, drawn alike on purpose:
const std::vector<std::set<std::string>> kOneKindFamilies = {
    {"ours", "ours_polaire"},  // the polar bear is the bear in white
    {"lapin", "lapin_nain"},   // the dwarf rabbit is the rabbit in ginger
    {"poulpe", "kraken"},      // the kraken is a giant octopus in purple
    {"ecureuil", "xerus"},     // the xerus is a ground squirrel
    {"kangourou", "wallaby"},  // the wallaby is a small kangaroo
};

// Every animal's picture, miniature and colouring template are one drawing of its own.
TEST_F(ContentData, EachAnimalIsDrawnAsItselfInPictureMiniatureAndTemplate) {
    std::map<std::string, pelko_test::ManifestPicture> by_path;
    // Indexed by output path. emplace() keeps the first line when a path is repeated.
    for (const auto& p : pelko_test::read_manifest()) by_path.emplace(p.path, p);
    pelko::AnimalGameplayDatabase db;
    std::map<std::string, std::set<std::string>> animals_by_source;
    for (const auto& v : db.get_all_animals()) {
        const Dictionary& a = v.dictionary();
        const std::string id = a.get("id").as_string();
        const std::string picture = a.get("image_path").as_string();
        SCOPED_TRACE(id);
        const auto main = by_path.find(picture);
        ASSERT_NE(main, by_path.end()) << picture << " is made by no manifest line";
        // Keeps what follows the last slash, so "assets/Animaux coloriers/ours.png" gives
        // "ours.png", the name looked for in both companion folders.
        const std::string file = picture.substr(picture.rfind('/') + 1);
        for (const std::string& companion :
             {std::string(pelko::ContentRegistry::ANIMAL_THUMBNAIL_ROOT) + "/" + file,
              std::string(pelko::ContentRegistry::ANIMAL_COLORING_ROOT) + "/" + file}) {
            const auto it = by_path.find(companion);
            ASSERT_NE(it, by_path.end()) << companion;
            // Source and options must both match the main picture's. Kind and size are left out
            // because a miniature or a template may differ there and still be the same drawing.
            EXPECT_EQ(it->second.source + " " + it->second.options,
                      main->second.source + " " + main->second.options)
                << companion;
        }
        // Grouped by source alone, without the options, so a drawing that is recoloured through
        // its options still counts as shared.
        animals_by_source[main->second.source].insert(id);
    }
    for (const auto& [source, ids] : animals_by_source) {
        if (ids.size() < 2) continue;
        // The whole set must equal a listed family. "ours" with "ours_polaire" passes, but a third
        // animal drawn from the same source makes a set of three that matches no entry. A new
        // sharing is allowed only by adding its exact set to the list.
        const bool family = std::find(kOneKindFamilies.begin(), kOneKindFamilies.end(), ids) !=
                            kOneKindFamilies.end();
        std::string names;
        for (const auto& id : ids) names += " " + id;
        EXPECT_TRUE(family) << source << " serves" << names;
    }
}

// Every gallery page of the picture book is titled in French and in Albanian by the text
// tables, not by the words of its file name ("Cap2", "Cravatte"), and no two pages of a
// category share a title.
TEST_F(ContentData, EveryGalleryPageIsTitledInBothLanguages) {
    pelko::PelkoLocalization loc;
    loc.start();
    const std::vector<std::string> missing = loc.missing_keys("sq");
    const std::set<std::string> missing_sq(missing.begin(), missing.end());
    // Handed to text() as the fallback, so getting it back means that the key has no text. It must
    // remain something no real title could equal.
    constexpr const char* kUntitled = "\x01";
    for (const char* category : {"vehicules", "habits", "instruments", "nourriture", "objets"}) {
        const auto pages = pelko::decouvrir::DiscoverLibrary::profiles_for_category(category);
        EXPECT_FALSE(pages.empty()) << category;
        for (const char* locale : {"fr", "sq"}) {
            loc.set_locale(locale);
            // Made afresh for each category and language, so a title may recur in another
            // category, or be spelt alike in French and Albanian, without failing.
            std::map<std::string, std::string> page_by_title;
            for (const Dictionary& page : pages) {
                const std::string key = page.get("translation_key").as_string();
                const std::string where = page.get("source_file").as_string();
                SCOPED_TRACE(std::string(locale) + " " + where);
                EXPECT_NE(loc.text(key, kUntitled), kUntitled) << key;
                // Looks the key up among the Albanian gaps directly, rather than relying on the
                // lookup above alone to show that a translation exists.
                if (std::string(locale) == "sq") {
                    EXPECT_FALSE(missing_sq.count(key)) << key;
                }
                const std::string title = loc.content_title(page);
                // emplace() leaves an existing entry alone, so on a repeated title "seen" points
                // to the earlier page and the message can name both files.
                const auto [seen, fresh] = page_by_title.emplace(title, where);
                EXPECT_TRUE(fresh) << title << " also titles " << seen->second;
            }
        }
    }
}

// The registry's galleries come from the packaged folders: every fallback picture is there,
// every picture has its outline, and food and objects have every catalogue icon.
TEST_F(ContentData, ContentRegistryOffersEveryCategoryWithTemplates) {
    auto categories = pelko::ContentRegistry::available_categories();
    // Compares the order as well as the contents: a missing category and a misplaced one both
    // fail.
    EXPECT_EQ(categories, pelko::ContentRegistry::category_order());
    // Exact counts, not minimums: adding or removing a picture in one of these folders means
    // changing its number here.
    const std::map<std::string, size_t> sizes = {
        {"vehicules", 10}, {"habits", 32}, {"instruments", 10}, {"nourriture", 12}, {"objets", 15}};
    for (const auto& [category, size] : sizes) {
        SCOPED_TRACE(category);
        EXPECT_EQ(pelko::ContentRegistry::items_for_category(category).size(), size);
        EXPECT_FALSE(pelko::ContentRegistry::category_icon_path(category).empty());
    }
    // For these three categories each item must also be drawable, so the drawing list has to be as
    // long as the full list. at() is used because the map is const and operator[] would not
    // compile.
    for (const char* category : {"vehicules", "habits", "instruments"})
        EXPECT_EQ(pelko::ContentRegistry::drawing_items_for_category(category).size(),
                  sizes.at(category))
            << category;
    pelko::AnimalGameplayDatabase db;
    size_t colourable = 0;
    // Uses the same default as the template check on the animal file: a record that says nothing
    // about colouring is counted as colourable.
    for (const auto& v : db.get_all_animals())
        if (v.dictionary().get("coloring_enabled").as_bool(true)) ++colourable;
    Array animals = pelko::ContentRegistry::drawing_items_for_category("animaux");
    EXPECT_EQ(animals.size(), colourable);
    for (const auto& v : animals) {
        const std::string thumb = v.dictionary().get("thumbnail_path").as_string();
        // rfind() with position 0 can match only at the start, so this is a prefix test: the
        // drawing list must show the outlines, not the coloured miniatures.
        EXPECT_EQ(thumb.rfind("assets/coloriages/", 0), 0u) << thumb;
    }
    EXPECT_FALSE(pelko::ContentRegistry::category_icon_path("animaux").empty());
}

TEST_F(ContentData, EveryCatalogueIconAndPlaylistTrackIsPackaged) {
    for (const char* id : {"poisson",      "mole",         "bee",
                           "honey",        "ble",          "red_berry",
                           "bucket_empty", "bucket_water", "seed",
                           "shovel",       "pen",          "pen_thumb",
                           "paper",        "flour",        "bread",
                           "carotte",      "feather",      "hand1",
                           "hand5",        "lait",         "pomme",
                           "oeuf",         "fromage",      "butter",
                           "yogurt",       "basilic",      "poele",
                           "wood",         "champignon",   "laine",
                           "fleur_bleue",  "gland",        "gants_isolants",
                           "filet_isolant"}) {
        // Goes through the catalogue rather than building a path from the id, so both the mapping
        // and the file it leads to are checked.
        std::string path = pelko::ItemCatalog::icon_path(id);
        EXPECT_FALSE(path.empty()) << id;
        EXPECT_TRUE(std::filesystem::is_regular_file(built(path))) << id << ": " << path;
    }
    std::vector<std::string> tracks = pelko::MusicCatalog::world_playlist(true);
    tracks.insert(tracks.end(), pelko::MusicCatalog::CHILD_GAME_PLAYLIST.begin(),
                  pelko::MusicCatalog::CHILD_GAME_PLAYLIST.end());
    // The two playlists are counted together, and a track in both would count twice. The exact
    // total has to change whenever either list does.
    EXPECT_EQ(tracks.size(), 18u);
    for (const auto& t : tracks) EXPECT_TRUE(std::filesystem::is_regular_file(built(t))) << t;
}

TEST_F(ContentData, CreditsNameEveryNoticeTheGameOwes) {
    std::ifstream in(built("data/credits/licenses.txt"));
    std::stringstream text;
    text << in.rdbuf();
    // Plain, case-sensitive searches: rewording a notice so that one of these strings disappears
    // fails the test. If the file cannot be opened the text is empty and each search fails.
    for (const char* needle :
         {"OpenMoji", "CC BY-SA 4.0", "Quicksand", "Open Font License", "DejaVu", "SDL2",
          "zlib licence", "FreeType", "Bullet", "Recast", "libsndfile", "stb_image", "nlohmann",
          "librsvg", "OpenSSL", "Apache License", "TimGM6mb", "FluidSynth"})
        EXPECT_NE(text.str().find(needle), std::string::npos) << needle;
    for (const char* file : {"data/credits/OpenMoji-LICENSE.txt", "fonts/Quicksand-Regular.ttf",
                             "fonts/Quicksand-Bold.ttf", "fonts/Quicksand-LICENSE.txt",
                             "fonts/DejaVuSans.ttf", "fonts/DejaVu-LICENSE.txt"})
        EXPECT_GT(std::filesystem::file_size(built(file)), 1000u) << file;
}

}  // namespace

namespace {

// Asks the built-in tables directly, with no locale set and no fallback between languages, so a
// key present only in French gives false. Both tables must exist, because the results of find()
// are dereferenced at once.
bool has_text_in_both(const std::string& key) {
    const auto& tables = pelko::builtin_texts();
    return tables.find("fr")->dictionary().has(key) && tables.find("sq")->dictionary().has(key);
}

// The oven offers only what some recipe uses, and every dish a recipe makes has its picture,
// its name and its success line in both languages.
TEST_F(ContentData, TheOvenOffersOnlyWhatItsRecipesUseAndEveryDishIsComplete) {
    using pelko::cooking::CookingData;
    engine::LogCapture capture;
    const auto recipes = CookingData::load_recipes();
    const auto items = CookingData::load_items();
    EXPECT_EQ(capture.count(engine::LogLevel::Warning), 0u);
    // Strictly more than the built-in list, so a load that returned only those defaults would fail
    // even if it logged nothing.
    EXPECT_GT(recipes.size(), CookingData::DEFAULT_RECIPES().size()) << "the shipped recipes";

    std::set<std::string> used, made;
    for (const auto& r : recipes) {
        SCOPED_TRACE(r.id);
        used.insert(r.ingredients.begin(), r.ingredients.end());
        made.insert(r.output);
        // A recipe may name its own success line; otherwise the key follows from its output, so an
        // output of "bread" without one needs "cooking.recipe.bread.success".
        const std::string key =
            r.success_key.empty() ? "cooking.recipe." + r.output + ".success" : r.success_key;
        EXPECT_TRUE(has_text_in_both(key)) << key;
    }
    // The four built-in recipes stay, under their own ids.
    for (const auto& raw : CookingData::DEFAULT_RECIPES()) {
        // Matched by id alone, so the recipe file may change the contents of a built-in recipe but
        // may not drop or rename it.
        const std::string id = raw.dictionary().get("id").as_string();
        EXPECT_TRUE(std::any_of(recipes.begin(), recipes.end(), [&](const auto& r) {
            return r.id == id;
        })) << id;
    }
    for (const auto& e : items) {
        SCOPED_TRACE(e.id);
        // Items outside the base group are treated as dishes. An ingredient must be used by a
        // recipe and a dish must be the output of one, so adding an item to the oven also means
        // adding a recipe that involves it.
        if (e.group == CookingData::COOKING_ITEM_GROUP_BASE) {
            EXPECT_TRUE(used.count(e.id)) << "an ingredient no recipe uses";
        } else {
            EXPECT_TRUE(made.count(e.id)) << "a dish no recipe makes";
        }
    }
    // The union of ingredients and dishes, so something that one recipe makes and another uses is
    // checked once.
    std::set<std::string> shown = used;
    shown.insert(made.begin(), made.end());
    for (const std::string& id : shown) {
        SCOPED_TRACE(id);
        // An id that the save game maps to a different one fails, so recipes must be written with
        // the final name and not with an alias.
        EXPECT_EQ(pelko::SaveGame::gameplay_item_id(id), id) << "canonical ids in the file";
        const std::string path = pelko::ItemCatalog::icon_path(id);
        EXPECT_TRUE(!path.empty() && std::filesystem::is_regular_file(built(path))) << path;
        EXPECT_TRUE(has_text_in_both(pelko::ItemCatalog::LOCALIZATION_PREFIX + id));
    }
}

}  // namespace
