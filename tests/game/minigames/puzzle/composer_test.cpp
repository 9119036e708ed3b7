/*
 * Checks how puzzle pictures are made: sizes that divide evenly into the grid, the scene behind an
 * item, the objects placed on it, and the caches that spare repeated work. A fixture stands in for
 * the file system with a map of images and counts each load, so tests can tell cached work from
 * new work. Its composers draw from one shared random generator, which moves on with each scene
 * made. Several tests first prepare an empty picture, because that call records the grid and theme
 * the later scene calls depend on. Results are mostly checked by probing single pixels whose
 * positions follow from the layout arithmetic.
 */
#include <gtest/gtest.h>

#include <map>

#include "game/minigames/puzzle/puzzle_grid.h"
#include "game/minigames/puzzle/puzzle_picture_composer.h"

using namespace pelko::puzzle;
using engine::Color;
using engine::Image;

namespace {

const Color kRed(1, 0, 0), kGreen(0, 1, 0), kBlue(0, 0, 1), kWhite(1, 1, 1);

// The tolerance is one and a half steps of an 8-bit channel: a difference of one step from
// rounding passes, two steps fail.
void expect_color(const Image& image, int x, int y, const Color& want, double tol = 1.5 / 255) {
    Color got = image.get_pixel(x, y);
    EXPECT_NEAR(got.r, want.r, tol) << x << "," << y;
    EXPECT_NEAR(got.g, want.g, tol) << x << "," << y;
    EXPECT_NEAR(got.b, want.b, tol) << x << "," << y;
    EXPECT_NEAR(got.a, want.a, tol) << x << "," << y;
}

// Pictures by path, as if packaged; anything else does not load.
struct ComposerFixture : ::testing::Test {
    std::map<std::string, Image> files;
    // Counts each call to the loader, including those for paths that are not in the map.
    int loads = 0;
    // Composers advance this generator itself, so its state after a call shows how far the drawing
    // has gone; the warm re-cut test copies it for that reason.
    engine::Random random{99};
    PuzzleComposerSettings settings;

    // The loader captures the fixture, so it sees files added after the composer was made, and the
    // composer must not outlive the test. Tests that change the settings build a new composer
    // afterwards.
    PuzzlePictureComposer composer() {
        return PuzzlePictureComposer(settings, random, [this](const std::string& path) {
            ++loads;
            auto it = files.find(path);
            // An empty image is how a failed load is reported.
            return it == files.end() ? Image() : it->second;
        });
    }
    // Background, object list and the loading-screen flag keep their defaults; tests that need
    // them set them on the result.
    static PuzzlePictureRequest request(std::string path, std::string theme, int columns,
                                        int rows) {
        PuzzlePictureRequest r;
        r.image_path = std::move(path);
        r.theme_id = std::move(theme);
        r.columns = columns;
        r.rows = rows;
        return r;
    }
};

}  // namespace

TEST(PuzzlePictureSizes, WholeNumberHelpers) {
    EXPECT_EQ(greatest_common_divisor(12, 18), 6);
    EXPECT_EQ(greatest_common_divisor(-12, 18), 6);
    // Both helpers answer 1 for zero input, so their result can be used as a divisor.
    EXPECT_EQ(greatest_common_divisor(0, 0), 1);
    EXPECT_EQ(least_common_multiple(6, 5), 30);
    EXPECT_EQ(least_common_multiple(4, 4), 4);
    EXPECT_EQ(least_common_multiple(0, -3), 1);
    // Sizes go down to the nearest multiple, 170 x 3 = 510, but not below one whole divisor: 1
    // with divisor 6 becomes 6. A divisor of 0 counts as 1, and a negative size ends at 1.
    EXPECT_EQ(dimension_aligned_to_divisor(512, 3), 510);
    EXPECT_EQ(dimension_aligned_to_divisor(1, 6), 6);
    EXPECT_EQ(dimension_aligned_to_divisor(-5, 0), 1);
    EXPECT_EQ(dimension_aligned_to_divisor(358, 2), 358);
}

