#pragma once
// ShadowGame: the shadow-matching screen. A dark cave, the silhouette of one animal and two
// to four animal cards; the child drags the right card onto the silhouette. The screen binds
// the nodes of its scene (or builds its own interface when an essential one is missing), runs
// the rounds, the level, the hidden countdown with its vanishing silhouette, its own drag of
// the cards, the points under "shadows", and the pencil that opens the colouring game.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/variant.h"
#include "engine/gui/containers.h"
#include "engine/gui/controls.h"
#include "engine/gui/input_handler.h"
#include "engine/scene/run_counter.h"
#include "game/core/scene_paths.h"
#include "game/minigames/shadows/shadow_rules.h"

namespace engine {
class CanvasLayer;
class Tween;
}  // namespace engine

namespace pelko {
class AnimalChoiceCard;
}

namespace pelko::shadows {

class ShadowDropTarget;

/// One animal of a round with the picture loaded for it (full size for the target, at most
/// 384 px for a card).
struct ShadowChoiceEntry {
    engine::Dictionary entry;
    std::shared_ptr<engine::Texture> texture;
    std::string id() const;
    bool empty() const { return entry.size() == 0; }
};

class ShadowGame : public engine::Control, public engine::InputHandler {
  public:
    static constexpr const char* CHOICE_CARD_SCENE = scene_paths::ANIMAL_CHOICE_CARD;
    static constexpr engine::Vector2 CARD_SIZE{206, 154};
    static constexpr double CARD_GAP = 14.0;
    static constexpr double PANEL_SIDE_MARGIN = 16.0;
    static constexpr double PANEL_VERTICAL_MARGIN = 12.0;
    static constexpr double PANEL_BOTTOM_MARGIN = 20.0;
    /// Least space kept on each side when a narrow screen scales the card panel down.
    static constexpr double NARROW_SIDE_MARGIN = 12.0;
    /// On a phone held sideways the cards stand beside the shadow, below the top bar.
    static constexpr double BESIDE_TOP = 84.0;
    static constexpr double HIT_MARGIN = 24.0;
    static constexpr double DRAG_PREVIEW_SHADOW_SCALE = 0.9;
    static constexpr double DRAG_PREVIEW_POINTER_Y_RATIO = 0.66;
    static constexpr int CARD_PICTURE_SIDE = 384;

    ShadowGame();
    ~ShadowGame() override;

    ShadowSettings settings;
    bool set_value(const std::string& key, const engine::Variant& value) override;

    // Inspection: nothing in the game calls these.
    int debug_available_animal_count() const { return int(available_animals_.size()); }
    std::string debug_current_target_id() const { return current_target_.id(); }
    std::vector<std::string> debug_choice_ids() const;
    /// Answers exactly as a release over the silhouette does.
    void debug_submit_choice(const std::string& animal_id) { on_choice_selected(animal_id); }
    /// Writes the colouring request without leaving; true when it was written.
    bool debug_prepare_draw_target_request();

    int difficulty_level() const { return level_.difficulty_level; }
    int successful_rounds() const { return level_.successful_rounds; }
    double round_time_limit() const { return round_time_limit_; }
    double round_time_left() const { return round_time_left_; }
    bool round_locked() const { return round_locked_; }
    bool round_time_expired() const { return round_time_expired_; }
    bool shadow_flip_h() const { return shadow_flip_h_; }
    bool shadow_flip_v() const { return shadow_flip_v_; }
    /// The feedback line's key ("" for a plain text) and its shown text.
    const std::string& feedback_key() const { return feedback_key_; }
    std::string feedback_text() const;
    bool generated_interface() const { return generated_; }
    /// The cards dealt this round, in dealing order (weak: the row owns them).
    std::vector<AnimalChoiceCard*> choice_cards() const;
    /// The dragged picture, or null.
    engine::TextureRect* drag_preview() const;
    /// The card panel's scale on narrow screens (1 where the full panel fits).
    double panel_scale() const { return panel_scale_; }
    /// The silhouette's visible rectangle on screen.
    engine::Rect2 shadow_visible_global_rect() const;

  protected:
    void _ready() override;
    void _process(double delta) override;
    void _input(const engine::InputEvent& event) override;

