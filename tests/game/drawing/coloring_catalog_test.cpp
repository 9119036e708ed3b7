// The catalogue of templates over a small resource folder of its own: which animals are
// taken, their order, the indexes, pages, and the template of a requested picture.
#include <gtest/gtest.h>

#include "engine/io/file_system.h"
#include "engine/scene/resource_loader.h"
#include "game/data/content_registry.h"
#include "game/drawing/coloring_catalog.h"
#include "support/temp_folder.h"

namespace pelko_test {
namespace {

using pelko::ColoringCatalog;

engine::Dictionary animal(const std::string& id, const std::string& title, const std::string& image,
                          bool enabled = true) {
    return engine::Dictionary{
        {"id", id}, {"title", title}, {"image_path", image}, {"coloring_enabled", enabled}};
}

// Builds a resource folder where some animals have both pictures and others lack one: lion has no
// template, lynx and sansimage have no coloured picture, and ours.png goes with the template
// loup.png. The folder is a member, so it exists before the constructor body writes into it and
// outlives the destructor body.
struct CatalogFixture : ::testing::Test {
    ScopedTempFiles files;
    CatalogFixture() {
        pelko::ContentRegistry::clear_caches();
        // Existence answers remembered from an earlier test's folder must not serve for this one,
        // so they are cleared before the files are written.
        engine::ResourceLoader::clear_exists_cache();
        for (const char* name : {"vache", "chat", "off", "v2", "v10", "ours", "lion"})
            put_colored(name);
        for (const char* name : {"vache", "chat", "off", "v2", "v10", "sansimage", "lynx"})
            put_template(name);
        put_template("loup");  // "<id>.png" template of an animal whose picture is "ours"
    }
    ~CatalogFixture() override { pelko::ContentRegistry::clear_caches(); }
    void put_colored(const std::string& name) {
        files.put(files.res("assets/Animaux coloriers/" + name + ".png"), "png");
    }
    void put_template(const std::string& name) {
        files.put(files.res("assets/coloriages/" + name + ".png"), "png");
    }
};

// In the expected order chat precedes Loup because case is ignored, Vache 2 precedes Vache 10
// because digits compare as numbers, and Vache bis comes last because a digit sorts before a
// letter. Both records with the id vache stay.
TEST_F(CatalogFixture, OnlyAnimalsWithBothPicturesAreTakenInNaturalOrder) {
    const engine::Array animals{
        animal("vache", "Vache", "assets/Animaux coloriers/vache.png"),
        animal("off", "Eteint", "assets/Animaux coloriers/off.png", false),
        animal("lion", "Lion", "assets/Animaux coloriers/lion.png"),  // no template
        animal("lynx", "Lynx", "assets/Animaux coloriers/lynx.png"),  // no coloured picture
        animal("chat", "chat", "assets/autres/chat.png"),             // other folder
        animal("loup", "Loup", "assets/Animaux coloriers/ours.png"),  // template by id
        animal("v10", "Vache 10", "assets/Animaux coloriers/v10.png"),
        animal("v2", "Vache 2", "assets/Animaux coloriers/v2.png"),
        animal("vache", "Vache bis", "assets/Animaux coloriers/vache.png"),  // same id again
    };
    ColoringCatalog c;
    c.build(animals);
    std::vector<std::string> order;
    for (const auto& choice : c.visible()) order.push_back(choice.title);
    EXPECT_EQ(order, (std::vector<std::string>{"chat", "Loup", "Vache", "Vache 2", "Vache 10",
                                               "Vache bis"}));
    // Loup's picture is ours.png, which has no template of that name, so the template is found by
    // the animal's id while both thumbnail paths keep the picture's name.
    const pelko::ColoringChoice* loup = c.by_id("loup");
    ASSERT_TRUE(loup);
    EXPECT_EQ(loup->path, "assets/coloriages/loup.png");
    EXPECT_EQ(loup->choice_id, "animaux:loup");
    EXPECT_EQ(loup->thumbnail, "assets/Animaux coloriers/ours.png");
    EXPECT_EQ(loup->thumbnail_path, "assets/Animaux coloriers/_miniatures/ours.png");
    EXPECT_EQ(c.by_id("chat")->thumbnail, "assets/Animaux coloriers/chat.png");
    // An item id finds the first choice in catalogue order that carries it.
    EXPECT_EQ(c.by_id("vache")->title, "Vache");
    EXPECT_EQ(c.choice_for_path("assets/Animaux coloriers/ours.png").id, "loup");
    EXPECT_TRUE(c.choice_for_path("assets/coloriages/nulle_part.png").empty());
    EXPECT_EQ(c.categories(), std::vector<std::string>{"animaux"});
}

TEST_F(CatalogFixture, PagesOfTwelve) {
    // An empty catalogue still has one page; 12 animals fill a page exactly and the 13th opens a
    // second.
    const std::pair<int, int> cases[] = {{0, 1}, {12, 1}, {13, 2}, {25, 3}};
    for (const auto& [count, pages] : cases) {
        engine::Array animals;
        for (int i = 0; i < count; ++i) {
            // Appended rather than "a" + ..., which GCC's -Wrestrict misreads in Release.
            std::string id = "a";
            id += std::to_string(i);
            put_colored(id);
            put_template(id);
            animals.push_back(
                animal(id, "A " + std::to_string(i), "assets/Animaux coloriers/" + id + ".png"));
        }
        ColoringCatalog c;
        c.build(animals);
        EXPECT_EQ(c.page_count(), pages) << count;
        if (count == 0) {
            EXPECT_EQ(c.current_category(), "");
        }
        if (count >= 13) {
            // In natural order "A 12" is the thirteenth title, at index 12, so it opens page 1,
            // counting from 0.
            EXPECT_EQ(c.page_of("assets/coloriages/a12.png"), 1) << count;
        }
        // Page numbers out of range are clamped to the nearest end: 99 with 25 animals gives page
        // 2.
        c.set_page(99);
        EXPECT_EQ(c.page(), pages - 1);
        c.set_page(-3);
        EXPECT_EQ(c.page(), 0);
    }
}

TEST_F(CatalogFixture, TheTemplateOfARequestedPicture) {
    // No catalogue is built here; the answer comes from the path and the files. Miniature paths,
    // backslashes and outer spaces lead to the same template, whereas a path already in the
    // template folder comes back unchanged even though that file does not exist.
    const std::pair<const char*, const char*> cases[] = {
        {"assets/Animaux coloriers/vache.png", "assets/coloriages/vache.png"},
        {"assets/Animaux coloriers/_miniatures/vache.png", "assets/coloriages/vache.png"},
        {" assets\\Animaux coloriers\\chat.png ", "assets/coloriages/chat.png"},
        {"assets/Animaux coloriers/lion.png", ""},  // no blank version
        {"assets/items/seau.png", ""},
        {"res://assets/items/seau.png", ""},
        {"assets/coloriages/nulle_part.png", "assets/coloriages/nulle_part.png"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ColoringCatalog::template_for_requested_path(in), out) << in;
}

TEST(ColoringCatalogOrder, NaturalIgnoringCaseAndAccents) {
    // Plain byte order would fail here: Éléphant starts with a byte above Z, yet must sort before
    // Zèbre. Names that differ just by case and accents, such as Zèbre and zebre, must give false,
    // as a strict order for sorting needs.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"Vache 2", "Vache 10", true}, {"vache 10", "Vache 2", false},
        {"abc", "ABD", true},          {"a", "a1", true},
        {"a01", "a1", false},          {"Zèbre", "zebre", false},
        {"Âne", "Baleine", true},      {"Chèvre", "Chien", true},
        {"Zèbre", "Éléphant", false},  {"Hérisson", "Huître", true},
    };
    for (const auto& [a, b, less] : cases)
        EXPECT_EQ(ColoringCatalog::natural_less(a, b), less) << a << " < " << b;
}

}  // namespace
}  // namespace pelko_test