TEST(PuzzlePictureSizes, SceneSidesAndHeavyEffectsForEveryGrid) {
    // The tables below run parallel to GRID_STEPS, so a grid step added there needs an entry in
    // each of them. A side is a multiple of the least common multiple of columns and rows: for 4 x
    // 3 that is 12, and 512 comes down to 42 x 12 = 504; for 6 x 5 it is 30, and 448 comes down to
    // 14 x 30 = 420.
    const int desktop[] = {512, 510, 510, 504, 512, 500, 445, 420};
    const int mobile[] = {768, 768, 768, 768, 768, 760, 765, 750};
    const bool heavy[] = {false, false, false, false, false, true, true, true};
    const int aquarium[] = {4, 4, 5, 5, 6, 5, 5, 5}, fair[] = {6, 6, 8, 8, 10, 7, 7, 7};
    const int magic[] = {1, 1, 2, 2, 2, 2, 2, 2};
    // Counts under heavy effects, which the mobile profile has at every size. They differ from the
    // desktop tables only for the grids where the desktop still has light effects.
    const int aquarium_m[] = {4, 4, 5, 5, 5, 5, 5, 5}, fair_m[] = {6, 6, 7, 7, 7, 7, 7, 7};
    PuzzleSizeSettings s;
    for (size_t i = 0; i < GRID_STEPS.size(); ++i) {
        const GridStep& g = GRID_STEPS[i];
        EXPECT_EQ(puzzle_scene_texture_side(s, false, g.columns, g.rows), desktop[i]) << i;
        EXPECT_EQ(puzzle_scene_texture_side(s, true, g.columns, g.rows), mobile[i]) << i;
        bool h = puzzle_heavy_effects_enabled(s, false, g.pieces());
        EXPECT_EQ(h, heavy[i]) << i;
        // On mobile the piece count plays no part.
        EXPECT_TRUE(puzzle_heavy_effects_enabled(s, true, g.pieces()));
        EXPECT_EQ(object_count_for_theme("aquarium", g.pieces(), h), aquarium[i]) << i;
        EXPECT_EQ(object_count_for_theme("fair", g.pieces(), h), fair[i]) << i;
        EXPECT_EQ(object_count_for_theme("magic", g.pieces(), h), magic[i]) << i;
        EXPECT_EQ(object_count_for_theme("aquarium", g.pieces(), true), aquarium_m[i]) << i;
        EXPECT_EQ(object_count_for_theme("fair", g.pieces(), true), fair_m[i]) << i;
        // A theme without a rule of its own gets three objects, whatever the piece count.
        EXPECT_EQ(object_count_for_theme("other", g.pieces(), h), 3);
    }
    // Odd tuning values are held to the limits.
    s.puzzle_texture_max_side = 10;
    // For a small grid on the desktop the largest side is held between 384 and 768.
    EXPECT_EQ(puzzle_scene_texture_side(s, false, 2, 2), 384);
    s.puzzle_texture_max_side = 100000;
    EXPECT_EQ(puzzle_scene_texture_side(s, false, 2, 2), 768);
    // Large grids have a lower ceiling, which holds even though the setting is still 100000.
    EXPECT_EQ(effective_puzzle_texture_max_side(s, false, 30), 448);
    s.mobile_puzzle_texture_max_side = -1;
    // The mobile limit has its own floor, and a negative setting lands on it.
    EXPECT_EQ(effective_puzzle_texture_max_side(s, true, 4), 128);
    EXPECT_EQ(puzzle_scene_texture_side(s, true, 3, 2), 318);  // 320, down to a multiple of 6
}

