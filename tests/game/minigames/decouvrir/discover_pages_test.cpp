// The rules of one book page: text lock from the save, title, characteristics, meta line,
// localised fields, and the confinement of page-file references.
#include "game/minigames/decouvrir/discover_pages.h"

#include <gtest/gtest.h>

#include "engine/scene/scene_tree.h"
#include "game/core/pelko_localization.h"
#include "game/core/save_game.h"
#include "tests/support/temp_folder.h"

namespace {

using engine::Array;
using engine::Dictionary;
using pelko::decouvrir::confined_media_path;
using pelko::decouvrir::DiscoverPages;
using pelko::decouvrir::is_safe_category_name;

// The save gives three animals in three states: the lion's text is unlocked, the zebra has only
// been met, and the giraffe is unknown. The status texts below rest on these.
class DiscoverPagesTest : public ::testing::Test {
  protected:
    // The reset comes first so that entries left by an earlier test can't count. A failed
    // assertion here keeps the test body from running with a half-prepared save.
    void SetUp() override {
        ASSERT_TRUE(pelko::SaveGame::reset_data());
        ASSERT_TRUE(pelko::SaveGame::unlock_encyclopedia_text_page("lion"));
        ASSERT_TRUE(pelko::SaveGame::encounter_animal("zebre"));
    }
    // The text service in the given language, under the tree's root.
    void speak(const char* code) {
        // The service is created on the first call and reused later, so a test can change the
        // language while a DiscoverPages object is already in use.
        if (!loc) loc = tree.get_root()->add_new_child<pelko::PelkoLocalization>();
        loc->set_locale(code);
    }

