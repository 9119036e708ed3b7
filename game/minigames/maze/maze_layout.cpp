/*
 * Turns a level and a seed into a playable maze: it picks the grid, places start and goal, then
 * closes passages on the solution path and looks for a trigger cell for each. The order matters,
 * because the endpoints are searched for in the finished grid and the doors are placed on the path
 * between the finished endpoints. Until it is stored as a pair of cells, a door is an index `i`
 * into that path, meaning the passage from `path[i - 1]` to `path[i]`. Door placement and trigger
 * choice share one breadth-first search that treats the chosen doors as walls.
 */
#include "game/minigames/maze/maze_layout.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

#include "engine/core/math.h"

namespace pelko::maze {

namespace {

// Matches the passage in both directions, as the search may meet a door from either side. Each
// index must lie between 1 and `path.size() - 1`, since the cell before it is read too.
bool blocked_by(const std::vector<MazeCell>& path, const std::vector<int>& doors, MazeCell c,
                MazeCell nb) {
    for (int i : doors) {
        MazeCell a = path[size_t(i - 1)], b = path[size_t(i)];
        if ((a == c && b == nb) || (a == nb && b == c)) return true;
    }
    return false;
}

bool contains(const std::vector<MazeCell>& cells, MazeCell c) {
    return std::find(cells.begin(), cells.end(), c) != cells.end();
}

}  // namespace

MazeLayout MazeLayout::new_maze(int level, int64_t seed, const MazeDifficultySettings& settings,
                                const MazeEndpointHints* hints) {
    MazeLayout m;
    m.level = std::max(level, 0);
    m.size = MazeGenerator::maze_size_for_level(m.level, settings);
    m.cells = MazeGenerator::generate_maze_for_level(
        m.size, seed, m.level, MazeGenerator::seed_attempts_for_level(m.level, settings));
    m.select_endpoints(settings, hints);
    m.setup_level_challenges();
    return m;
}

// In a maze without loops two sweeps find a longest path: the dead end farthest from any cell is
// one end of it, and the dead end farthest from that one is the other. The start hint then only
// seeds the first sweep, and the goal hint has no effect.
void MazeLayout::select_endpoints(const MazeDifficultySettings& settings,
                                  const MazeEndpointHints* hints) {
    const int n = size;
    MazeCell hint_start = configured_endpoint_cell(hints, "start", {0, 0}, n);
    start_endpoint_cell = hint_start;
    exit_cell = configured_endpoint_cell(hints, "goal", {n - 1, n - 1}, n);
    if (settings.choose_dead_end_endpoints && MazeGenerator::is_valid_grid(n, cells)) {
        std::vector<MazeCell> dead_ends;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                if (MazeGenerator::is_dead_end(n, cells, {x, y})) dead_ends.push_back({x, y});
        if (dead_ends.size() >= 2) {
            auto farthest = [&](MazeCell from) {
                std::vector<int> dist = MazeGenerator::distances_from(n, cells, from);
                MazeCell best = dead_ends.front();
                int best_d = -1;
                for (MazeCell c : dead_ends) {
                    int d = dist[size_t(c.y) * size_t(n) + size_t(c.x)];
                    // Strictly greater, so the first dead end in row order wins a tie, and an
                    // unreachable one at -1 does not replace the current best.
                    if (d > best_d) {
                        best_d = d;
                        best = c;
                    }
                }
                return best;
            };
            MazeCell a = farthest(hint_start);
            MazeCell b = farthest(a);
            if (!(a == b)) {
                start_endpoint_cell = a;
                exit_cell = b;
            }
        }
    }
    // A start hinted at the far corner would otherwise take the goal's place.
    if (exit_cell == start_endpoint_cell)
        exit_cell =
            start_endpoint_cell == MazeCell{n - 1, n - 1} ? MazeCell{0, 0} : MazeCell{n - 1, n - 1};
}

std::vector<MazeCell> MazeLayout::solution() const {
    return MazeGenerator::solution_path(size, cells, start_endpoint_cell, exit_cell);
}

std::vector<MazeCell> MazeLayout::reachable_without_doors(const std::vector<MazeCell>& path,
                                                          const std::vector<int>& doors) const {
    std::vector<MazeCell> order;
    if (!MazeGenerator::is_valid_grid(size, cells)) return order;
    std::vector<char> seen(cells.size(), 0);
    std::deque<MazeCell> queue{start_endpoint_cell};
    seen[size_t(start_endpoint_cell.y) * size_t(size) + size_t(start_endpoint_cell.x)] = 1;
    while (!queue.empty()) {
        MazeCell c = queue.front();
        queue.pop_front();
        order.push_back(c);
        for (int k = 0; k < 4; ++k) {
            if (!MazeGenerator::is_open(size, cells, c, k)) continue;
            MazeCell nb{c.x + DIRS[k].dx, c.y + DIRS[k].dy};
            size_t i = size_t(nb.y) * size_t(size) + size_t(nb.x);
            if (seen[i] || blocked_by(path, doors, c, nb)) continue;
            // Marked when queued rather than when visited, so a cell cannot enter the queue twice.
            seen[i] = 1;
            queue.push_back(nb);
        }
    }
    return order;
}

// Counts dead ends off the path that can be reached while every door in `doors` is still closed,
// so a trigger there is usable before the first door opens.
int MazeLayout::trigger_candidate_count(const std::vector<MazeCell>& path,
                                        const std::vector<int>& doors) const {
    int count = 0;
    for (MazeCell c : reachable_without_doors(path, doors)) {
        if (!MazeGenerator::is_dead_end(size, cells, c) || contains(path, c)) continue;
        if (c == start_endpoint_cell || c == exit_cell) continue;
        bool door_cell = false;
        for (int i : doors) door_cell |= path[size_t(i - 1)] == c || path[size_t(i)] == c;
        if (!door_cell) ++count;
    }
    return count;
}

std::vector<int> MazeLayout::door_indices_for_path(const std::vector<MazeCell>& path,
                                                   int wanted) const {
    const int l = int(path.size());
    // A door needs a cell before it and the goal after it.
    if (l < 4) return {};
    if (wanted < 2 || l < 8) {
        // Aims at about two thirds of the way. For 10 cells, 0.66 * 9 = 5.94 rounds to 6, so
        // positions 6 to 8 are tried first, then 5 down to 2. The bounds keep the door off the
        // first passage and off the one into the goal.
        int p = engine::clamp_safe(round_half_up(0.66 * (l - 1)), 2, l - 2);
        for (int i = p; i <= l - 2; ++i)
            if (trigger_candidate_count(path, {i}) >= 1) return {i};
        for (int i = p - 1; i >= 2; --i)
            if (trigger_candidate_count(path, {i}) >= 1) return {i};
        // No position has a trigger cell; the preferred one is returned anyway, and
        // setup_level_challenges() leaves out a door it finds no trigger for.
        return {p};
    }
    // For 10 cells the targets are 5 and 7, tried as {5, 7}, {5, 8} and {6, 8}. The doors stay at
    // least two steps apart, so they do not share a path cell. Capping `f` at `l - 4` leaves room
    // for that gap before `l - 2`.
    int f = engine::clamp_safe(round_half_up(0.56 * (l - 1)), 3, l - 4);
    int s = engine::clamp_safe(round_half_up(0.82 * (l - 1)), f + 2, l - 2);
    for (int i = f; i <= l - 4; ++i)
        for (int j = std::max(i + 2, s); j <= l - 2; ++j)
            if (trigger_candidate_count(path, {i, j}) >= 2) return {i, j};
    for (int i = std::max(3, l - 5); i >= 3; --i)
        if (trigger_candidate_count(path, {i, l - 2}) >= 2) return {i, l - 2};
    return {f, s};
}

// Needs the endpoints in place, since the doors lie on the path between them. Level 4 (tier 5)
// asks for one door, higher levels for two.
void MazeLayout::setup_level_challenges() {
    trigger_cells.clear();
    locked_doors.clear();
    if (tier() < 5) return;
    std::vector<MazeCell> path = solution();
    const int l = int(path.size());
    if (l < 6) return;
    std::vector<int> doors = door_indices_for_path(path, tier() >= 6 ? 2 : 1);
    // Searched with all the chosen doors closed, so no trigger ends up behind a door, not even
    // behind the other one.
    std::vector<MazeCell> reachable = reachable_without_doors(path, doors);
    std::vector<MazeCell> reserved{start_endpoint_cell, exit_cell};
    for (int i : doors) {
        reserved.push_back(path[size_t(i - 1)]);
        reserved.push_back(path[size_t(i)]);
    }
    for (int i : doors) {
        MazeCell a = path[size_t(i - 1)];
        int best_score = -1;
        MazeCell best{};
        for (MazeCell c : reachable) {
            if (!MazeGenerator::is_dead_end(size, cells, c) || contains(path, c) ||
                contains(reserved, c))
                continue;
            // Favours triggers far from their door, measured in columns plus rows. A cell at (1,
            // 2) for a door cell at (4, 6) gets 3 + 4, plus twice its open degree.
            int score = std::abs(c.x - a.x) + std::abs(c.y - a.y) +
                        2 * MazeGenerator::open_degree(size, cells, c);
            if (score > best_score) {
                best_score = score;
                best = c;
            }
        }
        // Scores are not negative, so -1 means no cell was free. The door is dropped rather than
        // locked without a way to open it.
        if (best_score < 0) continue;
        trigger_cells.push_back(best);
        // Reserved so that the next door gets a trigger of its own.
        reserved.push_back(best);
        locked_doors.push_back({a, path[size_t(i)], int(trigger_cells.size()) - 1});
    }
}

int MazeLayout::current_branch_cell_count() const {
    return MazeGenerator::branch_cell_count(size, cells);
}

int MazeLayout::current_target_branch_count() const {
    return MazeGenerator::target_branch_count_for_level(size, level);
}

}  // namespace pelko::maze