TEST_F(ComposerFixture, PlainPictureIsAlignedToTheGrid) {
    settings.puzzle_background_enabled = false;
    settings.puzzle_board_reference_enabled = true;
    auto c = composer();
    PuzzlePictures p = c.prepare_puzzle_textures(Image::create(1000, 700, kGreen),
                                                 request("item.png", "fair", 3, 2));
    ASSERT_TRUE(p.source);
    // The picture first shrinks to 512 x 358. Then each side is aligned separately: 512 to a
    // multiple of 3 columns, 358 to a multiple of 2 rows, which it already is.
    EXPECT_EQ(p.source->width(), 510);
    EXPECT_EQ(p.source->height(), 358);
    EXPECT_EQ(p.reference, nullptr);  // never for the plain picture
    expect_color(*p.source, 255, 179, kGreen);

    // One pixel wide, six columns: six wide; height brought down to a multiple of 5.
    PuzzlePictures thin =
        c.prepare_puzzle_textures(Image::create(1, 12, kRed), request("thin.png", "fair", 6, 5));
    EXPECT_EQ(thin.source->width(), 6);
    EXPECT_EQ(thin.source->height(), 10);
    // A huge strip shrinks to the largest side first.
    PuzzlePictures strip = c.prepare_puzzle_textures(Image::create(16000, 3, kRed),
                                                     request("strip.png", "fair", 2, 2));
    EXPECT_EQ(strip.source->width(), 512);
    // The scale is 512 / 16000 = 0.032, which leaves less than a tenth of a pixel of height; the
    // side is raised to 2 so that both rows get a pixel.
    EXPECT_EQ(strip.source->height(), 2);
}

TEST_F(ComposerFixture, PictureWithoutPixelsPassesThroughUncached) {
    auto c = composer();
    // Other tests rely on this path: an empty picture sets the composer's grid and theme without
    // building a scene or filling the picture cache.
    PuzzlePictures p = c.prepare_puzzle_textures(Image(), request("gone.png", "fair", 2, 2));
    ASSERT_TRUE(p.source);
    EXPECT_TRUE(p.source->is_empty());
    EXPECT_EQ(p.reference, nullptr);
    EXPECT_EQ(c.prepared_texture_cache().size(), 0u);
}

TEST_F(ComposerFixture, LoadingScreenPictureIsFramedOnSkyBlue) {
    settings.puzzle_board_reference_enabled = true;
    auto c = composer();
    PuzzlePictureRequest r =
        request("assets/ui/loading_screens/monde.png", "loading_screens", 2, 2);
    r.loading_screen_item = true;
    // Wider than high: fills the width, bands above and below.
    PuzzlePictures wide = c.prepare_puzzle_textures(Image::create(800, 400, kRed), r);
    ASSERT_EQ(wide.source->width(), 512);
    ASSERT_EQ(wide.source->height(), 512);
    // At 512 wide the picture is 256 high and covers rows 128 to 383, so rows 60 and 450 are in
    // the bands while 256 and 300 are in the picture.
    expect_color(*wide.source, 5, 60, PUZZLE_SKY_BLUE);
    expect_color(*wide.source, 5, 450, PUZZLE_SKY_BLUE);
    expect_color(*wide.source, 2, 256, kRed);
    expect_color(*wide.source, 509, 300, kRed);
    ASSERT_NE(wide.reference, nullptr);
    // The operands are dereferenced to compare pixels; the two pictures need not be one object.
    EXPECT_EQ(*wide.reference, *wide.source);
    // A small one is scaled up to fill the square (6 x 5 grid: 420).
    r.image_path = "assets/ui/loading_screens/globe.png";
    r.columns = 6;
    r.rows = 5;
    PuzzlePictures small = c.prepare_puzzle_textures(Image::create(20, 20, kBlue), r);
    EXPECT_EQ(small.source->width(), 420);
    // Probes one pixel in from opposite corners would hit sky blue if the square had been left at
    // its small size or framed.
    expect_color(*small.source, 1, 1, kBlue);
    expect_color(*small.source, 418, 418, kBlue);
}

