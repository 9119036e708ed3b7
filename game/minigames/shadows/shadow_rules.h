#pragma once
// The rules of the shadow game that do not need a screen: the tuning values, the level, the
// number of cards, the round time and its drain, the vanishing silhouette, the points of a
// right answer, the look-alike families and the distractors, and the mirrors.
#include <string>
#include <vector>

#include "engine/core/field_table.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/variant.h"

namespace pelko::shadows {

/// Tuning values of the shadow game's root (a scene may override each).
struct ShadowSettings {
    int choices_per_round = 3;
    double next_round_delay = 1.0;
    bool dark_choice_cards = true;
    engine::Color dark_choice_card_color{0.035, 0.044, 0.064, 0.96};
    engine::Color dark_choice_card_border_color{0.2, 0.6, 0.72, 0.82};
    engine::Color dark_choice_correct_color{0.14, 0.4, 0.26, 0.98};
    engine::Color dark_choice_correct_border_color{0.56, 0.92, 0.62, 0.9};
    engine::Color dark_choice_retry_color{0.4, 0.16, 0.14, 0.98};
    engine::Color dark_choice_retry_border_color{0.95, 0.48, 0.32, 0.9};
    // "Difficulte"
    bool timer_enabled = true;
    double base_round_time = 18.0;
    double minimum_round_time = 6.0;
    double time_loss_per_difficulty = 0.75;
    double timer_drain_speed_per_difficulty = 0.06;
    int rounds_per_difficulty_step = 3;
    int max_choices_per_round = 4;
    int similar_choices_start_difficulty = 1;
    double perfect_time_threshold = 0.75;
    double half_time_threshold = 0.5;
    double wrong_answer_time_penalty_ratio = 0.1;
    int perfect_points = 2;
    int fast_points = 1;
    int slow_points = -1;
    int mirror_horizontal_start_difficulty = 3;
    int mirror_vertical_start_difficulty = 6;
    int vanishing_shadow_start_difficulty = 8;
    double vanishing_shadow_base_time_ratio = 0.68;
    double vanishing_shadow_fast_time_ratio = 0.32;
    double vanishing_shadow_time_ratio_loss = 0.08;
    double vanishing_shadow_min_scale = 0.16;
    double vanishing_shadow_min_alpha = 0.06;
};

/// The table `set_value` applies scene values through.
const engine::FieldTable<ShadowSettings>& shadow_settings_table();

/// Opacity of the silhouette while it is not vanishing.
inline constexpr double SILHOUETTE_ALPHA = 0.98;
/// The silhouette's colour (its opacity is set apart).
inline constexpr engine::Color SILHOUETTE_COLOR{0.025, 0.035, 0.06, SILHOUETTE_ALPHA};
/// The score id of the game.
inline constexpr const char* SCORE_ID = "shadows";

/// Successes and the level they give; nothing of it is saved.
struct ShadowLevel {
    int successful_rounds = 0;
    int difficulty_level = 0;
    void note_success(const ShadowSettings& s);
    /// One level down; the successes fall back to the first count of the new level.
    void note_miss(const ShadowSettings& s);
};

/// Cards wanted for a level and a pool size.
int round_choice_count(const ShadowSettings& s, int level, int pool_size);
/// Round time for a level; 0 with the countdown off.
double round_time_for_difficulty(const ShadowSettings& s, int level);
/// How many seconds of countdown pass per second at a level (at least 1).
double timer_drain(const ShadowSettings& s, int level);

/// Size factor and opacity of the silhouette.
struct VanishLook {
    double scale = 1.0;
    double alpha = SILHOUETTE_ALPHA;
};
/// The vanishing silhouette at a level with time left out of the limit.
VanishLook vanishing_look(const ShadowSettings& s, int level, double time_left, double limit);

/// Points of a right answer (0: nothing is saved, as with the countdown off).
int timed_points(const ShadowSettings& s, double time_left, double limit);

/// Look-alike families of an animal record ("primate", "fish", "bird", "aquatic", ...).
std::vector<std::string> shadow_family_keys(const engine::Dictionary& animal);
/// Indices into the pool of `count` distractors for the target, look-alikes first from the
/// look-alike level on, then random animals; never the target nor an id twice.
std::vector<int> pick_shadow_distractors(const std::vector<engine::Dictionary>& pool,
                                         const engine::Dictionary& target, int count, int level,
                                         const ShadowSettings& s, engine::Random& random);

/// This round's mirror flags of the silhouette.
struct ShadowMirrors {
    bool horizontal = false;
    bool vertical = false;
};
ShadowMirrors configure_round_mirrors(const ShadowSettings& s, int level, engine::Random& random);

/// Picture of `picture` fitted into `box` with its aspect kept (factor at least 0.01); the box
/// itself without a usable picture size.
engine::Vector2 fit_size(engine::Vector2 picture, engine::Vector2 box);

}  // namespace pelko::shadows
