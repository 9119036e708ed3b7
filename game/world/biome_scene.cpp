#include "game/world/biome_scene.h"

#include <algorithm>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/gui/viewport.h"
#include "engine/image/texture.h"
#include "engine/scene/scene_tree.h"
#include "game/core/loc_text.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"
#include "game/core/pelko_texture_cache.h"
#include "game/core/scene_paths.h"
#include "game/data/key_display_form.h"
#include "game/ui/home_backdrop.h"
#include "game/ui/press_feedback.h"
#include "game/ui/ui_style.h"
#include "game/world/world_ui.h"

namespace pelko {

using engine::Color;
using engine::Rect2;
using engine::Vector2;

namespace {

using S = BiomeSceneSettings;
const engine::FieldTable<BiomeSceneSettings> BIOME_TUNING{
    "BiomeScene",
    {{"biome_id", &S::biome_id, engine::FieldRule::text()},
     {"max_animals", &S::max_animals, engine::FieldRule::at_least(0)}}};

struct BiomeColor {
    const char* id;
    Color color;
};
constexpr BiomeColor BIOME_COLORS[] = {
    {"savanna", {0.82, 0.72, 0.42, 1.0}}, {"jungle", {0.2, 0.52, 0.34, 1.0}},
    {"ice", {0.74, 0.9, 0.96, 1.0}},      {"desert", {0.88, 0.72, 0.48, 1.0}},
    {"mountain", {0.58, 0.64, 0.7, 1.0}}, {"swamp", {0.36, 0.48, 0.36, 1.0}},
};
constexpr Color DEFAULT_BIOME_COLOR{0.52, 0.78, 0.58, 1.0};

// The plain landscape's band of ground starts at this share of the height. On a biome's own
// picture the animals' centres fall between these two shares, on its ground; on the plain
// landscape their feet are on the band, from a little below its top to above the title.
constexpr double GROUND_TOP = 0.7;
constexpr double ANIMAL_Y_FROM = 0.36;
constexpr double FEET_BELOW_GROUND_TOP = 14.0;
constexpr double FEET_ABOVE_BOTTOM = 96.0;

// Back button: a child's finger, at the top left.
constexpr double BACK_X = 14.0, BACK_Y = 12.0, BACK_W = 150.0, BACK_H = 64.0;
constexpr Color BACK_FILL{1.0, 0.73, 0.34, 1.0};
constexpr Color BACK_BORDER{0.42, 0.26, 0.12, 1.0};

// A soft rounded cloud of three circles.
void draw_cloud(engine::CanvasItem& c, Vector2 at, double r) {
    const Color white{1.0, 1.0, 1.0, 0.85};
    c.draw_circle(at, r, white);
    c.draw_circle(at + Vector2(-r * 0.9, r * 0.25), r * 0.7, white);
    c.draw_circle(at + Vector2(r * 0.95, r * 0.3), r * 0.65, white);
}

// Rolling hills along the horizon, in a deeper shade of the sky.
void draw_hills(engine::CanvasItem& c, double w, double h, const Color& sky) {
    const double base = h * GROUND_TOP;
    const Color far = sky.darkened(0.12);
    std::vector<Vector2> pts;
    pts.emplace_back(0.0, base);
    const int steps = 24;
    for (int i = 0; i <= steps; ++i) {
        const double x = w * i / steps;
        const double y = base - h * (0.07 + 0.035 * std::sin(x / std::max(w, 1.0) * 9.0 + 0.6) +
                                     0.025 * std::sin(x / std::max(w, 1.0) * 21.0));
        pts.emplace_back(x, y);
    }
    pts.emplace_back(w, base);
    c.draw_polygon(pts, far);
}

// A few grass tufts along the top edge of the ground band.
void draw_grass_edge(engine::CanvasItem& c, double w, double h) {
    const double top = h * GROUND_TOP;
    c.draw_rect(Rect2(0, top, w, std::max(3.0, h * 0.012)), BIOME_GROUND_COLOR.lightened(0.18));
    const Color tuft = BIOME_GROUND_COLOR.darkened(0.15);
    for (double x = 18.0; x < w; x += 46.0) {
        const double y = top + h * 0.06 + std::fmod(x * 0.37, h * 0.12);
        std::vector<Vector2> blade{{x - 6, y}, {x - 1, y - 14}, {x + 1, y}};
        c.draw_polygon(blade, tuft);
        std::vector<Vector2> blade2{{x, y}, {x + 5, y - 11}, {x + 7, y}};
        c.draw_polygon(blade2, tuft);
    }
}

}  // namespace

Color biome_background_color(const std::string& biome_id) {
    for (const BiomeColor& row : BIOME_COLORS)
        if (biome_id == row.id) return row.color;
    return DEFAULT_BIOME_COLOR;
}

std::string biome_backdrop_path(const std::string& biome_id, Vector2 size) {
    static constexpr const char* DRAWN[] = {"forest", "savanna", "jungle", "ice", "ocean", "farm"};
    if (std::find(std::begin(DRAWN), std::end(DRAWN), biome_id) == std::end(DRAWN)) return "";
    const bool portrait = size.y > size.x;
    return "assets/ui/biomes/" + biome_id + (portrait ? "_portrait.png" : "_landscape.png");
}

BiomeSpan biome_animal_x_span(double width) {
    // 80 px in from each side; a screen narrower than 160 px keeps its animals on the middle
    // line instead of an empty (crossed) range that would put them off the screen.
    const double margin = std::min(80.0, std::max(width, 0.0) / 2.0);
    return {margin, std::max(width - margin, margin)};
}

bool BiomeScene::set_value(const std::string& key, const engine::Variant& value) {
    if (key == "random_seed") {
        rng_.set_seed(uint64_t(value.as_int(0)));
        seeded_ = true;
        return true;
    }
    if (BIOME_TUNING.apply(settings, key, value)) return true;
    return engine::Node2D::set_value(key, value);
}

std::vector<engine::Sprite2D*> BiomeScene::placed_animals() const {
    return placed_;
}

Vector2 BiomeScene::screen_size() const {
    const Rect2 r = get_viewport_rect();
    if (r.size.x >= 1.0 && r.size.y >= 1.0) return r.size;
    return {1280, 720};
}

void BiomeScene::_ready() {
    // A new layout each visit, unless a test fixed the seed.
    if (!seeded_) rng_.set_seed(engine::clock().ticks_msec() * 0x9E3779B97F4A7C15ULL + 3);
    load_animals();
    build_ui();
    if (auto* loc = localization_service(get_tree()))
        loc->locale_changed.connect(this, [this](const std::string&) { apply_texts(); });
    apply_texts();
    place_animals();
    drawn_size_ = screen_size();
    set_process(true);
}

void BiomeScene::load_animals() {
    animals_.clear();
    for (const engine::Variant& v : database_.get_animals_by_biome(settings.biome_id)) {
        engine::Dictionary record = v.dictionary();
        TextureRef texture = database_.texture_for(record, TEXTURE_MAX_SIDE);
        if (!texture) continue;
        animals_.push_back({std::move(record), std::move(texture)});
    }
}

void BiomeScene::build_ui() {
    ui_ = add_new_child<engine::CanvasLayer>(UI_LAYER_NAME);
    back_ = ui_->add_new_child<engine::Button>("BackButton", "Retour");
    ui::FlatButtonLook look;
    look.fill = BACK_FILL;
    look.border = BACK_BORDER;
    look.hover_lighten = 0.10;
    look.pressed_darken = 0.08;
    look.shadow_size = 4.0;
    ui::style_flat_button(*back_, look, 22);
    PressFeedback::attach(*back_);
    back_->pressed.connect(this, [this] { go_back(); });

    title_ = ui_->add_new_child<engine::Label>("TitleLabel");
    title_->set_horizontal_alignment(engine::HAlign::Center);
    title_->set_vertical_alignment(engine::VAlign::Center);
    title_->add_theme_font_size_override("font_size", 28);
    title_->add_theme_color_override("font_color", ui::INK);
    title_->add_theme_stylebox_override(
        "normal", ui::flat_box(BIOME_TITLE_PLATE, ui::SOFT_INK, 1.0, 8.0, 8.0));
    title_->set_mouse_filter(engine::MouseFilter::Ignore);
    title_->set_clip_text(true);
}

std::string BiomeScene::title_text() const {
    const std::string id = engine::trim(settings.biome_id);
    return loc_text(get_tree(), "profile.biome." + id, key_display_form(settings.biome_id));
}

void BiomeScene::apply_texts() {
    back_->set_text(loc_text(get_tree(), "common.back", "Retour"));
    title_->set_text(title_text());
    layout_ui();
}

void BiomeScene::layout_ui() {
    const Vector2 size = screen_size();
    world_ui::place(back_, Rect2(BACK_X, BACK_Y, BACK_W, BACK_H));
    // A plate as wide as the name needs, never wider than the screen less 22 px each side.
    const double full = std::max(size.x - 44.0, 1.0);
    const double wanted = title_->get_minimum_size().x + 64.0;
    const double w = std::min(full, std::max(wanted, std::min(full, 220.0)));
    world_ui::place(title_, Rect2((size.x - w) / 2.0, size.y - 86.0, w, 66.0));
}

void BiomeScene::place_animals() {
    for (engine::Sprite2D* s : placed_) s->queue_free();
    placed_.clear();
    if (animals_.empty()) {
        engine::log_warning("BiomeScene: aucun animal disponible pour biome: " + settings.biome_id);
        return;
    }
    const Vector2 size = screen_size();
    const BiomeSpan span = biome_animal_x_span(size.x);
    const size_t count = std::min(size_t(std::max(settings.max_animals, 0)), animals_.size());
    // Each animal takes a spot of its own on a grid over the allowed area, with about as many
    // columns per row as the area is wider than tall, the outer spots on its edges; spots are
    // drawn at random (lowest row first) and nudged a little, so the pictures spread out
    // instead of piling up.
    const double span_w = span.to - span.from;
    const bool on_plain_ground = !landscape(size);
    const double feet_from = size.y * GROUND_TOP + FEET_BELOW_GROUND_TOP;
    const double y_from = on_plain_ground ? feet_from : size.y * ANIMAL_Y_FROM;
    const double y_to =
        on_plain_ground ? std::max(feet_from, size.y - FEET_ABOVE_BOTTOM) : size.y * GROUND_TOP;
    const double span_h = y_to - y_from;
    const size_t cols =
        count == 0 ? 1
                   : std::clamp<size_t>(
                         size_t(std::lround(std::sqrt(double(count) * std::max(span_w, 1.0) /
                                                      std::max(span_h, 1.0)))),
                         1, count);
    const size_t rows = count == 0 ? 1 : (count + cols - 1) / cols;
    std::vector<size_t> spots(cols * rows);
    for (size_t i = 0; i < spots.size(); ++i) spots[i] = i;
    rng_.shuffle(spots);
    // Lower rows fill first, so that spare spots are left in the sky rather than on the grass.
    std::stable_sort(spots.begin(), spots.end(),
                     [cols](size_t a, size_t b) { return a / cols > b / cols; });
    // One line of spots: along it, or across the middle of the band when the line is a point.
    auto along = [this](double from, double to, size_t n, size_t k) {
        if (n < 2) return from + (to - from) * rng_.randf_range(0.35, 0.65);
        const double step = (to - from) / double(n - 1);
        return std::clamp(from + step * double(k) + step * rng_.randf_range(-0.15, 0.15), from, to);
    };
    for (size_t i = 0; i < count; ++i) {
        const Animal& animal = animals_[i];
        const TextureRef& texture = animal.texture;
        auto* sprite =
            add_new_child<engine::Sprite2D>(ANIMAL_PREFIX + animal.record.get("id").as_string());
        sprite->set_texture(texture);
        const double longer = std::max({double(texture->width()), double(texture->height()), 1.0});
        const double scale = ANIMAL_SIDE / longer;
        sprite->set_scale({scale, scale});
        const double x = along(span.from, span.to, cols, spots[i] % cols);
        const double y = along(y_from, y_to, rows, spots[i] / cols);
        // On the plain landscape `y` is where the feet stand.
        const double half_height = on_plain_ground ? 0.5 * scale * double(texture->height()) : 0.0;
        sprite->set_position({x, y - half_height});
        sprite->set_z_index(int(i));
        placed_.push_back(sprite);
    }
    queue_redraw();
}

void BiomeScene::_process(double) {
    // The landscape follows the window; the animals keep where they were put.
    const Vector2 size = screen_size();
    if (size == drawn_size_) return;
    drawn_size_ = size;
    layout_ui();
    queue_redraw();
}

void BiomeScene::_draw() {
    const Vector2 size = screen_size();
    const double w = size.x, h = size.y;
    draw_rect(Rect2(0, 0, w, h), biome_background_color(settings.biome_id));
    if (TextureRef land = landscape(size)) {
        // The biome's own ground, cut to the window's shape with the ground kept in view.
        draw_texture_rect_region(land, Rect2(0, 0, w, h),
                                 HomeBackdrop::cover_region(land->size(), size));
    } else {
        draw_plain_landscape(w, h);
    }
    // A soft shadow under each animal, where its picture meets the ground (none at sea).
    const bool at_sea = settings.biome_id == "ocean";
    for (engine::Sprite2D* s : placed_) {
        if (at_sea) break;
        const Vector2 p = s->get_position();
        const Vector2 drawn = s->get_rect().size * s->get_scale().x;
        draw_set_transform({p.x, p.y + drawn.y * 0.48}, 0.0, {1.0, 0.25});
        draw_circle({0, 0}, drawn.x * 0.36, Color(0.1, 0.2, 0.08, 0.16));
    }
    draw_set_transform({0, 0});
}

TextureRef BiomeScene::landscape(Vector2 size) const {
    const std::string backdrop = biome_backdrop_path(settings.biome_id, size);
    return backdrop.empty() ? nullptr : PelkoTextureCache::texture(backdrop);
}

void BiomeScene::draw_plain_landscape(double w, double h) {
    // A pale sun and two clouds high up, clear of the back button, hills and the ground band.
    const Color sky = biome_background_color(settings.biome_id);
    const double unit = std::min(w, h);
    draw_circle({w * 0.84, h * 0.13}, unit * 0.075, Color(1.0, 0.93, 0.62, 0.9));
    draw_cloud(*this, {w * 0.42, h * 0.14}, unit * 0.045);
    draw_cloud(*this, {w * 0.66, h * 0.24}, unit * 0.035);
    draw_hills(*this, w, h, sky);
    draw_rect(Rect2(0, h * GROUND_TOP, w, h * (1.0 - GROUND_TOP)), BIOME_GROUND_COLOR);
    draw_grass_edge(*this, w, h);
}

void BiomeScene::go_back() {
    if (auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME)) {
        nav->return_to_origin(scene_paths::WORLD_MAP);
        return;
    }
    if (engine::SceneTree* tree = get_tree()) tree->change_scene_to_file(scene_paths::WORLD_MAP);
}

}  // namespace pelko
