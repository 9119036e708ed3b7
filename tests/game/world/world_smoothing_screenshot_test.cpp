// The world's start pose drawn in each smoothing mode from the same state, against four samples
// a pixel: the cheap modes keep the chick's eye glints bright and the whole frame close. The
// chick's face is written close up per mode under the build folder's screenshots/. Skipped
// without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/image/image_codec.h"
#include "engine/world3d/nodes/node3d.h"
#include "game/core/scene_paths.h"
#include "game/world/world_map.h"
#include "tests/game/app/shot_fixture.h"

namespace pelko_test {
namespace {

using engine::AntiAliasing;
using engine::Image;
using engine::Vector2;

int channel(double v) {
    return int(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

// Peak signal-to-noise ratio of `a` against `b` over their RGB channels, in dB.
double psnr(const Image& a, const Image& b) {
    double sum = 0.0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const engine::Color p = a.get_pixel(x, y), q = b.get_pixel(x, y);
            for (double d : {channel(p.r) - channel(q.r), channel(p.g) - channel(q.g),
                             channel(p.b) - channel(q.b)})
                sum += d * d;
        }
    const double mse = sum / (3.0 * a.width() * a.height());
    return mse > 0.0 ? 10.0 * std::log10(255.0 * 255.0 / mse) : 99.0;
}

int darkest(const engine::Color& c) {
    return std::min({channel(c.r), channel(c.g), channel(c.b)});
}

// The crop of `img` around `centre`, `radius` pixels each way, blown up `zoom` times.
Image close_up(const Image& img, Vector2 centre, int radius, int zoom) {
    const int side = 2 * radius + 1;
    Image out = Image::create(side * zoom, side * zoom);
    for (int y = 0; y < side * zoom; ++y)
        for (int x = 0; x < side * zoom; ++x) {
            const int sx =
                engine::clamp_safe(int(centre.x) - radius + x / zoom, 0, img.width() - 1);
            const int sy =
                engine::clamp_safe(int(centre.y) - radius + y / zoom, 0, img.height() - 1);
            out.set_pixel(x, y, img.get_pixel(sx, sy));
        }
    return out;
}

struct SmoothingShot : ScreenshotTest {};

TEST_F(SmoothingShot, TheChicksGlintsStayBrightAndTheFrameStaysNearFourSamples) {
    std::filesystem::create_directories(std::string(PELKO_BINARY_DIR) + "/screenshots");
    Shot shot({1280, 720}, "");
    ASSERT_TRUE(shot.ok());
    shot.tree().change_scene_to_file(pelko::scene_paths::WORLD_MAP);
    shot.frames(30);
    auto* world = dynamic_cast<pelko::WorldMap*>(shot.tree().get_current_scene());
    ASSERT_TRUE(world);
    shot.draw();  // the first 3D frame readies the renderer
    ASSERT_TRUE(shot.renderer3d().has_gl());
    std::vector<Vector2> glints;
    for (const char* name : {"GlintLeft", "GlintRight"}) {
        auto* glint = dynamic_cast<engine::Node3D*>(world->avatar()->find_child(name));
        ASSERT_TRUE(glint) << name;
        glints.push_back(world->camera()->unproject_position(glint->get_global_position()));
    }
    const Vector2 face = (glints[0] + glints[1]) * 0.5;

    auto frame = [&](AntiAliasing mode) {
        shot.renderer3d().set_antialiasing(mode);
        const std::string name = engine::antialiasing_name(mode);
        Image img = shot.capture("screenshots/world_smoothing_" + name + ".png");
        engine::save_png(
            close_up(img, face, 24, 8),
            std::string(PELKO_BINARY_DIR) + "/screenshots/chick_face_" + name + ".png");
        return img;
    };
    const Image reference = frame(AntiAliasing::Multisample);
    ASSERT_EQ(reference.width(), 1280);
    if (shot.renderer3d().samples() < 2) GTEST_SKIP() << "no multisampling to compare with";

    // The bright pixels four samples give each glint.
    std::vector<std::pair<int, int>> bright;
    for (const Vector2& g : glints)
        for (int y = int(g.y) - 6; y <= int(g.y) + 6; ++y)
            for (int x = int(g.x) - 6; x <= int(g.x) + 6; ++x)
                if (darkest(reference.get_pixel(x, y)) >= 200) bright.emplace_back(x, y);
    ASSERT_GE(bright.size(), 2u) << "no glint seen at " << glints[0].x << "," << glints[0].y;

    auto dimmed_in = [&](const Image& img) {
        int dimmed = 0;
        for (const auto& [x, y] : bright) dimmed += darkest(img.get_pixel(x, y)) < 200;
        return dimmed;
    };
    // The smoothing of a full-size view on software GL (what the stretch does where the
    // window is within the rasteriser's means), then the stretch as this machine's threads
    // size it (a smaller view, its glints drawn again at the window's pixels), and no
    // smoothing at all. 34.25 dB is what the filter that greyed the glints gave at this pose.
    for (AntiAliasing mode : {AntiAliasing::EdgeFilter, AntiAliasing::Stretch, AntiAliasing::Off}) {
        SCOPED_TRACE(engine::antialiasing_name(mode));
        const Image img = frame(mode);
        const double db = psnr(img, reference);
        const Vector2 view = shot.renderer3d().view_size();
        std::printf(
            "smoothing %s: %.2f dB against four samples, %d of %zu glint pixels dimmed, "
            "view %gx%g\n",
            engine::antialiasing_name(mode), db, dimmed_in(img), bright.size(), view.x, view.y);
        // A rasteriser of few threads gets a smaller view, softer by design; its glints stay.
        if (mode != AntiAliasing::Stretch || view.x >= 0.8 * 1280) {
            EXPECT_GE(db, 34.25);
        }
        EXPECT_EQ(dimmed_in(img), 0) << "of " << bright.size() << " glint pixels";
    }
}

}  // namespace
}  // namespace pelko_test
