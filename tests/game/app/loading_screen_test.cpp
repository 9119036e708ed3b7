// The loading screen with a scripted loader and a stepped clock: success, the synchronous
// retry, the failure path and a background load that never ends.
#include <cmath>

#include "engine/core/log.h"
#include "game/app/loading_screen.h"
#include "game/app/scene_load_backend.h"
#include "game/core/scene_paths.h"
#include "tests/game/app/home_fixture.h"

namespace pelko_test {
namespace {

using engine::ThreadLoadStatus;
using pelko::LoadingScreen;

// Each test sets these fields and the screen under test reads them back through the backend calls,
// so no file is loaded and no thread runs. Answers ignore the path asked for, and the fields can
// change between frames to move a load from one state to the next.
class ScriptedLoader : public pelko::SceneLoadBackend {
  public:
    bool target_exists = true;
    bool accept_request = true;
    ThreadLoadStatus status_now = ThreadLoadStatus::InProgress;
    // A negative value stands for no progress reported, which makes the screen pulse its bar; 0.6
    // gives a bar at 60.
    double progress_now = -1.0;
    bool sync_succeeds = true;
    int sync_attempts = 0;
    // The prefix tells the two ways out apart: "scene:" for a packed scene handed over, "file:"
    // for the way home after a failure.
    std::vector<std::string> switched;  // "scene:<path>" or "file:<path>"
    // Both fetch and load_now hand out this one object, so a recorded switch cannot show which of
    // them supplied it; sync_attempts does. Its node data can stay empty because change_to records
    // the path without instantiating anything.
    std::shared_ptr<const engine::PackedScene> scene =
        std::make_shared<engine::PackedScene>("MiniGames/Maze/MazeGame", engine::SceneNodeData{});

    bool exists(const std::string&) override { return target_exists; }
    bool request(const std::string&) override { return accept_request; }
    ThreadLoadStatus status(const std::string&, double* progress) override {
        if (progress) *progress = progress_now;
        return status_now;
    }
    std::shared_ptr<const engine::PackedScene> fetch(const std::string&) override { return scene; }
    std::shared_ptr<const engine::PackedScene> load_now(const std::string&) override {
        ++sync_attempts;
        return sync_succeeds ? scene : nullptr;
    }
    bool change_to(engine::SceneTree&,
                   const std::shared_ptr<const engine::PackedScene>& s) override {
        // Reads through the pointer, so a null result from load_now must be caught by the screen
        // before it gets here.
        switched.push_back("scene:" + s->get_path());
        return true;
    }
    bool change_to_file(engine::SceneTree&, const std::string& path) override {
        switched.push_back("file:" + path);
        return true;
    }
};

struct LoadingFixture : HomeFixture {
    ScriptedLoader loader;
    LoadingFixture() { pelko::set_scene_load_backend(&loader); }
    // The pointer is cleared in the destructor body, while loader is still alive. The base
    // fixture, which owns the scene tree, is destroyed after loader, so a screen still in the tree
    // must not find the old backend.
    ~LoadingFixture() override { pelko::set_scene_load_backend(nullptr); }

    // The services come first because nav is null until then, and the pending values must be in
    // place before the screen opens. Opening already runs two frames, so a test that wants an
    // early refusal or a missing target has to set the loader before calling this.
    LoadingScreen* start(const std::string& target = "MiniGames/Maze/MazeGame",
                         const std::string& label = "Labyrinthe") {
        add_services();
        nav->pending_scene_path = target;
        nav->pending_loading_label = label;
        nav->pending_loading_background_path = "assets/ui/loading_screens/labyrinthe.png";
        auto* screen = dynamic_cast<LoadingScreen*>(open("scenes/app/LoadingScreen"));
        EXPECT_TRUE(screen);
        return screen;
    }
    void step(double seconds) {
        // The small margin keeps rounding in the summed steps from adding a frame: 0.2 s gives 12
        // frames, not 13.
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60.0) gui.frame();
    }
    double bar() { return node<engine::ProgressBar>("ProgressBar")->get_value(); }
};

TEST_F(LoadingFixture, ALoadedSceneOpensOnlyAfterTheLeastVisibleTime) {
    LoadingScreen* screen = start();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->target_scene_path, "MiniGames/Maze/MazeGame");
    EXPECT_TRUE(screen->request_started);
    EXPECT_TRUE(node("BackgroundImage")->is_visible());
    loader.status_now = ThreadLoadStatus::Loaded;
    // Three frames have run since opening, too few for the switch; the 12 that follow are enough.
    gui.frame();
    EXPECT_DOUBLE_EQ(bar(), 100.0);
    EXPECT_TRUE(loader.switched.empty());
    step(0.2);
    EXPECT_EQ(loader.switched, std::vector<std::string>{"scene:MiniGames/Maze/MazeGame"});
    EXPECT_EQ(loader.sync_attempts, 0);
}

