// The oven's rules: launch context, panel offer, ownership, matching, unlocking and cooking.
#include <memory>
#include <string>
#include <vector>

#include "cooking_fixture.h"
#include "engine/io/faulty_file_system.h"
#include "engine/scene/scene_tree.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"

namespace {

using pelko::NavigationContext;
using pelko::SaveGame;
using pelko::cooking::CookingFireStatus;
using pelko::cooking::CookingOvenRules;
using pelko::cooking::CookingOvenRulesProbe;
using pelko::cooking::LaunchContext;
using pelko_test::CookingTest;
using Ids = std::vector<std::string>;

class CookingOven : public CookingTest {
  protected:
    /// Rules in the tree with the navigation service, or in one without services.
    pelko::cooking::CookingOvenRules started(LaunchContext context) {
        // This one-argument version hides the one in CookingTest, so a test that wants rules with
        // no tree at all has to name CookingTest::started.
        return CookingTest::started(context, with_navigation ? &tree : &bare);
    }

    engine::SceneTree tree;
    // A reference to a node inside tree, so tree must stay declared before it. The tests set the
    // origin and read the declared consumption through it.
    NavigationContext& nav = *tree.get_root()->add_new_child<NavigationContext>(
        std::make_shared<pelko::DefaultNavigationBackend>());
    engine::SceneTree bare;
    bool with_navigation = true;
};

TEST_F(CookingOven, LaunchContextFromNamedValueAndOrigin) {
    struct Case {
        const char* named;  // nullptr: no named value
        const char* origin;
        bool navigation;
        LaunchContext expected;
    };
    // The named value is trimmed and read without regard to case, and free_play wins even over a
    // world map origin or with no navigation. Otherwise the origin decides, when navigation is
    // there to give it: the title screen and the menu mean free play, an empty origin and the
    // world map mean the world.
    const Case cases[] = {
        {"  free_play ", "scenes/world/WorldMap", true, LaunchContext::FreePlay},
        {"FREE_PLAY", "", false, LaunchContext::FreePlay},
        {nullptr, "", true, LaunchContext::World},
        {nullptr, "scenes/world/WorldMap", true, LaunchContext::World},
        {nullptr, " scenes/app/TitleScreen ", true, LaunchContext::FreePlay},
        {nullptr, "scenes/app/menu/menu", true, LaunchContext::FreePlay},
        {nullptr, "scenes/app/TitleScreen", false, LaunchContext::World},
        // Another text cannot force the world against a menu origin.
        {"WORLD", "scenes/app/TitleScreen", true, LaunchContext::FreePlay},
        {"WORLD", "scenes/world/WorldMap", true, LaunchContext::World},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.named ? c.named : "<none>") + " / " + c.origin);
        engine::SceneTree& in = c.navigation ? tree : bare;
        if (c.named) in.set_meta(CookingOvenRules::LAUNCH_CONTEXT_META, engine::Variant(c.named));
        // Set for each case, even those run in the bare tree, where the rules cannot reach it:
        // that is why a title screen origin without navigation gives World.
        nav.return_scene_path = c.origin;
        CookingOvenRules rules(&in);
        rules.consume_launch_context();
        EXPECT_EQ(rules.launch_context, c.expected);
        // The value must be gone whether or not it was honoured, so WORLD is removed as well as
        // free_play.
        EXPECT_FALSE(in.has_meta(CookingOvenRules::LAUNCH_CONTEXT_META));
    }
}

TEST_F(CookingOven, NamedValueIsConsumedOnce) {
    // The second rules object finds the value gone and falls back to the origin, the world map, so
    // one free play launch does not leak into the next visit.
    tree.set_meta(CookingOvenRules::LAUNCH_CONTEXT_META, engine::Variant("free_play"));
    nav.return_scene_path = NavigationContext::WORLDMAP_SCENE;
    CookingOvenRules first(&tree);
    first.consume_launch_context();
    EXPECT_TRUE(first.is_free_play());
    CookingOvenRules next(&tree);
    next.consume_launch_context();
    EXPECT_FALSE(next.is_free_play());
}

