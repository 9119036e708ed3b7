#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"

namespace pelko::find_animal {

/// Tuning of the crowd geometry (pixels).
struct CrowdLayoutSettings {
    double minimum_animal_display_size = 34.0;       ///< smallest size before the difficulty factor
    double animal_display_size_near = 38.0;          ///< size at the top edge of the play area
    double animal_display_size_far = 82.0;           ///< size at the bottom edge
    double animal_display_size_jitter = 5.0;         ///< random change of the size, plus or minus
    double target_display_size_bonus = 4.0;          ///< added to the target's size
    engine::Vector2 static_spot_jitter{24.0, 12.0};  ///< offset from an anchor point
    engine::Vector2 manual_static_spot_jitter{0.0, 0.0};  ///< offset from a static-spot marker
    bool include_route_points_as_spawn_points = true;     ///< scene routes' points are spawn points
    bool default_source_faces_right = false;  ///< facing of a picture whose record does not say
};

/// Clamp that tests the lower bound first; crossed bounds give `lo` below it, `hi` otherwise.
constexpr double crowd_clamp(double v, double lo, double hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

/// Geometry of the find-the-animal crowd: play area, habitat lanes and position pickers.
class CrowdLayout {
  public:
    static constexpr double TARGET_CARD_GAP = 26.0;
    static constexpr double CROWD_HEIGHT_RATIO = 0.88;
    static constexpr double CROWD_HEIGHT_MIN = 280.0;
    static constexpr double CROWD_HEIGHT_MAX = 430.0;
    static constexpr double HABITAT_LANE_GAP = 14.0;
    static constexpr double CROWD_LAYER_MIN_HEIGHT = 18.0;
    static constexpr double VISUAL_Z_LAYER_HEIGHT = 46.0;
    static constexpr int VISUAL_Z_LAYER_STRIDE = 96;
    static constexpr int VISUAL_Z_TARGET_BIAS = 8;
    static constexpr double SCENE_SPAWN_POINT_REUSE_DISTANCE = 3.0;
    static constexpr engine::Vector2 TARGET_SAFE_MARGIN{150.0, 78.0};

    /// Viewport size, replaced by 1152 x 648 when either side is below 320.
    static engine::Vector2 effective_viewport(engine::Vector2 visible);
    /// Card top when the scene has no usable target card.
    static double default_target_card_top_y(engine::Vector2 viewport);
    /// The crowd's play area for a viewport and the card's top edge.
    static engine::Rect2 crowd_play_area(engine::Vector2 viewport, double card_top_y);
    /// Lane of a habitat; any unknown habitat gives the land lane.
    static engine::Rect2 habitat_lane_rect(std::string_view habitat,
                                           const engine::Rect2& play_area);
    /// Target's safe rectangle inside its lane.
    static engine::Rect2 target_safe_rect(const engine::Rect2& lane);
    /// Background bands (sky, land, ocean), each spanning the viewport width.
    struct Bands {
        engine::Rect2 sky, land, ocean;
    };
    static Bands habitat_bands(engine::Vector2 viewport, double card_top_y);
    /// The same bands around a play area laid out by the screen itself (a tall window).
    static Bands habitat_bands_around(engine::Vector2 viewport, const engine::Rect2& area,
                                      double card_top_y);

    /// Number of horizontal layers used to spread positions in a rectangle.
    static int lane_layer_count(double height);
    /// Random point in one of the rectangle's layers.
    static engine::Vector2 layered_random_position(const engine::Rect2& rect, engine::Random& rng);
    /// Start of the target (in its safe rectangle).
    static engine::Vector2 pick_target_position(const engine::Rect2& safe_rect,
                                                engine::Random& rng);
    /// Best of 72 layered candidates in the lane, spread from the taken positions.
    static engine::Vector2 pick_crowd_position(const engine::Rect2& lane,
                                               const std::vector<engine::Vector2>& taken,
                                               engine::Vector2 target_position,
                                               engine::Random& rng);
    /// Static start in automatic mode; markers (if any) win over the habitat's anchor table.
    engine::Vector2 pick_static_position(const engine::Rect2& lane, std::string_view habitat,
                                         const std::vector<engine::Vector2>& markers,
                                         engine::Vector2 viewport,
                                         const std::vector<engine::Vector2>& taken,
                                         std::optional<engine::Vector2> target_position,
                                         engine::Random& rng) const;
    /// Static start on a scene spawn point; (0, 0) when there is none at all.
    static engine::Vector2 pick_scene_spawn_position(
        const std::vector<engine::Vector2>& habitat_markers,
        const std::vector<engine::Vector2>& habitat_route_points,
        const std::vector<engine::Vector2>& all_markers,
        const std::vector<engine::Vector2>& all_spawn_points,
        const std::vector<engine::Vector2>& taken, std::optional<engine::Vector2> target_position,
        engine::Random& rng);

    /// "x:y" of a point rounded to whole pixels (halves away from zero).
    static std::string spawn_point_key(engine::Vector2 p);
    /// Points with duplicate keys removed, the first of equal keys kept.
    static std::vector<engine::Vector2> unique_spawn_points(
        const std::vector<engine::Vector2>& points);

    /// Drawing order of a position with a bias.
    static int visual_z_index(engine::Vector2 position, int bias);
    /// Bias from the creation index, raised for the target.
    static int visual_z_bias_for_order(int creation_index, bool target);
    /// 0 at the play area's top edge, 1 at its bottom.
    static double depth_in_play_area(double y, const engine::Rect2& play_area);
    /// Display size of a spot at a depth, with jitter and the difficulty factor.
    double display_size(double depth, bool target, double size_multiplier,
                        engine::Random& rng) const;

    /// Anchor fractions for static animals of a habitat (land for unknown ones).
    static const std::vector<engine::Vector2>& static_anchor_points(std::string_view habitat);

    CrowdLayoutSettings settings;  ///< tuning values
};

}  // namespace pelko::find_animal
