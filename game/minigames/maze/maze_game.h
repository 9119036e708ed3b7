#pragma once
// MazeGame: the maze screen. It deals one generated maze after another at an adaptive level;
// the child traces a powder trail from the red start to the green goal, and a solved maze
// burns as a fuse that ends in a "PAF" burst before the next one. A hidden round timer turns
// each solved maze into points under "maze" and lowers the level when its time runs out.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/gui/controls.h"
#include "engine/scene/run_counter.h"
#include "engine/scene/sequence.h"
#include "game/core/scene_paths.h"
#include "game/minigames/maze/maze_board_drawing.h"
#include "game/minigames/maze/maze_layout.h"
#include "game/minigames/maze/maze_trace_checker.h"
#include "game/ui/frame_pace.h"
#include "game/ui/minigame_timing_bar.h"

namespace pelko::maze {

/// Scene-tunable values of the maze screen.
struct MazeGameSettings {
    bool reuse_scene_nodes = true;           ///< bind nodes placed in the scene first
    bool auto_validate_trace = true;         ///< reaching the goal completes at once
    bool draw_validate_button = false;       ///< show a validate button
    bool auto_advance_after_success = true;  ///< the next maze comes by itself
    double auto_advance_delay = 0.35;        ///< seconds after the burst
    std::string editable_endpoint_root_path = "MazeBoard/EditableHints";
    bool score_bar_enabled = true;                ///< use the round timer at all
    double score_round_time_base = 18.0;          ///< seconds
    double score_round_time_per_maze_cell = 1.6;  ///< seconds per cell
};

class MazeGame : public engine::Control {
  public:
    static constexpr int FAST_TIMER_START_TIER = 6;
    static constexpr double FAST_TIMER_INITIAL_MULTIPLIER = 0.78;
    static constexpr double FAST_TIMER_STEP = 0.06;
    static constexpr double FAST_TIMER_MIN_MULTIPLIER = 0.48;
    static constexpr double FUSE_BURN_DURATION = 0.92;  ///< seconds
    static constexpr double BOOM_DURATION = 0.42;       ///< seconds
    static constexpr const char* FALLBACK_MENU_PATH = scene_paths::TITLE_SCREEN;
    static constexpr const char* HAND_PICTURE = "assets/items/Hand1.png";
    static constexpr const char* SCORE_ID = "maze";

    MazeGame();

    MazeGameSettings settings;
    MazeDifficultySettings difficulty;

    /// Round time of a maze: (base + n² × per cell) × the fast-timer multiplier of its tier.
    double maze_score_round_time(int level) const;
    static double maze_timer_duration_multiplier(int tier);

    /// Level of the next maze.
    int level() const { return level_; }
    const MazeLayout& maze() const { return trace_.maze(); }
    const MazeTraceChecker& trace() const { return trace_; }
    const std::string& status_text() const { return trace_.status_text(); }
    double burn_progress() const { return burn_progress_; }
    bool trace_burning() const { return trace_.trace_burning(); }
    double boom_alpha() const { return boom_alpha_; }
    /// Offset of the board's drawing while the burst shakes it.
    engine::Vector2 shake_offset() const { return shake_; }
    /// Mazes started since the screen opened.
    int mazes_started() const { return mazes_started_; }
    /// The state one drawing pass of the board reads.
    MazeBoardView board_view() const;

    bool set_value(const std::string& key, const engine::Variant& value) override;

  protected:
    void _ready() override;
    void _process(double delta) override;

  private:
    friend struct MazeGameProbe;

    void build_ui();
    void layout_ui();
    void apply_texts();
    void new_maze();
    void on_completed();
    void on_timed_out();
    void on_board_input(const engine::InputEvent& e);
    void draw_layer(engine::Control* on, void (*draw)(ui::ShapePainter&, const MazeBoardView&));
    void return_menu();
    MinigameTimingBar* score_bar() const;
    bool timer_on() const { return settings.score_bar_enabled && score_bar(); }
    std::string loc(const std::string& key) const;
    std::string return_button_text() const;
    MazeEndpointHints endpoint_hints(bool* found) const;
    void set_buttons_enabled(bool on);
    engine::Vector2 viewport_size() const;

    static engine::Sequence play_success(MazeGame* self, engine::RunToken run);

    engine::Random rng_;
    engine::RunCounter runs_;
    MazeTraceChecker trace_;
    int level_ = 0;
    int mazes_started_ = 0;
    bool scored_ = false;  ///< this maze already counted its score and level
    double burn_progress_ = -1.0;
    std::optional<engine::Vector2> boom_point_;
    double boom_radius_ = 0.0;
    double boom_alpha_ = 0.0;
    engine::Vector2 shake_;
    double clock_ = 0.0;
    std::shared_ptr<const engine::Texture> hand_;

    engine::WeakRef<engine::ColorRect> background_;
    engine::WeakRef<engine::Control> board_;
    /// Over the board, its size: the start hint alone, so that its pulse redraws only itself.
    engine::WeakRef<engine::Control> hint_;
    bool hint_shown_ = false;
    ui::FramePace hint_pace_;
    engine::WeakRef<engine::Button> menu_button_;
    engine::WeakRef<engine::Button> validate_button_;
    engine::WeakRef<engine::Button> next_button_;
    engine::WeakRef<engine::Label> status_label_;
    engine::WeakRef<MinigameTimingBar> score_bar_;
};

}  // namespace pelko::maze
