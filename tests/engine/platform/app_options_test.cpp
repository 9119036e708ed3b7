#include "engine/platform/app_options.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/headless_loop.h"

using engine::AppOptions;
using engine::parse_app_options;

TEST(AppOptions, ReadsTheHeadlessRun) {
    AppOptions o = parse_app_options({"--headless", "--scene", "scenes/x/Y", "--frames", "12"});
    EXPECT_TRUE(o.ok);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scene, "scenes/x/Y");
    EXPECT_EQ(o.frames, 12);

    AppOptions eq = parse_app_options({"--scene=scenes/a", "--frames=0", "--version"});
    EXPECT_TRUE(eq.ok);
    EXPECT_EQ(eq.scene, "scenes/a");
    EXPECT_EQ(eq.frames, 0);
    EXPECT_TRUE(eq.show_version);

    AppOptions none = parse_app_options(std::vector<std::string>{});
    EXPECT_EQ(none.scene, "scenes/app/TitleScreen");
    EXPECT_EQ(none.frames, -1);
    EXPECT_FALSE(none.headless);
}

TEST(AppOptions, BadValuesAreErrorsUnknownOptionsWarnings) {
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"},
        {"--frames", "-3"},
        {"--frames", "12abc"},
        {"--frames", "1e9"},
        {"--frames", "99999999999999999999999"},
        {"--scene"},
        {"--scene="},
    };
    for (const auto& args : bad) {
        AppOptions o = parse_app_options(args);
        EXPECT_FALSE(o.ok) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        ASSERT_FALSE(o.errors.empty());
        EXPECT_EQ(o.errors[0].rfind("pelko: ", 0), 0u);
    }
    engine::LogCapture log;
    AppOptions demo = parse_app_options({"--screenshot", "out.png", "--frames", "3", "--demo"});
    EXPECT_TRUE(demo.ok);
    EXPECT_TRUE(demo.demo);
    EXPECT_EQ(demo.screenshot, "out.png");
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 0u);  // the render demo's own options
    AppOptions o = parse_app_options({"-psn_0_1234", "--headless"});
    EXPECT_TRUE(o.ok);
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "option inconnue ignoree: -psn_0_1234"));
}

TEST(HeadlessLoop, StepsTheFramesOrStopsOnQuit) {
    engine::SceneTree tree;
    EXPECT_EQ(engine::run_headless_loop(tree, 5), 0);
    EXPECT_EQ(tree.get_frame(), 5u);
    EXPECT_EQ(tree.get_physics_frame(), 5u);

    engine::SceneTree quitting;
    quitting.create_timer(2.5 / 60.0)->timeout.connect([&] { quitting.quit(4); });
    EXPECT_EQ(engine::run_headless_loop(quitting, 100), 4);
    EXPECT_EQ(quitting.get_frame(), 3u);
    // Paced until quit: ends as soon as the tree asks.
    engine::SceneTree paced;
    paced.create_timer(0.0)->timeout.connect([&] { paced.quit(0); });
    EXPECT_EQ(engine::run_headless_loop(paced, -1), 0);
    EXPECT_EQ(paced.get_frame(), 1u);
}
