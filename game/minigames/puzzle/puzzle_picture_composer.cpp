/*
 * Builds the picture that a puzzle is cut from, starting with a loaded image and a request.
 * prepare_puzzle_textures stores the request first, because the helpers for sizes, filters and
 * cache keys read it, and then tries the texture cache. On a miss it makes a letterboxed
 * loading-screen picture, the bare main object, a scene with one object or a collage. Both scenes
 * start from a background square, and their objects are trimmed, scaled and blended by
 * blend_object_into_scene. Scaled objects and the last background are kept as well, so a re-cut
 * repeats less decoding and scaling.
 */
#include "game/minigames/puzzle/puzzle_picture_composer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/strings.h"
#include "engine/image/image_codec.h"
#include "engine/io/file_system.h"

namespace pelko::puzzle {

namespace {

// Resource paths may come with or without the packaged-resource prefix; they compare bare.
std::string bare_path(const std::string& path) {
    std::string p = engine::trim(path);
    if (engine::starts_with(p, "res://")) p = p.substr(6);
    return p;
}

engine::Image default_load(const std::string& path) {
    std::string p = path;
    if (p.find("://") == std::string::npos && !p.starts_with("/")) p = "res://" + p;
    // Backgrounds and sea-floor details are optional: a missing one falls back quietly
    // instead of logging a read error at every cut.
    if (!engine::files().exists(p)) return {};
    return engine::load_image(p);
}

// Largest side the background is scaled to before its centre square is cut out.
constexpr double COVER_MAX_SCALED_SIDE = 4096.0;

// The cap is applied while the value is still a double, so a huge side cannot overflow the
// conversion to int. Infinity and NaN give 1, and so does anything that rounds to 0.
int rounded_side(double v) {
    if (!std::isfinite(v)) return 1;
    return std::max(1, int(std::lround(std::min(v, double(engine::Image::MAX_SIDE)))));
}

}  // namespace

// Listed back to front, since add_aquarium_details draws in this order: the first entry lies
// behind the others. Centres and sides are fractions of the scene. The 1.05 makes the first
// picture wider than the scene, so it starts at the left edge and runs past the right one.
const std::vector<PuzzleAquariumDetail> PUZZLE_AQUARIUM_DETAIL_PATHS = {
    {"sol_marin_rgba.png", {{0.5, 0.9}, 1.05}},
    {"kelp_grand_rgba.png", {{0.14, 0.6}, 0.34}},
    {"kelp_moyen_rgba.png", {{0.88, 0.67}, 0.27}},
    {"rocher_etage_rgba.png", {{0.72, 0.82}, 0.34}},
    {"rocher_arrondi_rgba.png", {{0.27, 0.84}, 0.28}},
};

// Slot 0 belongs to the round's main object and the later slots to the extras, drawn on top in
// list order. The length of a table is also a ceiling on the objects in its collage, here 8.
const std::vector<PuzzleObjectLayout> PUZZLE_AQUARIUM_OBJECT_LAYOUTS = {
    {{0.2, 0.27}, 0.25},  {{0.67, 0.3}, 0.24},  {{0.43, 0.52}, 0.25}, {{0.78, 0.58}, 0.21},
    {{0.23, 0.68}, 0.18}, {{0.55, 0.76}, 0.17}, {{0.84, 0.79}, 0.15}, {{0.36, 0.22}, 0.15},
};

const std::vector<PuzzleObjectLayout> PUZZLE_FAIR_OBJECT_LAYOUTS = {
    {{0.16, 0.24}, 0.17}, {{0.36, 0.22}, 0.15}, {{0.59, 0.23}, 0.16}, {{0.8, 0.25}, 0.15},
    {{0.24, 0.45}, 0.16}, {{0.48, 0.43}, 0.15}, {{0.72, 0.45}, 0.15}, {{0.18, 0.68}, 0.16},
    {{0.39, 0.7}, 0.14},  {{0.62, 0.69}, 0.15}, {{0.84, 0.68}, 0.14}, {{0.51, 0.84}, 0.14},
};

const std::vector<PuzzleObjectLayout> PUZZLE_MAGIC_OBJECT_LAYOUTS = {
    {{0.5, 0.56}, 0.3},
    {{0.26, 0.66}, 0.18},
    {{0.74, 0.64}, 0.18},
    {{0.5, 0.3}, 0.16},
};

// An unknown theme gets the magic slots, hence at most 4 objects. lightweight_layout_for_theme
// differs here: it has a separate default for unknown themes.
const std::vector<PuzzleObjectLayout>& object_layouts_for_theme(std::string_view theme_id) {
    if (theme_id == "aquarium") return PUZZLE_AQUARIUM_OBJECT_LAYOUTS;
    if (theme_id == "fair") return PUZZLE_FAIR_OBJECT_LAYOUTS;
    return PUZZLE_MAGIC_OBJECT_LAYOUTS;
}

// One object stands alone here, so its share of the scene is about twice that of a collage slot:
// 0.62 for the aquarium against 0.25.
PuzzleObjectLayout lightweight_layout_for_theme(std::string_view theme_id) {
    if (theme_id == "aquarium") return {{0.5, 0.55}, 0.62};
    if (theme_id == "fair") return {{0.5, 0.57}, 0.56};
    if (theme_id == "magic") return {{0.5, 0.56}, 0.52};
    return {{0.5, 0.56}, 0.58};
}

PuzzlePictureComposer::PuzzlePictureComposer(PuzzleComposerSettings settings,
                                             engine::Random& random, PuzzleImageLoader loader)
    : settings_(settings), random_(random), loader_(loader ? std::move(loader) : default_load) {}

// The answer depends on the stored request, so request_ must hold the current grid before this is
// called. The puzzle:: prefix is needed in these wrappers: without it the name would find the
// member itself instead of the free function.
int PuzzlePictureComposer::effective_puzzle_texture_max_side() const {
    return puzzle::effective_puzzle_texture_max_side(settings_.sizes, settings_.mobile_profile,
                                                     request_.columns * request_.rows);
}

int PuzzlePictureComposer::puzzle_scene_texture_side() const {
    return puzzle::puzzle_scene_texture_side(settings_.sizes, settings_.mobile_profile,
                                             request_.columns, request_.rows);
}

bool PuzzlePictureComposer::puzzle_heavy_effects_enabled() const {
    return puzzle::puzzle_heavy_effects_enabled(settings_.sizes, settings_.mobile_profile,
                                                request_.columns * request_.rows);
}

// True selects the cheaper path despite the name: bilinear filtering here, and no shadows in
// blend_object_into_scene. The filter is also written into the object and background keys, so
// results of the two filters are not mixed.
engine::Interpolation PuzzlePictureComposer::puzzle_resize_interpolation() const {
    return puzzle_heavy_effects_enabled() ? engine::Interpolation::Bilinear
                                          : engine::Interpolation::Lanczos;
}

// The general switch must be on in both profiles; the mobile profile needs its own switch on top
// of that.
bool PuzzlePictureComposer::runtime_scene_collage_enabled() const {
    if (!settings_.puzzle_scene_collage_enabled) return false;
    return !settings_.mobile_profile || settings_.mobile_runtime_scene_collage_enabled;
}

// Gives an empty image for a blank path or a failed load, so callers have a single failure to
// test. The conversion matters because object_shadow_image steps through pixels four bytes at a
// time.
engine::Image PuzzlePictureComposer::load_image(const std::string& path) const {
    if (engine::trim(path).empty()) return {};
    engine::Image image = loader_(path);
    if (image.is_empty() || image.width() <= 0 || image.height() <= 0) return {};
    if (image.format() != engine::ImageFormat::RGBA8) image.convert(engine::ImageFormat::RGBA8);
    return image;
}

// Both sides use one scale but are rounded separately, so the proportions may shift by a fraction
// of a pixel and a very thin picture keeps at least one pixel. An unchanged size skips the
// resampling, which would cost time and could soften the picture.
engine::Image PuzzlePictureComposer::resize_kept(const engine::Image& picture, double scale,
                                                 engine::Interpolation interpolation) const {
    int w = rounded_side(picture.width() * scale);
    int h = rounded_side(picture.height() * scale);
    if (w == picture.width() && h == picture.height()) return picture;
    return picture.resized(w, h, interpolation);
}

engine::Image PuzzlePictureComposer::contain_image_to_size(const engine::Image& picture, int side,
                                                           engine::Color fill) const {
    engine::Image out = engine::Image::create(side, side, fill);
    if (picture.is_empty() || out.is_empty()) return out;
    // The smaller ratio keeps the whole picture visible. A 1600x900 picture in a side of 800 takes
    // 0.5, becomes 800x450 and sits 175 pixels from the top, with the fill showing above and
    // below.
    double scale = std::min(double(side) / picture.width(), double(side) / picture.height());
    engine::Image scaled = resize_kept(picture, scale, puzzle_resize_interpolation());
    if (scaled.is_empty()) return out;
    int ox = int(std::lround((side - scaled.width()) / 2.0));
    int oy = int(std::lround((side - scaled.height()) / 2.0));
    out.blend_rect(scaled, scaled.rect(), ox, oy);
    return out;
}

engine::Image PuzzlePictureComposer::cover_image_to_size(const engine::Image& picture,
                                                         int side) const {
    engine::Image out = engine::Image::create(std::max(side, 1), std::max(side, 1));
    if (picture.is_empty() || out.is_empty()) return out;
    // Takes over the side actually created, so a request of 0 or less continues as 1 and the
    // divisions and offsets below agree with the output.
    side = out.width();
    // The larger ratio makes the picture fill the square, and the excess is cut equally from both
    // ends. Rounding up, together with the max against side, prevents a scaled side from falling a
    // pixel short and leaving an empty strip.
    const double scale = std::max(double(side) / picture.width(), double(side) / picture.height());
    const double sw = std::max(double(side), std::ceil(picture.width() * scale));
    const double sh = std::max(double(side), std::ceil(picture.height() * scale));
    const int ox = int((sw - side) / 2), oy = int((sh - side) / 2);
    if (sw <= COVER_MAX_SCALED_SIDE && sh <= COVER_MAX_SCALED_SIDE) {
        engine::Image scaled =
            (int(sw) == picture.width() && int(sh) == picture.height())
                ? picture
                : picture.resized(int(sw), int(sh), puzzle_resize_interpolation());
        if (!scaled.is_empty()) out.blit_rect(scaled, engine::Rect2i(ox, oy, side, side), 0, 0);
        return out;
    }
    // A very long strip would scale to a huge picture only to keep a square of it: cut the
    // same square from the source first and scale just that.
    const double sx = picture.width() / sw, sy = picture.height() / sh;
    // Maps the square back to source pixels, start rounded down and size rounded up to include
    // partly covered pixels. For 10000x100 and side 800 the scaled width would be 80000 and ox
    // 39600; sx is 0.125, so a 100x100 region is cut at x = 4950 and enlarged to 800.
    engine::Rect2i src(int(std::floor(ox * sx)), int(std::floor(oy * sy)),
                       std::max(1, int(std::ceil(side * sx))),
                       std::max(1, int(std::ceil(side * sy))));
    // Rounding up can push the region past the last row or column, so it is cut back to the
    // picture before reading.
    engine::Image region = picture.get_region(src.intersection(picture.rect()));
    if (region.is_empty()) return out;
    region.resize(side, side, puzzle_resize_interpolation());
    out.blit_rect(region, region.rect(), 0, 0);
    return out;
}

engine::Image PuzzlePictureComposer::make_loading_screen_puzzle_image(const engine::Image& picture,
                                                                      int side) const {
    return contain_image_to_size(picture, side, PUZZLE_SKY_BLUE);
}

// Stands in when no background can be loaded: one coloured tile for each cell of the current grid.
// The result therefore depends on columns and rows as well as on the size.
engine::Image PuzzlePictureComposer::make_puzzle_background_image(int width, int height) const {
    engine::Image out = engine::Image::create(std::max(width, 1), std::max(height, 1));
    if (out.is_empty()) return out;
    const int cols = std::max(request_.columns, 1), rows = std::max(request_.rows, 1);
    const int w = out.width(), h = out.height();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            int i = r * cols + c;
            // Both edges come from the same formula, so neighbouring tiles meet without gap or
            // overlap and the last one ends exactly at the border. A width of 100 in 3 columns
            // gives edges 0, 33, 67 and 100.
            int x0 = int(std::lround(double(c) * w / cols));
            int x1 = int(std::lround(double(c + 1) * w / cols));
            int y0 = int(std::lround(double(r) * h / rows));
            int y1 = int(std::lround(double(r + 1) * h / rows));
            int cw = std::max(1, x1 - x0), ch = std::max(1, y1 - y0);
            double hue = 0.08 + 0.137 * i + 0.045 * r;
            // Keeps the fraction so the hue stays in 0..1. The last cell of a 3x3 grid has i = 8
            // and r = 2, which gives 0.08 + 1.096 + 0.09 = 1.266 and wraps to 0.266.
            hue -= std::floor(hue);
            engine::Color base = engine::Color::from_hsv(hue, 0.34, 0.88);
            out.fill_rect({x0, y0, cw, ch}, base);
            int top = engine::clamp_safe(int(std::lround(0.11 * ch)), 1, ch);
            out.fill_rect({x0, y0, cw, top}, base.lightened(0.18));
            // Filled after the top band, so the dark strip owns the corner they share. The lower
            // limit of 1 keeps both bands visible on tiny cells.
            int left = engine::clamp_safe(int(std::lround(0.1 * cw)), 1, cw);
            out.fill_rect({x0, y0, left, ch}, base.darkened(0.14));
            int small = std::min(cw, ch);
            int dot = engine::clamp_safe(int(std::lround(0.08 * small)), 1, small);
            // Leaves two dot widths between the dot and the far edges: a 100 pixel cell has a dot
            // of 8 at offset 76. On a cell 2 pixels wide the offset would be -1, and the clamp
            // puts the dot at 0 inside its own tile.
            int dx = engine::clamp_safe(cw - 3 * dot, 0, cw - dot);
            int dy = engine::clamp_safe(ch - 3 * dot, 0, ch - dot);
            out.fill_rect({x0 + dx, y0 + dy, dot, dot}, base.lightened(0.3));
        }
    }
    return out;
}