    pelko_test::ScopedTempFiles files;
    engine::SceneTree tree;
    pelko::PelkoLocalization* loc = nullptr;
};

// The characteristics hold padding and a blank entry on purpose. Continent and biome are raw
// values that the text service turns into words, "savanna" into "Savane" for example.
Dictionary animal(const char* id) {
    return Dictionary{{"id", id},
                      {"title", "Le lion"},
                      {"characteristics", Array{" Il rugit ", "", "Il dort beaucoup"}},
                      {"continent", "afrique"},
                      {"biome", "savanna"}};
}

TEST_F(DiscoverPagesTest, TextLockAndMetaLineFollowTheSave) {
    speak("fr");
    const DiscoverPages pages(&tree);
    struct Case {
        const char* id;
        const char* category;
        bool open;
        const char* meta;
    };
    // With an empty id the text stays locked, but the line has no status at all, unlike the
    // unknown giraffe, which shows "Texte à trouver".
    const Case cases[] = {
        {"lion", "animaux", true, "Texte obtenu | Afrique | Savane"},
        {"zebre", "animaux", false, "Rencontré – texte à trouver | Afrique | Savane"},
        {"girafe", "animaux", false, "Texte à trouver | Afrique | Savane"},
        // The screen's category decides when the page has none of its own; accents fold.
        {"girafe", "Animaux", false, "Texte à trouver | Afrique | Savane"},
        // Outside the animal category the text is always open and carries no status.
        {"girafe", "vehicules", true, "Afrique | Savane"},
        {"", "animaux", false, "Afrique | Savane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " / " + c.category);
        const Dictionary page = animal(c.id);
        EXPECT_EQ(pages.has_text_page(page, c.category), c.open);
        EXPECT_EQ(pages.meta(page, c.category), c.meta);
    }
    // The page's own category wins over the screen's.
    Dictionary car = animal("lion");
    // The lion's text is unlocked anyway, so the first check would hold under either category. The
    // missing status in the meta line is what proves that the page's category was used.
    car.set("category", "Véhicules");
    EXPECT_TRUE(pages.has_text_page(car, "animaux"));
    EXPECT_EQ(pages.meta(car, "animaux"), "Afrique | Savane");

    // Each call reads the save again: an unlock shows without a new object.
    ASSERT_TRUE(pelko::SaveGame::unlock_encyclopedia_text_page("zebre"));
    // The object was built before the unlock, so a copy of the save taken at construction would
    // fail here.
    EXPECT_TRUE(pages.has_text_page(animal("zebre"), "animaux"));
    EXPECT_EQ(pages.meta(animal("zebre"), "animaux"), "Texte obtenu | Afrique | Savane");
}

// Without a tree there is no text service. The status falls back to its French wording and the
// locale to "fr", while continent and biome appear as written in the page.
TEST_F(DiscoverPagesTest, StatusTextsInAlbanianAndWithoutService) {
    const DiscoverPages bare;
    EXPECT_EQ(bare.meta(animal("zebre"), "animaux"),
              "Rencontré – texte à trouver | afrique | savanna");
    EXPECT_EQ(bare.locale(), "fr");
    speak("sq");
    const DiscoverPages pages(&tree);
    EXPECT_EQ(pages.locale(), "sq");
    EXPECT_EQ(pages.meta(animal("lion"), "animaux"), "Teksti u fitua | Afrika | Savana");
    EXPECT_EQ(pages.meta(animal("zebre"), "animaux"),
              "Takuar – teksti për t’u gjetur | Afrika | Savana");
}

// List entries are trimmed, blank ones are dropped, and each of the others gets a dash and its own
// line.
TEST_F(DiscoverPagesTest, Characteristics) {
    const DiscoverPages pages;
    EXPECT_EQ(pages.characteristics(animal("lion")), "- Il rugit\n- Il dort beaucoup");
    struct Case {
        engine::Variant value;
        const char* text;
    };
    // A single value gets no dash. Inside a list a number is written as text and a nested list is
    // skipped, so three entries give two lines.
    const Case cases[] = {
        {engine::Variant("  Un seul texte  "), "Un seul texte"},
        {engine::Variant(Array{"", "  "}), ""},
        {engine::Variant(Array{int64_t(3), Array{}, "Rapide"}), "- 3\n- Rapide"},
        {engine::Variant(int64_t(7)), "7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pages.characteristics(Dictionary{{"characteristics", c.value}}), c.text);
    }
    EXPECT_EQ(pages.characteristics(Dictionary{}), "");
}

// The order of choice is the text table, then the field for the current language, then the plain
// title, the name and finally "Fiche". A field for the language counts as soon as it is present,
// even when blank.
TEST_F(DiscoverPagesTest, TitlesAndLocalisedFields) {
    speak("sq");
    const DiscoverPages pages(&tree);
    struct Case {
        const char* name;
        Dictionary page;
        const char* category;
        const char* title;
    };
    const Case cases[] = {
        {"plain title", Dictionary{{"title", " Luani "}}, "animaux", "Luani"},
        {"variant wins", Dictionary{{"title", "Le lion"}, {"title_sq", "Luani"}}, "x", "Luani"},
        {"other variant order", Dictionary{{"title", "Le lion"}, {"sq_title", "Luan"}}, "x",
         "Luan"},
        // A blank variant hides the plain title: the name (or "Fiche") is shown.
        {"blank variant", Dictionary{{"title", "Le lion"}, {"title_sq", ""}, {"name", "Leo"}}, "x",
         "Leo"},
        {"blank variant no name", Dictionary{{"title", "Le lion"}, {"title_sq", " "}}, "x",
         "Fiche"},
        {"record in locale", Dictionary{{"title", Dictionary{{"fr", "Lion"}, {"sq", "Luan"}}}}, "x",
         "Luan"},
        {"record falls back to fr", Dictionary{{"title", Dictionary{{"fr", "Lion"}}}}, "x", "Lion"},
        {"record without either", Dictionary{{"title", Dictionary{{"en", "Lion"}}}}, "x", "Fiche"},
        {"number as text", Dictionary{{"title", int64_t(42)}}, "x", "42"},
        {"list is no title", Dictionary{{"title", Array{"a"}}, {"name", "Nom"}}, "x", "Nom"},
        // A key the text table holds wins over every field; an unknown one falls back.
        {"held key", Dictionary{{"title", "Le lion"}, {"translation_key", "discover.listen"}}, "x",
         "Dëgjo"},
        {"animal key unknown", Dictionary{{"id", "lion"}, {"title", "Luani"}}, "animaux", "Luani"},
        {"nothing", Dictionary{}, "animaux", "Fiche"},
    };
    // The row name goes into the failure message, because several rows expect the same title.
    for (const Case& c : cases) {
        EXPECT_EQ(pages.title(c.page, c.category), c.title) << c.name;
    }
    // Biome values go through the text table; a value without a key shows as written.
    EXPECT_EQ(pages.localized_text(Dictionary{{"biome", "forest"}}, "biome"), "Pylli");
    // A value unknown to the table is still trimmed before it is shown.
    EXPECT_EQ(pages.localized_text(Dictionary{{"biome", " Lune "}}, "biome"), "Lune");
    // The same object answers in the new language, so the locale isn't fixed at construction. The
    // capital in "Forest" doesn't stop the lookup.
    speak("fr");
    EXPECT_EQ(pages.localized_text(Dictionary{{"biome", "Forest"}}, "biome"), "Forêt");
}

// The direct field wins over the nested record. A sound given as plain text or as a number isn't
// read as a file name and gives an empty string.
TEST_F(DiscoverPagesTest, SoundFileAndDebugName) {
    const DiscoverPages pages;
    EXPECT_EQ(pages.sound_file(Dictionary{{"sound_file", " lion.ogg "},
                                          {"sound", Dictionary{{"file", "b.ogg"}}}}),
              "lion.ogg");
    EXPECT_EQ(pages.sound_file(Dictionary{{"sound", Dictionary{{"file", " b.ogg"}}}}), "b.ogg");
    EXPECT_EQ(pages.sound_file(Dictionary{{"sound", "b.ogg"}}), "");
    EXPECT_EQ(pages.sound_file(Dictionary{{"sound", int64_t(3)}}), "");

    // The id is put in brackets after a title, stands alone when there is none, and a fixed text
    // covers a page with neither.
    EXPECT_EQ(pages.debug_name(Dictionary{{"title", "Lion"}, {"id", "lion"}}), "Lion (lion)");
    EXPECT_EQ(pages.debug_name(Dictionary{{"name", "Lion"}}), "Lion");
    EXPECT_EQ(pages.debug_name(Dictionary{{"id", "lion"}}), "lion");
    EXPECT_EQ(pages.debug_name(Dictionary{}), "fiche sans titre");
}

TEST_F(DiscoverPagesTest, MediaReferencesStayInsideTheFolders) {
    // An empty address means that the reference was refused or was empty.
    struct Case {
        std::string reference;
        std::string address;
    };
    // Accepted references come out in one form, with a scheme and forward slashes, whether they
    // were relative, absolute or had backslashes. The "resx" row has a folder whose name merely
    // begins like "res", so a prefix comparison must end at a folder boundary. Backslashes have to
    // be turned before the climbing steps are looked for.
    const Case cases[] = {
        {"assets/animals/lion.png", "res://assets/animals/lion.png"},
        {" assets\\animals\\lion.png ", "res://assets/animals/lion.png"},
        {"res://assets/lion.png", "res://assets/lion.png"},
        {"user://dessins/lion.png", "user://dessins/lion.png"},
        {files.res("assets/lion.png"), "res://assets/lion.png"},
        {files.user("dessins/lion.png"), "user://dessins/lion.png"},
        {"", ""},
        {"../secret.png", ""},
        {"assets/../../secret.png", ""},
        {"res://assets/..\\..\\secret.png", ""},
        {"user://../res/x.png", ""},
        {"res:///etc/passwd", ""},
        {"/etc/passwd", ""},
        {files.root() + "/resx/lion.png", ""},
        {files.res("assets/../../user/x.png"), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(confined_media_path(c.reference), c.address) << c.reference;
    }
    for (const char* good : {"animaux", "Véhicules", "planetes"}) {
        EXPECT_TRUE(is_safe_category_name(good)) << good;
    }
    // "x..y" would be an ordinary folder name, but two dots in a row are refused wherever they
    // stand. Blank names are refused as well.
    for (const char* bad : {"", " ", "..", "../animaux", "a/b", "a\\b", "x..y"}) {
        EXPECT_FALSE(is_safe_category_name(bad)) << bad;
    }
}

}  // namespace
