#pragma once

#include <cstdint>

namespace pelko::find_animal {

/// Difficulty and crowd-size settings of the find-the-animal screen.
struct FindAnimalDifficultySettings {
    int64_t visible_animal_count = 18;         ///< crowd size at the lowest level
    int64_t difficulty_animals_per_level = 6;  ///< animals added per level (negative counts as 0)
    int64_t crowd_count_min = 12;              ///< lower bound of a level's crowd size
    int64_t crowd_count_max = 78;              ///< upper bound of a level's crowd size
    bool add_animals_for_static_spots = true;  ///< raise the size so every marker can be filled
    bool fill_all_static_spots = true;         ///< every static-spot marker gets an animal
    int64_t static_spot_animal_cap = 1;        ///< 0..12; 0 turns the marker raise off
    bool scene_spawn_points_take_priority = true;        ///< scene spawn points bound the size
    int64_t difficulty_level = 4;                        ///< current level
    int64_t difficulty_min_level = 1;                    ///< lowest level
    int64_t difficulty_max_level = 8;                    ///< highest level
    double difficulty_size_reduction_per_level = 0.075;  ///< display size lost per level
    double difficulty_size_min_multiplier = 0.48;        ///< least size factor (bounded 0.12..1)
};

/// What the scene and the data offer when a round is sized.
struct RoundSizeContext {
    int64_t static_marker_count = 0;          ///< static-spot markers of all habitats
    int64_t scene_spawn_point_count = 0;      ///< distinct scene spawn points
    bool primary_route_distribution = false;  ///< the primary-route distribution is in force
    int64_t eligible_animal_count = 0;        ///< animals that may appear
};

/// Levels of the find-the-animal game: the crowd size and display-size factor per level.
class FindAnimalDifficulty {
  public:
    explicit FindAnimalDifficulty(FindAnimalDifficultySettings s = {}) : settings(s) {}

    /// Lowest level in use (the smaller of the two bounds).
    int64_t lowest_level() const;
    /// Highest level in use.
    int64_t highest_level() const;
    /// `difficulty_level` bounded to the level range.
    int64_t level_in_use() const;
    /// Base crowd size of the level in use, at least 2.
    int64_t difficulty_choice_count() const;
    /// Crowd size of a round after the scene's and the data's limits.
    int64_t round_choice_count(const RoundSizeContext& ctx) const;
    /// Animals needed to fill every static-spot marker (2 when no raise applies).
    int64_t required_scene_choice_count(const RoundSizeContext& ctx) const;
    /// Factor applied to every display size at the level in use.
    double difficulty_size_multiplier() const;
    /// Steps the level by -1 or +1; true when the stored level changed (a new round is due).
    bool change_difficulty(int step);
    /// Whether the minus button is enabled.
    bool can_decrease(bool controls_enabled = true) const;
    /// Whether the plus button is enabled.
    bool can_increase(bool controls_enabled = true) const;

    FindAnimalDifficultySettings settings;  ///< tuning values
};

}  // namespace pelko::find_animal
