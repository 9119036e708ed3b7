/*
 * Checks how the smoothing mode is chosen and how large the 3D view is drawn for it.
 * choose_antialiasing takes a forced mode as text, the driver's renderer string and its sample
 * limit, and returns a mode with a log line explaining it. view_scale then turns a mode, a window
 * size and a thread count into a scale for the view. The tests call both as plain functions, with
 * no window or GL context.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/render3d/antialiasing3d.h"

using namespace engine;

namespace {

// One row of the table: the three inputs and the mode they must lead to. An empty `forced` leaves
// the choice to the driver; neither string may be null, since the trace message builds a
// std::string from them.
struct Case {
    const char* forced;
    const char* renderer;
    int max_samples;
    AntiAliasing mode;
};

}  // namespace

TEST(AntiAliasingChoice, FollowsTheDriverUnlessForced) {
    const char* llvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";
    const char* intel = "Mesa Intel(R) UHD Graphics 620 (KBL GT2)";
    // Letter case in the forced word does not matter, and an unknown word such as "blurry" falls
    // back to the driver's choice. "LLVM" inside the SVGA3D string must not pass for a software
    // renderer. A forced "Multisample" still needs samples: with a limit of 1 it becomes
    // EdgeFilter.
    const Case cases[] = {
        {"", llvmpipe, 4, AntiAliasing::Stretch},
        {"", "softpipe", 4, AntiAliasing::Stretch},
        {"", llvmpipe, 0, AntiAliasing::Stretch},
        {"", "SVGA3D; build: RELEASE; LLVM;", 4, AntiAliasing::Multisample},
        {"", intel, 4, AntiAliasing::Multisample},
        {"", intel, 0, AntiAliasing::EdgeFilter},
        {"", "", 4, AntiAliasing::Multisample},
        {"multisample", llvmpipe, 4, AntiAliasing::Multisample},
        {"Multisample", intel, 1, AntiAliasing::EdgeFilter},
        {"filter", intel, 8, AntiAliasing::EdgeFilter},
        {"OFF", intel, 8, AntiAliasing::Off},
        {"off", llvmpipe, 4, AntiAliasing::Off},
        {"filter", llvmpipe, 4, AntiAliasing::EdgeFilter},
        {"Stretch", intel, 8, AntiAliasing::Stretch},
        {"blurry", llvmpipe, 4, AntiAliasing::Stretch},
        {"blurry", intel, 4, AntiAliasing::Multisample},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.forced) + " / " + c.renderer);
        EXPECT_EQ(choose_antialiasing(c.forced, c.renderer, c.max_samples).mode, c.mode);
    }
}

TEST(AntiAliasingChoice, SaysWhyInOneLine) {
    // The whole line is compared, so any change to the wording has to be made here too. The
    // brackets hold the reason: the renderer when the driver decided, the variable's name when the
    // mode was forced.
    EXPECT_EQ(choose_antialiasing("", "llvmpipe (LLVM 15.0.6, 256 bits)", 4).log_line,
              "Renderer3D: lissage: vue reduite puis etiree (rendu logiciel, llvmpipe (LLVM "
              "15.0.6, 256 bits))");
    EXPECT_EQ(choose_antialiasing("filter", "llvmpipe", 4).log_line,
              "Renderer3D: lissage: filtre d'image (PELKO_ANTIALIASING)");
    EXPECT_EQ(choose_antialiasing("", "Radeon", 0).log_line,
              "Renderer3D: lissage: filtre d'image (pilote sans echantillons, Radeon)");
    // The limit is 8 but the line says 4x: more samples than that are not asked for.
    EXPECT_EQ(choose_antialiasing("", "Radeon", 8).log_line,
              "Renderer3D: lissage: multi-echantillonnage 4x (Radeon)");
    EXPECT_EQ(choose_antialiasing("off", "Radeon", 8).log_line,
              "Renderer3D: lissage: aucun (PELKO_ANTIALIASING)");
    // An unknown value does not change the choice; it is only reported after it.
    EXPECT_EQ(choose_antialiasing("sharp", "Radeon", 8).log_line,
              "Renderer3D: lissage: multi-echantillonnage 4x (Radeon), PELKO_ANTIALIASING=sharp "
              "ignore");
}

// The stretched view keeps about the same number of pixels per raster thread whatever the
// window, never under half its width, and the full window where it would save only a few;
// every other mode draws the window's own pixels.
TEST(AntiAliasingChoice, OnlyTheStretchedViewIsSmallerThanTheWindow) {
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{800, 1280}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const double pixels = double(w) * double(h);
        for (int threads : {1, 4, 8, 15, 64}) {
            const double s = view_scale(AntiAliasing::Stretch, w, h, threads);
            const double budget = STRETCH_PIXELS_PER_THREAD * threads;
            // A scale s shrinks both sides, so the view has pixels * s * s pixels and the wanted s
            // is sqrt(budget / pixels). That is why the limits are squared here: a budget of a
            // quarter of the window's pixels means s = 0.5.
            if (budget > pixels * STRETCH_MAX_SCALE * STRETCH_MAX_SCALE)
                EXPECT_EQ(s, 1.0) << threads;
            else if (budget <= pixels * STRETCH_MIN_SCALE * STRETCH_MIN_SCALE)
                EXPECT_EQ(s, STRETCH_MIN_SCALE) << threads;
            else
                EXPECT_NEAR(pixels * s * s, budget, budget * 1e-9) << threads;
        }
        // More threads never draw fewer pixels.
        EXPECT_LE(view_scale(AntiAliasing::Stretch, w, h, 4),
                  view_scale(AntiAliasing::Stretch, w, h, 15));
        // One thread has the smallest budget, so a mode that wrongly followed it would show here.
        for (AntiAliasing mode :
             {AntiAliasing::Multisample, AntiAliasing::EdgeFilter, AntiAliasing::Off})
            EXPECT_EQ(view_scale(mode, w, h, 1), 1.0) << antialiasing_name(mode);
    }
    // No threads counted, or an empty window: never a zero or endless scale.
    EXPECT_EQ(view_scale(AntiAliasing::Stretch, 1920, 1080, 0), STRETCH_MIN_SCALE);
    // Zero width means zero pixels, and budget / pixels would divide by zero.
    EXPECT_EQ(view_scale(AntiAliasing::Stretch, 0, 720, 15), 1.0);
    // At 230,400 pixels the window is small enough for 15 threads to draw it in full.
    EXPECT_EQ(view_scale(AntiAliasing::Stretch, 360, 640, 15), 1.0);
}
