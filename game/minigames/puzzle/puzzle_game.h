#pragma once
// PuzzleGame: the picture puzzle screen. Its scene is the root only; the top bar (menu,
// status, next), the piece-count selector, the board and the tray are made here and laid out
// side by side on wide windows, stacked otherwise. Each round picks a theme and a picture,
// the composer makes the puzzle picture and every piece shows one region of it; the child
// drags pieces from the tray onto their cells until "Bravo !".
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/variant.h"
#include "engine/gui/controls.h"
#include "engine/gui/input_handler.h"
#include "game/minigames/puzzle/puzzle_board.h"
#include "game/minigames/puzzle/puzzle_picture_composer.h"
#include "game/minigames/puzzle/puzzle_round_flow.h"
#include "game/minigames/puzzle/puzzle_status.h"
#include "game/minigames/puzzle/puzzle_themes.h"

namespace pelko {
class MinigameTimingBar;
}

namespace pelko::puzzle {

/// Tuning values of the puzzle's root (a scene may override each).
struct PuzzleGameSettings {
    bool score_bar_enabled = false;
    double score_round_time_base = 22.0;
    double score_round_time_per_piece = 4.0;
    double restart_button_cooldown = 0.18;
    bool auto_advance_after_completion = false;
    double auto_advance_delay = 0.86;
    int mobile_max_grid_step = 7;
    std::string puzzle_theme_override = "auto";
    bool puzzle_board_reference_enabled = false;
    double puzzle_background_hint_alpha = 0.0;
    bool force_tablet_profile = false;
};

/// Where the layout puts the board and the tray.
struct PuzzleLayout {
    bool side_by_side = false;
    engine::Rect2 board;
    engine::Rect2 tray;
    double selector_width = 0.0;
    double selector_x = 0.0;
    double status_width = 0.0;
    /// On a phone the status line has no room between the buttons: it gets a row of its own
    /// under the piece selector, and the board and tray move down.
    bool status_row = false;
};
/// The layout for a window size.
PuzzleLayout puzzle_layout_for(engine::Vector2 window);

/// The board square: cream, the optional reference picture, the frame and the cells.
class PuzzleBoardView : public engine::Control {
  public:
    PuzzleBoardView();
    int columns = 2;
    int rows = 2;
    std::shared_ptr<const engine::Texture> reference;
    double reference_alpha = 0.0;

  protected:
    void _draw() override;
};

class PuzzleGame : public engine::Control, public engine::InputHandler {
  public:
    PuzzleGame();
    ~PuzzleGame() override;

    PuzzleGameSettings settings;
    bool set_value(const std::string& key, const engine::Variant& value) override;

    const PuzzleBoard& board() const { return board_; }
    const PuzzleRoundFlow& flow() const { return flow_; }
    const engine::Dictionary& source_item() const { return source_item_; }
    const std::string& current_theme_id() const { return current_puzzle_theme_id_; }
    std::string status_text() const;
    const std::string& status_key() const { return status_key_; }
    const PuzzleLayout& layout() const { return layout_; }
    /// The piece controls by piece index (weak: the screen owns them).
    engine::TextureRect* piece_control(int piece) const;
    /// The pointer holding the dragged piece: -1 the mouse, a finger index, -2 none.
    int drag_pointer() const { return drag_pointer_; }
    MinigameTimingBar* score_bar() const { return score_bar_.get(); }

  protected:
    void _ready() override;
    void _process(double delta) override;
    void _input(const engine::InputEvent& event) override;

  private:
    friend struct PuzzleGameProbe;

    void build_ui();
    void layout_ui();
    void apply_localized_texts();
    void update_piece_count_controls();
    void set_status(const std::string& text);
    void set_status_key(const PuzzleStatusText& status);
    void return_menu();
    int max_grid_step_index() const;
    bool mobile_profile() const;

    void request_new_puzzle(bool force);
    void run_pending_new_puzzle();
    void start_restart_cooldown();
    void start_new_puzzle();
    void change_grid_step(int delta);
    void resplit_current_puzzle();
    bool load_source_picture(engine::Image& out);
    void rebuild_current_split(const engine::Image& picture, const std::string& path);
    void clear_current_pieces();
    void relayout_pieces();
    void sync_piece_controls();
    int piece_at(engine::Vector2 global) const;
    void begin_piece_drag(int piece, engine::Vector2 pointer, int pointer_id);
    void finish_piece_drag();
    void after_drop(const PuzzleDropOutcome& outcome);
    void schedule_auto_advance(int64_t serial);
    void on_score_bar_timed_out();

    // Controls made here, owned as children and never freed apart.
    engine::ColorRect* background_ = nullptr;
    engine::Button* menu_button_ = nullptr;
    engine::Button* next_button_ = nullptr;
    engine::Button* fewer_button_ = nullptr;
    engine::Label* count_label_ = nullptr;
    engine::Button* more_button_ = nullptr;
    engine::Label* status_label_ = nullptr;
    PuzzleBoardView* board_view_ = nullptr;
    engine::Control* tray_ = nullptr;
    engine::Control* pieces_layer_ = nullptr;
    engine::WeakRef<MinigameTimingBar> score_bar_;
    std::vector<engine::WeakRef<engine::TextureRect>> piece_controls_;

    engine::Random random_;
    PuzzleBoard board_;
    PuzzleRoundFlow flow_;
    std::unique_ptr<PuzzleThemePicker> themes_;
    std::unique_ptr<PuzzlePictureComposer> composer_;
    PuzzleLayout layout_;
    std::shared_ptr<engine::Texture> source_texture_;
    engine::Dictionary source_item_;
    std::string current_puzzle_theme_id_;
    std::string current_background_path_;
    std::string status_key_;
    std::string status_fallback_;
    int drag_pointer_ = -2;
};

}  // namespace pelko::puzzle
