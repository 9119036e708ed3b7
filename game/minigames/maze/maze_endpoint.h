#pragma once
// A marker a scene author places to steer the start, the goal or the burst of a maze.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/node.h"
#include "game/minigames/maze/maze_types.h"

namespace pelko::maze {

/// What one child of the hint root says.
struct MazeEndpointHint {
    std::string node_name;                     ///< name of the marker node
    std::optional<std::string> endpoint_kind;  ///< "start", "goal" or "boom"; may be absent
    std::optional<engine::Vector2> cell;       ///< grid coordinates; may be absent
    /// The kind: `endpoint_kind` trimmed, else the node name in snake case without
    /// "_point" and "_wall".
    std::string kind() const;
};

/// The children of the hint root, in order; the root itself may be missing.
using MazeEndpointHints = std::vector<MazeEndpointHint>;

/// The two values of a marker node, as the scene gives them.
struct MazeEndpointSettings {
    std::string endpoint_kind = "start";  ///< "start", "goal" or "boom"
    engine::Vector2 cell;                 ///< a Vector2 or a list of two numbers in the scene
};

/// The scene node type "MazeEndpoint": its position plays no part, only its two values.
class MazeEndpoint : public engine::Node {
  public:
    MazeEndpoint() = default;
    explicit MazeEndpoint(std::string name) : engine::Node(std::move(name)) {}
    MazeEndpointSettings settings;
    bool set_value(const std::string& key, const engine::Variant& value) override;
};

/// The hint of one child of the hint root: a MazeEndpoint's own values, else the node's
/// metadata `endpoint_kind` and `cell` (a Vector2 or a list of two numbers), else none.
MazeEndpointHint endpoint_hint_of(const engine::Node& node);

/// The cell of the first hint of `kind`, clamped into a grid of side `size`; `fallback`
/// (also clamped) without a root, a matching hint or a usable cell.
MazeCell configured_endpoint_cell(const MazeEndpointHints* hints, const std::string& kind,
                                  MazeCell fallback, int size);

}  // namespace pelko::maze
