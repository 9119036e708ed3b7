#pragma once
// Shared maze values: cells, the wall-mask grid and locked doors.
#include <compare>
#include <vector>

namespace pelko::maze {

/// A grid cell, x from the left, y from the top.
struct MazeCell {
    int x = 0;
    int y = 0;
    auto operator<=>(const MazeCell&) const = default;
};

/// Row-major n × n closed-wall sets: 1 up, 2 down, 4 left, 8 right.
using WallMask = std::vector<int>;

/// One direction of the fixed neighbour order.
struct MazeDir {
    int dx;
    int dy;
    int bit;
    int opposite;
};

/// Up, down, left, right: the order in which every search meets the neighbours.
inline constexpr MazeDir DIRS[4] = {{0, -1, 1, 2}, {0, 1, 2, 1}, {-1, 0, 4, 8}, {1, 0, 8, 4}};

/// A blocked passage of the solution path and the trigger that opens it.
struct LockedDoor {
    MazeCell a;             ///< start-side cell
    MazeCell b;             ///< the next cell of the solution path
    int trigger_index = 0;  ///< position in the trigger list
    bool operator==(const LockedDoor&) const = default;
};

}  // namespace pelko::maze
