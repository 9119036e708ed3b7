#pragma once
// SaveGame: the one persistent store. The whole game state is one JSON object (SaveData) in
// the user folder, written by a verified, crash-safe protocol through three companion files.
// Nothing is cached: every operation reads and parses the file and every change is written at
// once, so every screen sees what the file holds (a save only remembers the bytes it last
// verified, to know that an unchanged main needs no second parse before it becomes the backup).
// Each area keeps its section and its operations next to its own code (save_section.h); the
// transaction entry is `save_transaction`. Static operations only; never throws.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/variant.h"

namespace pelko {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

class SaveGame {
  public:
    SaveGame() = delete;

    /// The main file: the current SaveData.
    static constexpr const char* SAVE_PATH = "user://savegame.json";
    /// The new content, written and verified before it replaces the main file.
    static constexpr const char* SAVE_TEMP_PATH = "user://savegame.tmp.json";
    /// The main file's previous content, renamed to the backup after the replacement.
    static constexpr const char* SAVE_BACKUP_TEMP_PATH = "user://savegame.backup.pending.json";
    /// The content the main file had before the last successful save.
    static constexpr const char* SAVE_BACKUP_PATH = "user://savegame.backup.json";
    /// A copy of an unreadable main file, kept before a recovery file or the defaults replace it
    /// (newest kept).
    static constexpr const char* SAVE_CORRUPT_PATH = "user://savegame.corrupt.json";
    /// The inventory item every caught aquatic animal becomes.
    static constexpr const char* AQUATIC_RESOURCE_ID = "poisson";

    // --- File and protocol -------------------------------------------------------------
    /// A fresh SaveData with the defaults; nothing is read or written.
    static Dictionary default_data();
    /// Replaces the main file's content by the verified write; true on success.
    static bool save_data(const Dictionary& data);
    /// The main file's content, else the first usable recovery file's (restored as the main
    /// file), else an empty object. No migration, no defaults.
    static Dictionary load_data();
    /// `load_data` with migration (written back when it changed something), else the defaults.
    static Dictionary load_or_default();
    /// Writes the defaults and deletes both backups; true on success.
    static bool reset_data();
    /// True when any of the four protocol files exists.
    static bool exists();

    // --- Sections (normalisers repair their section in place and return the data) ------
    static Dictionary& ensure_animal_collection(Dictionary& data);
    static Dictionary& ensure_caught_animals(Dictionary& data);
    static Dictionary& ensure_aquarium_stats(Dictionary& data);
    static Dictionary& ensure_coloring_collection(Dictionary& data);
    static Dictionary& ensure_cooking_recipes(Dictionary& data);
    static Dictionary& ensure_minigame_scores(Dictionary& data);
    static Dictionary& ensure_encyclopedia_pages(Dictionary& data);
    static Dictionary& ensure_world_day(Dictionary& data);
    /// The `inventory` section, first made an empty map when missing or not an object.
    static Dictionary& ensure_inventory(Dictionary& data);

    /// Sets `player.pos`; the save's result.
    static bool set_player_position(engine::Vector3 position);

    /// Marks an animal met. True only when it was new and the write succeeded, so a caller never
    /// celebrates a meeting that was not stored; `saved` (optional) tells the write's result.
    static bool encounter_animal(std::string_view animal_id, bool* saved = nullptr);
    static bool is_animal_encountered(std::string_view animal_id);
    /// Older names of the two operations above.
    static bool discover_animal(std::string_view animal_id, bool* saved = nullptr);
    static bool is_animal_discovered(std::string_view animal_id);
    /// Cleaned ids in ascending order.
    static std::vector<std::string> get_encountered_animals();
    static std::vector<std::string> get_discovered_animals();

    /// Normalised count of one animal's quest captures; 0 for a blank id.
    static int64_t get_caught_animal_count(std::string_view animal_id);
    static Dictionary get_caught_animals();
    /// The section after the change; the section as the file holds it when the write fails.
    static Dictionary add_caught_animal(std::string_view animal_id, int64_t amount = 1);
    static bool consume_caught_animal(std::string_view animal_id, int64_t amount = 1);

    /// One capture in one write: the animal met (and caught when it counts for quests), one
    /// aquatic resource more, one capture more. Answers {"success", "is_new_encounter",
    /// "inventory", "total_captures"}; on failure success is false and nothing was written.
    static Dictionary record_aquarium_capture(std::string_view animal_id,
                                              bool counts_for_quests = true);
    static Dictionary get_aquarium_stats();
    /// The stats after the change, or an empty object when the write failed.
    static Dictionary set_aquarium_kraken_next_capture(int64_t next_capture_at,
                                                       int64_t encounter_delta = 0);
    static int64_t get_aquarium_total_captures();

    static Dictionary get_coloring_drawings();
    static bool is_coloring_legacy_migration_pending();
    static bool mark_coloring_legacy_migration_complete();
    static bool record_coloring_drawing(const Dictionary& record);
    static bool remove_coloring_drawing(std::string_view choice_id,
                                        std::string_view template_path = "");

    /// True only when the write succeeded and the recipe was new.
    static bool unlock_cooking_recipe(std::string_view recipe_id);
    static std::vector<std::string> get_unlocked_cooking_recipes();
    static bool has_cooking_recipe(std::string_view recipe_id);

    /// The updated record, or an empty object for a blank id, a zero delta or a failed write.
    static Dictionary add_minigame_score(std::string_view game_id, int64_t points_delta);
    static Dictionary get_minigame_score(std::string_view game_id);

    /// True only when the write succeeded and the page was new.
    static bool unlock_encyclopedia_page(std::string_view animal_id);
    static bool has_encyclopedia_page(std::string_view animal_id);
    static std::vector<std::string> get_unlocked_encyclopedia_pages();
    static bool unlock_encyclopedia_text_page(std::string_view animal_id);
    static bool has_encyclopedia_text_page(std::string_view animal_id);
    static std::vector<std::string> get_unlocked_encyclopedia_text_pages();

    /// The normalised `world_day` section as read; rewrites the save on every call. `saved`
    /// (optional) tells whether that write succeeded.
    static Dictionary get_world_day(bool* saved = nullptr);
    /// Replaces the section by a normalised copy; the save's result.
    static bool set_world_day(const Dictionary& record);

    // --- Inventory ---------------------------------------------------------------------
    /// The canonical item id ("" for a blank id).
    static std::string gameplay_item_id(std::string_view item_id);
    /// Normalises an inventory map in place; whether anything changed.
    static bool normalize_inventory_for_gameplay(Dictionary& inventory);
    /// The normalised inventory (written back when normalising changed it).
    static Dictionary get_inventory();
    static int64_t get_item_count(std::string_view item_id);
    /// The inventory after the change; as the file holds it when the write fails.
    static Dictionary add_item(std::string_view item_id, int64_t amount = 1);
    static Dictionary remove_item(std::string_view item_id, int64_t amount = 1);
    /// All-or-nothing item change with an optional world day record and recipe, one write.
    static bool inventory_transaction(const Dictionary& removals, const Dictionary& additions,
                                      const Dictionary& world_day = {},
                                      std::string_view cooking_recipe_id = "");
    /// All-or-nothing pages and additions, one write.
    static bool reward_transaction(const std::vector<std::string>& encyclopedia_page_ids,
                                   const Dictionary& additions);

    /// Cleaning of recipe and score ids: trimmed, snake case.
    static std::string clean_snake_id(std::string_view id);

  private:
    friend struct SaveGameInternals;
};

}  // namespace pelko
