/*
 * Sorts an animal record into a crowd lane by trying the id table, then its groups, then its
 * biome, with the first match deciding.
 */
#include "game/minigames/find_animal/crowd_habitat.h"

#include <array>
#include <string_view>

#include "engine/core/strings.h"

namespace pelko::find_animal {

namespace {

// Penguins swim in the game even though their records say "bird".
constexpr std::array<std::string_view, 4> WATER_LANE_ANIMAL_IDS = {
    "mancho_empereur", "manchot_empereur", "pinguin", "pingouin"};
constexpr std::array<std::string_view, 6> WATER_BIOMES = {"lake", "ocean", "pond",
                                                          "reef", "river", "sea"};

template <size_t N>
bool contains(const std::array<std::string_view, N>& table, std::string_view value) {
    for (std::string_view v : table)
        if (v == value) return true;
    return false;
}

// Anything that is not text folds to an empty string, which matches no biome in the table.
std::string folded(const engine::Variant& v) {
    return v.is_string() ? engine::to_lower(engine::trim(v.string())) : std::string();
}

}  // namespace

// Only the record's side is folded, so `group` must be passed trimmed and in lower case.
bool entry_has_group(const engine::Dictionary& entry, std::string_view group) {
    if (folded(entry.get("group")) == group) return true;
    const engine::Variant groups = entry.get("groups");
    if (!groups.is_array()) return false;
    for (const engine::Variant& g : groups.array())
        if (folded(g) == group) return true;
    return false;
}

std::string habitat_for_entry(const engine::Dictionary& entry) {
    const engine::Variant id = entry.get("id");
    // The id is matched trimmed but not lower-cased: ids are snake_case already.
    if (id.is_string() && contains(WATER_LANE_ANIMAL_IDS, engine::trim(id.string())))
        return "water";
    if (entry_has_group(entry, "aquatic")) return "water";
    // Tested after "aquatic" and before the biome: a bird that is also aquatic goes to the water,
    // while a bird whose biome is "lake" stays in the sky.
    if (entry_has_group(entry, "bird")) return "sky";
    if (contains(WATER_BIOMES, folded(entry.get("biome")))) return "water";
    return "land";
}

}  // namespace pelko::find_animal
