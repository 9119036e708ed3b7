#pragma once

#include <string>

#include "engine/core/variant.h"

namespace pelko::find_animal {

/// Lane of the crowd an animal belongs to: "sky", "land" or "water".
/// Reads the record's "id", "group", "groups" and "biome" fields.
std::string habitat_for_entry(const engine::Dictionary& entry);

/// Whether the record has the group, by "group" or an element of "groups" (trimmed, lower-cased).
bool entry_has_group(const engine::Dictionary& entry, std::string_view group);

}  // namespace pelko::find_animal