TEST_F(LoadingFixture, TitleDotsAndBarFollowTheClockAndTheProgress) {
    LoadingScreen* screen = start();
    auto title = [&] { return node<engine::Label>("TitleLabel")->get_text(); };
    EXPECT_EQ(title(), "Labyrinthe");
    step(0.36);  // 22 frames: two thirds of a second have not passed
    EXPECT_EQ(title(), "Labyrinthe.");
    step(0.34);
    EXPECT_EQ(title(), "Labyrinthe..");
    step(0.34);
    EXPECT_EQ(title(), "Labyrinthe...");
    step(0.34);  // four states, then round again
    EXPECT_EQ(title(), "Labyrinthe");
    // No progress reported: the pulse between 8 and 16.
    for (int i = 0; i < 30; ++i) {
        gui.frame();
        EXPECT_GE(bar(), 8.0);
        EXPECT_LE(bar(), 16.0);
    }
    // 0.03 would put the bar at 3, but it is held at the floor of 8.
    loader.progress_now = 0.03;
    gui.frame();
    EXPECT_DOUBLE_EQ(bar(), 8.0);
    loader.progress_now = 0.6;
    gui.frame();
    EXPECT_NEAR(bar(), 60.0, 1e-9);
    EXPECT_FALSE(screen->failed);
}

TEST_F(LoadingFixture, AFailedBackgroundLoadGetsOneFreshSynchronousAttempt) {
    start();
    loader.status_now = ThreadLoadStatus::Failed;
    gui.frame();
    // The failure is noticed first and the retry comes some frames later, so the count is still 0
    // here.
    EXPECT_EQ(loader.sync_attempts, 0);
    step(0.2);
    EXPECT_EQ(loader.sync_attempts, 1);
    EXPECT_EQ(loader.switched, std::vector<std::string>{"scene:MiniGames/Maze/MazeGame"});
}

TEST_F(LoadingFixture, WhenTheRetryFailsTooOupsShowsAndTheWayLeadsHome) {
    LoadingScreen* screen = start();
    loader.status_now = ThreadLoadStatus::Failed;
    loader.sync_succeeds = false;
    step(0.25);
    EXPECT_EQ(loader.sync_attempts, 1);
    EXPECT_TRUE(screen->failed);
    EXPECT_EQ(node<engine::Label>("TitleLabel")->get_text(), "Oups");
    EXPECT_DOUBLE_EQ(bar(), 0.0);
    EXPECT_TRUE(loader.switched.empty());
    step(0.5);
    EXPECT_EQ(loader.switched, std::vector<std::string>{"file:scenes/app/TitleScreen"});
    // Still one attempt after 30 more frames: the wait before going home does not retry again.
    EXPECT_EQ(loader.sync_attempts, 1);
}

TEST_F(LoadingFixture, AMissingTargetFailsWithoutARetryAndARefusedRequestRetries) {
    loader.target_exists = false;
    LoadingScreen* screen = start();
    EXPECT_TRUE(screen->failed);
    step(0.5);
    EXPECT_EQ(loader.sync_attempts, 0);
    EXPECT_EQ(loader.switched, std::vector<std::string>{"file:scenes/app/TitleScreen"});
}