TEST_F(CookingOven, ContextItemCount) {
    with_inventory(R"({"lait":3,"flour":1})");
    auto world = started(LaunchContext::World);
    EXPECT_EQ(world.context_item_count("milk"), 3);
    EXPECT_EQ(world.context_item_count("farine"), 1);
    EXPECT_EQ(world.context_item_count("honey"), 0);
    EXPECT_EQ(world.context_item_count("  "), 0);
    auto free = started(LaunchContext::FreePlay);
    // Free play reports 99 although the save holds no honey; a blank id stays at 0 there too.
    EXPECT_EQ(free.context_item_count("honey"), 99);
    EXPECT_EQ(free.context_item_count(""), 0);
}

TEST_F(CookingOven, PanelOfferInTheWorld) {
    // lait comes before honey because the base list has that order, and bread follows from the
    // cooked list. poisson, seed and bucket_empty are owned but in neither list. The amounts make
    // no difference.
    with_inventory(R"({"honey":2,"lait":1,"bread":1,"poisson":4,"seed":2,"bucket_empty":1})");
    auto rules = started(LaunchContext::World);
    // Owned items in list order; items in neither list never show.
    EXPECT_EQ(rules.visible_cooking_item_ids(), (Ids{"lait", "honey", "bread"}));
}

TEST_F(CookingOven, PanelOfferInFreePlayFollowsUnlocks) {
    // The five loaves in the save do not bring bread into the free play panel; before an unlock it
    // offers just the base list.
    with_inventory(R"({"bread":5})");
    auto rules = started(LaunchContext::FreePlay);
    Ids expected = rules.base_cooking_item_ids;
    EXPECT_EQ(rules.visible_cooking_item_ids(), expected);

    // Unlocking goes by recipe, while the panel gains the recipe's output, so yogurt_honey adds
    // yogurt after the base items.
    ASSERT_TRUE(CookingOvenRulesProbe::unlock_recipe(rules, rules.recipes[2]));  // yogurt_honey
    expected.push_back("yogurt");
    EXPECT_EQ(rules.visible_cooking_item_ids(), expected);
}

TEST_F(CookingOven, CookedItemListedAsBaseIsOfferedWithoutUnlock) {
    // This file replaces the built-in tables, so the base list has two items, and bread counts as
    // base although a recipe makes it.
    items_file(R"({"items":[{"id":"flour","order":1},{"id":"bread","group":"base","order":2}]})");
    auto rules = started(LaunchContext::FreePlay);
    EXPECT_EQ(rules.base_cooking_item_ids, (Ids{"flour", "bread"}));
    EXPECT_EQ(rules.visible_cooking_item_ids(), (Ids{"flour", "bread"}));
}

TEST_F(CookingOven, InventoryCoverCountsWholeSlots) {
    // milk and lait together need two lait against the one owned, so that pair fails, while two
    // honey are covered exactly. Blank slots need nothing, which makes three blanks covered.
    with_inventory(R"({"lait":1,"honey":2})");
    auto world = started(LaunchContext::World);
    EXPECT_TRUE(world.inventory_can_cover(Ids{"lait", "", "honey"}));
    EXPECT_TRUE(world.inventory_can_cover(Ids{"honey", "honey"}));
    EXPECT_TRUE(world.inventory_can_cover(Ids{"", "", ""}));
    EXPECT_FALSE(world.inventory_can_cover(Ids{"milk", "lait"}));
    EXPECT_FALSE(world.inventory_can_cover(Ids{"flour"}));
    auto free = started(LaunchContext::FreePlay);
    EXPECT_TRUE(free.inventory_can_cover(Ids{"flour", "flour", "flour"}));
}

TEST_F(CookingOven, MatchingIgnoresOrderAndBlanksButCountsRepeats) {
    auto rules = started(LaunchContext::World);
    struct Case {
        Ids items;
        const char* expected;  // "" for no match
    };
    // A match must be exact: lait alone is cheese, but lait with two honey is nothing, since a
    // surplus unit is not ignored. Empty slots match no recipe, and the answer then has an empty
    // id.
    const Case cases[] = {
        {{"lait"}, "cheese"},
        {{"", "milk", ""}, "cheese"},
        {{"honey", "lait"}, "yogurt_honey"},
        {{"lait", "honey"}, "yogurt_honey"},
        {{"bucket_water", "flour"}, "bread"},
        {{"eau", "farine"}, "bread"},
        {{"flour", "lait"}, "butter_soft"},
        {{"lait", "lait"}, ""},
        {{"lait", "honey", "honey"}, ""},
        {{"honey"}, ""},
        {{"", "", ""}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.items));
        EXPECT_EQ(CookingOvenRulesProbe::matching_recipe(rules, c.items).id, c.expected);
    }
}

