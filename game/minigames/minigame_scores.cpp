// The save section of the mini-game scores.
#include "game/minigames/minigame_scores.h"

#include <algorithm>

#include "engine/core/strings.h"
#include "game/core/save_game.h"
#include "game/core/save_game_internal.h"
#include "game/core/save_values.h"
#include "game/minigames/minigame_scores.h"

namespace pelko {

using save_detail::CHANGED;
using save_detail::now_unix;
using save_detail::save_if_reported;
using save_detail::section;
using save_detail::take_change_report;

// The static table is built on the first call and shared by reading and writing, so both use the
// same keys and limits. Points carry no lower bound because rounds may take points away, while the
// three counters are held at zero or more.
const engine::FieldTable<MinigameScoreRecord>& MinigameScoreRecord::fields() {
    using R = MinigameScoreRecord;
    static const engine::FieldTable<R> table{
        "SaveGame.minigame_scores",
        {{"points", &R::points},
         {"rounds", &R::rounds, engine::FieldRule::at_least(0)},
         {"fast_wins", &R::fast_wins, engine::FieldRule::at_least(0)},
         {"slow_wins", &R::slow_wins, engine::FieldRule::at_least(0)},
         {"updated_at_unix", &R::updated_at_unix}}};
    return table;
}

MinigameScoreRecord MinigameScoreRecord::from(const Dictionary& stored) {
    MinigameScoreRecord r;
    fields().read(stored, r, engine::FieldLog::Quiet);
    return r;
}

namespace {
// Going through the record and back leaves just the five table fields; any other key in the stored
// dictionary is lost.
Dictionary normalize_score_record(const Dictionary& stored) {
    return MinigameScoreRecord::fields().to_dictionary(MinigameScoreRecord::from(stored));
}
}  // namespace

Dictionary& SaveGame::ensure_minigame_scores(Dictionary& data) {
    bool changed = false;
    // Tested before section() is asked for a dictionary, so that a damaged or absent section still
    // counts as a change.
    if (!data.get("minigame_scores").is_dictionary()) changed = true;
    Dictionary& s = section(data, "minigame_scores");
    for (const std::string& name : s.keys()) {
        const Variant* value = s.find(name);
        if (!value) continue;
        // The change marker sits among the records and is no dictionary, so without this skip the
        // next test would erase it.
        if (name == CHANGED) continue;
        std::string id = clean_snake_id(name);
        if (id.empty() || !value->is_dictionary()) {
            s.erase(name);
            changed = true;
            continue;
        }
        // The record is built before the old name is erased, because value points into the
        // section. Two names that clean to the same id end in one record, the one stored last.
        Dictionary record = normalize_score_record(value->dictionary());
        if (id != name) {
            s.erase(name);
            changed = true;
        }
        s.set(id, std::move(record));
    }
    if (changed) s.set(CHANGED, true);
    return data;
}

// --- Mini-game scores -------------------------------------------------------------------

Dictionary SaveGame::add_minigame_score(std::string_view game_id, int64_t points_delta) {
    std::string id = clean_snake_id(game_id);
    if (id.empty() || points_delta == 0) return {};
    Dictionary data = load_or_default();
    ensure_minigame_scores(data);
    // The report is taken here and its answer ignored, since this method saves in any case.
    take_change_report(data, "minigame_scores");
    Dictionary& scores = section(data, "minigame_scores");
    const Variant* stored = scores.find(id);
    MinigameScoreRecord r = MinigameScoreRecord::from(stored ? stored->dictionary() : Dictionary{});
    r.points = saturating_add(r.points, points_delta);
    r.rounds = saturating_add(r.rounds, 1);
    // Zero was turned away above, so the sign decides. With 5 points and 1 round stored, a delta
    // of -2 gives 3 points, 2 rounds and one more slow win.
    int64_t& wins = points_delta > 0 ? r.fast_wins : r.slow_wins;
    wins = saturating_add(wins, 1);
    Dictionary record = MinigameScoreRecord::fields().to_dictionary(r);
    // Stored as the clock gives it; the next read makes it whole.
    record.set("updated_at_unix", real_number(now_unix()));
    scores.set(id, record);
    // The points count only once stored; a failed write answers the empty record.
    if (!save_data(data)) return {};
    return record;
}

Dictionary SaveGame::get_minigame_score(std::string_view game_id) {
    std::string id = clean_snake_id(game_id);
    if (id.empty()) return {};
    Dictionary data = load_or_default();
    ensure_minigame_scores(data);
    save_if_reported(data, "minigame_scores");
    return section(data, "minigame_scores").get(id).dictionary();
}

}  // namespace pelko
