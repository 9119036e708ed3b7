#pragma once
// LettersGame: the letter-tracing screen. One letter of the French or Albanian alphabet at a
// time, a faint picture of it under the tracing control; free fill at level 1, numbered guide
// points at level 2. A finished letter lights up and a card shows an animal whose name holds
// it. The screen stores nothing.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/gui/containers.h"
#include "engine/gui/controls.h"
#include "engine/scene/sequence.h"
#include "game/core/scene_paths.h"
#include "game/data/animal_gameplay_database.h"
#include "game/minigames/letters/letter_reward.h"
#include "game/minigames/letters/letter_trace_canvas.h"

namespace pelko::letters {

/// Scene-tunable values of the letters screen.
struct LettersGameSettings {
    bool reuse_scene_nodes = true;
    std::string editable_letter_shapes_path = "TraceCanvas/LetterTraceShapes";
    int start_level = 1;
    bool show_manual_trace_controls = false;
    bool auto_advance_after_success = false;
    bool auto_advance_random_letters = true;
    double success_auto_advance_delay = 0.78;  ///< seconds
};

/// A prepared reward: the match and its picture.
struct PreparedReward {
    LetterAnimalMatch match;
    std::shared_ptr<engine::Texture> texture;
};

class LettersGame : public engine::Control {
  public:
    static constexpr const char* LETTER_IMAGE_ROOT = "assets/Lettres";
    static constexpr const char* FALLBACK_MENU_PATH = scene_paths::TITLE_SCREEN;
    static constexpr double LETTER_REFERENCE_ALPHA_FILLING = 0.32;
    static constexpr double LETTER_REFERENCE_ALPHA_TRACING = 0.16;
    static constexpr double LETTER_REFERENCE_ALPHA_SUCCESS = 1.0;
    /// The letter picture and the tracing control share a box of these proportions, so the
    /// drawn letter and the checked path lie on each other.
    static constexpr double LETTER_BOX_WIDTH = 1224.0;
    static constexpr double LETTER_BOX_HEIGHT = 592.0;

    LettersGame();

    LettersGameSettings settings;

    const std::vector<std::string>& active_letters() const { return letters_; }
    int letter_index() const { return index_; }
    std::string current_letter() const;
    int current_level() const { return level_; }
    bool completion_in_progress() const { return completing_; }
    int letter_generation() const { return generation_; }
    const std::optional<PreparedReward>& letter_animal() const { return reward_; }
    std::string status_text() const;
    bool reward_visible() const;
    /// The content area of the layout and the letter box inside it.
    engine::Rect2 content_area() const { return content_; }
    engine::Rect2 letter_box() const { return letter_box_; }
    static engine::Rect2 letter_box_in(const engine::Rect2& content);
    LetterTraceCanvas* canvas() const { return canvas_.get(); }

    bool set_value(const std::string& key, const engine::Variant& value) override;

  protected:
    void _ready() override;

  private:
    friend struct LettersGameProbe;

    void build_ui();
    void layout_ui();
    void apply_texts();
    void refresh_alphabet();
    void update_letter();
    void previous_letter();
    void next_letter();
    void random_letter();
    void set_level(int level);
    void clear_trace();
    void toggle_trace();
    void validate_trace();
    void on_guide_point_hit(int number, int total);
    void on_trace_failed();
    void on_tutorial_finished();
    void on_locale_changed();
    void complete_letter_round();
    void prepare_letter_animal();
    void show_reward();
    void hide_reward();
    void set_reference_alpha(double a);
    double level_alpha() const;
    void show_level_prompt();
    void set_status(const std::string& text);
    void set_action_buttons_enabled(bool on);
    void update_level_buttons();
    void return_menu();
    std::string locale() const;
    std::string loc(const char* key, const char* fallback) const;
    std::shared_ptr<engine::Texture> letter_picture(const std::string& letter) const;
    std::vector<engine::Button*> action_buttons() const;

    static engine::Sequence success_sequence(LettersGame* self, int generation);

    engine::Random rng_;
    AnimalGameplayDatabase animals_;
    std::vector<std::string> letters_;
    int index_ = 0;
    int level_ = 1;
    bool completing_ = false;
    int generation_ = 0;
    std::optional<PreparedReward> reward_;
    std::map<std::string, std::string> last_animal_by_letter_;
    engine::Rect2 content_;
    engine::Rect2 letter_box_;

    engine::WeakRef<engine::ColorRect> background_;
    engine::WeakRef<engine::TextureRect> letter_image_;
    engine::WeakRef<LetterTraceCanvas> canvas_;
    engine::WeakRef<engine::Label> status_;
    engine::WeakRef<engine::Button> menu_, previous_, next_, random_, level_one_, level_two_,
        trace_, clear_, validate_;
    // The reward card is always the screen's own.
    engine::PanelContainer* card_ = nullptr;
    engine::RichTextLabel* card_name_ = nullptr;
    engine::TextureRect* card_image_ = nullptr;
    std::shared_ptr<engine::Tween> card_tween_;
};

}  // namespace pelko::letters