TEST_F(CookingOven, FirstOfTwoEqualRecipesWinsAndAliasesMatch) {
    // After milk becomes lait, both recipes need one lait and two pomme. The first query below has
    // the very order of the tart recipe, yet soup wins by being listed first.
    recipes_file(R"({"recipes":[
        {"id":"soup","output":"pie","ingredients":["milk","pomme","pomme"]},
        {"id":"tart","output":"tart","ingredients":["pomme","lait","pomme"]}]})");
    auto rules = started(LaunchContext::World);
    EXPECT_EQ(CookingOvenRulesProbe::matching_recipe(rules, Ids{"pomme", "lait", "pomme"}).id,
              "soup");
    EXPECT_EQ(CookingOvenRulesProbe::matching_recipe(rules, Ids{"pomme", "pomme", "lait"}).output,
              "pie");
}

TEST_F(CookingOven, SameCountsIsAMultisetComparison) {
    using Counts = CookingOvenRules::ItemCounts;
    EXPECT_EQ(CookingOvenRulesProbe::counts_for(Ids{"milk", " lait ", "", "honey"}),
              (Counts{{"lait", 2}, {"honey", 1}}));
    EXPECT_TRUE(
        CookingOvenRulesProbe::same_counts(Counts{{"a", 1}, {"b", 2}}, Counts{{"b", 2}, {"a", 1}}));
    EXPECT_FALSE(CookingOvenRulesProbe::same_counts(Counts{{"a", 1}}, Counts{{"a", 2}}));
    // Both directions are tried, because a comparison that walks just one of the two maps would
    // accept the case where the other holds more.
    EXPECT_FALSE(CookingOvenRulesProbe::same_counts(Counts{{"a", 1}}, Counts{{"a", 1}, {"b", 1}}));
    EXPECT_FALSE(CookingOvenRulesProbe::same_counts(Counts{{"a", 1}, {"b", 1}}, Counts{{"a", 1}}));
}

TEST_F(CookingOven, UnlockIsNewOnceAndFollowsTheSave) {
    auto rules = started(LaunchContext::World);
    const auto bread = rules.recipes[0];
    // True means newly unlocked: the second call finds bread already there and answers false, as
    // does a recipe with no fields set.
    EXPECT_TRUE(CookingOvenRulesProbe::unlock_recipe(rules, bread));
    EXPECT_FALSE(CookingOvenRulesProbe::unlock_recipe(rules, bread));
    EXPECT_EQ(rules.unlocked_recipe_ids, (Ids{"bread"}));
    EXPECT_EQ(SaveGame::get_unlocked_cooking_recipes(), (Ids{"bread"}));
    EXPECT_FALSE(CookingOvenRulesProbe::unlock_recipe(rules, pelko::cooking::CookingRecipe{}));
    EXPECT_EQ(CookingOvenRulesProbe::normalized_recipe_id(
                  pelko::cooking::CookingRecipe{" Yogurt Honey "}),
              "yogurt_honey");
}

TEST_F(CookingOven, UnlockWhoseSaveFailsAnswersFalse) {
    auto rules = started(LaunchContext::World);
    engine::FaultyFileSystem faulty(files.fs());
    engine::ScopedFileSystem scope(faulty);
    faulty.fail({engine::FileOp::Write, 0, "savegame"});
    EXPECT_FALSE(CookingOvenRulesProbe::unlock_recipe(rules, rules.recipes[1]));
    // The list in memory must not run ahead of the save, or the recipe would count as known and a
    // retry would not report it as new.
    EXPECT_TRUE(rules.unlocked_recipe_ids.empty());
}

