// What moves alone is drawn at its own pace; between its turns it asks the tree for a step
// at the moment the next one is due, never for a frame.
#include "game/ui/frame_pace.h"

#include <gtest/gtest.h>

#include "engine/scene/scene_tree.h"

namespace {

using pelko::ui::FramePace;

TEST(FramePace, DrawsAtItsRateAndAsksForAStepWhenTheNextTurnIsDue) {
    engine::SceneTree tree;
    FramePace pace;
    EXPECT_TRUE(pace.tick(&tree, 1.0 / 60.0)) << "the first tick draws";
    EXPECT_LT(tree.take_step_request(), 0.0);
    int drawn = 0;
    for (int i = 0; i < 60; ++i) {
        if (pace.tick(&tree, 1.0 / 60.0)) {
            ++drawn;
            continue;
        }
        const double in = tree.take_step_request();
        EXPECT_GT(in, 0.0);
        EXPECT_LE(in, 1.0 / FramePace::HINT_RATE + 1e-9);
    }
    EXPECT_NEAR(drawn, FramePace::HINT_RATE, 1.0);
    FramePace crowd(FramePace::CROWD_RATE);
    int crowd_drawn = 0;
    for (int i = 0; i < 60; ++i) crowd_drawn += crowd.tick(nullptr, 1.0 / 60.0) ? 1 : 0;
    EXPECT_NEAR(crowd_drawn, FramePace::CROWD_RATE, 1.0);
    // After a long pause one frame catches up, not a burst.
    EXPECT_TRUE(pace.tick(&tree, 5.0));
    EXPECT_FALSE(pace.tick(&tree, 1.0 / 240.0));
    // A broken time step counts as none.
    EXPECT_FALSE(pace.tick(nullptr, -1.0));
    pace.restart();
    EXPECT_TRUE(pace.tick(nullptr, 0.0));
}

TEST(FramePace, TheTreeKeepsTheSoonestStepAskedFor) {
    engine::SceneTree tree;
    tree.request_step_in(0.2);
    tree.request_step_in(0.05);
    tree.request_step_in(0.3);
    EXPECT_DOUBLE_EQ(tree.take_step_request(), 0.05);
    EXPECT_LT(tree.take_step_request(), 0.0) << "taken once";
    tree.request_step_in(-1.0);
    EXPECT_DOUBLE_EQ(tree.take_step_request(), 0.0);
}

}  // namespace