TEST_F(ComposerFixture, PatchworkTiles) {
    // With the collage off and no background file, the scene falls back to coloured tiles, which
    // makes each pixel predictable.
    settings.puzzle_scene_collage_enabled = false;  // lightweight, and no background file
    settings.puzzle_object_shadows_enabled = false;
    auto c = composer();
    // A fully transparent item leaves the patchwork visible everywhere.
    PuzzlePictures p = c.prepare_puzzle_textures(Image::create(64, 64, Color::transparent()),
                                                 request("ghost.png", "magic", 2, 2));
    const Image& img = *p.source;
    ASSERT_EQ(img.width(), 512);
    Color base0 = Color::from_hsv(0.08, 0.34, 0.88);
    expect_color(img, 100, 100, base0);
    expect_color(img, 100, 2, base0.lightened(0.18));  // top band: 28 px
    expect_color(img, 100, 27, base0.lightened(0.18));
    expect_color(img, 100, 28, base0);
    expect_color(img, 2, 100, base0.darkened(0.14));  // left band: 26 px, over the top band
    expect_color(img, 2, 2, base0.darkened(0.14));
    expect_color(img, 25, 100, base0.darkened(0.14));
    expect_color(img, 26, 100, base0);
    // The dot covers 196 to 215, so 195 and 216 on either side must still show the base colour.
    expect_color(img, 200, 200, base0.lightened(0.3));  // dot of 20 at 196
    expect_color(img, 195, 200, base0);
    expect_color(img, 216, 200, base0);
    // Tiles are numbered row by row, two across, so the lower right one is 3. Its hue is three
    // steps of 0.137 plus 0.045 for the second row, 0.536 in all; tile 1 in the first row lacks
    // that extra.
    Color base3 = Color::from_hsv(0.08 + 0.137 * 3 + 0.045, 0.34, 0.88);
    expect_color(img, 356, 356, base3);
    Color base1 = Color::from_hsv(0.08 + 0.137, 0.34, 0.88);
    expect_color(img, 356, 100, base1);
}

TEST_F(ComposerFixture, TrimAndSafePadding) {
    // The values agree with 0.055 of the longer side, rounded up and held between 8 and 28: 200
    // gives 11, 145 gives 7.975 and so 8, and 491 gives 27.005 and so 28.
    EXPECT_EQ(PuzzlePictureComposer::object_safe_padding_for_rect({0, 0, 100, 40}), 8);
    EXPECT_EQ(PuzzlePictureComposer::object_safe_padding_for_rect({0, 0, 10, 200}), 11);
    EXPECT_EQ(PuzzlePictureComposer::object_safe_padding_for_rect({0, 0, 600, 600}), 28);
    EXPECT_EQ(PuzzlePictureComposer::object_safe_padding_for_rect({0, 0, 145, 1}), 8);
    EXPECT_EQ(PuzzlePictureComposer::object_safe_padding_for_rect({0, 0, 491, 1}), 28);

    Image faint = Image::create(40, 30, Color::from_rgba8(9, 9, 9, 1));
    // Alpha 1 of 255 counts as transparent. With nothing visible to trim to, the image comes back
    // whole rather than empty.
    EXPECT_EQ(PuzzlePictureComposer::trim_transparent_image(faint, true), faint);
    Image one = Image::create(40, 30, Color::transparent());
    // Alpha 2 is the least that counts as visible, so the trimmed area is this single pixel.
    one.set_pixel(12, 7, Color::from_rgba8(200, 10, 10, 2));
    Image trimmed = PuzzlePictureComposer::trim_transparent_image(one, true);
    // One pixel plus the least padding of 8 on each side makes 17, which puts the pixel itself at
    // 8, 8.
    EXPECT_EQ(trimmed.width(), 17);
    EXPECT_EQ(trimmed.height(), 17);
    EXPECT_EQ(trimmed.get_pixel_rgba32(8, 8), one.get_pixel_rgba32(12, 7));
    EXPECT_EQ(trimmed.get_pixel(0, 0).a, 0.0);
    Image bare = PuzzlePictureComposer::trim_transparent_image(one, false);
    EXPECT_EQ(bare.width(), 1);

    Image shadow = PuzzlePictureComposer::object_shadow_image(Image::create(3, 3, kRed));
    // The shadow keeps the object's shape but not its colour: red turns into the fixed dark tone
    // at alpha 0.18.
    expect_color(shadow, 1, 1, Color(0.08, 0.05, 0.03, 0.18));
}

