// The book's content and its file search over a small resource folder made per test: the
// category list, the three page sources, colouring records, the report lines, the run-wide
// caches handed out as copies, the media search with its confinement, and the fuzzy key match.
#include "game/minigames/decouvrir/discover_library.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/data/content_registry.h"
#include "game/minigames/decouvrir/discover_media.h"
#include "support/temp_folder.h"

namespace pelko_test {
namespace {

using pelko::ContentRegistry;
using pelko::decouvrir::DiscoverLibrary;
using pelko::decouvrir::DiscoverMedia;
using pelko::decouvrir::PictureIndex;

// The warning sign with its variation selector and a space starts some of the expected report
// lines. Other reports start with "WARNING: " instead, so the two forms can't be exchanged in the
// lists below.
const std::string kSign = "\u26a0\ufe0f ";

// The library, media and registry caches are static and outlive one test, so they are emptied both
// before and after each one. Without that, pages read from one temporary folder would answer for
// the next. The destructor body runs before the members go, so the caches are emptied while the
// folder object still exists.
struct LibraryFixture : ::testing::Test {
    ScopedTempFiles files;
    engine::LogCapture log;
    LibraryFixture() { clear(); }
    ~LibraryFixture() override { clear(); }
    static void clear() {
        DiscoverLibrary::clear_caches();
        DiscoverMedia::clear_caches();
        ContentRegistry::clear_caches();
    }
    // The default text is no real picture. That is enough here because the tests compare paths and
    // never look at pixels.
    void put(const std::string& rel, const std::string& text = "png") {
        files.put(files.res(rel), text);
    }
    // Keeps the order in which the lines were logged, so a comparison also checks the order of the
    // reports. Lines of other levels are left out and can't disturb it.
    std::vector<std::string> plain_lines() const {
        std::vector<std::string> out;
        for (const auto& l : log.lines())
            if (l.level == engine::LogLevel::Plain) out.push_back(l.text);
        return out;
    }
    // A page without an id shows up as an empty string, so the result has as many entries as there
    // are pages.
    static std::vector<std::string> ids(const std::vector<engine::Dictionary>& pages) {
        std::vector<std::string> out;
        for (const auto& p : pages) out.push_back(p.get("id").as_string());
        return out;
    }
};

// The hidden ".cache" folder and "vide", which holds no JSON file, must not become categories. The
// plain "vehicules" has no data folder and comes from the picture gallery, while "Animaux" and
// "véhicules" keep the spelling of their folders. "Batiments" and "planetes" follow after the
// animal and vehicle entries.
TEST_F(LibraryFixture, CategoriesInGridOrderFromFoldersAnimalsAndGalleries) {
    put("data/discover/planetes/mars.json", R"({"id": "mars", "title": "Mars"})");
    put("data/discover/Batiments/tour.json", R"({"id": "tour"})");
    put("data/discover/.cache/x.json", R"({"id": "x"})");
    put("data/discover/vide/notes.txt", "rien");
    put("data/discover/Animaux/chat.json", R"({"id": "chat", "title": "Chat"})");
    put("data/discover/véhicules/a.json", R"({"id": "a"})");
    put("assets/Animaux coloriers/chat.png");
    put("assets/Véhicules/Véhicules coloriers/voiture.png");
    const std::vector<std::string> expected = {"Animaux", "vehicules", "véhicules", "Batiments",
                                               "planetes"};
    EXPECT_EQ(DiscoverLibrary::categories(), expected);
    // The folder spelt "Animaux" is the animal library; the accented one the vehicle gallery.
    EXPECT_EQ(ids(DiscoverLibrary::profiles_for_category("Animaux")),
              std::vector<std::string>{"chat"});
    // The accented data folder holds a page with the id "a", yet the answer is the gallery's
    // "voiture". The category written on the page is the folded "vehicules", not the spelling that
    // was asked for.
    const auto accented = DiscoverLibrary::profiles_for_category("véhicules");
    ASSERT_EQ(ids(accented), std::vector<std::string>{"voiture"});
    EXPECT_EQ(accented[0].get("category").as_string(), "vehicules");
    EXPECT_EQ(accented[0].get("image").as_string(),
              "assets/Véhicules/Véhicules coloriers/voiture.png");
    // A page made from a picture has no text of its own, but the field is still a list, so a
    // reader needs no check for a missing one.
    EXPECT_TRUE(accented[0].get("characteristics").is_array());
}

// Three sources name the same lion: the discover folder, JSONLIST and the gameplay data. The page
// from the discover folder is kept, and its empty fields are then filled from its other fields and
// from the media search.
TEST_F(LibraryFixture, AnimalLibraryEarlierFolderWinsAndReportsOncePerRun) {
    put("data/discover/animaux/lion.json",
        R"({"id": " lion ", "name": "Lion", "image_main": "photos/lion.png", "sound": {"file": " roar.ogg "}})");
    // After trimming, " lion " and "lion" are the same id, so this page is a duplicate and its
    // title "Autre lion" must not appear.
    put("JSONLIST/lion.json", R"({"id": "lion", "title": "Autre lion"})");
    put("JSONLIST/zebu.json", R"({"title": "Sans id"})");
    // This lion is a repeat as well, but the expected log below has no line about it. It is passed
    // over silently, unlike the duplicate in JSONLIST.
    put("data/animals/animal_gameplay_data.json", R"({"animals": [{"id": "lion"}]})");
    // The coloured picture is found ahead of the one in assets/animals and replaces the page's own
    // "photos/lion.png" in both image fields.
    put("assets/Animaux coloriers/lion.png");
    put("assets/animals/lion.png");
    put("assets/coloriages/lionne.png");
    const auto pages = DiscoverLibrary::profiles_for_category("animaux");
    ASSERT_EQ(pages.size(), 1u);
    const engine::Dictionary& lion = pages[0];
    // The file has no title, so the name is used. The translation key is built from the trimmed
    // id, and the sound name is taken from the nested record and trimmed too.
    EXPECT_EQ(lion.get("title").as_string(), "Lion");
    EXPECT_EQ(lion.get("translation_key").as_string(), "animal.lion");
    EXPECT_EQ(lion.get("image").as_string(), "assets/Animaux coloriers/lion.png");
    EXPECT_EQ(lion.get("image_main").as_string(), "assets/Animaux coloriers/lion.png");
    EXPECT_EQ(lion.get("sound_file").as_string(), "roar.ogg");
    // No exact template: the fuzzy key match finds the lioness.
    EXPECT_EQ(lion.get("coloring_image").as_string(), "assets/coloriages/lionne.png");
    EXPECT_EQ(plain_lines(), (std::vector<std::string>{
                                 "WARNING: Fiche animale dupliquee ignoree: JSONLIST/lion.json",
                                 kSign + "Fiche animal sans id: JSONLIST/zebu.json"}));
    log.clear();
    // Padding and a capital letter lead to the same animal library, so this request must not read
    // or report the files a second time.
    DiscoverLibrary::profiles_for_category(" Animaux ");
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(plain_lines().empty()) << plain_lines().front();
}

// An ordinary data folder is more lenient than the animal library: a page without an id is
// reported but kept, while the library drops it. Colouring records are then joined to the pages by
// id.
TEST_F(LibraryFixture, DataFolderPagesColouringRecordsAndReports) {
    put("data/discover/planetes/a.json",
        R"({"id": "mars", "title": "Mars", "coloring_image": "x.png"})");
    // Same id as a.json, which sorts first and is kept. The title "Encore Mars" must not appear.
    put("data/discover/planetes/b.json", R"({"id": "mars", "title": "Encore Mars"})");
    put("data/discover/planetes/c.json", R"({"title": ""})");
    put("data/discover/planetes/d.json", R"({"id": "venus", "title": "Vénus"})");
    put("data/discover/planetes/e.json", R"([1, 2])");
    // A number as title is read as the text "42" and takes part in the sorting. The wrong type in
    // the characteristics doesn't cost the page its place.
    put("data/discover/planetes/f.json", R"({"id": "terre", "title": 42, "characteristics": 7})");
    // Both records belong to venus and the later file wins even though its picture name is blank.
    // "v1.png" is therefore lost and the page ends with an empty field.
    put("data/colorings/planetes/1.json", R"({"id": "venus", "coloring_image": "v1.png"})");
    put("data/colorings/planetes/2.json", R"({"id": "venus", "coloring_image": " "})");
    put("data/colorings/planetes/3.json", R"({"id": "pluton", "coloring_image": "p.png"})");
    put("data/colorings/planetes/4.json", R"({"coloring_image": "p.png"})");
    const auto pages = DiscoverLibrary::profiles_for_category("planetes");
    // Sorted by title: the blank title first, then "42", "mars", "vénus".
    ASSERT_EQ(ids(pages), (std::vector<std::string>{"", "terre", "mars", "venus"}));
    EXPECT_EQ(pages[2].get("coloring_image").as_string(), "x.png");
    EXPECT_EQ(pages[3].get("coloring_image").as_string(), "") << "a blank record blanks the field";
    // The order is part of the check. The line on b.json comes after those on c.json and e.json,
    // so duplicates are reported once the whole folder has been read. Records follow the pages,
    // and a record without a page comes last, since all the records must be known first.
    const std::vector<std::string> expected = {
        kSign + "Fiche animal sans id: data/discover/planetes/c.json",
        kSign + "JSON invalide ou non objet: data/discover/planetes/e.json",
        kSign + "Fiche animale dupliquee ignoree pour id 'mars': data/discover/planetes/b.json",
        kSign + "Coloriage sans coloring_image: data/colorings/planetes/2.json",
        kSign +
            "Coloriage duplique pour id 'venus', le dernier fichier est utilise: "
            "data/colorings/planetes/2.json",
        kSign + "Coloriage sans id ignore: data/colorings/planetes/4.json",
        kSign + "Coloriage sans animal correspondant: pluton"};
    EXPECT_EQ(plain_lines(), expected);
    // Pages leave the cache as copies: a change to one reaches neither the cache nor the next.
    log.clear();
    auto first = DiscoverLibrary::profiles_for_category("planetes");
    EXPECT_TRUE(plain_lines().empty()) << "each file is read and reported once per run";
    // Index 2 is mars in the sorted list, so the same index in the next answer must still show the
    // old title.
    first[2].set("title", "Change");
    EXPECT_EQ(DiscoverLibrary::profiles_for_category("planetes")[2].get("title").as_string(),
              "Mars");
    // A data-folder page never links to the colouring game, whatever its field holds.
    put("x.png");
    // The picture now exists, so the empty answer comes from the category and not from a failed
    // search.
    EXPECT_EQ(DiscoverMedia::coloring_path_for_page(pages[2], "planetes"), "");
}

// Sorting by bytes would put "Âne" and "Éléphant" after "Zèbre". Accents and case are folded
// first, so "Chèvre" stands before "Chien". The title decides and not the id: "Cote" comes before
// "côte", although its id "cote2" would sort after "cote".
TEST_F(LibraryFixture, PagesSortAlphabeticallyWithAccentedTitlesInPlace) {
    const char* titles[][2] = {
        {"zebre", "Zèbre"},   {"elephant", "Éléphant"}, {"chien", "Chien"},
        {"ane", "Âne"},       {"chevre", "Chèvre"},     {"herisson", "Hérisson"},
        {"huitre", "Huître"}, {"cote", "côte"},         {"cote2", "Cote"}};
    for (const auto& [id, title] : titles)
        put(std::string("data/discover/animaux2/") + id + ".json",
            std::string(R"({"id": ")") + id + R"(", "title": ")" + title + R"("})");
    const std::vector<std::string> expected = {"ane",      "chevre",   "chien",  "cote2", "cote",
                                               "elephant", "herisson", "huitre", "zebre"};
    EXPECT_EQ(ids(DiscoverLibrary::profiles_for_category("animaux2")), expected);
}

// The animal category is listed although no source holds a page for it. The second request is
// there to show that the warning isn't repeated.
TEST_F(LibraryFixture, AnEmptyAnimalSourceWarnsOnceAndAnUnsafeNameIsNoCategory) {
    put("assets/Animaux coloriers/.keep", "");
    EXPECT_EQ(DiscoverLibrary::categories(), std::vector<std::string>{"animaux"});
    EXPECT_TRUE(DiscoverLibrary::profiles_for_category("animaux").empty());
    EXPECT_TRUE(DiscoverLibrary::profiles_for_category("animaux").empty());
    EXPECT_EQ(plain_lines(),
              std::vector<std::string>{"WARNING: Aucune fiche animale trouvee dans data/discover, "
                                       "data/animals ou JSONLIST."});
    // A readable page really exists one level above the discover folder, so "../secret" would
    // return it if the name were simply joined to the path.
    put("data/secret/a.json", R"({"id": "a"})");
    for (const char* name : {"../secret", "..", "a/b", "a\\b", " "})
        EXPECT_TRUE(DiscoverLibrary::profiles_for_category(name).empty()) << name;
}

TEST_F(LibraryFixture, MediaSearchOrderSeparatorsTemplatesAndMisses) {
    put("assets/Animaux coloriers/lion.png");
    put("assets/animals/lion.png");
    put("assets/coloriages/lion.png");
    put("assets/habits/Contours/cap.png");
    put("assets/items/pomme.png");
    const std::string colored = "assets/Animaux coloriers/lion.png";
    EXPECT_EQ(DiscoverMedia::resolve_image_path("lion.png", "animaux"), colored);
    // There is no "photos" folder, so the search goes on with the bare file name and finds the
    // coloured picture.
    EXPECT_EQ(DiscoverMedia::resolve_image_path("photos/lion.png", "Animaux"), colored);
    // With its separators turned round, this reference names an existing file and is taken as it
    // stands. The coloured picture wins only when the reference doesn't lead to a file directly.
    EXPECT_EQ(DiscoverMedia::resolve_image_path("assets\\animals\\lion.png", "animaux"),
              "assets/animals/lion.png");
    EXPECT_EQ(DiscoverMedia::resolve_coloring_path(colored), "assets/coloriages/lion.png");
    // Colouring pictures: an animal's coloured picture with a template; the outline of a
    // clothes page; none for food.
    EXPECT_EQ(DiscoverMedia::coloring_path_for_page({{"image", "lion.png"}}, "animaux"), colored);
    // The outline is found by the id "cap", since no "autre.png" exists. The category passed in is
    // empty, so the page's own one decides.
    EXPECT_EQ(DiscoverMedia::coloring_path_for_page(
                  {{"id", "cap"}, {"image", "autre.png"}, {"category", "habits"}}, ""),
              "assets/habits/Contours/cap.png");
    // The picture exists in assets/items and every field points to it, which leaves the category
    // as the reason for the empty answer.
    for (const char* category : {"nourriture", "objets"})
        EXPECT_EQ(DiscoverMedia::coloring_path_for_page(
                      {{"id", "pomme"}, {"image", "pomme.png"}, {"coloring_image", "pomme.png"}},
                      category),
                  "")
            << category;
    // A miss stays a miss for the run.
    EXPECT_EQ(DiscoverMedia::resolve_image_path("tigre.png", "animaux"), "");
    // The file appears after the failed search, but the remembered miss still answers until the
    // caches are emptied.
    put("assets/animals/tigre.png");
    EXPECT_EQ(DiscoverMedia::resolve_image_path("tigre.png", "animaux"), "");
}

// A file of the same name lies inside the picture folders, and a bare "lion.png" would find it.
// These references must be refused before the search falls back to the file name, otherwise they
// would return the inner picture instead of nothing.
TEST_F(LibraryFixture, ReferencesThatLeaveTheFoldersAreNotFound) {
    put("assets/Animaux coloriers/lion.png");
    files.put(files.root() + "/outside/lion.png", "png");
    for (const std::string& ref :
         {std::string("../outside/lion.png"), std::string("assets/../../outside/lion.png"),
          std::string("..\\outside\\lion.png"), files.root() + "/outside/lion.png"}) {
        EXPECT_EQ(DiscoverMedia::resolve_image_path(ref, "animaux"), "") << ref;
        EXPECT_EQ(DiscoverMedia::resolve_sound_path(ref, "animaux"), "") << ref;
        EXPECT_EQ(DiscoverMedia::resolve_coloring_path(ref), "") << ref;
    }
    // The same folders named absolutely, or by scheme, are ours.
    EXPECT_EQ(DiscoverMedia::resolve_image_path(files.res("assets/Animaux coloriers/lion.png"),
                                                "animaux"),
              "assets/Animaux coloriers/lion.png");
    // The category "x" has no folders to offer, so the result can come only from the reference
    // itself.
    EXPECT_EQ(DiscoverMedia::resolve_image_path("res://assets/Animaux coloriers/lion.png", "x"),
              "assets/Animaux coloriers/lion.png");
}

// Four files give two entries: the text file is left out, and "A.PNG" and "a.png" share the key
// "a". The extension is matched without regard to case.
TEST_F(LibraryFixture, PictureIndexAndSoundTest) {
    put("assets/coloriages/b.png");
    put("assets/coloriages/A.PNG");
    put("assets/coloriages/a.png");
    put("assets/coloriages/notes.txt");
    const PictureIndex index = DiscoverMedia::png_file_index({"assets/coloriages"});
    ASSERT_EQ(index.entries.size(), 2u);
    // Sorted by character code: "A.PNG" owns the key "a".
    EXPECT_EQ(index.path_of("a"), "assets/coloriages/A.PNG");
    EXPECT_EQ(index.path_of("b"), "assets/coloriages/b.png");

    const auto roots = DiscoverMedia::sound_roots("animaux");
    EXPECT_FALSE(DiscoverMedia::dir_has_files_with_extensions(roots, {"wav", "ogg", "mp3"}));
    // The first look found no sounds, so the caches are emptied before the file is added. The
    // second look then has to read the folders again.
    DiscoverMedia::clear_caches();
    put("assets/sounds/LION.OGG");
    EXPECT_TRUE(DiscoverMedia::dir_has_files_with_extensions(roots, {"wav", "ogg", "mp3"}));
    // There is no "sons" folder here. The file name alone leads to assets/sounds.
    EXPECT_EQ(DiscoverMedia::resolve_sound_path("sons/LION.OGG", "animaux"),
              "assets/sounds/LION.OGG");
}

TEST(DiscoverKeys, NormalisationAndFuzzyMatching) {
    // Accents and case are folded, and a space or an apostrophe turns into an underscore.
    // Separators at either end disappear, and a run of them counts once, as "__Lion--2__" becoming
    // "lion_2" shows.
    EXPECT_EQ(ContentRegistry::normalize_key("  Éléphant d'Afrique "), "elephant_d_afrique");
    EXPECT_EQ(ContentRegistry::normalize_key("Œuf"), "oeuf");
    EXPECT_EQ(ContentRegistry::normalize_key("__Lion--2__"), "lion_2");
    EXPECT_EQ(ContentRegistry::normalize_key(" -- !! "), "");
    struct Pair {
        const char* a;
        const char* b;
        bool variant;
    };
    // Counting changed letters can't replace this rule. "kangourou" and "kangouru" differ by one
    // letter and don't match, while "elephant" and "elefant" need two edits and do. A shared
    // beginning isn't enough either, as "tortue_mer" shows.
    for (const Pair& p :
         {Pair{"lion", "lionne", true}, Pair{"chat", "chut", false},
          Pair{"elephant", "elefant", true}, Pair{"girafe", "giraffe", true},
          Pair{"crocodile", "krokodile", true}, Pair{"zebre", "zebu", false},
          Pair{"kangourou", "kangouru", false}, Pair{"tortue", "tortue_mer", false}}) {
        EXPECT_EQ(DiscoverMedia::looks_like_key_variant(p.a, p.b), p.variant) << p.a << " " << p.b;
    }
    // The entries keep the order of the list, because that order decides between equally good keys
    // in the checks below.
    auto index_of = [](std::vector<const char*> keys) {
        PictureIndex index;
        for (const char* k : keys) index.entries.emplace_back(k, std::string(k) + ".png");
        return index;
    };
    // Both keys are one letter away from "renard", but "renards" wins in either order, so the
    // match is ranked and not simply the first one found.
    EXPECT_EQ(DiscoverMedia::find_probable_key("renard", index_of({"renards", "renar"})),
              "renards");
    EXPECT_EQ(DiscoverMedia::find_probable_key("renard", index_of({"renar", "renards"})),
              "renards");
    // Here the two keys rank equally, so the earlier entry wins and swapping them swaps the
    // answer.
    EXPECT_EQ(DiscoverMedia::find_probable_key("lapin", index_of({"lapins", "lapine"})), "lapins");
    EXPECT_EQ(DiscoverMedia::find_probable_key("lapin", index_of({"lapine", "lapins"})), "lapine");
    // An exact key isn't a variant of itself, so this gives nothing. Callers have to look for the
    // exact key separately.
    EXPECT_EQ(DiscoverMedia::find_probable_key("lion", index_of({"lion", "zebre"})), "");
    EXPECT_EQ(DiscoverMedia::find_probable_key("", index_of({"lion"})), "");
}

}  // namespace
}  // namespace pelko_test