// Follows the longer side of the box and is the same on all four sides, so padding does not move
// the object off its centre.
int PuzzlePictureComposer::object_safe_padding_for_rect(const engine::Rect2i& box) {
    int longest = std::max(box.w, box.h);
    int pad = int(std::ceil(PUZZLE_OBJECT_SAFE_PADDING_RATIO * longest));
    return engine::clamp_safe(pad, PUZZLE_OBJECT_SAFE_PADDING_MIN, PUZZLE_OBJECT_SAFE_PADDING_MAX);
}

// Cuts the picture down to its visible pixels, so that later scaling measures the object and not
// its empty margins. A picture with nothing visible, or one whose padded size is not valid, comes
// back untrimmed.
engine::Image PuzzlePictureComposer::trim_transparent_image(const engine::Image& picture,
                                                            bool safe_padding) {
    // 0.005 of full opacity in 8 bits: alpha 0 and 1 are transparent, 2 is not.
    const int threshold = int(std::floor(PUZZLE_OBJECT_TRIM_ALPHA_THRESHOLD * 255.0));
    engine::Rect2i box = picture.get_used_rect(threshold);
    if (!box.has_area()) return picture;
    int pad = safe_padding ? object_safe_padding_for_rect(box) : 0;
    const int w = box.w + 2 * pad, h = box.h + 2 * pad;
    if (!engine::Image::is_valid_size(w, h)) return picture;
    // Zeroed bytes are already transparent; no fill pass over a large picture.
    engine::Image out = engine::Image::from_data(w, h, std::vector<uint8_t>(size_t(w) * h * 4));
    if (out.is_empty()) return picture;
    out.blit_rect(picture, box, pad, pad);
    return out;
}