TEST_F(ComposerFixture, PlacingRuleShadowsAndEdges) {
    auto c = composer();
    PuzzlePictures warmup = c.prepare_puzzle_textures(Image(), request("", "magic", 2, 2));
    (void)warmup;
    Image scene = Image::create(512, 512, kWhite);
    Image object = Image::create(100, 100, kRed);
    // Centre clamped to 0.92; target 0.2 x 512 = 102 with padding; the object touches the
    // right edge, so its shadow moves less than 6 pixels right.
    ASSERT_TRUE(c.blend_object_into_scene(scene, object, {1.5, 0.5}, 0.2, false, "obj.png"));
    EXPECT_EQ(c.prepared_object_image_cache().size(), 1u);
    expect_color(scene, 511, 256, kRed);
    int left = 512 - 102;
    expect_color(scene, left - 1, 256, kWhite);
    expect_color(scene, left, 256, kRed);
    // Shadow below the object: 7 pixels down.
    int top = int(std::lround(256 - 51.0));
    // The object ends at row 307 and the shadow covers 7 more, so row 310 is shaded and row 315 is
    // clear. White under the shadow has red 0.82 + 0.18 x 0.08 = 0.834, below the 0.9 tested.
    Color below = scene.get_pixel(left + 10, top + 102 + 3);
    EXPECT_LT(below.r, 0.9);
    expect_color(scene, left + 10, top + 102 + 8, kWhite);
    // An empty object cannot be placed.
    EXPECT_FALSE(c.blend_object_into_scene(scene, Image(), {0.5, 0.5}, 0.2, false, ""));
}

TEST_F(ComposerFixture, NoShadowsUnderHeavyEffects) {
    Image object = Image::create(100, 100, kRed);
    auto shadow_below = [&](int columns, int rows) {
        // A new composer for each call picks up the settings changed between calls.
        auto c = composer();
        c.prepare_puzzle_textures(Image(), request("", "magic", columns, rows));  // sets the grid
        Image scene = Image::create(512, 512, kWhite);
        EXPECT_TRUE(c.blend_object_into_scene(scene, object, {0.5, 0.5}, 0.2, false, ""));
        // Object 102 x 102 at (205, 205); its shadow reaches 7 pixels further down.
        EXPECT_EQ(scene.get_pixel(256, 306).r, 1.0);
        EXPECT_EQ(scene.get_pixel(256, 306).g, 0.0);
        return scene.get_pixel(256, 310);
    };
    EXPECT_LT(shadow_below(4, 4).g, 0.9);   // 16 pieces: shadow
    EXPECT_EQ(shadow_below(5, 4), kWhite);  // 20 pieces: heavy effects
    settings.mobile_profile = true;
    EXPECT_EQ(shadow_below(2, 2), kWhite);  // mobile profile: heavy effects
    settings.mobile_profile = false;
    // The setting alone removes the shadow, here with 4 pieces and without heavy effects.
    settings.puzzle_object_shadows_enabled = false;
    EXPECT_EQ(shadow_below(2, 2), kWhite);
}

