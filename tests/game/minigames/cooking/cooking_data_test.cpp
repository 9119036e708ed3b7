// Loading and normalising the oven's recipe and ingredient files.
#include <string>
#include <vector>

#include "cooking_fixture.h"
#include "engine/io/faulty_file_system.h"
#include "game/data/item_catalog.h"

namespace {

using pelko::cooking::CookingData;
using pelko::cooking::CookingOvenRules;
using pelko::cooking::CookingRecipe;
using pelko_test::CookingTest;

std::vector<std::string> ids_of(const std::vector<CookingRecipe>& recipes) {
    std::vector<std::string> out;
    for (const auto& r : recipes) out.push_back(r.id);
    return out;
}

const std::vector<std::string> BUILT_IN_RECIPE_IDS = {"bread", "cheese", "yogurt_honey",
                                                      "butter_soft"};
// Twelve base items; with the four cooked ones below they make the 16 entries that load_items()
// gives when its file cannot be read. The order counts, since the tests compare whole vectors.
const std::vector<std::string> BUILT_IN_BASE = {"flour",   "bucket_water", "lait",      "honey",
                                                "oeuf",    "pomme",        "red_berry", "carotte",
                                                "basilic", "champignon",   "ble",       "feather"};
const std::vector<std::string> BUILT_IN_COOKED = {"bread", "fromage", "butter", "yogurt"};

/// A malformed file and the one warning it must give (nullptr: none).
struct BadFile {
    const char* text;
    const char* warning;
};

// Demands exactly one warning in the log, or none when the case names none, so the caller has to
// clear the log before each case.
void expect_warning(const engine::LogCapture& log, const BadFile& c) {
    if (c.warning) {
        EXPECT_TRUE(log.contains(engine::LogLevel::Warning, c.warning));
        EXPECT_EQ(log.count(engine::LogLevel::Warning), 1u);
    } else {
        EXPECT_EQ(log.count(engine::LogLevel::Warning), 0u);
    }
}

TEST_F(CookingTest, NoFilesGiveTheBuiltInTablesSilently) {
    // No tree is given, so there is neither a named launch value nor an origin to read, and the
    // context comes out as World.
    CookingOvenRules rules;
    rules.start();
    EXPECT_EQ(ids_of(rules.recipes), BUILT_IN_RECIPE_IDS);
    EXPECT_EQ(rules.base_cooking_item_ids, BUILT_IN_BASE);
    EXPECT_EQ(rules.transformation_cooking_item_ids, BUILT_IN_COOKED);
    EXPECT_EQ(rules.launch_context, pelko::cooking::LaunchContext::World);
    EXPECT_EQ(warnings(), 0u);

    const CookingRecipe& yogurt = rules.recipes[2];
    EXPECT_EQ(yogurt.name, "Yaourt au miel");
    EXPECT_EQ(yogurt.output, "yogurt");
    EXPECT_EQ(yogurt.ingredients, (std::vector<std::string>{"lait", "honey"}));
    EXPECT_EQ(yogurt.success_key, "cooking.recipe.yogurt.success");
    EXPECT_EQ(yogurt.success, "Le yaourt est prêt.");
    for (const auto& slot : rules.placed_items) EXPECT_EQ(slot, "");
}

// Each malformed recipe file falls back to the built-in recipes, with or without a warning.
TEST_F(CookingTest, MalformedRecipeFilesFallBack) {
    // An empty or absent list is silent, a wrong type under recipes has its own message, and a top
    // level that is not an object is invalid even when it holds a usable recipe, as in the array
    // case. A list whose entries are all dropped is as silent as an empty one.
    const BadFile cases[] = {
        {R"({"recipes":[]})", nullptr},
        {R"({"other":1})", nullptr},
        {R"({"recipes":{"id":"x"}})", "CookingOven: la cle recipes doit etre une liste."},
        {R"([{"id":"x","output":"bread","ingredients":["lait"]}])",
         "CookingOven: fichier de recettes invalide."},
        {R"({"recipes":[ broken)", "CookingOven: fichier de recettes invalide."},
        {R"("text")", "CookingOven: fichier de recettes invalide."},
        // Every recipe unusable: four ingredients, no output, blank ingredients, not objects.
        {R"({"recipes":[{"output":"bread","ingredients":["a","b","c","d"]},
                        {"ingredients":["lait"]},{"output":"  "," ingredients":["lait"]},
                        {"output":"pie","ingredients":[" ",""]},
                        {"output":"pie","ingredients":"lait"}, 3, "x", null]})",
         nullptr},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.text);
        log.clear();
        recipes_file(c.text);
        EXPECT_EQ(ids_of(CookingData::load_recipes()), BUILT_IN_RECIPE_IDS);
        expect_warning(log, c);
    }
}