// Keeps the outline by scaling the object's own alpha and replaces the colour with a single one.
// It works on a converted image because the prepared object may also be held by the cache.
engine::Image PuzzlePictureComposer::object_shadow_image(const engine::Image& prepared) {
    engine::Image out = prepared.converted(engine::ImageFormat::RGBA8);
    const uint8_t r = PUZZLE_SHADOW_COLOR.r8(), g = PUZZLE_SHADOW_COLOR.g8(),
                  b = PUZZLE_SHADOW_COLOR.b8();
    for (int y = 0; y < out.height(); ++y) {
        uint8_t* px = out.row(y);
        for (int x = 0; x < out.width(); ++x, px += 4) {
            px[0] = r;
            px[1] = g;
            px[2] = b;
            px[3] = uint8_t(std::lround(px[3] * PUZZLE_SHADOW_ALPHA));
        }
    }
    return out;
}

std::string PuzzlePictureComposer::prepared_object_cache_key(const std::string& path,
                                                             int target_side,
                                                             bool safe_padding) const {
    // A blank path gives an empty key, which callers take as "do not cache".
    std::string p = engine::trim(path);
    if (p.empty()) return {};
    bool bilinear = puzzle_resize_interpolation() == engine::Interpolation::Bilinear;
    // The side is raised to the minimum exactly as in prepare_object_image_for_scene, so two
    // targets below it share one entry instead of storing equal images twice.
    return p + "|" + std::to_string(std::max(target_side, PUZZLE_OBJECT_MIN_SIDE)) + "|" +
           (safe_padding ? "pad" : "nopad") + "|" + (bilinear ? "bilinear" : "lanczos");
}