  private:
    friend struct ShadowGameProbe;

    // Interface.
    void build_ui();
    void bind_ui_nodes();
    void build_generated_ui();
    void configure_scene_nodes();
    void ensure_drop_target();
    void ensure_success_outline();
    void rebuild_success_outline();
    void apply_button_style(engine::Button& button, engine::Vector2 min_size);
    void layout_tablet_ui();
    void apply_localized_texts();
    void set_feedback_key(const std::string& key, const std::string& fallback);
    void set_feedback(const std::string& text);
    void play_shadow_success_animation();
    void play_shadow_retry_animation();
    void stop_shadow_animations();
    void play_scene_music_playlist();
    void return_to_origin();
    void on_draw_target_pressed();
    bool prepare_draw_target_request(bool route);

    // Rounds.
    void load_animals();
    void start_round();
    ShadowChoiceEntry entry_with_texture(const engine::Dictionary& entry, bool full_size);
    void start_round_timer();
    void update_round_timer(double delta);
    void apply_vanishing(double scale, double alpha);
    void reset_shadow_vanishing_effect();
    void on_round_time_up();
    void on_choice_selected(const std::string& animal_id);
    void apply_round_time_penalty();
    void set_cards_disabled(bool disabled);

    // The game's own drag.
    bool begin_choice_drag(AnimalChoiceCard* card, engine::Vector2 pointer, int touch_index);
    void move_choice_drag(engine::Vector2 pointer);
    void finish_choice_drag(engine::Vector2 pointer);
    bool choice_drag_over_shadow() const;
    void clear_choice_drag_preview();
    AnimalChoiceCard* card_at(engine::Vector2 global) const;
    engine::Vector2 shadow_visible_size() const;
    engine::Vector2 drag_preview_size_for(const engine::Texture* picture) const;
    double drag_preview_lift() const;
    engine::Vector2 viewport_size() const;

    // Nodes from the scene or the generated interface: held weakly, the scene may free them.
    engine::WeakRef<engine::TextureRect> cave_background_;
    engine::WeakRef<engine::ColorRect> cave_darken_;
    engine::WeakRef<engine::Control> stage_;
    engine::WeakRef<engine::TextureRect> shadow_;
    engine::WeakRef<ShadowDropTarget> drop_target_;
    engine::WeakRef<engine::Control> success_outline_;
    engine::WeakRef<engine::Node> ui_layer_;
    engine::WeakRef<engine::Control> top_bar_;
    engine::WeakRef<engine::Control> choice_panel_;
    engine::WeakRef<engine::MarginContainer> choice_margin_;
    engine::WeakRef<engine::GridContainer> choice_row_;
    engine::WeakRef<engine::Label> feedback_label_;
    engine::WeakRef<engine::Button> back_button_;
    engine::WeakRef<engine::Button> draw_button_;
    engine::WeakRef<engine::ProgressBar> timer_bar_;
    bool generated_ = false;
    bool connected_ = false;

    engine::Random random_;
    std::vector<engine::Dictionary> available_animals_;
    ShadowChoiceEntry current_target_;
    std::vector<ShadowChoiceEntry> current_choices_;
    std::vector<engine::WeakRef<AnimalChoiceCard>> choice_cards_;
    ShadowLevel level_;
    bool round_locked_ = false;
    double round_time_limit_ = 0.0;
    double round_time_left_ = 0.0;
    bool round_time_expired_ = false;
    bool shadow_flip_h_ = false;
    bool shadow_flip_v_ = false;
    double shadow_scale_ = 1.0;
    double panel_scale_ = 1.0;

    engine::WeakRef<AnimalChoiceCard> dragging_card_;
    engine::WeakRef<engine::TextureRect> drag_preview_;
    engine::Vector2 drag_preview_anchor_;
    std::string drag_preview_animal_id_;
    int drag_touch_index_ = -1;
    bool dragging_ = false;

    std::string feedback_key_;
    std::string feedback_fallback_;

    std::shared_ptr<engine::Tween> shadow_tween_;
    std::shared_ptr<engine::Tween> outline_tween_;
    std::shared_ptr<engine::Tween> shake_tween_;
    engine::RunCounter next_round_runs_;
};

}  // namespace pelko::shadows
