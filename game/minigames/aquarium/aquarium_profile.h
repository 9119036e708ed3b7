#pragma once
// Reading aquarium layout profiles (`AquariumProfile` dictionaries) and resolving a species'
// profile from its animal record, the scene's school profiles or a built-in fallback.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/variant.h"
#include "game/minigames/aquarium/aquarium_school_profile.h"

namespace pelko::aquarium {

/// The one aquatic id kept out of the aquarium.
inline constexpr const char* AQUARIUM_DISABLED_IDS[] = {"morse"};
/// Words that mark a colouring picture, never shown in the water.
inline constexpr const char* FORBIDDEN_AQUARIUM_IMAGE_WORDS[] = {"coloriage", "coloring", "lineart",
                                                                 "line_art", "transparent"};

/// Any value as trimmed text; blank or absent gives `fallback`.
std::string profile_string(const engine::Dictionary& profile, std::string_view key,
                           std::string_view fallback = {});
/// A list (or one value) as trimmed, non-blank texts in order; absent gives none.
std::vector<std::string> profile_string_array(const engine::Dictionary& profile,
                                              std::string_view key);
/// A whole number of the profile (reals truncated, saturated); absent or not a number gives
/// `fallback`.
int profile_int(const engine::Dictionary& profile, std::string_view key, int fallback);
/// A number of the profile; absent, not a number or not finite gives `fallback`.
double profile_real(const engine::Dictionary& profile, std::string_view key, double fallback);
/// The `enabled` flag: only an explicit false disables.
bool profile_enabled(const engine::Dictionary& profile);

/// True when the lower-cased path names a colouring picture.
bool is_forbidden_aquarium_image_path(std::string_view path);

/// The aquatic catalogue from the database's aquatic records, in order: disabled ids and
/// colouring pictures dropped (with a warning), `movement` and `depth` set on each copy.
engine::Array load_aquarium_animals(const engine::Array& aquatic_records);

/// "bottom_dweller", "rare_large_encounter" or an empty profile.
engine::Dictionary fallback_profile_for_entry(const engine::Dictionary& entry);
/// The first source that applies: the record's own profile, the first scene profile with the
/// entry's id, the fallback.
engine::Dictionary profile_for_entry(const engine::Dictionary& entry,
                                     const std::vector<AquariumSchoolProfile>& school_profiles);

}  // namespace pelko::aquarium