TEST_F(CookingOven, FireRefusalsInOrder) {
    with_inventory(R"({"lait":1,"honey":1})");
    auto rules = started(LaunchContext::World);
    EXPECT_EQ(rules.on_fire_pressed(false).status, CookingFireStatus::Waiting);
    EXPECT_EQ(rules.on_fire_pressed(false).message, "Le four attend des ingrédients.");

    // Two lait match no recipe either, but the bag holds one, and the bag is checked before the
    // recipe.
    rules.placed_items = {"lait", "", "lait"};
    auto missing = rules.on_fire_pressed(false);
    EXPECT_EQ(missing.status, CookingFireStatus::MissingIngredient);
    EXPECT_EQ(missing.message, "Il manque un ingrédient dans le sac.");

    rules.placed_items = {"honey", "", ""};
    auto bad = rules.on_fire_pressed(false);
    EXPECT_EQ(bad.status, CookingFireStatus::BadRecipe);
    EXPECT_EQ(bad.message, "Le four chauffe, mais cette recette ne prend pas.");

    // These slots would cook yogurt_honey, so with true passed the press is dropped before it
    // takes an item or unlocks a recipe.
    rules.placed_items = {"honey", "lait", ""};
    EXPECT_EQ(rules.on_fire_pressed(true).status, CookingFireStatus::Ignored);
    EXPECT_EQ(SaveGame::get_item_count("lait"), 1);
    EXPECT_TRUE(SaveGame::get_unlocked_cooking_recipes().empty());
}

TEST_F(CookingOven, WorldBreadIsOneTransactionAndDeclaresConsumption) {
    with_inventory(R"({"bucket_water":1,"flour":1,"lait":2})");
    nav.has_world_inventory_snapshot = true;
    auto rules = started(LaunchContext::World);
    rules.placed_items = {"", "farine", "eau"};

    auto result = rules.on_fire_pressed();
    ASSERT_EQ(result.status, CookingFireStatus::Cooked);
    EXPECT_EQ(result.recipe.id, "bread");
    EXPECT_TRUE(result.newly_unlocked);
    EXPECT_EQ(result.message, "Le pain est prêt.");

    // One flour and one bucket_water are used up and their entries vanish, bread is added and the
    // empty bucket comes back. The two lait are untouched.
    EXPECT_EQ(stored_inventory(),
              (engine::Dictionary{{"lait", 2}, {"bread", 1}, {"bucket_empty", 1}}));
    EXPECT_EQ(SaveGame::get_unlocked_cooking_recipes(), (Ids{"bread"}));
    EXPECT_EQ(rules.unlocked_recipe_ids, (Ids{"bread"}));
    // Holds what was used, under canonical ids although aliases were placed, and not the bread or
    // the bucket gained.
    EXPECT_EQ(nav.world_inventory_consumed,
              (engine::Dictionary{{"bucket_water", 1}, {"flour", 1}}));
}

TEST_F(CookingOven, WorldSaveFailureChangesNothing) {
    with_inventory(R"({"lait":1})");
    nav.has_world_inventory_snapshot = true;
    auto rules = started(LaunchContext::World);
    rules.placed_items = {"lait", "", ""};
    const auto before = stored_inventory();
    {
        // The fault lasts for this block alone, so the checks after it and the second press use
        // the working files.
        engine::FaultyFileSystem faulty(files.fs());
        engine::ScopedFileSystem scope(faulty);
        faulty.fail({engine::FileOp::Write, 0, "savegame"});
        auto result = rules.on_fire_pressed();
        EXPECT_EQ(result.status, CookingFireStatus::SaveFailed);
        EXPECT_EQ(result.message, "Sauvegarde impossible. Réessaie.");
    }
    EXPECT_EQ(stored_inventory(), before);
    EXPECT_TRUE(SaveGame::get_unlocked_cooking_recipes().empty());
    EXPECT_TRUE(nav.world_inventory_consumed.empty());
    // The slots are kept after the failure, which lets the same press be repeated.
    EXPECT_EQ(rules.placed_items[0], "lait");
    // Pressing again once the disk works cooks the cheese.
    EXPECT_EQ(rules.on_fire_pressed().status, CookingFireStatus::Cooked);
    EXPECT_EQ(SaveGame::get_item_count("fromage"), 1);
}

TEST_F(CookingOven, FreePlayCookingUnlocksWithoutTouchingItems) {
    with_inventory(R"({"lait":1})");
    nav.has_world_inventory_snapshot = true;
    auto rules = started(LaunchContext::FreePlay);
    // Neither item is in the save, and the lait that is there stays at 1; the unlock is still
    // written to the save.
    rules.placed_items = {"flour", "bucket_water", ""};
    auto result = rules.on_fire_pressed();
    ASSERT_EQ(result.status, CookingFireStatus::Cooked);
    EXPECT_TRUE(result.newly_unlocked);
    EXPECT_EQ(stored_inventory(), (engine::Dictionary{{"lait", 1}}));
    EXPECT_TRUE(nav.world_inventory_consumed.empty());
    EXPECT_EQ(SaveGame::get_unlocked_cooking_recipes(), (Ids{"bread"}));
    const Ids visible = rules.visible_cooking_item_ids();
    EXPECT_EQ(visible.back(), "bread");
    EXPECT_EQ(rules.context_item_count("bread"), 99);
}

