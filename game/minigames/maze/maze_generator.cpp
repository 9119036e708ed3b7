/*
 * Carves square mazes from a seed, picks the hardest of several candidates for a level, and
 * answers questions about walls, distances and solutions. A grid is a flat mask of closed walls
 * per cell, and carving clears bits until every cell is joined in one tree. For a level,
 * candidates are built from derived seeds and compared by a score that walks the shortest path
 * from the top-left cell to the bottom-right one. No state survives a call, so the same arguments
 * give the same maze. Grids passed in are checked for size before their cells are read.
 */
#include "game/minigames/maze/maze_generator.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>

#include "engine/core/random.h"

namespace pelko::maze {

namespace {

bool inside(int n, int x, int y) {
    return x >= 0 && y >= 0 && x < n && y < n;
}
// Row-major index. The cell must already be inside the grid, since a negative coordinate would
// turn into a huge size_t.
size_t idx(int n, MazeCell c) {
    return size_t(c.y) * size_t(n) + size_t(c.x);
}

// Clears the wall on both sides, because is_open reads only the bit of the cell being left;
// clearing one side would make a one-way passage.
void open_passage(int n, WallMask& cells, MazeCell c, const MazeDir& d) {
    cells[idx(n, c)] &= ~d.bit;
    cells[idx(n, {c.x + d.dx, c.y + d.dy})] &= ~d.opposite;
}

// One carving step of both generators: the unvisited neighbours of `c` in DIRS order, one of
// them drawn uniformly, opened and marked visited; none when `c` has no unvisited neighbour.
std::optional<MazeCell> carve_from(int n, WallMask& cells, std::vector<char>& visited, MazeCell c,
                                   engine::Random& rng) {
    int dirs[4], count = 0;
    for (int k = 0; k < 4; ++k) {
        int x = c.x + DIRS[k].dx, y = c.y + DIRS[k].dy;
        // The bounds test has to come first, as it guards the index into visited.
        if (inside(n, x, y) && !visited[idx(n, {x, y})]) dirs[count++] = k;
    }
    if (count == 0) return std::nullopt;
    const MazeDir& d = DIRS[dirs[rng.randi_range(0, count - 1)]];
    open_passage(n, cells, c, d);
    MazeCell next{c.x + d.dx, c.y + d.dy};
    visited[idx(n, next)] = 1;
    return next;
}

// Has the same upper bound as is_valid_grid, so a grid made with the clamped size passes that
// check.
int clamp_size(int size) {
    return std::clamp(size, 1, MazeGenerator::MAX_SIZE * 4);
}

// Score per junction, stepping up at levels 3 and 6: level 2 gives 6.0, level 3 gives 7.8 × 3 =
// 23.4, level 6 gives 13.2 × 5.7 = 75.24.
double level_weight_branches(int level) {
    if (level < 2) return 0.0;
    double base = 6.0 + 1.8 * (level - 2);
    if (level < 3) return base;
    if (level < 6) return base * 3.0;
    return base * 3.0 * 1.9;
}

}  // namespace

// Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
int round_half_up(double v) {
    return int(std::floor(v + 0.5));
}

bool MazeGenerator::is_valid_grid(int size, const WallMask& cells) {
    return size >= 1 && size <= MAX_SIZE * 4 && cells.size() == size_t(size) * size_t(size);
}

// Depth-first carving: it extends the newest cell until stuck, then backtracks, which favours long
// corridors. Each cell is entered once, so n² - 1 passages open (8 for a 3×3 maze) and exactly one
// route joins any two cells.
WallMask MazeGenerator::generate_maze(int size, int64_t seed_value) {
    int n = clamp_size(size);
    engine::Random rng{static_cast<uint64_t>(seed_value)};
    WallMask cells(size_t(n) * size_t(n), 15);
    std::vector<char> visited(cells.size(), 0);
    std::vector<MazeCell> stack{{0, 0}};
    visited[0] = 1;
    while (!stack.empty()) {
        std::optional<MazeCell> next = carve_from(n, cells, visited, stack.back(), rng);
        if (next)
            stack.push_back(*next);
        else
            stack.pop_back();
    }
    return cells;
}

// Grows from a random frontier cell instead of the newest one, so passages fork more often. The
// result is still a tree.
WallMask MazeGenerator::generate_branchy_maze(int size, int64_t seed_value) {
    int n = clamp_size(size);
    engine::Random rng{static_cast<uint64_t>(seed_value)};
    WallMask cells(size_t(n) * size_t(n), 15);
    std::vector<char> visited(cells.size(), 0);
    std::vector<MazeCell> frontier{{0, 0}};
    visited[0] = 1;
    while (!frontier.empty()) {
        // randi_range includes its upper end, hence the - 1. Erasing below keeps the frontier's
        // order, which decides the cell a later draw picks; another way of removing would change
        // the maze of a given seed.
        size_t pos = size_t(rng.randi_range(0, int64_t(frontier.size()) - 1));
        std::optional<MazeCell> next = carve_from(n, cells, visited, frontier[pos], rng);
        if (next)
            frontier.push_back(*next);
        else
            frontier.erase(frontier.begin() + std::ptrdiff_t(pos));
    }
    return cells;
}

WallMask MazeGenerator::generate_maze_for_level(int size, int64_t seed_value, int current_level,
                                                int attempts) {
    attempts = std::max(attempts, 1);
    auto make = [&](int64_t seed) {
        return current_level >= 3 ? generate_branchy_maze(size, seed) : generate_maze(size, seed);
    };
    // The generators clamp size themselves; scoring needs the same clamped value or the grid would
    // not match its size.
    int n = clamp_size(size);
    WallMask best = make(seed_value);
    double best_score = maze_difficulty_score(n, best, current_level);
    for (int k = 1; k < attempts; ++k) {
        // Attempt 0 uses the seed as given; later ones are offset by attempt and level, so k = 1
        // at level 3 adds 7919 + 314187 = 322106.
        int64_t seed = seed_value + 7919LL * k + 104729LL * current_level;
        WallMask candidate = make(seed);
        double score = maze_difficulty_score(n, candidate, current_level);
        // Strictly greater, so the earliest candidate wins a tie.
        if (score > best_score) {
            best_score = score;
            best = std::move(candidate);
        }
    }
    return best;
}

// A step over the border is never open, whatever the wall bit says, so callers can index the
// neighbour without another check.
bool MazeGenerator::is_open(int size, const WallMask& cells, MazeCell c, int dir) {
    if (!is_valid_grid(size, cells) || !inside(size, c.x, c.y) || dir < 0 || dir > 3) return false;
    const MazeDir& d = DIRS[dir];
    if (!inside(size, c.x + d.dx, c.y + d.dy)) return false;
    return (cells[idx(size, c)] & d.bit) == 0;
}

int MazeGenerator::open_degree(int size, const WallMask& cells, MazeCell c) {
    if (!is_valid_grid(size, cells) || !inside(size, c.x, c.y)) return 0;
    int v = cells[idx(size, c)], degree = 0;
    for (const MazeDir& d : DIRS)
        if ((v & d.bit) == 0) ++degree;
    return degree;
}

// A fully closed cell counts too, such as the only cell of a 1×1 maze.
bool MazeGenerator::is_dead_end(int size, const WallMask& cells, MazeCell c) {
    return inside(size, c.x, c.y) && open_degree(size, cells, c) <= 1;
}

int MazeGenerator::branch_cell_count(int size, const WallMask& cells) {
    if (!is_valid_grid(size, cells)) return 0;
    int count = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (open_degree(size, cells, {x, y}) >= 3) ++count;
    return count;
}

// Breadth-first distances in steps, with -1 for unreachable cells. An invalid grid gives an empty
// vector, while a start outside the grid gives all -1.
std::vector<int> MazeGenerator::distances_from(int size, const WallMask& cells, MazeCell from) {
    if (!is_valid_grid(size, cells)) return {};
    std::vector<int> dist(cells.size(), -1);
    if (!inside(size, from.x, from.y)) return dist;
    std::deque<MazeCell> queue{from};
    dist[idx(size, from)] = 0;
    while (!queue.empty()) {
        MazeCell c = queue.front();
        queue.pop_front();
        for (int k = 0; k < 4; ++k) {
            if (!is_open(size, cells, c, k)) continue;
            MazeCell nb{c.x + DIRS[k].dx, c.y + DIRS[k].dy};
            if (dist[idx(size, nb)] >= 0) continue;
            dist[idx(size, nb)] = dist[idx(size, c)] + 1;
            queue.push_back(nb);
        }
    }
    return dist;
}

std::vector<MazeCell> MazeGenerator::solution_path(int size, const WallMask& cells, MazeCell start,
                                                   MazeCell goal) {
    if (!is_valid_grid(size, cells) || !inside(size, start.x, start.y) ||
        !inside(size, goal.x, goal.y))
        return {};
    // -2 marks a cell not reached and -1 the start, which has no parent; the walk back from the
    // goal stops at that -1.
    std::vector<int> parent(cells.size(), -2);
    std::deque<MazeCell> queue{start};
    parent[idx(size, start)] = -1;
    while (!queue.empty()) {
        MazeCell c = queue.front();
        queue.pop_front();
        if (c == goal) break;
        for (int k = 0; k < 4; ++k) {
            if (!is_open(size, cells, c, k)) continue;
            MazeCell nb{c.x + DIRS[k].dx, c.y + DIRS[k].dy};
            if (parent[idx(size, nb)] != -2) continue;
            parent[idx(size, nb)] = int(idx(size, c));
            queue.push_back(nb);
        }
    }
    if (parent[idx(size, goal)] == -2) return {};
    std::vector<MazeCell> path;
    for (int i = int(idx(size, goal)); i >= 0; i = parent[size_t(i)])
        path.push_back({i % size, i / size});
    std::reverse(path.begin(), path.end());
    return path;
}

bool MazeGenerator::has_solution(int size, const WallMask& cells) {
    return !solution_path(size, cells, {0, 0}, {size - 1, size - 1}).empty();
}

bool MazeGenerator::debug_generate_many(int count) {
    for (int i = 0; i < count; ++i) {
        int n = SIZES[i % 7];
        if (!has_solution(n, generate_maze(n, 100 + i))) return false;
    }
    return true;
}

// Fewest junctions wanted, by tier (level + 1). For size 8, level 2 wants 3, levels 3 to 5 want
// max(6, 7) = 7, and level 6 upwards wants max(9, 12) = 12.
int MazeGenerator::target_branch_count_for_level(int size, int current_level) {
    int tier = current_level + 1;
    if (tier <= 2) return 0;
    int gentle = std::max(2, round_half_up(0.36 * size));
    if (tier == 3) return gentle;
    if (tier <= 6) return std::max(2 * gentle, round_half_up(0.86 * size));
    return std::max(3 * gentle, round_half_up(1.55 * size));
}

double MazeGenerator::off_solution_branch_score(int size, const WallMask& cells,
                                                const std::vector<MazeCell>& solution_path) {
    if (!is_valid_grid(size, cells)) return 0.0;
    std::vector<char> on_path(cells.size(), 0);
    for (MazeCell c : solution_path)
        if (inside(size, c.x, c.y)) on_path[idx(size, c)] = 1;
    std::vector<char> seen(cells.size(), 0);
    // Longest walk into a branch; exact on the trees the generators make, and bounded on any
    // other grid since no cell is entered twice.
    auto depth = [&](auto&& self, MazeCell c) -> int {
        seen[idx(size, c)] = 1;
        int best = 0;
        for (int k = 0; k < 4; ++k) {
            if (!is_open(size, cells, c, k)) continue;
            MazeCell nb{c.x + DIRS[k].dx, c.y + DIRS[k].dy};
            if (on_path[idx(size, nb)] || seen[idx(size, nb)]) continue;
            best = std::max(best, self(self, nb));
        }
        return 1 + best;
    };
    double score = 0.0;
    for (MazeCell c : solution_path) {
        if (!inside(size, c.x, c.y)) continue;
        for (int k = 0; k < 4; ++k) {
            if (!is_open(size, cells, c, k)) continue;
            MazeCell nb{c.x + DIRS[k].dx, c.y + DIRS[k].dy};
            if (on_path[idx(size, nb)]) continue;
            // Each branch is measured afresh, so on a grid with loops an earlier branch doesn't
            // shorten a later one.
            std::fill(seen.begin(), seen.end(), 0);
            // Only the longest walk counts: a branch 3 cells deep adds 1 + 0.35 × 3 = 2.05,
            // however many side twigs it has.
            score += 1.0 + 0.35 * depth(depth, nb);
        }
    }
    return score;
}

double MazeGenerator::maze_difficulty_score(int size, const WallMask& cells, int current_level) {
    std::vector<MazeCell> path = solution_path(size, cells, {0, 0}, {size - 1, size - 1});
    // Ranks an unsolvable grid below every solvable candidate.
    if (path.empty()) return -std::numeric_limits<double>::infinity();
    double p = double(path.size());
    int turns = 0;
    for (size_t i = 2; i < path.size(); ++i) {
        int dx0 = path[i - 1].x - path[i - 2].x, dy0 = path[i - 1].y - path[i - 2].y;
        int dx1 = path[i].x - path[i - 1].x, dy1 = path[i].y - path[i - 1].y;
        if (dx0 != dx1 || dy0 != dy1) ++turns;
    }
    double target = std::clamp(0.4 + 0.03 * current_level, 0.4, 0.82);
    // Peaks at 1 when the path fills the target share of the grid. At level 0, a 9-cell path in a
    // 5×5 maze fills 0.36 against 0.4, giving 0.96 and so 19.2 points.
    double coverage = 1.0 - std::abs(p / (double(size) * size) - target);
    double score = 8.0 * p + 6.0 * turns + 20.0 * coverage;
    if (current_level < 2) return score;
    int branches = branch_cell_count(size, cells);
    int dead_ends = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (is_dead_end(size, cells, {x, y})) ++dead_ends;
    double w_side = current_level >= 6 ? 2.8 * 2.2 : 2.8;
    // Each missing junction costs 90 points; junctions beyond the target cost nothing and still
    // earn their weight.
    int shortfall = std::max(target_branch_count_for_level(size, current_level) - branches, 0);
    return score + level_weight_branches(current_level) * branches + 2.2 * dead_ends +
           w_side * off_solution_branch_score(size, cells, path) - 90.0 * shortfall;
}

int MazeGenerator::maze_size_for_level(int level, const MazeDifficultySettings& settings) {
    level = std::max(level, 0);
    int64_t side = level <= 6 ? SIZES[level] : SIZES[6];
    // Past level 6 the side grows by one every so many levels: with 2, level 9 adds (9 - 6) / 2 =
    // 1. Zero or less turns growth off.
    if (level >= 7 && settings.maze_extra_size_every_levels > 0)
        side += (level - 6) / settings.maze_extra_size_every_levels;
    return int(std::clamp<int64_t>(side, MIN_SIZE, MAX_SIZE));
}

int MazeGenerator::seed_attempts_for_level(int level, const MazeDifficultySettings& settings) {
    level = std::max(level, 0);
    int64_t max = settings.maze_seed_attempts_max;
    int64_t extra = 3LL * std::max(level - 1, 0);
    if (level >= 3) extra += max / 2;
    if (level >= 6) extra += int64_t(double(max) * 0.45) + 12LL * (level - 6);
    int64_t count = int64_t(settings.maze_seed_attempts_base) +
                    int64_t(settings.maze_seed_attempts_per_level) * level + extra;
    // With base 4, 2 per level and max 40, level 3 gives 4 + 6 + 26 = 36, while level 6 reaches 69
    // and is cut to 40. The outer max keeps one attempt even when the cap is zero or negative.
    return int(std::max<int64_t>(1, std::min(count, max)));
}

}  // namespace pelko::maze
