/*
 * Checks how AnimalGameplayDatabase turns a JSON text in a temporary resource folder into
 * normalised records, answers queries from them and loads their pictures. The records belong to
 * the process and not to one database object, so a second object sees what the first one read.
 * Pictures go through PelkoTextureCache to a fake backend, whose probe counter shows whether a
 * request got that far. Rejected input is judged by the captured log as well as by the records
 * that come back.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/core/pelko_texture_cache.h"
#include "game/data/animal_gameplay_database.h"
#include "support/fake_texture_backend.h"
#include "support/temp_folder.h"

using namespace pelko;
using engine::LogLevel;

namespace {
// Both caches are static, so they are emptied before and after a test; otherwise one test's
// records would answer for the next. The backend is a member of the fixture, so TearDown must take
// its pointer out of the texture cache before the fixture is destroyed.
struct Animals : ::testing::Test {
    void SetUp() override {
        AnimalGameplayDatabase::reset_process_cache();
        PelkoTextureCache::clear();
        PelkoTextureCache::set_backend(&backend);
    }
    void TearDown() override {
        AnimalGameplayDatabase::reset_process_cache();
        PelkoTextureCache::clear();
        PelkoTextureCache::set_backend(nullptr);
    }
    // Writing the file changes nothing for records that are already loaded; that takes
    // reset_process_cache().
    void data(const std::string& json) {
        files.put(files.res(AnimalGameplayDatabase::DATA_PATH), json);
    }
    // A picture has to exist twice with the same size: as a file under the resource root and as an
    // entry in the fake backend.
    void picture(const std::string& path, int w, int h) {
        files.put(files.res(path), pelko_test::png_header(uint32_t(w), uint32_t(h)));
        backend.resources[path] = {w, h};
    }
    pelko_test::ScopedTempFiles files;
    pelko_test::FakeTextureBackend backend;
    engine::LogCapture log;
};
}  // namespace

TEST_F(Animals, BrokenFilesGiveAnEmptyDatabaseForTheRun) {
    // A null text means that no file is written, and a null warning means that the log must hold
    // no warning. The missing-file case has to stay first, because every round leaves a file
    // behind.
    struct Case {
        const char* text;
        const char* warning;
    } cases[] = {
        {nullptr, "Base animaux introuvable: data/animals/animal_gameplay_data.json"},
        {"[1]",
         "Base animaux invalide, objet JSON attendu: data/animals/animal_gameplay_data.json"},
        {"{broken", "Base animaux invalide, objet JSON attendu: "},
        {R"({"animals":{}})", "Base animaux invalide, cle 'animals' doit etre un tableau."},
        {R"({"other":1})", nullptr},
    };
    for (const auto& c : cases) {
        AnimalGameplayDatabase::reset_process_cache();
        log.clear();
        if (c.text) data(c.text);
        AnimalGameplayDatabase db;
        EXPECT_TRUE(db.get_all_animals().empty());
        if (c.warning) {
            EXPECT_TRUE(log.contains(LogLevel::Warning, c.warning)) << c.warning;
        } else {
            EXPECT_EQ(log.count(LogLevel::Warning), 0u);
        }
        // Even an empty result counts as loaded: the valid file written here is ignored until the
        // reset at the top of the next round.
        data(R"({"animals":[{"id":"a","group":"g"}]})");
        EXPECT_TRUE(AnimalGameplayDatabase().get_all_animals().empty()) << "not read again";
    }
}

TEST_F(Animals, RecordsAreNormalised) {
    picture("assets/animaux/renard.png", 800, 600);
    // Nine entries go in and five come out. The blank id, the blank group, the second renard and
    // the bare 7 are dropped.
    data(R"({"animals":[
      {"id":" renard ","group":" Forest ","image_path":" assets/animaux/renard.png ","title":"",
       "groups":["Forest","forest"," ","Night"],"letter_aliases":["x"],"max_count":1e300,
       "speed_min":"fast","catchable":1,"rare":"yes","source_faces_right":false,"unknown":5,
       "gender_fr":" F "},
      {"id":"poisson_clown","group":"aquatic","image_path":"a/b.jpg","groups":" Reef "},
      {"id":"hand1","group":"x","image_path":"a/Coloriage/h.png","gender_fr":"feminin"},
      {"id":"t","group":"x","image_path":"a/fish_transparent.PNG","gender_fr":2},
      {"id":"m","group":"x","image_path":"a/missing.png"},
      {"id":"   ","group":"x"},
      {"id":"g","group":" "},
      {"id":"renard","group":"dup","image_path":"z.jpg"},
      7
    ]})");
    AnimalGameplayDatabase db;
    engine::Array all = db.get_all_animals();
    ASSERT_EQ(all.size(), 5u);
    engine::Dictionary r = all[0].dictionary();
    EXPECT_EQ(r.get("id").as_string(), "renard");
    EXPECT_EQ(r.get("title").as_string(), "") << "an empty title stays empty";
    EXPECT_EQ(r.get("translation_key").as_string(), "animal.renard");
    EXPECT_EQ(r.get("group").as_string(), "Forest");
    // Group names are trimmed, put in lower case, stripped of blanks and deduplicated, so four
    // entries become two. The single "group" field is only trimmed and keeps its capital.
    EXPECT_EQ(r.get("groups"), engine::Variant(engine::Array{"forest", "night"}));
    EXPECT_EQ(r.get("image_path").as_string(), "assets/animaux/renard.png");
    // An array where an object is expected gives an empty dictionary.
    EXPECT_TRUE(r.get("letter_aliases").dictionary().empty());
    // 1e300 does not fit in 64 bits and is held at the largest integer; a plain C++ cast of such a
    // value would be undefined.
    EXPECT_EQ(r.get("max_count").as_int(), INT64_MAX);
    // Text in a numeric field is ignored in favour of the default, 30.
    EXPECT_EQ(r.get("speed_min").as_real(), 30.0);
    // The number 1 reads as true, but the text "yes" does not.
    EXPECT_TRUE(r.get("catchable").as_bool());
    EXPECT_FALSE(r.get("rare").as_bool());
    EXPECT_FALSE(r.get("source_faces_right").as_bool());
    // Tells a value given in the JSON from a default; the clown below has no such field and gets
    // false here.
    EXPECT_TRUE(r.get("source_faces_right_explicit").as_bool());
    EXPECT_FALSE(r.has("unknown"));
    EXPECT_EQ(r.get("depth").as_string(), "middle");
    // The French title's gender: "m" or "f"; missing or unreadable is masculine.
    EXPECT_EQ(r.get("gender_fr").as_string(), "f");
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(all[i].dictionary().get("gender_fr").as_string(), "m");
    EXPECT_TRUE(log.contains("Genre animal inconnu pour hand1: feminin, masculin retenu."));
    EXPECT_TRUE(log.contains("Genre animal inconnu pour t: 2, masculin retenu."));

    engine::Dictionary clown = all[1].dictionary();
    // A missing title is built from the id, unlike the empty one above, which is kept. For hand1 a
    // space is also put before the digit.
    EXPECT_EQ(clown.get("title").as_string(), "Poisson Clown");
    EXPECT_EQ(clown.get("groups"), engine::Variant(engine::Array{"reef"}));
    EXPECT_EQ(clown.get("image_path").as_string(), "");
    EXPECT_FALSE(clown.get("source_faces_right_explicit").as_bool());
    EXPECT_EQ(all[2].dictionary().get("title").as_string(), "Hand 1");
    // A refused picture costs the record only its path: the animal itself stays in the list.
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(all[i].dictionary().get("image_path").as_string(), "");

    EXPECT_TRUE(log.contains("Image animal ignoree car ce n'est pas un PNG: a/b.jpg"));
    EXPECT_TRUE(log.contains("Image de coloriage refusee pour mini-jeu vivant: a/Coloriage/h.png"));
    EXPECT_TRUE(
        log.contains("Image de coloriage refusee pour mini-jeu vivant: a/fish_transparent.PNG"));
    EXPECT_TRUE(log.contains("Asset animal introuvable: a/missing.png"));
    EXPECT_TRUE(log.contains("Entree animal invalide ignoree: id/group manquant."));
    EXPECT_TRUE(log.contains("Entree animal ignoree: objet attendu."));
    // The duplicate is dropped after its own picture warning.
    auto lines = log.lines();
    size_t dup = 0, jpg = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].text == "Animal duplique ignore dans la base gameplay: renard") dup = i;
        if (lines[i].text == "Image animal ignoree car ce n'est pas un PNG: z.jpg") jpg = i;
    }
    // dup starts at 0, so this fails if the duplicate was never reported.
    EXPECT_GT(dup, 0u);
    EXPECT_LT(jpg, dup);
}

TEST_F(Animals, QueriesAndCopies) {
    data(R"({"animals":[
      {"id":"renard","group":"forest","biome":"Foret"},
      {"id":"dauphin","group":"mammal","groups":["mammal","Aquatic"],"biome":"mer"},
      {"id":"poisson_clown","group":"Aquatic","biome":" Mer "}
    ]})");
    AnimalGameplayDatabase db;
    auto ids = [](const engine::Array& a) {
        std::vector<std::string> out;
        for (const auto& r : a) out.push_back(r.dictionary().get("id").as_string());
        return out;
    };
    // The query is trimmed and ignores case. dauphin matches through its "groups" list although
    // its group is mammal, poisson_clown through its single group, and both come back in file
    // order.
    EXPECT_EQ(ids(db.get_animals_by_group(" AQUATIC ")),
              (std::vector<std::string>{"dauphin", "poisson_clown"}));
    EXPECT_EQ(ids(db.get_animals_by_group("aquatic")), ids(db.get_animals_by_group(" AQUATIC ")));
    EXPECT_EQ(ids(db.get_animals_by_biome("MER")),
              (std::vector<std::string>{"dauphin", "poisson_clown"}));
    EXPECT_EQ(db.get_animal(" renard ").get("id").as_string(), "renard");
    // Ids are trimmed but keep their case, unlike groups and biomes.
    EXPECT_TRUE(db.get_animal("Renard").empty());
    EXPECT_TRUE(db.get_animal("").empty());

    engine::Dictionary copy = db.get_animal("renard");
    copy.set("title", "changed");
    copy.set("texture", 1);
    EXPECT_EQ(AnimalGameplayDatabase().get_animal("renard").get("title").as_string(), "Renard");
    // Records inside a returned array are copies too, so renaming one must not reach the stored
    // record.
    engine::Array group = db.get_animals_by_group("forest");
    group[0].dictionary_mut().set("id", "x");
    EXPECT_EQ(ids(db.get_animals_by_group("forest")), (std::vector<std::string>{"renard"}));
}

TEST_F(Animals, PicturesThroughTheirOwnList) {
    picture("assets/animaux/loup.png", 1024, 512);
    AnimalGameplayDatabase db;
    engine::Dictionary none{{"image_path", ""}};
    EXPECT_EQ(db.texture_for(none), nullptr);
    EXPECT_FALSE(none.has("texture_source_size"));

    engine::Dictionary loup{{"image_path", "assets/animaux/loup.png"}};
    auto t = db.texture_for(loup, 512);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 512);
    // texture_for writes into the dictionary it is given: the size recorded is that of the source,
    // 1024 by 512, and not the 512 wide texture returned.
    EXPECT_EQ(loup.get("texture_source_size"), engine::Variant(engine::Array{1024, 512}));
    EXPECT_EQ(db.full_texture_for(loup)->width(), 1024);

    engine::Dictionary gone{{"image_path", "assets/animaux/gone.png"}};
    EXPECT_EQ(db.texture_for(gone), nullptr);
    EXPECT_EQ(db.texture_for(gone), nullptr);
    size_t warnings = 0;
    for (const auto& l : log.lines())
        warnings += l.text == "Asset animal introuvable: assets/animaux/gone.png";
    EXPECT_EQ(warnings, 2u) << "once for the scaled key, once for the full-size retry; then cached";

    // With the shared cache empty, an unchanged probe count can only mean that the database kept
    // the texture itself. Trimming that list to 0 then leaves no copy in either place, so the
    // backend must be asked.
    PelkoTextureCache::clear();
    int before = backend.resource_probes;
    db.texture_for(loup, 512);
    EXPECT_EQ(backend.resource_probes, before) << "served from the database's own list";
    AnimalGameplayDatabase::trim_texture_cache(0);
    db.texture_for(loup, 512);
    EXPECT_GT(backend.resource_probes, before)
        << "after trimming, the texture cache is asked again";
}
