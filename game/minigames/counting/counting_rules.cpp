/*
 * Holds the arithmetic of the counting game as functions without state: the level, the answers,
 * the round time and the geometry, each worked out from its arguments. The level's range bounds
 * the lowest answer, which is then expanded into three consecutive numbers. Tile size is found
 * before tile positions, because the positions depend on it. The hand layout takes a rectangle to
 * avoid, moves the hands off it and leaves the remaining space as the stage.
 */
#include "game/minigames/counting/counting_rules.h"

#include <algorithm>
#include <cmath>

namespace pelko::counting {

CountingLevel level_for_successes(int success_count) {
    // The higher threshold is tested first, since a count that reaches it would also pass the
    // lower test.
    if (success_count >= LEVEL_THREE_SUCCESS_THRESHOLD)
        return {3, LEVEL_THREE_MIN_NUMBER, LEVEL_THREE_MAX_NUMBER};
    if (success_count >= LEVEL_TWO_SUCCESS_THRESHOLD)
        return {2, LEVEL_TWO_MIN_NUMBER, LEVEL_TWO_MAX_NUMBER};
    return {1, LEVEL_ONE_MIN_NUMBER, LEVEL_ONE_MAX_NUMBER};
}

// For a count inside the level's range, the three answers include it and stay inside the range.
// With a range of 1 to 5 and a count of 4, low is 2 and high is 3, giving 2-3-4 or 3-4-5. The
// outer max keeps high from falling below low, which the distribution requires.
int first_answer(int count, const CountingLevel& level, std::mt19937& rng) {
    const int low = std::max(level.min_number, count - 2);
    // A count outside the range (never dealt, but kept safe) still gets answers around it.
    const int high = std::max(low, std::min(count, level.max_number - 2));
    return std::uniform_int_distribution<int>(low, high)(rng);
}

// The length of three is tied to the offsets of 2 in first_answer; change them together.
std::vector<int> answers_from(int first) {
    return {first, first + 1, first + 2};
}

// With the default settings, five animals give 8.0 + 5 * 1.2 = 14 seconds.
double round_time_limit(int count, double base_seconds, double per_animal_seconds) {
    return base_seconds + count * per_animal_seconds;
}

double tile_side(int count, engine::Vector2 stage) {
    const double shorter = std::min(stage.x, stage.y);
    if (count <= 1) return engine::clamp_safe(shorter * 0.34, 84.0, 250.0);
    if (count == 2) return engine::clamp_safe(shorter * 0.36, 84.0, 230.0);
    // Distance between neighbours on an estimated ring; tile_positions later derives its own
    // radius from the side. Five tiles on a 600 by 400 stage give a chord of about 169 and a side
    // of about 132.
    const double chord = 2.0 * (shorter * 0.36) * std::sin(engine::PI / count);
    const double raw = 0.78 * chord;
    return count <= 6 ? engine::clamp_safe(raw, 62.0, 190.0) : engine::clamp_safe(raw, 48.0, 142.0);
}

std::vector<engine::Vector2> tile_positions(int count, engine::Vector2 stage, double side) {
    const engine::Vector2 centre = stage * 0.5;
    std::vector<engine::Vector2> out;
    if (count <= 0) return out;
    if (count == 1) return {centre};
    if (count == 2) {
        const double shift = std::min(stage.x * 0.18, side * 0.82);
        return {centre - engine::Vector2(shift, 0.0), centre + engine::Vector2(shift, 0.0)};
    }
    // Subtracting the side leaves room for half a tile beyond each centre; the floor of 40 keeps
    // the radius positive when a tile is as large as the stage.
    const double radius =
        0.42 * std::min(std::max(40.0, stage.x - side), std::max(40.0, stage.y - side));
    // Screen y points down, so growing angles go clockwise on screen.
    const double start = count == 4 ? -45.0 : -90.0;
    for (int i = 0; i < count; ++i) {
        const double a = (start + 360.0 * i / count) * engine::PI / 180.0;
        out.push_back(centre + engine::Vector2(std::cos(a), std::sin(a)) * radius);
    }
    return out;
}

// The first hand fills before the second: 7 becomes 5 and 2.
HandSplit hand_split(int counted) {
    counted = std::clamp(counted, 0, 10);
    return {std::min(counted, 5), std::max(counted - 5, 0)};
}

// Takes in_picture as fractions of the picture, which is scaled to fill the frame and centred. A
// 1000 by 500 picture in a 600 by 600 frame scales by 1.2 and starts at x = -300, so the fraction
// 0.5 lands at 300.
engine::Rect2 covered_rect(engine::Vector2 picture, engine::Vector2 frame,
                           const engine::Rect2& in_picture) {
    if (!(picture.x > 0.0 && picture.y > 0.0)) return {};
    const double scale = std::max(frame.x / picture.x, frame.y / picture.y);
    const engine::Vector2 offset = (frame - picture * scale) * 0.5;
    const engine::Vector2 at(in_picture.position.x * picture.x, in_picture.position.y * picture.y);
    const engine::Vector2 size(in_picture.size.x * picture.x, in_picture.size.y * picture.y);
    return {offset + at * scale, size * scale};
}

namespace {

// Strict comparisons: rectangles that merely share an edge do not overlap.
bool lies_on(const engine::Rect2& a, const engine::Rect2& b) {
    return a.position.x < b.end().x && b.position.x < a.end().x && a.position.y < b.end().y &&
           b.position.y < a.end().y;
}

// Moves a hand off the brim: under it when the area has room there, else over it.
void keep_off(engine::Rect2& hand, const engine::Rect2& brim, double area_h) {
    if (brim.size.x <= 0.0 || brim.size.y <= 0.0 || !lies_on(hand, brim)) return;
    constexpr double GAP = 4.0;
    if (brim.end().y + GAP + hand.size.y <= area_h)
        hand.position.y = brim.end().y + GAP;
    else
        hand.position.y = std::max(0.0, brim.position.y - GAP - hand.size.y);
}

}  // namespace

HandsLayout hands_layout(engine::Vector2 area, const engine::Rect2& keep_clear, double digit_line) {
    HandsLayout l;
    // A hand and its digit fit the area's height: on a low area a wider hand would put its
    // digit under the answer buttons.
    l.hand_width = engine::clamp_safe(std::min(area.x * 0.18, area.y - digit_line), 72.0, 187.2);
    l.hand_height = l.hand_width + digit_line;
    const double inset = std::max(0.0, 0.1 * (area.x - l.hand_width));
    if (area.y > area.x) {
        // Upright screens: hands beside the stage would squeeze it to a sliver, so they stand
        // in the lower corners and the stage takes the whole width above them.
        const double top = std::max(0.0, area.y - l.hand_height);
        l.left_hand = {{inset, top}, {l.hand_width, l.hand_height}};
        l.right_hand = {{std::max(0.0, area.x - inset - l.hand_width), top},
                        {l.hand_width, l.hand_height}};
        keep_off(l.left_hand, keep_clear, area.y);
        keep_off(l.right_hand, keep_clear, area.y);
        // Either hand may have been moved alone, so the higher one limits the stage.
        const double hands_top = std::min(l.left_hand.position.y, l.right_hand.position.y);
        l.stage = {{0.0, 0.0}, {area.x, std::max(0.0, hands_top - 8.0)}};
        return l;
    }
    const double top = std::max(0.0, (area.y - l.hand_height) * 0.5);
    l.left_hand = {{inset, top}, {l.hand_width, l.hand_height}};
    l.right_hand = {{std::max(0.0, area.x - inset - l.hand_width), top},
                    {l.hand_width, l.hand_height}};
    keep_off(l.left_hand, keep_clear, area.y);
    keep_off(l.right_hand, keep_clear, area.y);
    // keep_off changes only y, so this width still clears both hands, with 12 to spare.
    const double side = l.hand_width + inset + 12.0;
    l.stage = {{side, 0.0}, {std::max(0.0, area.x - 2.0 * side), area.y}};
    return l;
}

}  // namespace pelko::counting