TEST_F(ComposerFixture, SeaFloorStartsAtTheLeftEdge) {
    files["assets/Background_aquarium/background_fond_marin.png"] = Image::create(300, 200, kBlue);
    // No request names this file: the composer asks for it by itself, so the key has to match the
    // path it uses.
    files["assets/Background_aquarium/sol_marin_rgba.png"] = Image::create(200, 40, kGreen);
    settings.puzzle_object_shadows_enabled = false;
    auto c = composer();
    PuzzlePictureRequest r = request("x.png", "aquarium", 2, 2);
    r.background_path = "assets/Background_aquarium/background_fond_marin.png";
    c.prepare_puzzle_textures(Image(), r);  // sets the grid only
    Image scene = c.make_puzzle_scene_background(512);
    ASSERT_EQ(scene.width(), 512);
    expect_color(scene, 256, 20, kBlue);
    // 1.05 x 512 = 538 wide: starts at 0, its right part falls off.
    expect_color(scene, 0, 460, kGreen);
    // A floor starting at 0 and 538 wide runs past column 511, so both ends of the row are green.
    expect_color(scene, 511, 460, kGreen);
    // Missing details are skipped; the mobile profile leaves them all out.
    settings.mobile_profile = true;
    auto m = composer();
    m.prepare_puzzle_textures(Image(), r);
    Image plain = m.make_puzzle_scene_background(512);
    // The same pixel that was floor before now shows the plain background.
    expect_color(plain, 0, 460, kBlue);
}

TEST_F(ComposerFixture, CollageSkipsObjectsThatDoNotLoad) {
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"})
        files[name] = Image::create(50, 50, kGreen);
    settings.puzzle_object_shadows_enabled = false;
    auto c = composer();
    PuzzlePictureRequest r = request("main.png", "fair", 2, 2);
    // main.png is also the item and must not appear twice. It is missing from the file map, so its
    // pixels can only come from the image passed in.
    r.theme_object_paths = {"a.png", "b.png", "broken.png", "c.png", "d.png", "main.png"};
    PuzzlePictures p = c.prepare_puzzle_textures(Image::create(60, 60, kRed), r);
    EXPECT_EQ(p.source->width(), 512);
    // Fair, 4 pieces: 6 objects; the list has main + 5 others, one broken: 5 placed.
    EXPECT_EQ(c.last_placed_object_count(), 5);
    std::vector<std::string> paths = c.puzzle_object_paths("main.png");
    // The list still holds broken.png: a failed load is noticed only when the object is to be
    // placed, and it then lowers the count without a substitute.
    ASSERT_EQ(paths.size(), 6u);
    EXPECT_EQ(paths[0], "main.png");
    // Extra objects off: the main object alone.
    settings.puzzle_extra_objects_enabled = false;
    auto alone = composer();
    alone.prepare_puzzle_textures(Image::create(60, 60, kRed), r);
    EXPECT_EQ(alone.last_placed_object_count(), 1);
    // Magic at 4 pieces: one object however many exist.
    settings.puzzle_extra_objects_enabled = true;
    auto magic = composer();
    r.theme_id = "magic";
    magic.prepare_puzzle_textures(Image::create(60, 60, kRed), r);
    EXPECT_EQ(magic.last_placed_object_count(), 1);
}

TEST_F(ComposerFixture, PictureCacheIsFirstInFirstOut) {
    auto c = composer();
    Image item = Image::create(90, 90, kRed);
    PuzzlePictures nine = c.prepare_puzzle_textures(item, request("i.png", "magic", 3, 3));
    PuzzlePictures twelve = c.prepare_puzzle_textures(item, request("i.png", "magic", 4, 3));
    EXPECT_EQ(twelve.source->width(), 504);
    // This hit does not renew the entry's age. Five more pictures make seven for six places, and
    // the 3 x 3 one goes because it was stored first; under a least-recently-used rule the 4 x 3
    // one would have gone instead.
    PuzzlePictures again = c.prepare_puzzle_textures(item, request("i.png", "magic", 3, 3));
    EXPECT_EQ(again.source, nine.source);  // the same picture, not made again
    for (int i = 0; i < 5; ++i)
        c.prepare_puzzle_textures(item, request("o" + std::to_string(i) + ".png", "magic", 3, 3));
    EXPECT_EQ(c.prepared_texture_cache().size(), 6u);
    PuzzlePictures evicted = c.prepare_puzzle_textures(item, request("i.png", "magic", 3, 3));
    // The old picture is still held by the variable above, so the new one cannot have the same
    // address.
    EXPECT_NE(evicted.source, nine.source);
    EXPECT_EQ(*evicted.source == *nine.source, false);  // a new jitter draw
    // A blank path is never cached.
    c.prepare_puzzle_textures(item, request("  ", "magic", 3, 3));
    EXPECT_EQ(c.prepared_texture_cache().size(), 6u);
    EXPECT_LE(c.prepared_object_image_cache().size(), PREPARED_OBJECT_CACHE_LIMIT);
}