std::shared_ptr<const engine::Image> PuzzlePictureComposer::prepare_object_image_for_scene(
    const engine::Image& object, int target_side, bool safe_padding,
    const std::string& cache_path) {
    std::string key = prepared_object_cache_key(cache_path, target_side, safe_padding);
    // The lookup must come before the empty test: after a hit in object_source the caller passes
    // an empty object and relies on the cached one being returned here.
    if (!key.empty())
        if (const auto* hit = object_cache_.find(key)) return *hit;
    if (object.is_empty()) return nullptr;
    engine::Image trimmed = trim_transparent_image(object, safe_padding);
    int side = std::max(target_side, PUZZLE_OBJECT_MIN_SIDE);
    // Enlarges as well as shrinks, so the longer side always meets the target. A trimmed 300x150
    // object with a target of 200 becomes 200x100. With padding on, the target includes the
    // margin.
    double scale = double(side) / std::max(trimmed.width(), trimmed.height());
    engine::Image scaled = resize_kept(trimmed, scale, puzzle_resize_interpolation());
    if (scaled.is_empty()) return nullptr;
    auto result = std::make_shared<const engine::Image>(std::move(scaled));
    if (!key.empty()) object_cache_.store(key, result);
    return result;
}

// Returns true only if something was drawn, which the scene builders use to count placed objects.
// The centre is a fraction of the scene, while the size is a fraction of its width.
bool PuzzlePictureComposer::blend_object_into_scene(engine::Image& scene,
                                                    const engine::Image& object,
                                                    engine::Vector2 center,
                                                    double max_side_fraction, bool safe_padding,
                                                    const std::string& cache_path) {
    if (scene.is_empty()) return false;
    int target = int(std::lround(scene.width() * max_side_fraction));
    auto prepared = prepare_object_image_for_scene(object, target, safe_padding, cache_path);
    if (!prepared || prepared->is_empty()) return false;
    const int sw = scene.width(), sh = scene.height();
    const int pw = prepared->width(), ph = prepared->height();
    // Keeps the centre off the border even after the random shift, and the later clamp moves the
    // whole object inside. In a 1000 pixel scene an object 250 wide with centre 0.92 would start
    // at 795 and is moved to 750.
    double cx = engine::clamp_safe(center.x, 0.08, 0.92) * sw;
    double cy = engine::clamp_safe(center.y, 0.08, 0.92) * sh;
    int x = int(std::lround(cx - pw / 2.0));
    int y = int(std::lround(cy - ph / 2.0));
    // max after min: an object larger than the scene starts at the left / top edge.
    x = std::max(0, std::min(x, sw - pw));
    y = std::max(0, std::min(y, sh - ph));
    if (settings_.puzzle_object_shadows_enabled && !puzzle_heavy_effects_enabled()) {
        engine::Image shadow = object_shadow_image(*prepared);
        // The shadow is clamped separately from the object, so near the right or bottom edge its
        // offset shrinks instead of the shadow being cut off. It has to be blended first to lie
        // under the object.
        int sx = std::max(0, std::min(x + PUZZLE_SHADOW_OFFSET_X, sw - shadow.width()));
        int sy = std::max(0, std::min(y + PUZZLE_SHADOW_OFFSET_Y, sh - shadow.height()));
        scene.blend_rect(shadow, shadow.rect(), sx, sy);
    }
    scene.blend_rect(*prepared, prepared->rect(), x, y);
    return true;
}

