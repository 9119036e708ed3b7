#pragma once
// The maze screen in a headless tree: the built resources, a private user folder, the real
// services when asked for, synthetic touches on the board and a probe into the screen's level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/posix_file_system.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_loader.h"
#include "game/app/app_frame.h"
#include "game/app/node_types.h"
#include "game/core/pelko_texture_cache.h"
#include "game/core/save_game.h"
#include "game/minigames/maze/maze_game.h"
#include "support/game_screen_fixture.h"
#include "support/scene_wait.h"
#include "support/temp_folder.h"
#include "tests/engine/gui/gui_fixture.h"

namespace pelko::maze {
// Sets the level of the next maze as the screen's own play would have left it.
struct MazeGameProbe {
    static void set_level_and_restart(MazeGame& g, int level) {
        g.level_ = level;
        g.new_maze();
    }
    static void press_next(MazeGame& g) { g.new_maze(); }
    /// Board events straight to the trace, for tests that hold a window instead of a viewport.
    static void press(MazeGame& g, engine::Vector2 local) { g.trace_.press(local); }
    static void drag(MazeGame& g, engine::Vector2 local) { g.trace_.drag(local); }
    static void release(MazeGame& g) { g.trace_.release(); }
};
}  // namespace pelko::maze

namespace pelko_test {

struct MazeGameFixture : GameScreenFixture {
    /// The screen over an empty root (no scene nodes), without services.
    pelko::maze::MazeGame* bare(engine::Vector2 size = {1280, 720}) {
        gui.viewport.set_size(size);
        auto* g = gui.add<pelko::maze::MazeGame>();
        frames(2);
        return g;
    }
    /// The scene file as the current scene.
    pelko::maze::MazeGame* scene(engine::Vector2 size = {1280, 720}) {
        gui.viewport.set_size(size);
        auto packed = engine::SceneLoader::load(pelko::scene_paths::MAZE);
        EXPECT_TRUE(packed);
        if (!packed) return nullptr;
        gui.tree.change_scene_to_node(packed->instantiate());
        frames(2);
        return dynamic_cast<pelko::maze::MazeGame*>(gui.tree.get_current_scene());
    }

    /// Runs frames until `pred` holds (real time passes, for background loads).
    template <class P>
    bool frames_until(P pred, int max_frames = -1) {
        return wait_until(
            gui.tree, pred, [&] { gui.frame(); }, max_frames);
    }

    static engine::Vector2 board_to_screen(pelko::maze::MazeGame& g, engine::Vector2 local) {
        auto* board = dynamic_cast<engine::Control*>(g.find_child("MazeBoard"));
        return board ? board->get_global_rect().position + local : local;
    }
    /// Drags one finger along the maze's solution, a few steps per cell, then lifts it.
    void trace_solution(pelko::maze::MazeGame& g, bool lift = true) {
        const auto path = g.maze().solution();
        ASSERT_GE(path.size(), 2u);
        const auto& m = g.trace().metrics();
        engine::Vector2 at = board_to_screen(g, m.cell_center(path.front()));
        gui.touch(0, at, true);
        for (size_t i = 1; i < path.size(); ++i) {
            const engine::Vector2 a = board_to_screen(g, m.cell_center(path[i - 1]));
            const engine::Vector2 b = board_to_screen(g, m.cell_center(path[i]));
            for (int s = 1; s <= 4; ++s) {
                at = a + (b - a) * (s / 4.0);
                gui.drag(0, at);
            }
        }
        if (lift) gui.touch(0, at, false);
    }
    /// Taps the centre of a control.
    void tap_center(engine::Control& c) {
        gui.layout();
        const engine::Rect2 r = c.get_global_rect();
        gui.tap(r.position + r.size * 0.5);
        gui.frame();
    }
    static int64_t maze_points() {
        return pelko::SaveGame::get_minigame_score("maze").get("points").as_int(0);
    }
};

}  // namespace pelko_test
