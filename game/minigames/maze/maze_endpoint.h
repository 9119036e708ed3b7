#pragma once
// A marker a scene author places to steer the start, the goal or the burst of a maze.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "game/minigames/maze/maze_types.h"

namespace pelko::maze {

struct MazeEndpoint {
    std::string node_name;                     ///< name of the marker node
    std::optional<std::string> endpoint_kind;  ///< "start", "goal" or "boom"; may be absent
    std::optional<engine::Vector2> cell;       ///< grid coordinates; may be absent
    /// The kind: `endpoint_kind` trimmed, else the node name in snake case without
    /// "_point" and "_wall".
    std::string kind() const;
};

/// The children of the hint root, in order; the root itself may be missing.
using MazeEndpointHints = std::vector<MazeEndpoint>;

/// The cell of the first hint of `kind`, clamped into a grid of side `size`; `fallback`
/// (also clamped) without a root, a matching hint or a usable cell.
MazeCell configured_endpoint_cell(const MazeEndpointHints* hints, const std::string& kind,
                                  MazeCell fallback, int size);

}  // namespace pelko::maze
