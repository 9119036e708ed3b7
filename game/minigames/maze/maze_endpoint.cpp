/*
 * Turns the markers of a scene into cells of the maze grid. endpoint_hint_of reduces one node to a
 * plain MazeEndpointHint, and configured_endpoint_cell searches a list of those for the wanted
 * kind and brings the cell inside the grid. The field tables do the conversion from scene values,
 * for a MazeEndpoint's settings as well as for metadata on a plain node.
 */
#include "game/minigames/maze/maze_endpoint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/field_table.h"
#include "engine/core/strings.h"

namespace pelko::maze {

namespace {

const engine::FieldTable<MazeEndpointSettings> ENDPOINT_FIELDS{
    "MazeEndpoint",
    {{"endpoint_kind", &MazeEndpointSettings::endpoint_kind},
     {"cell", &MazeEndpointSettings::cell}}};
const engine::FieldTable<MazeEndpointSettings> CELL_FIELD{"MazeEndpoint",
                                                          {{"cell", &MazeEndpointSettings::cell}}};

}  // namespace

bool MazeEndpoint::set_value(const std::string& key, const engine::Variant& value) {
    if (ENDPOINT_FIELDS.apply(settings, key, value)) return true;
    return engine::Node::set_value(key, value);
}

MazeEndpointHint endpoint_hint_of(const engine::Node& node) {
    MazeEndpointHint hint;
    hint.node_name = node.get_name();
    // A typed marker fills both values even when the scene set neither, so its kind is then
    // "start" and its node name is not used.
    if (const auto* marker = dynamic_cast<const MazeEndpoint*>(&node)) {
        hint.endpoint_kind = marker->settings.endpoint_kind;
        hint.cell = marker->settings.cell;
        return hint;
    }
    // A plain node carries its values as metadata; a cell that is no pair of numbers warns
    // and counts as absent, so the fallback serves.
    if (node.has_meta("endpoint_kind"))
        hint.endpoint_kind = node.get_meta("endpoint_kind").as_string();
    if (node.has_meta("cell")) {
        MazeEndpointSettings read;
        if (CELL_FIELD.read(engine::Dictionary{{"cell", node.get_meta("cell")}}, read).clean())
            hint.cell = read.cell;
    }
    return hint;
}

std::string MazeEndpointHint::kind() const {
    if (endpoint_kind) {
        std::string k = engine::trim(*endpoint_kind);
        if (!k.empty()) return k;
    }
    // "BoomWall" becomes "boom_wall" and then "boom".
    std::string k = engine::to_snake_case(node_name);
    k = engine::replace_all(k, "_point", "");
    return engine::replace_all(k, "_wall", "");
}

MazeCell configured_endpoint_cell(const MazeEndpointHints* hints, const std::string& kind,
                                  MazeCell fallback, int size) {
    // A size of 0 still gives the valid range 0 to 0.
    int hi = std::max(size - 1, 0);
    auto clamp_cell = [hi](MazeCell c) {
        return MazeCell{std::clamp(c.x, 0, hi), std::clamp(c.y, 0, hi)};
    };
    if (!hints) return clamp_cell(fallback);
    for (const MazeEndpointHint& hint : *hints) {
        if (hint.kind() != kind) continue;
        // The first hint of the kind decides, even without a cell; later ones of the same kind are
        // not asked.
        if (!hint.cell) return clamp_cell(fallback);
        double x = hint.cell->x, y = hint.cell->y;
        if (!std::isfinite(x) || !std::isfinite(y) || x < 0.0 || y < 0.0)
            return clamp_cell(fallback);
        // Limited while still a double, since converting a huge value to int would be undefined.
        // In a grid of size 7, (9.8, 2.6) becomes (6, 2).
        return {int(std::min(std::trunc(x), double(hi))), int(std::min(std::trunc(y), double(hi)))};
    }
    return clamp_cell(fallback);
}

}  // namespace pelko::maze
