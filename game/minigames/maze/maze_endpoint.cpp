#include "game/minigames/maze/maze_endpoint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/strings.h"

namespace pelko::maze {

std::string MazeEndpoint::kind() const {
    if (endpoint_kind) {
        std::string k = engine::trim(*endpoint_kind);
        if (!k.empty()) return k;
    }
    std::string k = engine::to_snake_case(node_name);
    k = engine::replace_all(k, "_point", "");
    return engine::replace_all(k, "_wall", "");
}

MazeCell configured_endpoint_cell(const MazeEndpointHints* hints, const std::string& kind,
                                  MazeCell fallback, int size) {
    int hi = std::max(size - 1, 0);
    auto clamp_cell = [hi](MazeCell c) {
        return MazeCell{std::clamp(c.x, 0, hi), std::clamp(c.y, 0, hi)};
    };
    if (!hints) return clamp_cell(fallback);
    for (const MazeEndpoint& hint : *hints) {
        if (hint.kind() != kind) continue;
        if (!hint.cell) return clamp_cell(fallback);
        double x = hint.cell->x, y = hint.cell->y;
        if (!std::isfinite(x) || !std::isfinite(y) || x < 0.0 || y < 0.0)
            return clamp_cell(fallback);
        return {int(std::min(std::trunc(x), double(hi))), int(std::min(std::trunc(y), double(hi)))};
    }
    return clamp_cell(fallback);
}

}  // namespace pelko::maze
