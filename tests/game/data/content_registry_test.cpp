/*
 * Checks how ContentRegistry builds the items of a category from picture folders, fallback lists,
 * the items folder or the animal database, and how it picks drawing templates and category icons.
 * The tests put files into a temporary resource folder and compare the dictionaries that come
 * back. Lists and file-existence answers are kept for the run, so a test that has already asked a
 * question must call clear_caches() before new files can change the answer. The functions on keys,
 * titles and category order need no files and are tested without the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/io/posix_file_system.h"
#include "game/data/animal_gameplay_database.h"
#include "game/data/content_registry.h"
#include "support/temp_folder.h"

using engine::Array;
using engine::Dictionary;
using pelko::ContentRegistry;

namespace {

// The coloured folder supplies the pictures to show, the outline folder the drawing templates.
// Both names hold accents and spaces, so every path built from them exercises UTF-8 handling as
// well.
const std::string kVehColored = "assets/Véhicules/Véhicules coloriers";
const std::string kVehOutline = "assets/Véhicules/Véhicules à colorier";

class ContentRegistryTest : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // The animal category is built from AnimalGameplayDatabase, which has its own process-wide
    // cache; clearing only the registry would let one test's animals show up in another.
    static void reset() {
        ContentRegistry::clear_caches();
        pelko::AnimalGameplayDatabase::reset_process_cache();
    }
    // The content is not a real image: these tests depend on file names and existence alone.
    void picture(const std::string& path) { files.put(files.res(path), "png"); }
    // Pulls one field out of each item in list order, so comparing the result checks order and
    // count as well as values.
    static std::vector<std::string> field(const Array& items, const char* name) {
        std::vector<std::string> out;
        for (const auto& v : items) out.push_back(v.dictionary().get(name).as_string());
        return out;
    }

    pelko_test::ScopedTempFiles files;
    engine::LogCapture log;
};

TEST(ContentRegistryKeys, NormalizeKeyTable) {
    // Case and the listed accents fold, ligatures become two letters, and a run of other
    // characters becomes a single underscore, dropped at either end. "Cœur  &  Æther!!" thus gives
    // coeur_aether, and the two bytes of ß leave one underscore.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Véhicules", "vehicules"},
        {"  VÉHICULES  ", "vehicules"},
        {"Véhicules à colorier", "vehicules_a_colorier"},
        {"Sandalette 2", "sandalette_2"},
        {"Chapeau fleure", "chapeau_fleure"},
        {"Bonnet_rose", "bonnet_rose"},
        {"Cœur  &  Æther!!", "coeur_aether"},
        {"--Ça va--", "ca_va"},
        {"Ve\xCC\x81lo", "velo"},  // e + combining acute
        {"straße", "stra_e"},      // only the listed letters fold
        {" .,;!? ", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ContentRegistry::normalize_key(c.in), c.out) << c.in;

    EXPECT_EQ(ContentRegistry::title_from_key("Sandalette 2"), "Sandalette 2");
    // No space is put before a digit here, whereas the animal database makes "Hand 1" out of
    // hand1.
    EXPECT_EQ(ContentRegistry::title_from_key("cap2"), "Cap2");
    EXPECT_EQ(ContentRegistry::join_path("a/", "/b"), "a/b");
    EXPECT_EQ(ContentRegistry::join_path("a", "b"), "a/b");
}

TEST(ContentRegistryKeys, CategoriesTitlesAndSorting) {
    EXPECT_EQ(ContentRegistry::category_order().size(), 6u);
    EXPECT_EQ(ContentRegistry::drawing_category_order().back(), "instruments");
    // Known categories have a fixed title, which need not resemble the key; an unknown one such as
    // petits_animaux gets a title made from its key.
    EXPECT_EQ(ContentRegistry::category_title(" Instruments "), "Musique");
    EXPECT_EQ(ContentRegistry::category_title("Véhicules"), "Véhicules");
    EXPECT_EQ(ContentRegistry::category_title("petits_animaux"), "Petits Animaux");
    EXPECT_EQ(ContentRegistry::category_translation_key("VÉHICULES"), "category.vehicules");

    // Known categories come first in their fixed order, then unknown ones alphabetically.
    // "Animaux" still ranks first with its capital, so keys are normalised before they are
    // compared.
    std::vector<std::string> names = {"objets", "planetes", "Animaux", "batiments", "habits"};
    std::sort(names.begin(), names.end(), ContentRegistry::sort_categories);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Animaux", "habits", "objets", "batiments", "planetes"}));
    EXPECT_EQ(ContentRegistry::drawing_outline_roots("vehicules"),
              std::vector<std::string>{kVehOutline});
    EXPECT_EQ(ContentRegistry::drawing_outline_roots("habits"),
              std::vector<std::string>{"assets/habits/Contours"});
    // A category without an outline folder can have no drawing templates, which the later tests on
    // objets and nourriture rely on.
    EXPECT_TRUE(ContentRegistry::drawing_outline_roots("objets").empty());
}

TEST_F(ContentRegistryTest, GalleryMergesFoldersDeduplicatesAndSkipsItemsFolder) {
    picture(kVehColored + "/voiture.png");
    picture(kVehColored + "/Bus scolaire.PNG");
    picture(kVehOutline + "/voiture.png");  // same id: the coloured one wins
    picture(kVehOutline + "/trottinette.png");
    picture(kVehOutline + "/notes.txt");
    picture(kVehOutline + "/sub/deep.png");    // sub-folders are not entered
    picture(kVehOutline + "/!!.png");          // normalises to nothing
    picture("assets/items/camion_jouet.png");  // the items folder does not join galleries

    const Array items = ContentRegistry::items_for_category("Véhicules");
    // The coloured folder comes first, sorted within itself, and the outline folder then adds only
    // ids not yet seen. That is why trottinette follows voiture.
    EXPECT_EQ(field(items, "id"),
              (std::vector<std::string>{"bus_scolaire", "voiture", "trottinette"}));
    const Dictionary& bus = items[0].dictionary();
    EXPECT_EQ(bus.size(), 12u);
    EXPECT_EQ(bus.get("title").as_string(), "Bus Scolaire");
    EXPECT_EQ(bus.get("translation_key").as_string(), "vehicule.bus_scolaire");
    EXPECT_EQ(bus.get("category").as_string(), "vehicules");
    EXPECT_EQ(items[1].dictionary().get("image_path").as_string(), kVehColored + "/voiture.png");
    // In a gallery item all the path fields start out as the item's own picture;
    // drawing_items_for_category() later points four of them at the template.
    for (const char* f : {"image", "image_main", "thumbnail_path", "coloring_path",
                          "coloring_image", "drawing_template", "source_file"})
        EXPECT_EQ(bus.get(f).as_string(), kVehColored + "/Bus scolaire.PNG") << f;

    // One build for every spelling; the caller's copy is its own.
    Array again = ContentRegistry::items_for_category("  vehicules ");
    EXPECT_EQ(again, items);
    again.clear();
    // The count of 3 below proves two things: clearing the copy did not empty the kept list, and a
    // picture added after the build is not noticed.
    picture(kVehColored + "/ambulance.png");
    EXPECT_EQ(ContentRegistry::items_for_category("VEHICULES").size(), 3u);

    EXPECT_TRUE(ContentRegistry::items_for_category("planetes").empty());
    // The id is normalised before the search, so the capital does no harm. An unknown id gives an
    // empty dictionary.
    EXPECT_TRUE(ContentRegistry::item_by_id("vehicules", "Trottinette").size() == 12u);
    EXPECT_TRUE(ContentRegistry::item_by_id("vehicules", "velo").empty());
}

/// Storage whose folders cannot be listed (as packaged folders on some platforms).
class NoListingFileSystem : public engine::PosixFileSystem {
  public:
    using engine::PosixFileSystem::PosixFileSystem;
    // Only listing is cut off. Existence checks still reach the real folder through the base
    // class, and the fallback lists depend on them.
    std::vector<engine::DirEntry> list_dir(std::string_view) override { return {}; }
};

TEST_F(ContentRegistryTest, EmptyListingsFallBackToTheListedPicturesThatExist) {
    // It uses the same roots as the fixture, so files written through files.put() are visible to
    // it. It is declared before the scope that installs it and therefore outlives it.
    NoListingFileSystem unlisted(engine::FileRoots{files.res(""), files.user("")});
    engine::ScopedFileSystem scope(unlisted);
    // Every fallback picture is created, so the counts below equal the lengths of the lists.
    for (const char* category : {"vehicules", "habits", "instruments"})
        for (const std::string& p : ContentRegistry::category_fallback_image_paths(category))
            picture(p);
    EXPECT_EQ(ContentRegistry::items_for_category("vehicules").size(), 10u);
    EXPECT_EQ(ContentRegistry::items_for_category("instruments").size(), 10u);
    const Array items = ContentRegistry::items_for_category("habits");
    ASSERT_EQ(items.size(), 32u);
    // Equality with the whole list shows that no entry was reordered or lost to another with the
    // same id.
    EXPECT_EQ(field(items, "image_path"), ContentRegistry::category_fallback_image_paths("habits"));
    const auto ids = field(items, "id");
    EXPECT_EQ(ids.front(), "bloson_rose");
    EXPECT_EQ(ids.back(), "short");
    const auto sandal = ContentRegistry::item_by_id("habits", "Sandalette 2");
    EXPECT_EQ(sandal.get("title").as_string(), "Sandalette 2");
    EXPECT_EQ(sandal.get("translation_key").as_string(), "habit.sandalette_2");
    EXPECT_EQ(ContentRegistry::item_by_id("habits", "cap2").get("title").as_string(), "Cap2");
}

TEST_F(ContentRegistryTest, FallbackListWithSomeMissingKeepsOrder) {
    // Violon is written before Flute, yet flute comes first: a listed folder is sorted. The
    // fallback pictures that do not exist are left out.
    picture("assets/Musique/Musique colorier/Violon.png");
    picture("assets/Musique/Musique colorier/Flute.png");
    // Listed first (sorted), and the fallback adds nothing twice.
    EXPECT_EQ(field(ContentRegistry::items_for_category("instruments"), "id"),
              (std::vector<std::string>{"flute", "violon"}));
}

TEST_F(ContentRegistryTest, TemplateCandidatesInOrder) {
    const Dictionary colored{{"id", "voiture"}, {"image_path", kVehColored + "/voiture.png"}};
    // This first question finds no outline, and that answer is remembered. Adding voiture.png
    // afterwards has no effect until the caches are cleared.
    EXPECT_EQ(ContentRegistry::drawing_template_path_for_item("vehicules", colored), "");
    picture(kVehOutline + "/voiture.png");
    picture(kVehOutline + "/taxi.png");
    // Existence answers last for the run.
    EXPECT_EQ(ContentRegistry::drawing_template_path_for_item("vehicules", colored), "");
    ContentRegistry::clear_caches();
    EXPECT_EQ(ContentRegistry::drawing_template_path_for_item("vehicules", colored),
              kVehOutline + "/voiture.png");

    // Named after the id when the file name differs; backslashes read as "/".
    const Dictionary by_id{{"id", "taxi"},
                           {"coloring_path", "  assets\\Véhicules\\x\\Taxi jaune.png "}};
    EXPECT_EQ(ContentRegistry::drawing_template_path_for_item("vehicules", by_id),
              kVehOutline + "/taxi.png");
    // A source already inside the outline folder is its own template when it exists.
    const Dictionary inside{{"id", "voiture"}, {"drawing_template", kVehOutline + "/taxi.png"}};
    EXPECT_EQ(ContentRegistry::drawing_template_path_for_item("vehicules", inside),
              kVehOutline + "/taxi.png");
    EXPECT_EQ(ContentRegistry::drawing_template_path_for_item("objets", colored), "");
    // An id alone is not enough: without any source path there is no template, even though
    // taxi.png exists.
    EXPECT_EQ(
        ContentRegistry::drawing_template_path_for_item("vehicules", Dictionary{{"id", "taxi"}}),
        "");

    // Only items with a template are drawing items; their picture stays the coloured one.
    picture(kVehColored + "/voiture.png");
    // avion has no outline and drops out of the drawing list, while taxi, which exists only as an
    // outline, stays in.
    picture(kVehColored + "/avion.png");
    ContentRegistry::clear_caches();
    const Array drawing = ContentRegistry::drawing_items_for_category("vehicules");
    ASSERT_EQ(field(drawing, "id"), (std::vector<std::string>{"voiture", "taxi"}));
    const Dictionary& car = drawing[0].dictionary();
    EXPECT_EQ(car.get("image_path").as_string(), kVehColored + "/voiture.png");
    for (const char* f : {"thumbnail_path", "coloring_path", "coloring_image", "drawing_template"})
        EXPECT_EQ(car.get(f).as_string(), kVehOutline + "/voiture.png") << f;
}

TEST_F(ContentRegistryTest, CategoryIconFallbacks) {
    EXPECT_EQ(ContentRegistry::category_icon_path("vehicules"), "");
    ContentRegistry::clear_caches();
    // Each step adds a better candidate and leaves the earlier files in place, so the result shows
    // the ranking: another outline picture, then the outline voiture.png, then the coloured
    // voiture.png. The caches are cleared each time because a previous miss would otherwise stick.
    picture(kVehOutline + "/bateau.png");
    EXPECT_EQ(ContentRegistry::category_icon_path("vehicules"), kVehOutline + "/bateau.png");
    ContentRegistry::clear_caches();
    picture(kVehOutline + "/voiture.png");
    EXPECT_EQ(ContentRegistry::category_icon_path("vehicules"), kVehOutline + "/voiture.png");
    ContentRegistry::clear_caches();
    picture(kVehColored + "/voiture.png");
    EXPECT_EQ(ContentRegistry::category_icon_path("Véhicules"), kVehColored + "/voiture.png");
    EXPECT_EQ(ContentRegistry::category_icon_path("planetes"), "");
}

TEST_F(ContentRegistryTest, CatalogueCategoriesAndAvailability) {
    for (const char* p : {"assets/items/bread.png", "assets/items/pomme.png",
                          "assets/items/Hand1.png", "assets/items/Hand3.png"})
        picture(p);
    // One folder feeds two categories, so the category comes from the item and not from where its
    // file lies. Titles are not taken from the file name either: bread gives "Pain".
    const Array food = ContentRegistry::items_for_category("nourriture");
    EXPECT_EQ(field(food, "id"), (std::vector<std::string>{"bread", "pomme"}));
    EXPECT_EQ(field(food, "title"), (std::vector<std::string>{"Pain", "Pomme"}));
    EXPECT_EQ(food[0].dictionary().get("translation_key").as_string(), "item.bread");
    EXPECT_EQ(field(ContentRegistry::items_for_category("objets"), "title"),
              (std::vector<std::string>{"Main 1", "Main 3"}));
    EXPECT_TRUE(ContentRegistry::drawing_items_for_category("nourriture").empty());
    picture(kVehColored + "/taxi.png");

    // Only categories with at least one item are listed, in the fixed category order. With both
    // arguments false, the two categories fed by the items folder drop out.
    EXPECT_EQ(ContentRegistry::available_categories(),
              (std::vector<std::string>{"vehicules", "nourriture", "objets"}));
    EXPECT_EQ(ContentRegistry::available_categories(false, false),
              std::vector<std::string>{"vehicules"});
}

TEST_F(ContentRegistryTest, AnimalItems) {
    // Six entries give four items: loup is switched off by coloring_enabled, and the second
    // abeille is a duplicate. The file must be written before the first question, since the
    // database reads it once.
    files.put(files.res(pelko::AnimalGameplayDatabase::DATA_PATH), R"({"animals": [
        {"id": "abeille", "group": "insectes", "title": " Abeille ",
         "image_path": "assets/Animaux coloriers/abeille.png"},
        {"id": "chat", "group": "ferme", "image_path": "assets/photos/chat.png"},
        {"id": "loup", "group": "foret", "image_path": "assets/Animaux coloriers/loup.png",
         "coloring_enabled": false},
        {"id": "taupe", "group": "ferme", "image_path": "assets/Animaux coloriers/taupe.png"},
        {"id": "abeille", "group": "insectes"},
        {"id": "ours", "group": "foret"}
    ]})");
    picture("assets/Animaux coloriers/abeille.png");
    picture("assets/Animaux coloriers/_miniatures/abeille.png");
    picture("assets/coloriages/abeille.png");
    picture("assets/photos/chat.png");
    picture("assets/Animaux coloriers/chat.png");  // found by file name
    picture("assets/Animaux coloriers/loup.png");
    picture("assets/Animaux coloriers/taupe.png");  // neither miniature nor template
    picture("assets/coloriages/ours.png");          // template named after the id

    const Array items = ContentRegistry::items_for_category("Animaux");
    ASSERT_EQ(field(items, "id"), (std::vector<std::string>{"abeille", "chat", "taupe", "ours"}));
    const Dictionary& bee = items[0].dictionary();
    EXPECT_EQ(bee.get("title").as_string(), "Abeille");
    EXPECT_EQ(bee.get("translation_key").as_string(), "animal.abeille");
    EXPECT_EQ(bee.get("thumbnail_path").as_string(),
              "assets/Animaux coloriers/_miniatures/abeille.png");
    EXPECT_EQ(bee.get("drawing_template").as_string(), "assets/coloriages/abeille.png");
    EXPECT_EQ(bee.get("source_file").as_string(), "");
    // The record names assets/photos/chat.png, which exists, but the picture of the same file name
    // in the colouring folder takes its place.
    EXPECT_EQ(items[1].dictionary().get("image_path").as_string(),
              "assets/Animaux coloriers/chat.png");
    // The full picture is not used as a thumbnail: with neither a miniature nor a template the
    // field stays empty.
    EXPECT_EQ(items[2].dictionary().get("thumbnail_path").as_string(), "");
    // ours has no picture at all and is still kept, because a template named after its id exists
    // and serves as its thumbnail.
    EXPECT_EQ(items[3].dictionary().get("image_path").as_string(), "");
    EXPECT_EQ(items[3].dictionary().get("thumbnail_path").as_string(),
              "assets/coloriages/ours.png");

    // chat and taupe have pictures but no template, so they cannot be drawn.
    EXPECT_EQ(field(ContentRegistry::drawing_items_for_category("animaux"), "id"),
              (std::vector<std::string>{"abeille", "ours"}));
    EXPECT_EQ(ContentRegistry::category_icon_path("animaux"),
              "assets/Animaux coloriers/_miniatures/abeille.png");
}

}  // namespace
