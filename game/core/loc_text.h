#pragma once
// What every screen calls to show text: the text service is looked up by name in the caller's
// own tree at each call, and the French fallback written beside the call is shown when the
// service is absent (or the caller is outside any tree).
#include <string>
#include <string_view>

#include "engine/core/variant.h"

namespace engine {
class SceneTree;
}

namespace pelko {

class PelkoLocalization;

/// The text service of `tree`, or null (also for a null tree).
PelkoLocalization* localization_service(const engine::SceneTree* tree);

/// `text(key, fallback)` of the tree's service when it exists, else `fallback` unchanged.
/// Callers fill placeholders ({count}, {name}) afterwards, on whatever came back.
std::string loc_text(const engine::SceneTree* tree, std::string_view key,
                     std::string_view fallback);

/// `content_title` of the tree's service when it exists, else the record's "title", else its
/// "id".
std::string content_title(const engine::SceneTree* tree, const engine::Dictionary& record);

/// Replaces every "{name}" in `text` by `value` (plain text replacement).
std::string fill_placeholder(std::string_view text, std::string_view name, std::string_view value);

}  // namespace pelko