// True with an empty image means that the prepared object is already cached. The caller must then
// pass the same path, target side and padding on to blend_object_into_scene, or the key will not
// match and nothing is drawn.
bool PuzzlePictureComposer::object_source(const std::string& path, int target_side,
                                          bool safe_padding, engine::Image& out) {
    // A prepared object in the cache needs no decoding: only a miss reads the file.
    const std::string key = prepared_object_cache_key(path, target_side, safe_padding);
    if (!key.empty() && object_cache_.find(key)) {
        out = engine::Image();
        return true;
    }
    out = load_image(path);
    return !out.is_empty();
}

void PuzzlePictureComposer::add_aquarium_details(engine::Image& scene) {
    for (const PuzzleAquariumDetail& detail : PUZZLE_AQUARIUM_DETAIL_PATHS) {
        std::string path = std::string(PUZZLE_AQUARIUM_DETAIL_FOLDER) + std::string(detail.file);
        // Rounded just as blend_object_into_scene rounds it, since the side is part of the cache
        // key.
        const int target = int(std::lround(scene.width() * detail.layout.max_side));
        engine::Image picture;
        if (!object_source(path, target, false, picture)) continue;
        blend_object_into_scene(scene, picture, detail.layout.center, detail.layout.max_side, false,
                                path);
    }
}

