/*
 * Checks how ItemCatalog maps an item id, or an alias of it, to a picture, a long and a short name
 * and a fallback colour. Icon answers, misses included, stay in a static cache of its own on top
 * of PelkoTextureCache, and the tests empty only the shared cache to tell the two apart. Names
 * come from French tables, or from a PelkoLocalization when one is passed, with the tables as the
 * fallback.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/core/item_ids.h"
#include "game/core/pelko_localization.h"
#include "game/core/pelko_texture_cache.h"
#include "game/core/save_game.h"
#include "game/data/item_catalog.h"
#include "support/fake_texture_backend.h"
#include "support/temp_folder.h"

using pelko::ItemCatalog;

namespace {

// Both caches must be emptied between tests, because the icon cache keeps its textures even after
// the shared cache has let them go. The backend pointer is withdrawn at the end since the backend
// dies with the fixture.
class ItemCatalogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pelko::PelkoTextureCache::clear();
        pelko::PelkoTextureCache::set_backend(&backend);
        ItemCatalog::clear_icon_cache();
    }
    void TearDown() override {
        ItemCatalog::clear_icon_cache();
        pelko::PelkoTextureCache::clear();
        pelko::PelkoTextureCache::set_backend(nullptr);
    }
    // Adds up every kind of backend access, so an unchanged sum means that the request was
    // answered from a cache.
    int probes() const { return backend.resource_probes + backend.file_probes + backend.decodes; }

    pelko_test::ScopedTempFiles files;
    pelko_test::FakeTextureBackend backend;
    engine::LogCapture log;
};

TEST_F(ItemCatalogTest, AliasesShareOnePictureEachCachedUnderItsOwnId) {
    backend.resources["assets/items/wheat.png"] = {64, 48};
    const pelko::TextureRef ble = ItemCatalog::icon_texture("ble");
    ASSERT_NE(ble, nullptr);
    // Both ids lead to wheat.png and share one texture, but each gets its own cache entry once it
    // has been requested.
    EXPECT_EQ(ItemCatalog::icon_texture("wheat"), ble);
    EXPECT_TRUE(ItemCatalog::icon_cached("ble"));
    EXPECT_TRUE(ItemCatalog::icon_cached("wheat"));
    EXPECT_EQ(ItemCatalog::icon_path("wheat"), ItemCatalog::icon_path("ble"));

    // Blanks around an id find the trimmed id's answer, and the answer stays even when the
    // shared cache lets the texture go.
    pelko::PelkoTextureCache::clear();
    const int before = probes();
    EXPECT_EQ(ItemCatalog::icon_texture("  ble "), ble);
    EXPECT_EQ(probes(), before);
}

TEST_F(ItemCatalogTest, MissesAreProbedOnceAndRemembered) {
    // honey's file is missing: probed on the first request only.
    EXPECT_EQ(ItemCatalog::icon_texture("honey"), nullptr);
    const int after_first = probes();
    // Without this check the equality below would also hold if the backend had never been asked.
    EXPECT_GT(after_first, 0);
    EXPECT_TRUE(ItemCatalog::icon_cached("honey"));
    // Appearing later changes nothing, even once the shared cache has forgotten the miss.
    backend.resources["assets/items/honey.png"] = {8, 8};
    pelko::PelkoTextureCache::clear();
    EXPECT_EQ(ItemCatalog::icon_texture(" honey"), nullptr);
    EXPECT_EQ(probes(), after_first);

    EXPECT_EQ(ItemCatalog::icon_texture("no_such_item"), nullptr);
    EXPECT_EQ(ItemCatalog::icon_path("no_such_item"), "");
}

TEST_F(ItemCatalogTest, TablesWithoutTextService) {
    // Known ids and their aliases take both names from the tables. Other ids are split at
    // underscores and where a capital follows a small letter; a run of capitals stays one word, so
    // OEUF_frais gives "Oeuf Frais".
    struct Case {
        const char* id;
        const char* name;
        const char* short_name;
    } cases[] = {
        {"laine", "Laine de mouton", "Laine"},
        {"wool", "Laine de mouton", "Laine"},
        {"fleure", "Fleur bleue", "Fleur"},
        {"eau", "Eau", "Eau"},
        {"bucket_water", "Eau", "Eau"},
        {"hand3", "Main 3", "Main 3"},
        {"pen_thumb", "Crayon", "Crayon"},
        {"red_fox", "Red Fox", "Red Fox"},
        {"petitChat_gris", "Petit Chat Gris", "Petit Chat Gris"},
        {"OEUF_frais", "Oeuf Frais", "Oeuf Frais"},
        {"hand10", "Hand10", "Hand10"},  // no break before a digit: not the display form
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ItemCatalog::display_name(c.id), c.name) << c.id;
        EXPECT_EQ(ItemCatalog::short_name(c.id), c.short_name) << c.id;
    }
    EXPECT_EQ(ItemCatalog::id_count(), 64);  // with the six dishes of the shipped recipes
    EXPECT_EQ(ItemCatalog::fallback_color("red_fox"), ItemCatalog::DEFAULT_FALLBACK_COLOR);
    EXPECT_EQ(ItemCatalog::fallback_color("acorn"), engine::Color(0.5, 0.28, 0.1));
    // Colours need the exact id: the leading blank is not trimmed here, although icon_texture()
    // does trim it.
    EXPECT_EQ(ItemCatalog::fallback_color(" acorn"), ItemCatalog::DEFAULT_FALLBACK_COLOR);
    EXPECT_EQ(ItemCatalog::icon_path("mole"), "assets/Animaux coloriers/taupe.png");
}

TEST_F(ItemCatalogTest, NamesThroughTheTextServiceInBothLanguages) {
    pelko::PelkoLocalization loc;
    loc.start();
    EXPECT_EQ(ItemCatalog::display_name("laine", &loc), "Laine de mouton");
    // With the text service the short name is no longer the table's "Laine".
    EXPECT_EQ(ItemCatalog::short_name("laine", &loc), "Laine de mouton");  // the long name
    EXPECT_EQ(ItemCatalog::display_name("hand3", &loc), "Main 3");         // no key: the table
    EXPECT_EQ(ItemCatalog::display_name("red_fox", &loc), "Red Fox");

    loc.set_locale("sq");
    // Stops the test if the language did not change, as the checks below would then fail for a
    // misleading reason.
    ASSERT_EQ(loc.get_locale(), "sq");
    EXPECT_EQ(ItemCatalog::display_name(" ble ", &loc), "Grurë");
    EXPECT_EQ(ItemCatalog::short_name("wool", &loc), "Lesh deleje");
    EXPECT_EQ(ItemCatalog::display_name("eau", &loc), "Ujë");
    // An item without a text key keeps its French table name in the other language too.
    EXPECT_EQ(ItemCatalog::display_name("hand3", &loc), "Main 3");
    EXPECT_EQ(ItemCatalog::display_name("eau"), "Eau");  // without the service: French
}

TEST_F(ItemCatalogTest, NamedItemIdsAreCanonicalAndCatalogued) {
    // These ids must come back from gameplay_item_id() unchanged and also serve as file names, so
    // renaming a constant means renaming its picture.
    for (const char* id : {pelko::item_ids::BUCKET_WATER, pelko::item_ids::BUCKET_EMPTY}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(pelko::SaveGame::gameplay_item_id(id), id);
        EXPECT_EQ(ItemCatalog::icon_path(id), std::string("assets/items/") + id + ".png");
    }
    EXPECT_EQ(pelko::SaveGame::gameplay_item_id("eau"), pelko::item_ids::BUCKET_WATER);
}

}  // namespace
