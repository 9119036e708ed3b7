/*
 * Checks the path from the command line to a running application: parsing options, turning them
 * into loop settings, fitting the window to the screen, stepping a scene tree without a window,
 * holding the instance lock and saving the window size. Parsing collects errors in the result
 * instead of stopping, so a caller looks at ok before using the values. The lock and window size
 * tests work on real files in a temporary folder, and the latter puts a failing file system in
 * front of it.
 */
#include "engine/platform/app_options.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/io/faulty_file_system.h"
#include "engine/platform/app_runner.h"
#include "engine/platform/headless_loop.h"
#include "engine/platform/instance_lock.h"
#include "engine/platform/window.h"
#include "support/temp_folder.h"

using engine::AppOptions;
using engine::parse_app_options;

namespace {

// The first field is the command name that starts error messages and the usage line; the fourth is
// the scene used when --scene is absent.
const engine::AppIdentity APP{"toy", "Toy", "1.2.3", "scenes/toy/Start", ""};

AppOptions parse(const std::vector<std::string>& args) {
    return parse_app_options(args, APP);
}

}  // namespace

// A value may follow its option as the next argument or after an equals sign, and both forms must
// give the same fields.
TEST(AppOptions, ReadsEveryOption) {
    AppOptions o = parse({"--headless", "--scene", "scenes/x/Y", "--frames", "12", "--window-size",
                          "600x900", "--fullscreen", "--screenshot", "a.png"});
    EXPECT_TRUE(o.ok);
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.scene, "scenes/x/Y");
    EXPECT_EQ(o.frames, 12);
    EXPECT_EQ(o.window_width, 600);
    EXPECT_EQ(o.window_height, 900);
    EXPECT_EQ(o.screenshot, "a.png");

    AppOptions eq = parse({"--scene=scenes/a", "--frames=0", "--version", "--window-size=360x480",
                           "--list-scenes", "--demo", "-h"});
    EXPECT_TRUE(eq.ok);
    EXPECT_EQ(eq.scene, "scenes/a");
    EXPECT_EQ(eq.frames, 0);
    EXPECT_EQ(eq.window_width, 360);
    EXPECT_TRUE(eq.show_version && eq.list_scenes && eq.demo && eq.show_help);

    // The application's own default scene; the window fits the screen unless sized.
    AppOptions none = parse({});
    EXPECT_EQ(none.scene, "scenes/toy/Start");
    // -1 tells an absent --frames from an explicit --frames 0, which gave 0 above.
    EXPECT_EQ(none.frames, -1);
    EXPECT_EQ(none.window_width, 0);
    EXPECT_FALSE(none.headless || none.fullscreen || none.show_help);
}

TEST(AppOptions, UnknownOptionsAndBadValuesAreErrors) {
    // Each entry is a whole command line that must be refused. Numbers must be plain digits to the
    // end, so 12abc and 1e9 fail, as does a value too long for an integer. An option that needs a
    // value refuses an empty one, and a plain switch such as --headless refuses any.
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"},
        {"--frames", "-3"},
        {"--frames", "12abc"},
        {"--frames", "1e9"},
        {"--frames", "99999999999999999999999"},
        {"--scene"},
        {"--scene="},
        {"--screenshot="},
        {"--window-size", "800"},
        {"--window-size", "200x200"},
        {"--window-size", "360x479"},  // upright, short of the long side
        {"--window-size", "479x360"},  // sideways, likewise
        {"--window-size", "359x640"},
        {"--window-size", "640x359"},
        {"--window-size", "400x400"},  // square: neither side long enough
        {"--window-size", "0x640"},
        {"--window-size", "800x1280x2"},
        {"--window-size", "x900"},
        {"--window-size", "99999x900"},
        {"--headless=yes"},
        {"--all"},  // only says which scenes --list-scenes prints
        {"--nope"},
        {"-psn_0_1234"},
        {"stray"},
    };
    for (const auto& args : bad) {
        AppOptions o = parse(args);
        EXPECT_FALSE(o.ok) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        // Stops the test here when there is no message, since errors[0] below would read past the
        // end of an empty vector.
        ASSERT_FALSE(o.errors.empty());
        EXPECT_EQ(o.errors[0].rfind("toy: ", 0), 0u) << o.errors[0];
    }
    EXPECT_EQ(parse({"--bogus", "--headless"}).errors[0], "toy: option inconnue: --bogus");
}

TEST(AppOptions, WindowSizesOfAPhoneHeldEitherWayAreTaken) {
    // One side needs at least 360 and the other at least 480, whichever way round. 640x360 passes
    // while 479x360, in the refused list, is one short on its long side. 16384 is accepted for
    // either side.
    for (const char* size : {"360x480", "480x360", "640x360", "800x360", "360x640", "480x480",
                             "16384x360", "360x16384"}) {
        AppOptions o = parse({"--window-size", size});
        EXPECT_TRUE(o.ok) << size;
    }
    AppOptions sideways = parse({"--window-size", "640x360"});
    EXPECT_EQ(sideways.window_width, 640);
    EXPECT_EQ(sideways.window_height, 360);
}