engine::Image PuzzlePictureComposer::make_puzzle_scene_background(int side) {
    // The next split of a round usually has the same side: the last background is kept so
    // that a re-cut does not decode it again. It holds no random draw, so reuse is exact.
    const bool bilinear = puzzle_resize_interpolation() == engine::Interpolation::Bilinear;
    // The profile is part of the key because the aquarium details are left out on mobile: the same
    // file and side can give two different backgrounds.
    const std::string key = engine::trim(request_.background_path) + "|" + std::to_string(side) +
                            "|" + (bilinear ? "b" : "l") + (settings_.mobile_profile ? "m" : "d");
    if (last_background_ && key == last_background_key_) return *last_background_;
    engine::Image picture = load_image(request_.background_path);
    // The tiled fallback is returned without being stored. Its tiles follow the grid, which the
    // key does not contain, and a later call gets another chance to load the file.
    if (picture.is_empty()) return make_puzzle_background_image(side, side);
    engine::Image scene = cover_image_to_size(picture, side);
    // Compared without the resource prefix, so both spellings of the path get the details. They
    // are added before the scene is stored, so a reused background already has them.
    if (bare_path(request_.background_path) == PUZZLE_AQUARIUM_BACKGROUND_PATH &&
        !settings_.mobile_profile)
        add_aquarium_details(scene);
    last_background_key_ = key;
    last_background_ = std::make_shared<const engine::Image>(scene);
    return scene;
}