TEST_F(ComposerFixture, OddBackgroundsStillCoverTheSquare) {
    // Extreme shapes strain the scaling: enlarged whole to cover 512 x 512, the strip would be
    // 1,280,000 pixels wide and the tall one 153,600 high.
    files["strip_bg.png"] = Image::create(5000, 2, kBlue);
    files["tall_bg.png"] = Image::create(3, 900, kGreen);
    auto c = composer();
    PuzzlePictureRequest r = request("x.png", "fair", 2, 2);
    for (const char* bg : {"strip_bg.png", "tall_bg.png"}) {
        r.background_path = bg;
        c.prepare_puzzle_textures(Image(), r);
        Image scene = c.make_puzzle_scene_background(512);
        ASSERT_EQ(scene.width(), 512);
        ASSERT_EQ(scene.height(), 512);
        expect_color(scene, 256, 256, files[bg].get_pixel(1, 1));
        // The corner probe catches a background that is centred but falls short of the edges.
        expect_color(scene, 0, 511, files[bg].get_pixel(1, 1));
    }
}

// A re-cut decodes nothing that is already prepared, and the picture is the one a composer
// with cold caches makes from the same random state.
TEST_F(ComposerFixture, WarmRecutDecodesNothingAndMakesTheSamePicture) {
    files["bg.png"] = Image::create(700, 500, kBlue);
    files["a.png"] = Image::create(80, 60, kGreen);
    // The white patch is off centre, so a shifted or differently scaled copy of the object changes
    // the picture.
    files["a.png"].fill_rect({10, 10, 20, 20}, kWhite);
    // One object picture in every slot, so the shuffle cannot move it to a new size.
    auto request_for = [](std::string item) {
        PuzzlePictureRequest r = request(std::move(item), "fair", 3, 3);
        r.background_path = "bg.png";
        // Repeated paths are kept as separate objects: 9 pieces in this theme take 8 objects, the
        // item and seven of these.
        r.theme_object_paths = std::vector<std::string>(8, "a.png");
        return r;
    };
    const Image item = Image::create(60, 60, kRed);
    auto warm = composer();
    warm.prepare_puzzle_textures(item, request_for("one.png"));
    // The background, and the object once per distinct slot size.
    const int first_loads = loads;
    EXPECT_GE(first_loads, 2);
    // At most 8 loads are possible: one background, and seven slots if each had its own size.
    EXPECT_LT(first_loads, 9);
    // Copied after the first picture and before the second, so that the cold composer can repeat
    // exactly the draws of the re-cut.
    engine::Random before_recut = random;
    // Another item: the finished picture is new, the background and objects are not.
    PuzzlePictures recut = warm.prepare_puzzle_textures(item, request_for("two.png"));
    EXPECT_EQ(loads, first_loads);
    EXPECT_EQ(warm.last_placed_object_count(), 8);

    engine::Random cold_random = before_recut;
    // Built by hand because the fixture's helper would pass the shared generator, which the re-cut
    // has already moved on.
    PuzzlePictureComposer cold(settings, cold_random, [this](const std::string& path) {
        ++loads;
        auto it = files.find(path);
        return it == files.end() ? Image() : it->second;
    });
    PuzzlePictures fresh = cold.prepare_puzzle_textures(item, request_for("two.png"));
    // Both composers add to one counter, so the cold one made as many loads as the warm one did
    // for its first picture.
    EXPECT_EQ(loads, 2 * first_loads);
    ASSERT_EQ(recut.source->width(), 510);
    // Equal pixels mean that a cache hit uses up the same random draws as a fresh load; a hit that
    // skipped a draw would shift everything placed after it.
    EXPECT_TRUE(*recut.source == *fresh.source);
}