TEST_F(LoadingFixture, ARefusedRequestQueuesTheSynchronousAttempt) {
    loader.accept_request = false;
    LoadingScreen* screen = start();
    // status_now stays InProgress, so the retry can come from nothing but the refused request.
    EXPECT_TRUE(screen->synchronous_fallback_pending);
    step(0.25);
    EXPECT_EQ(loader.sync_attempts, 1);
    EXPECT_EQ(loader.switched, std::vector<std::string>{"scene:MiniGames/Maze/MazeGame"});
}

TEST_F(LoadingFixture, NothingPendingShowsOups) {
    // target_exists is still true, so the empty path alone causes the failure.
    LoadingScreen* screen = start("", "");
    EXPECT_TRUE(screen->failed);
    EXPECT_EQ(node<engine::Label>("TitleLabel")->get_text(), "Oups");
}

TEST_F(LoadingFixture, ABackgroundLoadThatNeverEndsGivesUpAfterTheLimit) {
    LoadingScreen* screen = start();
    // Shortened after opening, which works because the screen reads the limit as it runs. With the
    // two opening frames, 1.9 s makes 116 frames, just under 2 s at 60 per second, and the next 12
    // go past it.
    screen->settings.background_load_limit = 2.0;
    engine::LogCapture log;
    step(1.9);
    EXPECT_FALSE(screen->failed);
    step(0.2);
    EXPECT_TRUE(screen->failed);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "LoadingScreen: chargement trop long"));
    step(0.5);
    EXPECT_EQ(loader.switched, std::vector<std::string>{"file:scenes/app/TitleScreen"});
}

TEST_F(LoadingFixture, TheFrenchDefaultTitleFollowsTheLocale) {
    add_services();
    loc->set_locale("sq");
    nav->pending_scene_path = "MiniGames/Maze/MazeGame";
    // The French default word is translated to the current locale, unlike a game's own label,
    // which the other tests see unchanged.
    nav->pending_loading_label = "Chargement";
    auto* screen = dynamic_cast<LoadingScreen*>(open("scenes/app/LoadingScreen"));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->loading_label_text, "Duke u ngarkuar");
    loc->set_locale("fr");
}

namespace pelko_test {
namespace {

TEST_F(LoadingFixture, AScreenWithoutItsRequiredNodesBuildsThemAndStillLoads) {
    add_services();
    nav->pending_scene_path = "MiniGames/Maze/MazeGame";
    engine::LogCapture log;
    // Built directly rather than from its scene file, so it starts without child nodes; the lookup
    // below works because the screen gives its own title the same name.
    gui.tree.change_scene_to_node(std::make_unique<pelko::LoadingScreen>());
    gui.frame();
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "LoadingScreen: noeuds requis absents"));
    auto* title = node<engine::Label>("TitleLabel");
    ASSERT_TRUE(title);
    // A prefix check, since dots may follow the word. No label was pending, so this is the default
    // title.
    EXPECT_EQ(title->get_text().rfind("Chargement", 0), 0u);
    loader.status_now = engine::ThreadLoadStatus::Loaded;
    step(0.25);
    EXPECT_EQ(loader.switched, std::vector<std::string>{"scene:MiniGames/Maze/MazeGame"});
}

}  // namespace
}  // namespace pelko_test

TEST_F(LoadingFixture, AFailedLoadRemovesALeftColouringRequest) {
    loader.target_exists = false;
    // Set before start, because the missing target makes the screen fail while it opens. The
    // unrelated key shows that the cleanup picks out the colouring keys instead of emptying the
    // tree's metadata.
    for (const char* key : {"coloring_image_path", "coloring_animal_id", "coloring_item",
                            "drawing_return_scene_path"})
        gui.tree.set_meta(key, std::string("x"));
    gui.tree.set_meta("unrelated", std::string("kept"));
    LoadingScreen* screen = start(pelko::scene_paths::DRAW, "Dessiner");
    EXPECT_TRUE(screen->failed);
    for (const char* key : {"coloring_image_path", "coloring_animal_id", "coloring_item",
                            "drawing_return_scene_path"})
        EXPECT_FALSE(gui.tree.has_meta(key)) << key;
    EXPECT_TRUE(gui.tree.has_meta("unrelated"));
}

}  // namespace
}  // namespace pelko_test