// The main object stays first because slot 0 is drawn from it. The shuffle works on a local list,
// so the request keeps its order, and the main path is dropped from the extras to avoid showing
// the same object twice.
std::vector<std::string> PuzzlePictureComposer::puzzle_object_paths(const std::string& main_path) {
    const std::string main = engine::trim(main_path);
    if (!settings_.puzzle_extra_objects_enabled) return {main};
    std::vector<std::string> paths = request_.theme_object_paths;
    random_.shuffle(paths);
    std::vector<std::string> out{main};
    for (const std::string& p : paths)
        if (engine::trim(p) != main) out.push_back(p);
    return out;
}

engine::Image PuzzlePictureComposer::make_puzzle_scene_image(const engine::Image& main,
                                                             const std::string& main_path) {
    const int side = puzzle_scene_texture_side();
    engine::Image scene = make_puzzle_scene_background(side);
    std::vector<std::string> paths = puzzle_object_paths(main_path);
    const std::vector<PuzzleObjectLayout>& slots = object_layouts_for_theme(request_.theme_id);
    int count = object_count_for_theme(request_.theme_id, request_.columns * request_.rows,
                                       puzzle_heavy_effects_enabled());
    // The theme's wish is limited by the slots and by the pictures at hand: with 8 slots and 5
    // paths at most 5 objects are placed, and the loop cannot index past either list.
    count = std::min({count, int(slots.size()), int(paths.size())});
    last_placed_objects_ = 0;
    for (int i = 0; i < count; ++i) {
        const double max_side = slots[size_t(i)].max_side;
        engine::Image loaded;
        // The main object is already in memory, so only extras go through the loader. A failed
        // extra leaves its slot empty, and no later path moves up to fill it.
        if (i > 0 && !object_source(paths[size_t(i)], int(std::lround(scene.width() * max_side)),
                                    true, loaded))
            continue;
        const engine::Image& object = i == 0 ? main : loaded;
        engine::Vector2 centre = slots[size_t(i)].center;
        // Shifts each object by up to 3.5% of the scene, so a slot at 0.67 lands between 0.635 and
        // 0.705 and rounds with the same objects still look different.
        centre.x += random_.randf_range(-0.035, 0.035);
        centre.y += random_.randf_range(-0.035, 0.035);
        if (blend_object_into_scene(scene, object, centre, max_side, true, paths[size_t(i)]))
            ++last_placed_objects_;
    }
    return scene;
}

// Uses the collage's background and blending but places the main object alone, with no extras to
// decode and no random draw.
engine::Image PuzzlePictureComposer::make_lightweight_puzzle_scene_image(
    const engine::Image& main, const std::string& main_path) {
    engine::Image scene = make_puzzle_scene_background(puzzle_scene_texture_side());
    PuzzleObjectLayout slot = lightweight_layout_for_theme(request_.theme_id);
    last_placed_objects_ =
        blend_object_into_scene(scene, main, slot.center, slot.max_side, true, main_path) ? 1 : 0;
    return scene;
}

