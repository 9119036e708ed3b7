/*
 * Gives the oven's tests their shared setup and a way to the private functions of the rules. A
 * test first writes the recipe, item or save file, then calls started(), which builds the rules,
 * runs their start() and sets the launch context, and afterwards compares the rules, the save on
 * disk and the log. The order matters: a file planted after started() comes too late for what
 * start() has already read.
 */
#pragma once
// A private resource and user folder with the save in it, a log capture, and helpers to plant
// the oven's data files and the world inventory.
#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"
#include "game/core/save_game.h"
#include "game/data/animal_gameplay_database.h"
#include "game/minigames/cooking/cooking_oven_rules.h"
#include "support/temp_folder.h"

namespace pelko::cooking {

/// Reaches the oven's private matching and unlock rules.
struct CookingOvenRulesProbe {
    using Ids = std::vector<std::string>;
    static CookingRecipe matching_recipe(const CookingOvenRules& rules, const Ids& items) {
        return rules.matching_recipe(items);
    }
    static bool unlock_recipe(CookingOvenRules& rules, const CookingRecipe& recipe) {
        return rules.unlock_recipe(recipe);
    }
    static CookingOvenRules::ItemCounts counts_for(const Ids& items) {
        return CookingOvenRules::counts_for(items);
    }
    static bool same_counts(const CookingOvenRules::ItemCounts& a,
                            const CookingOvenRules::ItemCounts& b) {
        return CookingOvenRules::same_counts(a, b);
    }
    static std::string normalized_recipe_id(const CookingRecipe& recipe) {
        return CookingOvenRules::normalized_recipe_id(recipe);
    }
};

}  // namespace pelko::cooking

namespace pelko_test {

class CookingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // An empty animal list is planted before the cache is reset, so the next load reads this
        // file and not data kept from another test.
        files.put(files.res("data/animals/animal_gameplay_data.json"), R"({"animals":[]})");
        pelko::AnimalGameplayDatabase::reset_process_cache();
    }
    void TearDown() override { pelko::AnimalGameplayDatabase::reset_process_cache(); }

    void recipes_file(const std::string& text) {
        files.put(files.res(pelko::cooking::CookingData::RECIPES_PATH), text);
    }
    void items_file(const std::string& text) {
        files.put(files.res(pelko::cooking::CookingData::COOKING_ITEMS_PATH), text);
    }
    // Writes a whole default save with its inventory replaced, straight to disk and not through
    // SaveGame's own writing.
    void with_inventory(const std::string& json) {
        engine::Dictionary d = pelko::SaveGame::default_data();
        d.set("inventory", engine::json_parse(json).value.dictionary());
        files.put(files.user("savegame.json"), engine::json_write(engine::Variant(d)));
    }
    // Read from the file, not from memory, so it shows what a cook or a failed save really left on
    // disk.
    engine::Dictionary stored_inventory() const {
        return engine::json_parse(TempFolder::get(files.user("savegame.json")))
            .value.dictionary()
            .get("inventory")
            .dictionary();
    }
    /// Rules started in `tree` (none: no services), forced into `context`.
    pelko::cooking::CookingOvenRules started(pelko::cooking::LaunchContext context,
                                             engine::SceneTree* tree = nullptr) {
        pelko::cooking::CookingOvenRules rules(tree);
        rules.start();
        // Set after start(), so the value asked for replaces whatever start() settled on.
        rules.launch_context = context;
        return rules;
    }
    size_t warnings() const { return log.count(engine::LogLevel::Warning); }

    ScopedTempFiles files;
    engine::LogCapture log;
};

}  // namespace pelko_test
