#pragma once
// The counting game's arithmetic: levels from net right answers, the three answers around the
// count, the round time, and where the tiles of a round stand on the stage. Pure functions, so
// that every figure can be checked without a window.
#include <random>
#include <vector>

#include "engine/core/math.h"

namespace pelko::counting {

inline constexpr int LEVEL_TWO_SUCCESS_THRESHOLD = 5;
inline constexpr int LEVEL_THREE_SUCCESS_THRESHOLD = 15;
inline constexpr int LEVEL_ONE_MIN_NUMBER = 1;
inline constexpr int LEVEL_ONE_MAX_NUMBER = 5;
inline constexpr int LEVEL_TWO_MIN_NUMBER = 6;
inline constexpr int LEVEL_TWO_MAX_NUMBER = 10;
inline constexpr int LEVEL_THREE_MIN_NUMBER = 1;
inline constexpr int LEVEL_THREE_MAX_NUMBER = 10;
/// The magic point, as shares of the window's width and height.
inline constexpr engine::Vector2 MAGIC_SOURCE_VIEWPORT_RATIO{0.5, 0.72};

/// A level and its range of counts, both ends included.
struct CountingLevel {
    int level = 1;
    int min_number = LEVEL_ONE_MIN_NUMBER;
    int max_number = LEVEL_ONE_MAX_NUMBER;
};

/// The level that `success_count` net right answers reach.
CountingLevel level_for_successes(int success_count);

/// Draws the first of three consecutive answers holding `count` inside the level's range.
int first_answer(int count, const CountingLevel& level, std::mt19937& rng);
/// The three answers starting at `first`.
std::vector<int> answers_from(int first);

/// Seconds of a round of `count` animals.
double round_time_limit(int count, double base_seconds, double per_animal_seconds);

/// Side of a square tile for `count` animals on a stage of `stage` pixels.
double tile_side(int count, engine::Vector2 stage);
/// Centres of the tiles on the stage, in stage order.
std::vector<engine::Vector2> tile_positions(int count, engine::Vector2 stage, double side);

/// Fingers of the left (mirrored) and right counting hands for a number of counted animals:
/// the left hand fills first.
struct HandSplit {
    int left = 0;
    int right = 0;
};
HandSplit hand_split(int counted);

/// The hat's brim in the backdrop picture, in parts of its width and height (x 384-904 and
/// y 472-552 of its 1280x720 pixels): the hands must not sit on it.
inline const engine::Rect2 HAT_BRIM_IN_BACKDROP{{0.3, 472.0 / 720.0}, {0.40625, 80.0 / 720.0}};

/// Where `in_picture` (in parts of a picture of `picture` pixels) lands when the picture
/// covers a frame of `frame` pixels keeping its proportions, centred and cut at the edges.
engine::Rect2 covered_rect(engine::Vector2 picture, engine::Vector2 frame,
                           const engine::Rect2& in_picture);

/// Where the counting hands and the stage go inside an animal area of `area` pixels: beside
/// the stage on a wide area, in its lower corners under the stage on an upright one. A hand
/// that would lie on `keep_clear` (the hat's brim, in the area's pixels) moves under it when
/// there is room, else over it.
struct HandsLayout {
    double hand_width = 72.0;
    double hand_height = 120.0;
    engine::Rect2 left_hand;
    engine::Rect2 right_hand;
    engine::Rect2 stage;
};
/// `digit_line` is the height a hand takes under its picture (its digit).
HandsLayout hands_layout(engine::Vector2 area, const engine::Rect2& keep_clear = {},
                         double digit_line = 48.0);

}  // namespace pelko::counting
