/*
 * Fills its rectangle with a farm picture, or with simple shapes when the texture does not load.
 * Each draw picks the file from the current size, computes which part of it to show, and stretches
 * that part over the whole control. The two static helpers hold the choice and the geometry and
 * depend only on their arguments. The sky and hill colours matter only for the painted fallback.
 */
#include "game/ui/home_backdrop.h"

#include <algorithm>

#include "engine/image/texture.h"
#include "game/core/pelko_texture_cache.h"

namespace pelko {

using engine::Color;
using engine::Vector2;

HomeBackdrop::HomeBackdrop() : HomeBackdrop("HomeBackdrop") {}

HomeBackdrop::HomeBackdrop(std::string name) : engine::Control(std::move(name)) {
    set_mouse_filter(engine::MouseFilter::Ignore);
}

const char* HomeBackdrop::picture_for(Vector2 size) {
    // The small copies' sizes as the content manifest makes them.
    struct Farm {
        double small_w, small_h;
        const char* small;
        const char* full;
    };
    static constexpr Farm portrait{720, 1280, "assets/ui/home/farm_portrait_small.png",
                                   "assets/ui/home/farm_portrait.png"};
    static constexpr Farm wide{1707, 720, "assets/ui/home/farm_wide_small.png",
                               "assets/ui/home/farm_wide.png"};
    static constexpr Farm landscape{1280, 720, "assets/ui/home/farm_landscape_small.png",
                                    "assets/ui/home/farm_landscape.png"};
    // A height of zero would divide by zero, so it counts as square and leads to the landscape
    // picture.
    const double aspect = size.y > 0.0 ? size.x / size.y : 1.0;
    // The limits belong to the wider shape: exactly 0.8 is landscape and exactly 2.0 is wide. A
    // 1280 x 720 window takes the small landscape copy, and one pixel more in width takes the full
    // one.
    const Farm& farm = aspect < 0.8 ? portrait : aspect >= 2.0 ? wide : landscape;
    // The small copy only where it covers the window without being enlarged.
    return size.x <= farm.small_w && size.y <= farm.small_h ? farm.small : farm.full;
}

engine::Rect2 HomeBackdrop::cover_region(Vector2 picture, Vector2 target) {
    // An empty side would break the divisions below, so the whole picture is returned instead.
    if (picture.x <= 0.0 || picture.y <= 0.0 || target.x <= 0.0 || target.y <= 0.0)
        return {{0, 0}, picture};
    // The larger ratio makes both sides cover the target. For a 1280 x 720 picture in a 1000 x
    // 1000 target it is 1000 / 720, so a 720 x 720 part is shown, starting at x = 280.
    const double scale = std::max(target.x / picture.x, target.y / picture.y);
    // The minimum keeps rounding from pushing the region past the edge of the picture.
    const Vector2 shown(std::min(picture.x, target.x / scale),
                        std::min(picture.y, target.y / scale));
    // What is too wide is cut equally on both sides; what is too high is cut from the top only.
    return {{(picture.x - shown.x) / 2.0, picture.y - shown.y}, shown};
}

void HomeBackdrop::_draw() {
    const Vector2 size = get_size();
    if (size.x <= 0.0 || size.y <= 0.0) return;
    if (TextureRef farm = PelkoTextureCache::texture(picture_for(size))) {
        const Vector2 picture = farm->size();
        draw_texture_rect_region(farm, {{0, 0}, size}, cover_region(picture, size));
        return;
    }
    draw_shapes(size);
}

// Paints from back to front, so the order of the calls must stay.
void HomeBackdrop::draw_shapes(Vector2 size) {
    // Bands instead of a gradient shader: a handful of rectangles is cheap and looks smooth.
    constexpr int bands = 24;
    const double horizon = size.y * 0.72;
    for (int i = 0; i < bands; ++i) {
        // Dividing by bands - 1 lets the last band reach the horizon colour exactly.
        const double t = double(i) / (bands - 1);
        const Color c(sky_top.r + (sky_horizon.r - sky_top.r) * t,
                      sky_top.g + (sky_horizon.g - sky_top.g) * t,
                      sky_top.b + (sky_horizon.b - sky_top.b) * t, 1.0);
        // Each band reaches one pixel into the next to hide seams. The last one crosses the
        // horizon, where the ground drawn afterwards covers it.
        const double y0 = horizon * i / bands, y1 = horizon * (i + 1) / bands + 1.0;
        draw_rect({{0, y0}, {size.x, y1 - y0}}, c, true);
    }
    draw_rect({{0, horizon}, {size.x, size.y - horizon}}, hill_far, true);
    // Discs scale with the longer side, so the hills stay broad enough in both tall and wide
    // windows.
    const double unit = std::max(size.x, size.y);
    // Sun with a soft halo, top right.
    const Vector2 sun(size.x * 0.86, size.y * 0.14);
    draw_circle(sun, unit * 0.085, Color(1.0, 0.86, 0.45, 0.35), true);
    draw_circle(sun, unit * 0.055, Color(1.0, 0.8, 0.3, 1.0), true);
    // Clouds: three overlapping discs each.
    auto cloud = [&](Vector2 at, double r) {
        const Color white(1.0, 1.0, 1.0, 0.9);
        draw_circle(at, r, white, true);
        draw_circle(at + Vector2(r * 0.9, r * 0.2), r * 0.75, white, true);
        draw_circle(at - Vector2(r * 0.9, -r * 0.25), r * 0.65, white, true);
    };
    cloud({size.x * 0.14, size.y * 0.13}, unit * 0.032);
    cloud({size.x * 0.62, size.y * 0.08}, unit * 0.024);
    // Rolling hills: big discs whose tops peek over the horizon.
    draw_circle({size.x * 0.2, horizon + unit * 0.42}, unit * 0.5, hill_far, true);
    draw_circle({size.x * 0.85, horizon + unit * 0.46}, unit * 0.52, hill_far, true);
    draw_circle({size.x * 0.52, horizon + unit * 0.56}, unit * 0.6, hill_far, true);
    // The far hills rise 0.04 to 0.08 of the unit above the horizon. This top lies 0.02 below it,
    // so the far hills stay visible behind.
    draw_circle({size.x * 0.55, horizon + unit * 0.62}, unit * 0.6, hill_near, true);
    // A few flowers in the grass.
    const Color petals[3] = {Color(1.0, 0.55, 0.62), Color(1.0, 0.9, 0.4), Color(0.98, 0.98, 1.0)};
    for (int i = 0; i < 9; ++i) {
        // The remainder cycles through 0, 1, 2, giving rows at 0.86, 0.895 and 0.93 of the height.
        // The petals cycle in the same step, so each row has one colour.
        const Vector2 at(size.x * (0.06 + 0.11 * i), size.y * (0.86 + 0.035 * ((i * 7) % 3)));
        const double r = unit * 0.006;
        draw_circle(at, r * 1.6, petals[i % 3], true);
        draw_circle(at, r * 0.7, Color(0.95, 0.6, 0.2), true);
    }
}

}  // namespace pelko
