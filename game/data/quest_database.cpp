#include "game/data/quest_database.h"

#include <algorithm>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/io/file_system.h"
#include "game/core/save_values.h"

namespace pelko {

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
        const engine::Dictionary& raw = element.dictionary();
        QuestRecord q;
        q.id = engine::trim(text_of(raw.get("id")));
        q.giver_id = engine::trim(text_of(raw.get("giver_id")));
        q.animal_id = engine::trim(text_of(raw.get("animal_id")));
        q.reward_type = engine::trim(text_of(raw.get("reward_type")));
        // A count that is not a number (text, null, list) needs one catch, like a missing one.
        q.required_count = std::max<int64_t>(raw.get("required_count").as_int(1), 1);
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
