#include "game/data/quest_database.h"

#include <algorithm>

#include "engine/core/field_table.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/io/file_system.h"

namespace pelko {

namespace {
const engine::FieldTable<QuestRecord>& quest_fields() {
    using engine::FieldRule;
    static const engine::FieldTable<QuestRecord> table{
        "QuestDatabase",
        {{"id", &QuestRecord::id, FieldRule::text()},
         {"giver_id", &QuestRecord::giver_id, FieldRule::text()},
         {"animal_id", &QuestRecord::animal_id, FieldRule::text()},
         {"reward_type", &QuestRecord::reward_type, FieldRule::text()},
         {"required_count", &QuestRecord::required_count, FieldRule::at_least(1)}}};
    return table;
}
}  // namespace

void QuestDatabase::ensure_loaded() {
    if (loaded_) return;
    // Marked first so that a failed load is not retried (nor warned about) by this instance.
    loaded_ = true;
    records_.clear();
    const std::string path = FISHERMAN_QUESTS_PATH;
    auto& fs = engine::files();
    if (!fs.exists(path)) {
        engine::log_warning("QuestDatabase: fichier introuvable: " + path);
        return;
    }
    auto text = fs.read_text(path);
    if (!text) {
        engine::log_warning("QuestDatabase: fichier illisible: " + path);
        return;
    }
    auto parsed = engine::json_parse(*text);
    if (!parsed.ok || !parsed.value.is_array()) {
        engine::log_warning("QuestDatabase: tableau JSON attendu: " + path);
        return;
    }
    for (const engine::Variant& element : parsed.value.array()) {
        if (!element.is_dictionary()) continue;
        // Quiet: a count that is not a number (text, null, list) needs one catch, like a
        // missing one; only a record without its ids is worth a warning.
        QuestRecord q = quest_fields().from(element.dictionary(), nullptr, engine::FieldLog::Quiet);
        for (std::string* text : {&q.id, &q.giver_id, &q.animal_id, &q.reward_type})
            *text = engine::trim(*text);
        if (q.id.empty() || q.giver_id.empty() || q.animal_id.empty() || q.reward_type.empty()) {
            engine::log_warning("QuestDatabase: quete ignoree, champ requis manquant.");
            continue;
        }
        records_.push_back(std::move(q));
    }
}

std::vector<QuestRecord> QuestDatabase::get_quests_for_giver(std::string_view giver_id) {
    ensure_loaded();
    std::string wanted = engine::trim(giver_id);
    std::vector<QuestRecord> out;
    for (const auto& q : records_)
        if (q.giver_id == wanted) out.push_back(q);
    return out;
}

}  // namespace pelko
