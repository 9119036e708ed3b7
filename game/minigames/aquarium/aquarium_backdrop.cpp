/*
 * Turns six picture paths into one still scene that is repainted from scratch on each draw. Scene
 * values may replace the paths first, `_ready` then fetches the textures through the shared cache,
 * and `_draw` lays them out from the current window size alone. Nothing about the layout is
 * stored, so a resize needs no more than a redraw. The drawing order matters: the water picture
 * comes first, then the standing decorations, then the sand over their feet.
 */
#include "game/minigames/aquarium/aquarium_backdrop.h"

#include <algorithm>

#include "engine/gui/viewport.h"
#include "engine/image/texture.h"
#include "game/core/pelko_texture_cache.h"

namespace pelko::aquarium {

namespace {

// A decoration standing on the sea bed: its foot at `foot_x` (share of the width), its height
// a share of the screen height.
void draw_standing(engine::CanvasItem& item, const std::shared_ptr<const engine::Texture>& tex,
                   engine::Vector2 size, double foot_x, double height_share, double bed_y) {
    if (!tex || tex->height() <= 0) return;
    double h = size.y * height_share;
    // The width follows the picture's own shape: a 200 by 400 texture shown 300 high becomes 150
    // wide.
    double w = h * tex->width() / tex->height();
    item.draw_texture_rect(tex, {size.x * foot_x - w / 2.0, bed_y - h, w, h});
}

}  // namespace

AquariumBackdrop::AquariumBackdrop() : engine::Node2D("AquariumBackdrop") {}

bool AquariumBackdrop::set_value(const std::string& key, const engine::Variant& value) {
    std::string* paths[] = {&backdrop_path,    &sand_path,  &kelp_tall_path,
                            &kelp_medium_path, &rocks_path, &rock_round_path};
    const char* keys[] = {"backdrop", "sand", "kelp_tall", "kelp_medium", "rocks", "rock_round"};
    for (size_t i = 0; i < std::size(keys); ++i) {
        if (key != keys[i]) continue;
        // A known key with a value that is not text is still reported as handled, and the path
        // keeps its former value.
        if (value.is_string()) *paths[i] = value.as_string();
        return true;
    }
    return engine::Node2D::set_value(key, value);
}

void AquariumBackdrop::_ready() {
    backdrop_ = PelkoTextureCache::texture(backdrop_path);
    sand_ = PelkoTextureCache::texture(sand_path);
    kelp_tall_ = PelkoTextureCache::texture(kelp_tall_path);
    kelp_medium_ = PelkoTextureCache::texture(kelp_medium_path);
    rocks_ = PelkoTextureCache::texture(rocks_path);
    rock_round_ = PelkoTextureCache::texture(rock_round_path);
    if (engine::Viewport* vp = engine::Viewport::for_tree(get_tree()))
        vp->size_changed.connect(this, [this] { queue_redraw(); });
    queue_redraw();
}

void AquariumBackdrop::_draw() {
    engine::Vector2 size = get_viewport_rect().size;
    if (size.x <= 0 || size.y <= 0) return;
    if (backdrop_ && backdrop_->width() > 0 && backdrop_->height() > 0) {
        // Cover the window, keeping the picture's shape; the overflow is cut evenly.
        double scale = std::max(size.x / backdrop_->width(), size.y / backdrop_->height());
        // The part of the picture that stays visible, in texture pixels. An 800 by 600 picture in
        // a 1000 by 500 window gets scale 1.25, shows 800 by 400 and starts at y 100.
        engine::Vector2 shown(size.x / scale, size.y / scale);
        engine::Rect2 src(
            {(backdrop_->width() - shown.x) / 2.0, (backdrop_->height() - shown.y) / 2.0}, shown);
        draw_texture_rect_region(backdrop_, {{0, 0}, size}, src);
    } else {
        draw_rect({{0, 0}, size}, engine::Color(0.1, 0.35, 0.55, 1.0));
    }
    double sand_h = std::clamp(size.y * 0.16, 60.0, 220.0);
    double bed_y = size.y - sand_h * 0.45;
    bool portrait = size.y > size.x;
    draw_standing(*this, kelp_tall_, size, 0.08, portrait ? 0.3 : 0.46, bed_y);
    draw_standing(*this, kelp_medium_, size, 0.9, portrait ? 0.22 : 0.34, bed_y);
    if (!portrait) draw_standing(*this, kelp_medium_, size, 0.62, 0.26, bed_y);
    // The rocks' feet lie below the bed line, inside the strip that the sand covers afterwards.
    draw_standing(*this, rocks_, size, 0.8, portrait ? 0.14 : 0.22, bed_y + sand_h * 0.2);
    draw_standing(*this, rock_round_, size, 0.25, portrait ? 0.08 : 0.12, bed_y + sand_h * 0.25);
    if (sand_ && sand_->width() > 0) {
        draw_texture_rect(sand_, {0, size.y - sand_h, size.x, sand_h});
    }
}

}  // namespace pelko::aquarium