TEST(AppOptions, UsageListsEveryOptionTheParserTakes) {
    const std::string usage = engine::app_usage(APP);
    EXPECT_EQ(usage.rfind("usage: toy ", 0), 0u);
    for (const char* option : {"--help", "--version", "--list-scenes", "--scene CHEMIN",
                               "--headless", "--window-size LxH", "--fullscreen", "--frames N",
                               "--screenshot FICHIER.png", "--demo"}) {
        // The two leading spaces and the one after match an entry of the option list, so a mention
        // of the option elsewhere in the text is less likely to satisfy the search.
        EXPECT_NE(usage.find(std::string("  ") + option + " "), std::string::npos) << option;
        // Each option the usage names is one the parser takes.
        std::vector<std::string> args;
        std::string text = option;
        if (auto space = text.find(' '); space != std::string::npos) {
            // The usage text shows a placeholder after the option name, which is replaced by a
            // usable value. "7" will do as a scene path, a frame count or a file name; only the
            // window size needs its own form.
            args = {text.substr(0, space), text.rfind("--window", 0) == 0 ? "400x600" : "7"};
        } else {
            args = {text};
        }
        EXPECT_TRUE(parse(args).ok) << option;
    }
    EXPECT_NE(usage.find("scenes/toy/Start"), std::string::npos);
    EXPECT_NE(usage.find("  --all "), std::string::npos);
    // --all is accepted next to --list-scenes but refused alone, as the list of bad command lines
    // shows.
    EXPECT_TRUE(parse({"--list-scenes", "--all"}).ok);
}

TEST(AppOptions, LoopSettingsFromTheCommandLine) {
    AppOptions o = parse({"--screenshot", "shot.png"});
    engine::AppLoopSettings s = engine::loop_settings_for(o);
    char cwd[4096];
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    // A relative capture path is a file of the current folder, never a resource path.
    EXPECT_EQ(s.screenshot_path, std::string(cwd) + "/shot.png");
    // A screenshot without --frames needs just one frame.
    EXPECT_EQ(s.frames, 1);
    EXPECT_EQ(engine::loop_settings_for(parse({"--screenshot", "/tmp/a.png", "--frames", "30"}))
                  .screenshot_path,
              "/tmp/a.png");
    // An explicit count is brought into the range 1 to 100000, so 0 becomes 1 and 9999999 becomes
    // 100000. With neither --frames nor a screenshot, the parser's -1 becomes 0.
    EXPECT_EQ(engine::loop_settings_for(parse({"--frames", "0"})).frames, 1);
    EXPECT_EQ(engine::loop_settings_for(parse({"--frames", "9999999"})).frames, 100000);
    EXPECT_EQ(engine::loop_settings_for(parse({})).frames, 0);
}

TEST(WindowFit, ShrinksToTheUsableAreaKeepingTheAspect) {
    using engine::fit_window_size;
    using engine::Vector2;
    // The shrunk sizes below take at most 95% of the area's width and 90% of its height, with
    // fractions dropped. For 1280x720 in 800x1280 the width becomes 800 * 0.95 = 760 and the
    // height 760 * 720 / 1280 = 427.5, so 427. For 800x1280 in 1920x1040 the height becomes 936
    // and the width 585. When the result falls below the minimum, the minimum is used even if it
    // exceeds the area.
    struct Case {
        Vector2 wanted, area, expected;
    } cases[] = {
        {{1280, 720}, {1920, 1080}, {1280, 720}},  // fits: unchanged
        {{600, 900}, {800, 1280}, {600, 900}},
        {{1280, 720}, {1280, 720}, {1280, 720}},    // exactly the area
        {{1920, 1080}, {1280, 1024}, {1216, 684}},  // wider than the area: aspect kept
        {{800, 1280}, {1920, 1040}, {585, 936}},    // taller than the area: aspect kept
        {{1280, 720}, {800, 1280}, {760, 427}},     // sideways: fits down to 360 high
        {{1280, 720}, {800, 600}, {760, 427}},
        {{800, 1280}, {1280, 500}, {360, 480}},  // upright: the minimum height wins
        {{1280, 720}, {320, 300}, {480, 360}},   // a screen below the minimum
        {{400, 900}, {320, 300}, {360, 480}},
        {{1280, 720}, {0, 0}, {1280, 720}},  // area unknown
    };
    for (const Case& c : cases) {
        // The minimum follows the wanted shape: 480x360 for a sideways window, 360x480 for an
        // upright one.
        const Vector2 got =
            fit_window_size(c.wanted, c.area, engine::oriented_minimum(c.wanted, 360, 480));
        EXPECT_EQ(got, c.expected) << c.wanted.x << "x" << c.wanted.y << " in " << c.area.x << "x"
                                   << c.area.y << " -> " << got.x << "x" << got.y;
    }
}

