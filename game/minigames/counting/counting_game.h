#pragma once
// CountingGame: one to ten copies of an animal fly out of the magician's hat into a figure;
// the child may tap them to number them (two hands beside the stage raise as many fingers)
// and answers with one of three number buttons. Net right answers choose the range of counts;
// a hidden round timer turns quick right answers into points under "counting".
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/variant.h"
#include "engine/gui/control.h"
#include "engine/image/image.h"
#include "engine/scene/run_counter.h"
#include "engine/scene/sequence.h"
#include "game/data/animal_gameplay_database.h"
#include "game/minigames/counting/counting_rules.h"

namespace engine {
class Button;
class GridContainer;
class Label;
}  // namespace engine

namespace pelko {
class CountingAnimal;
class CountingHand;
class CountingResultPopup;
class MinigameTimingBar;
class NumberButton;
}  // namespace pelko

namespace pelko::counting {

inline constexpr double ANIMAL_ARRIVAL_STAGGER = 0.16;
inline constexpr double ANIMAL_ARRIVAL_DURATION = 0.44;
inline constexpr double ANIMAL_SUCCESS_POP_DURATION = 0.16;
inline constexpr double ANIMAL_EXIT_DURATION = 0.58;
inline constexpr double ANIMAL_EXIT_STAGGER = 0.075;
inline constexpr double NEXT_ROUND_DELAY = 0.28;
inline constexpr int64_t COUNTING_SLOW_POINTS = 0;
inline constexpr double COUNTING_WRONG_ANSWER_TIME_PENALTY = 0.0;
inline constexpr const char* SCORE_ID = "counting";

/// Tuning of the hidden round timer, read from the scene.
struct CountingSettings {
    bool score_bar_enabled = true;
    double score_round_time_base = 8.0;
    double score_round_time_per_animal = 1.2;
};

class CountingGame : public engine::Control {
  public:
    CountingGame();

    CountingSettings settings;
    bool set_value(const std::string& key, const engine::Variant& value) override;

    /// Replaces the time-based seed of the game's random generator.
    void seed_random(uint32_t seed) { rng_.seed(seed); }

    /// The pool: one record per usable animal (id, title, translation key, picture path).
    engine::Array get_valid_animals();
    /// Deals a new round; the answers stay locked until the animals have landed.
    void start_round();
    /// Takes an answer (every answer button is connected to it).
    void on_number_pressed(int number);
    /// The pencil: hands the round's animal to the colouring game.
    void on_draw_current_pressed();
    /// The menu button: back to where the game was opened from.
    void on_menu_pressed();

    int current_count() const { return current_count_; }
    int current_level() const { return level_.level; }
    int min_number() const { return level_.min_number; }
    int max_number() const { return level_.max_number; }
    int success_count() const { return success_count_; }
    int counted_animals() const { return counted_animals_; }
    bool counting_round_open() const { return round_open_; }
    bool animals_arriving() const { return arriving_; }
    int round_serial() const { return round_serial_; }
    const std::string& current_animal_id() const { return current_animal_id_; }
    const std::string& current_animal_name() const { return current_animal_name_; }
    const engine::Dictionary& current_animal_data() const { return current_animal_data_; }

    std::vector<CountingAnimal*> animal_tiles() const;
    std::vector<NumberButton*> number_buttons() const;
    MinigameTimingBar* score_bar() const { return score_bar_.get(); }
    CountingHand* left_hand() const { return left_hand_.get(); }
    /// Colour of the backdrop (picture and veil) over a screen rectangle; none without one.
    std::optional<engine::Color> backdrop_color_at(const engine::Rect2& global);
    CountingHand* right_hand() const { return right_hand_.get(); }
    engine::Button* draw_button() const { return draw_button_.get(); }
    /// The magic point in the stage's coordinates.
    engine::Vector2 magic_point() const;
    /// Size the tiles are placed for.
    engine::Vector2 stage_size() const;

  protected:
    void _ready() override;
    void _process(double delta) override;

  private:
    friend struct CountingGameProbe;
    friend engine::Sequence arrival_sequence(CountingGame* self, engine::RunToken run);
    friend engine::Sequence success_sequence(CountingGame* self, engine::RunToken run);
    friend engine::Sequence relayout_sequence(CountingGame* self);

    engine::Control* stage() const;
    engine::Control* animal_area() const;
    engine::GridContainer* answer_grid() const;
    CountingResultPopup* result_popup() const;
    bool result_visible() const;

    void make_draw_button();
    void make_score_bar();
    void make_hands();
    void style_menu_button();
    void apply_localized_texts();
    void update_difficulty();
    engine::Dictionary pick_animal();
    void spawn_animals(const engine::Dictionary& record, int count);
    void spawn_number_buttons(int largest);
    void fit_answer_row();
    void layout_spawned_animals();
    void layout_hands();
    /// The hat's brim of the backdrop as drawn, in `area`'s pixels (empty without a picture).
    engine::Rect2 hat_brim_in(const engine::Control& area) const;
    void show_hands();
    void set_answers_enabled(bool enabled);
    void on_animal_count_requested(CountingAnimal* tile, int serial);
    void on_timed_out();
    void show_success();
    void show_try_again();
    void complete_counting_round(int number, const std::string& animal_id);
    void leave_to(const std::string& path);

    std::mt19937 rng_;
    AnimalGameplayDatabase animals_;
    engine::Array valid_animals_;
    engine::Dictionary current_animal_data_;
    /// The dealt animal's picture, kept beside its record.
    TextureRef current_texture_;
    std::string current_animal_id_;
    std::string current_animal_name_;
    int current_count_ = 0;
    CountingLevel level_;
    int success_count_ = 0;
    int counted_animals_ = 0;
    bool round_open_ = false;
    bool arriving_ = false;
    int round_serial_ = 0;
    engine::RunCounter rounds_;
    engine::RunCounter relayouts_;

    std::vector<engine::WeakRef<CountingAnimal>> tiles_;
    std::vector<engine::WeakRef<NumberButton>> buttons_;
    engine::WeakRef<MinigameTimingBar> score_bar_;
    engine::WeakRef<CountingHand> left_hand_;
    engine::WeakRef<CountingHand> right_hand_;
    std::string backdrop_path_;
    engine::Image backdrop_image_;
    engine::WeakRef<engine::Button> draw_button_;
};

}  // namespace pelko::counting