TEST_F(CookingTest, UnreadableFilesWarnWithTheirPath) {
    // Both files are valid, so the fallback can only come from the failed read: this pie recipe
    // would otherwise replace the built-in ones.
    recipes_file(R"({"recipes":[{"output":"pie","ingredients":["pomme"]}]})");
    items_file(R"({"items":[{"id":"pomme"}]})");
    engine::FaultyFileSystem faulty(files.fs());
    engine::ScopedFileSystem scope(faulty);
    // The fragment cooking_ occurs in both file names, so one rule makes the recipes and the items
    // fail.
    faulty.fail({engine::FileOp::Read, 0, "cooking_"});
    EXPECT_EQ(ids_of(CookingData::load_recipes()), BUILT_IN_RECIPE_IDS);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning,
                             "CookingOven: impossible de lire data/cooking_recipes.json"));
    EXPECT_EQ(CookingData::load_items().size(), 16u);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning,
                             "CookingOven: impossible de lire data/cooking_items.json"));
}

TEST_F(CookingTest, RecipeNormalisation) {
    // Six entries give four recipes. The first id becomes yogurt_honey by trimming, lower case and
    // an underscore for the space, so the second entry is a duplicate and is dropped. The third
    // has no id and takes its output, farine, as flour, which makes the fourth a duplicate. The
    // fifth has a blank id and also takes its output, bread.
    recipes_file(R"({"recipes":[
        {"id":" Yogurt Honey ","output":" yogurt ","ingredients":[" milk ","honey"," "],
         "success":"  Miam. ","success_key":" k.x ","extra":true},
        {"id":"yogurt_honey","output":"butter","ingredients":["lait"]},
        {"output":"farine","ingredients":["ble","ble"]},
        {"output":"flour","ingredients":["pomme"]},
        {"id":"","name":"  ","output":"bread","ingredients":["eau","farine"],"success":" "},
        {"id":" Pie Big ","output":"pie","ingredients":["pomme","pomme","pomme"]}
    ]})");
    const auto recipes = CookingData::load_recipes();
    ASSERT_EQ(ids_of(recipes),
              (std::vector<std::string>{"yogurt_honey", "flour", "bread", "pie_big"}));

    EXPECT_EQ(recipes[0].output, "yogurt");
    // milk is an alias of lait, and the blank third ingredient is dropped.
    EXPECT_EQ(recipes[0].ingredients, (std::vector<std::string>{"lait", "honey"}));
    EXPECT_EQ(recipes[0].success, "Miam.");
    EXPECT_EQ(recipes[0].success_key, "k.x");
    // The file gives no name, so the catalogue's name for the output is used.
    EXPECT_EQ(recipes[0].name, pelko::ItemCatalog::display_name("yogurt"));
    // The alias output gives the canonical id; repeats stay as separate units.
    EXPECT_EQ(recipes[1].output, "flour");
    EXPECT_EQ(recipes[1].ingredients, (std::vector<std::string>{"ble", "ble"}));
    EXPECT_EQ(recipes[1].success, "Recette réussie.");
    EXPECT_EQ(recipes[2].success, "Recette réussie.");  // blank: the default line
    EXPECT_EQ(recipes[1].success_key, "");
    EXPECT_EQ(recipes[2].ingredients, (std::vector<std::string>{"bucket_water", "flour"}));
    EXPECT_EQ(recipes[3].ingredients.size(), 3u);
    EXPECT_EQ(warnings(), 0u);
}