TEST(HeadlessLoop, StepsTheFramesOrStopsOnQuit) {
    engine::SceneTree tree;
    EXPECT_EQ(engine::run_headless_loop(tree, 5), 0);
    EXPECT_EQ(tree.get_frame(), 5u);
    // Without a window the physics steps keep pace with the frames, one for one.
    EXPECT_EQ(tree.get_physics_frame(), 5u);

    engine::SceneTree quitting;
    // Frames last 1/60 s here, so a timer of two and a half frames is still running after the
    // second and fires in the third. The loop then stops far short of its 100 frames and returns
    // the tree's exit code, 4.
    quitting.create_timer(2.5 / 60.0)->timeout.connect([&] { quitting.quit(4); });
    EXPECT_EQ(engine::run_headless_loop(quitting, 100), 4);
    EXPECT_EQ(quitting.get_frame(), 3u);
    // Paced until quit: ends as soon as the tree asks.
    engine::SceneTree paced;
    paced.create_timer(0.0)->timeout.connect([&] { paced.quit(0); });
    // A count of -1 sets no frame limit, so only the tree's quit can end this call. The zero timer
    // fires in the first frame.
    EXPECT_EQ(engine::run_headless_loop(paced, -1), 0);
    EXPECT_EQ(paced.get_frame(), 1u);
}

TEST(InstanceLock, OneHolderAtATimeAndFreeOnceReleased) {
    pelko_test::TempFolder t;
    const std::string path = t.user("instance.lock");
    using Result = engine::InstanceLock::Result;
    engine::InstanceLock first, second;
    EXPECT_EQ(first.acquire(path), Result::Acquired);
    EXPECT_TRUE(first.held());
    // Each acquire opens the file anew, so a second holder is refused even in this process.
    EXPECT_EQ(second.acquire(path), Result::HeldElsewhere);
    EXPECT_FALSE(second.held());
    first.release();
    EXPECT_EQ(second.acquire(path), Result::Acquired);
    // A folder that cannot hold the file is not someone else's lock.
    engine::InstanceLock nowhere;
    // The caller can tell this result from HeldElsewhere, so an unusable folder is not reported as
    // a second running instance.
    EXPECT_EQ(nowhere.acquire(t.user("missing/folder/instance.lock")), Result::FolderUnwritable);
}

TEST(InstanceLock, SomethingElseInPlaceOfTheFileIsRefused) {
    pelko_test::TempFolder t;
    using Result = engine::InstanceLock::Result;
    const std::string dir = t.user("dir.lock"), link = t.user("link.lock"),
                      dangling = t.user("dangling.lock"), target = t.user("elsewhere");
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    // The first link needs a target that exists; the second points at a name that is never
    // created.
    t.put(target, "");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(::symlink(t.user("nothing").c_str(), dangling.c_str()), 0);
    for (const std::string& path : {dir, link, dangling}) {
        engine::InstanceLock lock;
        EXPECT_EQ(lock.acquire(path), Result::Failed) << path;
        EXPECT_FALSE(lock.held());
    }
    // Opening with creation through the dangling link would have made this file, so its absence
    // shows that the link itself was refused.
    EXPECT_FALSE(pelko_test::TempFolder::present(t.user("nothing"))) << "a link was followed";
}

TEST(WindowState, TheSizeIsOnTheStorageBeforeItReplacesTheOldOne) {
    pelko_test::ScopedTempFiles t;
    t.put(t.user("window.json"), "{\"height\":600,\"width\":800}\n");
    // Each round breaks one step of the save. Whichever fails, the old file must stay whole and a
    // warning must be logged.
    for (engine::FileOp op : {engine::FileOp::Sync, engine::FileOp::Rename}) {
        SCOPED_TRACE(int(op));
        engine::FaultyFileSystem faulty(t.fs());
        faulty.fail({op, 0, "window.json"});
        // Lasts for one round of the loop, so the write after the loop meets no fault.
        engine::ScopedFileSystem scope(faulty);
        engine::LogCapture log;
        engine::write_window_state("pelko", {1024, 700});
        // Also holds in the round where the rename fails: the data had been synced once before the
        // new file was to take the old one's place.
        EXPECT_EQ(faulty.calls(engine::FileOp::Sync), 1);
        EXPECT_EQ(pelko_test::TempFolder::get(t.user("window.json")),
                  "{\"height\":600,\"width\":800}\n");
        EXPECT_TRUE(
            log.contains(engine::LogLevel::Warning, "pelko: taille de fenetre non retenue"));
    }
    // With no fault in the way the same call replaces the content, which shows that the earlier
    // rounds failed only because of the injected errors.
    engine::write_window_state("pelko", {1024, 700});
    EXPECT_EQ(pelko_test::TempFolder::get(t.user("window.json")),
              "{\"height\":700,\"width\":1024}\n");
}
