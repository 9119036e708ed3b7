/*
 * Text lookup for callers that hold only a scene tree: each call finds the text service afresh and
 * lets it answer, and without one falls back to the caller's text or the record's own fields.
 */
#include "game/core/loc_text.h"

#include "engine/core/strings.h"
#include "engine/scene/scene_tree.h"
#include "game/core/pelko_localization.h"

namespace pelko {

PelkoLocalization* localization_service(const engine::SceneTree* tree) {
    return tree ? tree->service<PelkoLocalization>(PelkoLocalization::SERVICE_NAME) : nullptr;
}

std::string loc_text(const engine::SceneTree* tree, std::string_view key,
                     std::string_view fallback) {
    if (auto* loc = localization_service(tree)) return loc->text(key, fallback);
    return std::string(fallback);
}

std::string content_title(const engine::SceneTree* tree, const engine::Dictionary& record) {
    if (auto* loc = localization_service(tree)) return loc->content_title(record);
    const engine::Variant title = record.get("title");
    // A title of only spaces counts as missing, but a usable one is returned untrimmed.
    if (title.is_string() && !engine::trim(title.string()).empty()) return title.string();
    return record.get("id").as_string();
}

std::string fill_placeholder(std::string_view text, std::string_view name, std::string_view value) {
    // With the name "count" the marker is "{count}", so "{count} x" and "3" give "3 x".
    std::string marker;
    marker.reserve(name.size() + 2);
    marker.append(1, '{').append(name).append(1, '}');
    return engine::replace_all(text, marker, value);
}

}  // namespace pelko