TEST_F(CookingOven, TwoBucketRecipeCooksInFreePlayOnly) {
    recipes_file(R"({"recipes":[{"id":"soup","output":"pie",
                                 "ingredients":["bucket_water","bucket_water"]}]})");
    // The save is planted with two buckets of water, yet the world refuses the pair as missing;
    // free play cooks the same slots.
    with_inventory(R"({"bucket_water":2})");
    auto world = started(LaunchContext::World);
    world.placed_items = {"bucket_water", "bucket_water", ""};
    EXPECT_EQ(world.on_fire_pressed().status, CookingFireStatus::MissingIngredient);

    auto free = started(LaunchContext::FreePlay);
    free.placed_items = {"bucket_water", "bucket_water", ""};
    EXPECT_EQ(free.on_fire_pressed().status, CookingFireStatus::Cooked);
}

TEST_F(CookingOven, SuccessTextKeys) {
    pelko::cooking::CookingRecipe recipe;
    recipe.success = "Bravo.";
    // No localisation service is in this tree yet, so the recipe's own text is returned as it
    // stands.
    EXPECT_EQ(CookingOvenRules(&tree).recipe_success_text(recipe, "bread"), "Bravo.");

    auto* loc = tree.get_root()->add_new_child<pelko::PelkoLocalization>();
    loc->set_locale("sq");
    const CookingOvenRules rules(&tree);
    // Without a key the output's key is used; an explicit key wins.
    EXPECT_EQ(rules.recipe_success_text(recipe, "bread"), "Buka është gati.");
    // The key names fromage while the output passed is bread, so the Djathi text proves which of
    // the two was used.
    recipe.success_key = "cooking.recipe.fromage.success";
    EXPECT_EQ(rules.recipe_success_text(recipe, "bread"), "Djathi është gati.");
    // A key that no table holds gives the fallback; with a blank fallback the default line,
    // never the key itself.
    recipe.success_key = "cooking.recipe.nowhere";
    EXPECT_EQ(rules.recipe_success_text(recipe, "bread"), "Bravo.");
    recipe.success = "  ";
    EXPECT_EQ(rules.recipe_success_text(recipe, "bread"), "Gatimi u bë.");
    // The default line follows the language too.
    loc->set_locale("fr");
    EXPECT_EQ(rules.recipe_success_text(recipe, "bread"), "Recette réussie.");
}

TEST_F(CookingOven, NoNavigationServiceDeclaresNothing) {
    // Must come before started(), which then picks the bare tree. The milk is still used up and
    // the cheese still stored.
    with_navigation = false;
    with_inventory(R"({"lait":1})");
    auto rules = started(LaunchContext::World);
    rules.placed_items = {"lait", "", ""};
    EXPECT_EQ(rules.on_fire_pressed().status, CookingFireStatus::Cooked);
    EXPECT_EQ(SaveGame::get_item_count("fromage"), 1);
    EXPECT_EQ(SaveGame::get_item_count("lait"), 0);
    EXPECT_EQ(warnings(), 0u);  // a tree without the service is a scene run alone
}

TEST_F(CookingOven, OutsideAnyTreeTheUndeclaredWorldUseIsLogged) {
    with_inventory(R"({"lait":1})");
    nav.has_world_inventory_snapshot = true;
    // The service in the fixture's tree exists but cannot be reached from here. Unlike the bare
    // tree, which stays silent, this gives a warning that names the used item.
    auto rules = CookingTest::started(LaunchContext::World);  // no tree at all
    rules.placed_items = {"lait", "", ""};
    EXPECT_EQ(rules.on_fire_pressed().status, CookingFireStatus::Cooked);
    EXPECT_TRUE(nav.world_inventory_consumed.empty());
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning,
                             "CookingOven: hors de l'arbre de scene, consommation non declaree: "
                             "lait"));
}

}  // namespace