TEST_F(CookingTest, OneValidRecipeReplacesTheBuiltInOnes) {
    // The first recipe is dropped for its four ingredients. One usable recipe is enough to replace
    // the built-in list, and nothing is merged in.
    recipes_file(R"({"recipes":[{"output":"bread","ingredients":["a","b","c","d"]},
                                {"id":"pie","output":"pie","ingredients":["pomme"]}]})");
    EXPECT_EQ(ids_of(CookingData::load_recipes()), (std::vector<std::string>{"pie"}));
}

TEST_F(CookingTest, MalformedItemFilesFallBack) {
    // The last case holds a blank id, an entry with no id and two values that are not objects;
    // with nothing usable left, the built-in tables return without a warning.
    const BadFile cases[] = {
        {R"({"items":[]})", nullptr},
        {R"({})", nullptr},
        {R"({"items":"flour"})", "CookingOven: la cle items doit etre une liste."},
        {R"([1,2])", "CookingOven: fichier d'items cuisine invalide."},
        {R"({"items":[{"id":" "},{"group":"base"},5,[]]})", nullptr},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.text);
        log.clear();
        items_file(c.text);
        CookingOvenRules rules;
        rules.load_cooking_items();
        EXPECT_EQ(rules.base_cooking_item_ids, BUILT_IN_BASE);
        EXPECT_EQ(rules.transformation_cooking_item_ids, BUILT_IN_COOKED);
        expect_warning(log, c);
    }
}

TEST_F(CookingTest, ItemTableOrderGroupsAndDuplicates) {
    // 5.9 counts as 5, which ties carotte with pomme and lets the id decide; otherwise pomme would
    // come first. basilic at 999 goes just ahead of ble and honey, whose missing and text orders
    // count as 1000. The unknown group weird falls to the base list, and its huge negative order
    // puts oeuf first. TRANSFORMATION is trimmed and read without regard to case.
    items_file(R"({"items":[
        {"id":"pomme","order":5},
        {"id":"carotte","order":5.9},
        {"id":"milk","group":" TRANSFORMATION ","order":1},
        {"id":"lait","group":"base","order":0},
        {"id":"ble"},
        {"id":"honey","order":"3"},
        {"id":"oeuf","group":"weird","order":-1e300},
        {"id":"basilic","order":999}
    ]})");
    // bread and pie are in neither list and get added to the cooked ones; pomme is a recipe output
    // too, but it stays out because the base list holds it.
    recipes_file(R"({"recipes":[{"output":"bread","ingredients":["lait"]},
                                {"output":"pomme","ingredients":["lait","lait"]},
                                {"output":"pie","ingredients":["pomme"]}]})");
    CookingOvenRules rules;
    rules.start();
    // Equal orders sort by id; a missing or non-number order is 1000; the first of two
    // entries with one canonical id wins whatever its group.
    EXPECT_EQ(rules.base_cooking_item_ids,
              (std::vector<std::string>{"oeuf", "carotte", "pomme", "basilic", "ble", "honey"}));
    // Recipe outputs that neither list holds come last, in recipe order.
    EXPECT_EQ(rules.transformation_cooking_item_ids,
              (std::vector<std::string>{"lait", "bread", "pie"}));
}

TEST_F(CookingTest, FileWithoutOrderSortsAfterBuiltInOrders) {
    // feather has no order and so gets 1000, after flour at 120 and before bread at 1e9. None of
    // the three names a group, which puts them in the base list, bread included.
    items_file(
        R"({"items":[{"id":"feather"},{"id":"flour","order":120},{"id":"bread","order":1e9}]})");
    CookingOvenRules rules;
    rules.load_cooking_items();
    EXPECT_EQ(rules.base_cooking_item_ids, (std::vector<std::string>{"flour", "feather", "bread"}));
}

}  // namespace
