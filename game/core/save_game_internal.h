#pragma once
// Pieces shared by the save store's source files (in core and in each area that keeps a
// section); not for use outside SaveGame's own operations.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/variant.h"

namespace pelko::save_detail {

/// Name of the transient change report inside a section.
inline constexpr const char* CHANGED = "_changed";

/// Reads one file; an empty object when absent, unreadable or not a non-empty object.
engine::Dictionary load_from_path(std::string_view path, bool report_errors);
/// Removes the section's change report; true when it was set.
bool take_change_report(engine::Dictionary& data, std::string_view section);
/// The four normalisers with a change report, applied in memory; true when one changed.
bool migrate_obsolete_data(engine::Dictionary& data);
/// `load_data`, else the defaults, migrated in memory without a save (transactions).
engine::Dictionary load_for_transaction();
/// The member as an object, made an empty one when missing or of another type.
engine::Dictionary& section(engine::Dictionary& data, std::string_view name);
/// Animal and page ids: trimmed, case kept.
std::string clean_animal_id(std::string_view id);
/// A lookup rebuilt from a list or an object of truth values, ids cleaned by `clean`.
engine::Dictionary normalize_lookup(const engine::Variant& stored,
                                    std::string (*clean)(std::string_view));
/// Sorted cleaned ids of a lookup.
std::vector<std::string> sorted_lookup_ids(const engine::Dictionary& lookup,
                                           std::string (*clean)(std::string_view));

/// The met-animal lookup, merged from both of its stored forms.
engine::Dictionary& animal_lookup(engine::Dictionary& data);
/// Saves when a reader found a section's change report set (never after load_or_default).
void save_if_reported(engine::Dictionary& data, std::string_view section);
/// Seconds since the epoch, from the engine's clock.
double now_unix();

}  // namespace pelko::save_detail
