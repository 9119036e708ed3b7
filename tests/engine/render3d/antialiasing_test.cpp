#include <gtest/gtest.h>

#include "engine/render3d/antialiasing3d.h"

using namespace engine;

namespace {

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
    const Case cases[] = {
        {"", llvmpipe, 4, AntiAliasing::EdgeFilter},
        {"", "softpipe", 4, AntiAliasing::EdgeFilter},
        {"", "SVGA3D; build: RELEASE; LLVM;", 4, AntiAliasing::Multisample},
        {"", intel, 4, AntiAliasing::Multisample},
        {"", intel, 0, AntiAliasing::EdgeFilter},
        {"", "", 4, AntiAliasing::Multisample},
        {"multisample", llvmpipe, 4, AntiAliasing::Multisample},
        {"Multisample", intel, 1, AntiAliasing::EdgeFilter},
        {"filter", intel, 8, AntiAliasing::EdgeFilter},
        {"OFF", intel, 8, AntiAliasing::Off},
        {"off", llvmpipe, 4, AntiAliasing::Off},
        {"blurry", llvmpipe, 4, AntiAliasing::EdgeFilter},
        {"blurry", intel, 4, AntiAliasing::Multisample},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.forced) + " / " + c.renderer);
        EXPECT_EQ(choose_antialiasing(c.forced, c.renderer, c.max_samples).mode, c.mode);
    }
}

TEST(AntiAliasingChoice, SaysWhyInOneLine) {
    EXPECT_EQ(choose_antialiasing("", "llvmpipe (LLVM 15.0.6, 256 bits)", 4).log_line,
              "Renderer3D: lissage: filtre d'image (rendu logiciel, llvmpipe (LLVM 15.0.6, 256 "
              "bits))");
    EXPECT_EQ(choose_antialiasing("", "Radeon", 0).log_line,
              "Renderer3D: lissage: filtre d'image (pilote sans echantillons, Radeon)");
    EXPECT_EQ(choose_antialiasing("", "Radeon", 8).log_line,
              "Renderer3D: lissage: multi-echantillonnage 4x (Radeon)");
    EXPECT_EQ(choose_antialiasing("off", "Radeon", 8).log_line,
              "Renderer3D: lissage: aucun (PELKO_ANTIALIASING)");
    EXPECT_EQ(choose_antialiasing("sharp", "Radeon", 8).log_line,
              "Renderer3D: lissage: multi-echantillonnage 4x (Radeon), PELKO_ANTIALIASING=sharp "
              "ignore");
}
