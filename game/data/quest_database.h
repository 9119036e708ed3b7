#pragma once
// QuestDatabase: the fisherman's quests from the packaged quest file. Each instance reads the
// file once, on its first query, and keeps its records for its own life (no shared cache).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelko {

/// One normalised quest.
struct QuestRecord {
    /// Quest id (trimmed, never blank).
    std::string id;
    /// Who gives the quest ("fisherman").
    std::string giver_id;
    /// The aquatic animal to catch (trimmed, never blank).
    std::string animal_id;
    /// Catches needed, at least 1.
    int64_t required_count = 1;
    /// "encyclopedia_text_page" or "encyclopedia_page" for the fisherman.
    std::string reward_type;
};

class QuestDatabase {
  public:
    /// The quest file in the resource folder.
    static constexpr const char* FISHERMAN_QUESTS_PATH =
        "data/quests/fisherman_encyclopedia_quests.json";

    /// Cheap: reads nothing.
    QuestDatabase() = default;
    /// Copies of the records of a giver (trimmed, case counts), in file order.
    std::vector<QuestRecord> get_quests_for_giver(std::string_view giver_id);

  private:
    void ensure_loaded();
    bool loaded_ = false;
    std::vector<QuestRecord> records_;
};

}  // namespace pelko
