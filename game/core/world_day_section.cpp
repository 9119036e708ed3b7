// The world clock and position sections, and the save operations on them.
#include "game/core/world_day_section.h"

#include "engine/core/strings.h"
#include "game/core/save_game.h"
#include "game/core/save_values.h"

namespace pelko {

const engine::FieldTable<WorldDaySection>& WorldDaySection::fields() {
    static const engine::FieldTable<WorldDaySection> table{
        "SaveGame.world_day",
        {{"day_index", &WorldDaySection::day_index, engine::FieldRule::at_least(1)},
         {"elapsed_seconds", &WorldDaySection::elapsed_seconds, engine::FieldRule::at_least(0)},
         {"phase", &WorldDaySection::phase},
         {"daily_resources", &WorldDaySection::daily_resources}}};
    return table;
}

// Reads the typed fields, then settles the phase in a fixed order: number to text, trim, blank to
// "morning". The trim must come before the test for empty, or a phase of two spaces would be kept.
// Text outside the four usual phases passes unchanged.
WorldDaySection WorldDaySection::from(const engine::Dictionary& section) {
    WorldDaySection day;
    fields().read(section, day, engine::FieldLog::Quiet);
    // A number stored as the phase reads as its text, as every id of the save does.
    if (const Variant* phase = section.find("phase"); phase && phase->is_number())
        day.phase = text_of(*phase);
    day.phase = engine::trim(day.phase);
    if (day.phase.empty()) day.phase = "morning";
    return day;
}

const engine::FieldTable<PlayerSection>& PlayerSection::fields() {
    static const engine::FieldTable<PlayerSection> table{"SaveGame.player",
                                                         {{"pos", &PlayerSection::pos}}};
    return table;
}

// Works in place: the reference returned is the caller's own dictionary, and nothing is saved
// here.
Dictionary& SaveGame::ensure_world_day(Dictionary& data) {
    SaveView view(data);
    view.put(WorldDaySection::from(view.section(WorldDaySection::SECTION)));
    return data;
}

// Loads the whole save and writes it back with only the position changed, so the other sections
// are carried along.
bool SaveGame::set_player_position(engine::Vector3 p) {
    Dictionary data = load_or_default();
    SaveView view(data);
    PlayerSection player = view.get<PlayerSection>();
    player.pos = Array{real_number(p.x), real_number(p.y), real_number(p.z)};
    view.put(player);
    return save_data(data);
}

// This getter also writes: the repaired clock is saved at once. The section is returned even when
// that save fails, and only `saved` tells the difference.
Dictionary SaveGame::get_world_day(bool* saved) {
    Dictionary data = load_or_default();
    ensure_world_day(data);
    bool ok = save_data(data);
    if (saved) *saved = ok;
    return data.get(WorldDaySection::SECTION).dictionary();
}

// The record replaces the stored section before the repair, so a field absent from `record` is not
// filled from the old save.
bool SaveGame::set_world_day(const Dictionary& record) {
    Dictionary data = load_or_default();
    data.set(WorldDaySection::SECTION, record);
    ensure_world_day(data);
    return save_data(data);
}

}  // namespace pelko
