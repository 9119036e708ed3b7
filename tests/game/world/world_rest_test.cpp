// The world is drawn again only when what its camera sees changed: movement at once, a change
// of light alone at a low rate, and nothing while the farm stands still.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/input/input_map.h"
#include "engine/render3d/render_world3d.h"
#include "engine/world3d/camera3d_view.h"
#include "engine/world3d/primitive_mesh.h"
#include "game/app/world_redraw.h"
#include "tests/game/world/world_fixture.h"

namespace pelko_test {
namespace {

using pelko::WorldRedraw;

struct SmallWorld {
    engine::RenderWorld3D world;
    engine::Camera3DView camera;
    SmallWorld() {
        world.instances.push_back({});
        world.instances.back().transform.origin = {1, 0, -4};
        world.lights.push_back({});
    }
};

TEST(WorldRedrawTest, MovementDrawsAtOnceAndAStillWorldRestsAfterItSettles) {
    struct Case {
        const char* what;
        void (*change)(SmallWorld&);
    };
    const Case cases[] = {
        {"camera", [](SmallWorld& w) { w.camera.transform.origin.x += 0.01; }},
        {"instance", [](SmallWorld& w) { w.world.instances[0].transform.origin.z -= 0.01; }},
        {"hidden", [](SmallWorld& w) { w.world.instances[0].visible = false; }},
        {"removed", [](SmallWorld& w) { w.world.instances.clear(); }},
        {"field of view", [](SmallWorld& w) { w.camera.settings.fov = 60.0; }},
        {"screen size",
         [](SmallWorld& w) {
             w.camera.viewport_size = {800, 1280};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallWorld w;
        WorldRedraw r;
        EXPECT_TRUE(r.needs_frame(w.world, w.camera, 10.0)) << "the first look always draws";
        EXPECT_FALSE(r.needs_frame(w.world, w.camera, 10.001));
        // A movement may go on in a step without a physics tick: the world is looked at soon.
        EXPECT_DOUBLE_EQ(r.due_in(10.001), WorldRedraw::RECHECK_SECONDS);
        EXPECT_LT(r.due_in(10.0 + WorldRedraw::SETTLE_SECONDS + 0.01), 0.0);
        c.change(w);
        EXPECT_TRUE(r.needs_frame(w.world, w.camera, 10.002)) << "movement waits for nothing";
        EXPECT_FALSE(r.needs_frame(w.world, w.camera, 10.003));
    }
}

// Half a pixel on the screen, where the thing stands: 4.1 units in front of a camera of 75
// degrees over 720 pixels, 0.0044 units.
TEST(WorldRedrawTest, ABodySettlingOnTheGroundDrawsOnlyOnceItHasGoneFarEnoughToShow) {
    SmallWorld w;
    WorldRedraw r;
    ASSERT_TRUE(r.needs_frame(w.world, w.camera, 1.0));
    const double half_pixel = WorldRedraw::PIXEL_TOLERANCE * 2.0 *
                              w.world.instances[0].transform.origin.length() *
                              std::tan(37.5 * M_PI / 180.0) / 720.0;
    int drawn = 0, steps = 0;
    for (; steps < 20000 && drawn == 0; ++steps) {
        w.world.instances[0].transform.origin.y -= 1e-6;
        drawn += r.needs_frame(w.world, w.camera, 2.0 + steps / 60.0) ? 1 : 0;
    }
    EXPECT_EQ(drawn, 1);
    EXPECT_NEAR(steps * 1e-6, half_pixel, 2e-5);
}

// A ball spinning in place by a hair each frame, as a planet does: drawn again once its
// surface has moved half a pixel, so much later when it is far away and small.
TEST(WorldRedrawTest, ASlowSpinDrawsOnceItsSurfaceHasMovedHalfAPixel) {
    for (const double distance : {4.0, 400.0}) {
        SCOPED_TRACE(distance);
        SmallWorld w;
        auto ball = std::make_shared<engine::MeshData>(engine::make_sphere_mesh({1.0, 2.0, 16, 8}));
        w.world.instances[0].mesh = ball;
        w.world.instances[0].transform.origin = {0, 0, -distance};
        WorldRedraw r;
        ASSERT_TRUE(r.needs_frame(w.world, w.camera, 1.0));
        const double step = 1e-5;  // radians a frame
        int frames = 0;
        while (frames < 1000000 && !r.needs_frame(w.world, w.camera, 2.0 + frames / 60.0)) {
            ++frames;
            w.world.instances[0].transform.basis = engine::Basis::from_euler({0, step * frames, 0});
        }
        // The surface moved by the angle times the radius: less than half a pixel, seen at
        // the ball's near side, and not so little that it was drawn at every hair.
        const double pixel = 2.0 * (distance - 1.0) * std::tan(37.5 * M_PI / 180.0) / 720.0;
        const double moved = step * frames / pixel;
        EXPECT_LE(moved, WorldRedraw::PIXEL_TOLERANCE);
        EXPECT_GE(moved, 0.1);
    }
}

TEST(WorldRedrawTest, AChangeOfLightAloneWaitsForItsTurn) {
    SmallWorld w;
    WorldRedraw r;
    const auto draws = [&](double now) { return r.needs_frame(w.world, w.camera, now); };
    ASSERT_TRUE(draws(5.0));
    w.world.lights[0].energy = 0.8;
    EXPECT_TRUE(draws(6.0)) << "a change after a quiet while draws at once";
    w.world.lights[0].energy = 0.9;
    EXPECT_FALSE(draws(6.02));
    EXPECT_NEAR(r.due_in(6.02), WorldRedraw::SLOW_CHANGE_SECONDS - 0.02, 1e-9);
    // Still waiting: the flicker went on meanwhile.
    w.world.lights[0].energy = 1.1;
    EXPECT_FALSE(draws(6.06));
    EXPECT_TRUE(draws(6.11));
    EXPECT_LT(r.due_in(6.2), 0.0) << "what was drawn is the light as it stands";
    // A change of light that goes back before its turn draws nothing.
    w.world.environment.ambient_energy = 0.5;
    EXPECT_FALSE(draws(6.15));
    w.world.environment.ambient_energy = engine::Environment3D().ambient_energy;
    EXPECT_FALSE(draws(6.16));
    EXPECT_LT(r.due_in(6.16), 0.0);
    // Movement takes the waiting light with it.
    w.world.lights[0].visible = false;
    EXPECT_FALSE(draws(6.17));
    w.camera.transform.origin.y = 2.0;
    EXPECT_TRUE(draws(6.18));
    EXPECT_FALSE(draws(6.5));
    r.forget();
    EXPECT_TRUE(draws(6.51));
}

// The shipped farm, stepped as the game steps it: how many of its frames ask to be drawn.
struct RestingWorld : WorldFixture {
    WorldRedraw redraw;
    double now = 100.0;
    int drawn(double seconds) {
        int n = 0;
        for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i) {
            gui.frame();
            now += 1.0 / 60.0;
            n += redraw.needs_frame(gui.tree, now) ? 1 : 0;
        }
        return n;
    }
};

TEST_F(RestingWorld, TheFarmByDayRestsWhenNobodyTouchesIt) {
    add_services();
    ASSERT_TRUE(open_world());
    drawn(3.0);
    EXPECT_EQ(drawn(5.0), 0);
    EXPECT_LT(redraw.due_in(now), 0.0);
}

TEST_F(RestingWorld, AWalkDrawsEveryFrameAndTheFarmRestsOnceTheChildStops) {
    add_services();
    ASSERT_TRUE(open_world());
    drawn(3.0);
    engine::Input::singleton().action_press("move_forward");
    EXPECT_GE(drawn(1.0), 58);
    engine::Input::singleton().action_release("move_forward");
    drawn(2.0);
    EXPECT_EQ(drawn(3.0), 0);
}

TEST_F(RestingWorld, TheLampsFlickerAtALowRateAtNight) {
    add_services();
    ASSERT_TRUE(open_world());
    make_night();
    drawn(3.0);
    const int frames = drawn(5.0);
    EXPECT_GE(frames, 5 * 8);
    EXPECT_LE(frames, int(5.0 / WorldRedraw::SLOW_CHANGE_SECONDS) + 1);
}

}  // namespace
}  // namespace pelko_test