engine::Image PuzzlePictureComposer::prepare_main_object(const engine::Image& picture) const {
    engine::Image out = picture;
    if (out.is_empty()) return out;
    const int max_side = effective_puzzle_texture_max_side();
    const int longest = std::max(out.width(), out.height());
    // Shrinks oversized pictures and leaves smaller ones at their size: 2000x1000 with a limit of
    // 1000 becomes 1000x500. This comes before the alignment, because scaling afterwards would
    // undo it.
    if (longest > max_side)
        out = resize_kept(out, double(max_side) / longest, engine::Interpolation::Bilinear);
    // Width is aligned to the columns and height to the rows, each on its own, so the proportions
    // may change slightly in favour of the grid.
    int w = dimension_aligned_to_divisor(out.width(), request_.columns);
    int h = dimension_aligned_to_divisor(out.height(), request_.rows);
    if (w != out.width() || h != out.height()) out.resize(w, h, puzzle_resize_interpolation());
    return out;
}

// Reads the stored request, so it must be built after request_ is set. The random choices are not
// part of it: a hit returns the earlier scene with its objects where they were.
std::string PuzzlePictureComposer::prepared_texture_cache_key(const std::string& path) const {
    std::string p = engine::trim(path);
    if (p.empty()) return {};
    auto flag = [](bool b) { return b ? "1" : "0"; };
    return p + "|" + request_.theme_id + "|" + std::to_string(request_.columns) + "x" +
           std::to_string(request_.rows) + "|" +
           std::to_string(effective_puzzle_texture_max_side()) + "|" +
           flag(settings_.puzzle_background_enabled) +
           flag(settings_.puzzle_board_reference_enabled) + flag(runtime_scene_collage_enabled()) +
           flag(settings_.puzzle_extra_objects_enabled) + flag(settings_.mobile_profile) + "|" +
           request_.background_path;
}

PuzzlePictures PuzzlePictureComposer::prepare_puzzle_textures(const engine::Image& loaded,
                                                              const PuzzlePictureRequest& request) {
    request_ = request;
    // A count of at least 1 keeps the grid divisions valid. The clamped values are used from here
    // on, in the cache key too.
    request_.columns = std::clamp(request.columns, 1, 64);
    request_.rows = std::clamp(request.rows, 1, 64);
    last_placed_objects_ = 0;
    const std::string key = prepared_texture_cache_key(request.image_path);
    // A hit returns before the loaded picture is looked at, and the placed-object count stays at
    // the 0 set above.
    if (!key.empty())
        if (const PuzzlePictures* hit = texture_cache_.find(key)) return *hit;

    PuzzlePictures result;
    // An empty picture is handed back as the source without a reference. It is not cached, so a
    // later call with a proper picture can still build the puzzle.
    if (loaded.is_empty() || loaded.width() <= 0 || loaded.height() <= 0) {
        result.source = std::make_shared<const engine::Image>(loaded);
        return result;
    }
    engine::Image picture = loaded.converted(engine::ImageFormat::RGBA8);
    auto finish = [&](engine::Image made, bool with_reference) {
        auto shared = std::make_shared<const engine::Image>(std::move(made));
        result.source = shared;
        // The reference is an equal picture; sharing the pixels is enough since neither
        // is ever changed.
        if (with_reference && settings_.puzzle_board_reference_enabled) result.reference = shared;
        if (!key.empty()) texture_cache_.store(key, result);
        return result;
    };

    // Tested before the background switch, so these pictures are letterboxed whole whatever the
    // scene settings are.
    if (request.loading_screen_item)
        return finish(make_loading_screen_puzzle_image(picture, puzzle_scene_texture_side()), true);
    engine::Image main = prepare_main_object(picture);
    // Without a background the main object itself is the puzzle picture. It keeps its own
    // proportions instead of becoming a square scene, and no reference is set.
    if (!settings_.puzzle_background_enabled) return finish(std::move(main), false);
    if (runtime_scene_collage_enabled())
        return finish(make_puzzle_scene_image(main, request.image_path), true);
    return finish(make_lightweight_puzzle_scene_image(main, request.image_path), true);
}

}  // namespace pelko::puzzle
