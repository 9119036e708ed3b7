// The crowd's motion headless: default routes over a play area, route events across a lap,
// timed hides, marker routes, route habitats by name, free-motion bounds and a still crowd.
#include "game/minigames/find_animal/crowd_motion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Rect2;
using engine::Vector2;
using pelko::find_animal::CrowdMotion;
using pelko::find_animal::CrowdRoute;
using pelko::find_animal::default_routes;
using pelko::find_animal::make_route;
using pelko::find_animal::marker_route_events;
using pelko::find_animal::MotionAnimal;
using pelko::find_animal::route_habitat_for_name;
using pelko::find_animal::RouteEvent;
using pelko::find_animal::RouteEventType;

const Rect2 PLAY_AREA{54, 111.7, 1044, 280};

TEST(CrowdRoutes, TheDefaultShowRouteRunsThroughThePlayAreaAndHidesFromItsThirdPoint) {
    const std::vector<CrowdRoute> routes = default_routes(PLAY_AREA, "ShowRoute");
    ASSERT_EQ(routes.size(), 6u);
    const CrowdRoute& show = routes[1];
    EXPECT_EQ(show.name, "ShowRoute");
    EXPECT_TRUE(show.primary);
    EXPECT_EQ(show.weight, 8);
    // The two middle points sit at 0.36 and 0.58 of the play area's width and 0.28 and 0.36 of its
    // height: 54 + 0.36 * 1044 = 429.84 and 111.7 + 0.28 * 280 = 190.1. The ends keep 30 and 34
    // from the left and right edges.
    const Vector2 expected[] = {{84, 209.7}, {429.84, 190.1}, {659.52, 212.5}, {1064, 201.3}};
    ASSERT_EQ(show.points.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(show.points[i].x, expected[i].x, 1e-6) << i;
        EXPECT_NEAR(show.points[i].y, expected[i].y, 1e-6) << i;
    }
    const std::vector<RouteEvent> events = show.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, RouteEventType::Hide);
    EXPECT_TRUE(events[0].until_show);
    // The place of an event is a fraction of the length walked, not of the point count. The legs
    // measure about 346.4, 230.8 and 404.6, so the third point lies at 577.2 / 981.8 = 0.5879 and
    // not at 2/3.
    EXPECT_NEAR(events[0].at, 0.5879, 1e-4);
    EXPECT_EQ(events[1].type, RouteEventType::Show);
    EXPECT_DOUBLE_EQ(events[1].at, 1.0);
    // Habitats by name, one primary route only.
    int primary = 0;
    for (const CrowdRoute& r : routes) primary += r.primary;
    EXPECT_EQ(primary, 1);
    EXPECT_EQ(routes[3].habitat, "sky");
    EXPECT_EQ(routes[4].habitat, "water");
    EXPECT_EQ(routes[0].habitat, "land");
}

TEST(CrowdRoutes, HabitatsAndEventsFollowTheNames) {
    EXPECT_EQ(route_habitat_for_name(" Routes Stairway"), "sky");  // "air" inside a word
    EXPECT_EQ(route_habitat_for_name(" Routes RiverBank"), "water");
    EXPECT_EQ(route_habitat_for_name(" Routes Path"), "land");
    // "food"/"stand" comes before "show".
    const CrowdRoute both = make_route("ShowStand", {{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    // The name matches both rules, yet one event comes out: the first match wins and no hide is
    // added to the wait.
    ASSERT_EQ(both.events().size(), 1u);
    EXPECT_EQ(both.events()[0].type, RouteEventType::Wait);
    EXPECT_DOUBLE_EQ(both.events()[0].at, 0.32);
}

TEST(CrowdRoutes, MarkerRoutesHideAndShowAtTheirPointNumbers) {
    const std::vector<Vector2> six{{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}, {500, 0}};
    // Point numbers count from 1. Hiding at point 5 of six falls at 400 of 500, or 0.8, and
    // showing at point 2 falls at 100 of 500, or 0.2.
    std::vector<RouteEvent> e = marker_route_events(six, 5, 2);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].type, RouteEventType::Hide);
    EXPECT_FALSE(e[0].until_show);  // the show comes earlier: a timed hide
    EXPECT_DOUBLE_EQ(e[0].duration, 1.4);
    EXPECT_DOUBLE_EQ(e[0].at, 0.8);
    EXPECT_EQ(e[1].type, RouteEventType::Show);
    EXPECT_DOUBLE_EQ(e[1].at, 0.2);
    CrowdRoute r = make_route("Markers", six);
    r.own_events = e;
    // 450 is past the hide at 400, so this would fail if timed hides counted when visibility is
    // worked out from progress alone.
    EXPECT_TRUE(CrowdMotion::route_visible_at(r, e, 450));  // the timed hide plays no part
    const std::vector<Vector2> four{{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    // A show number of 0 yields no show event, so only the hide is left.
    e = marker_route_events(four, 12, 0);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_DOUBLE_EQ(e[0].at, 1.0);  // beyond the last point means the last
}

/// One animal on a straight route of length 100 with the given events.
struct RouteRun {
    CrowdMotion motion;
    engine::Random rng{3};
    explicit RouteRun(std::vector<RouteEvent> events, double start, double speed = 50.0) {
        CrowdRoute r = make_route("Plain", {{0, 0}, {100, 0}});
        // The events are given by hand, so the ones a route would get from its name play no part.
        r.own_events = std::move(events);
        motion.routes.push_back(r);
        // Equal bounds pin the speed, whatever the generator draws. With a route length of 100, a
        // step moves speed * seconds, which the tests below work out by hand.
        motion.settings.route_speed_min = motion.settings.route_speed_max = speed;
        MotionAnimal a;
        // The route must already be in the list, since it is picked here by its index 0. EXPECT is
        // used because the ASSERT macros return from the function, which a constructor does not
        // allow.
        EXPECT_TRUE(motion.register_route_motion(0, a, rng, 0, start));
    }
    pelko::find_animal::RouteMotionRecord& rec() { return motion.route_motion[0]; }
};

TEST(CrowdMotionRoutes, EventsAtBothEndsFireAsTheLapWraps) {
    RouteEvent wait{0.0, RouteEventType::Wait, 0.5};
    RouteEvent speed{1.0, RouteEventType::SpeedChange, 5.0, false, 2.0};
    RouteRun run({wait, speed}, 90.0);
    run.motion.update_route_motion(0.1, false);  // 90 -> 95, nothing crossed
    EXPECT_DOUBLE_EQ(run.rec().wait_timer, 0.0);
    // 50 * 0.2 moves 10, so 95 goes to 105 and wraps to 5. The events at 1.0 and 0.0 both lie on
    // that stretch. The doubled speed and the wait do not touch the step that fires them.
    run.motion.update_route_motion(0.2, false);  // 95 -> 5, wrapped: both fire
    EXPECT_NEAR(run.rec().progress, 5.0, 1e-9);
    EXPECT_DOUBLE_EQ(run.rec().wait_timer, 0.5);
    EXPECT_DOUBLE_EQ(run.rec().speed_multiplier, 2.0);
    // Waiting stops the progress but not the speed change, whose 5.0 s drop to 4.7.
    run.motion.update_route_motion(0.3, false);  // waiting: no move, the speed timer runs on
    EXPECT_NEAR(run.rec().progress, 5.0, 1e-9);
    EXPECT_NEAR(run.rec().speed_timer, 4.7, 1e-9);
    // A right pick freezes everything.
    run.motion.update_route_motion(1.0, true);
    EXPECT_NEAR(run.rec().speed_timer, 4.7, 1e-9);
}

TEST(CrowdMotionRoutes, ATimedHideThatJumpsPastTheEndWrapsAndKeepsItsFiredEvents) {
    // Without the until-show flag this is a timed hide, placed at 90 on the route.
    RouteEvent hide{0.9, RouteEventType::Hide, 0.1};
    RouteRun run({hide}, 85.0);
    // The step ends exactly on the event, so reaching it counts as crossing it.
    run.motion.update_route_motion(0.1, false);  // 85 -> 90: hidden for 0.1 s
    EXPECT_TRUE(run.rec().hidden);
    EXPECT_FALSE(run.motion.poses[0].visible);
    // The hide's 0.1 s run out in this step. The animal jumps ahead by 14, from 90 to 104, which
    // wraps to 4, and the same step still walks its 5.
    run.motion.update_route_motion(0.1, false);  // out: 90 + 14 wraps to 4, then on to 9
    EXPECT_FALSE(run.rec().hidden);
    EXPECT_NEAR(run.rec().progress, 9.0, 1e-9);
    EXPECT_TRUE(run.motion.poses[0].visible);
    EXPECT_TRUE(run.rec().triggered[0]);         // fired in the old lap, until the next lap end
    // This passes 90 again, and only the fired mark kept from the jump stops a second hide.
    // Wrapping by the jump does not clear that mark; wrapping by walking does.
    run.motion.update_route_motion(1.8, false);  // 9 -> 99: not again in this lap
    EXPECT_FALSE(run.rec().hidden);
    run.motion.update_route_motion(0.1, false);  // wraps: armed again
    EXPECT_FALSE(run.rec().triggered[0]);
}

TEST(CrowdMotionRoutes, AHideUntilShowWithoutShowHidesForGoodAndNoLoopStopsAtTheEnd) {
    RouteEvent hide{0.5, RouteEventType::Hide, 1.4, true};
    RouteRun run({hide}, 40.0);
    run.motion.settings.route_paths_loop = false;
    run.motion.update_route_motion(0.4, false);
    EXPECT_TRUE(run.rec().hidden);
    // Four seconds outlast the 1.4 s duration, so the duration is ignored when a hide waits for a
    // show. The hidden animal walks on meanwhile, from 60 to the end at 100, where it stays.
    for (int i = 0; i < 20; ++i) run.motion.update_route_motion(0.2, false);
    EXPECT_TRUE(run.rec().hidden);
    EXPECT_DOUBLE_EQ(run.rec().progress, 100.0);
}

TEST(CrowdMotionFree, ALandAnimalAt500x250KeepsToItsPersonalBox) {
    // 263.2 is the area's height of 280 less 8.4 at top and bottom. The lane starts 31% down that
    // and takes 39% of it, so it runs from about 201.7 to 304.3.
    const Rect2 lane{54, 111.7 + 8.4 + 0.31 * 263.2, 1044, 0.39 * 263.2};
    // The box is centred on the animal, about 57.7 to each side and 15 up and down, and lies well
    // inside the lane.
    const Rect2 b = CrowdMotion::motion_bounds({500, 250}, lane, {}, false, 0.4939);
    EXPECT_NEAR(b.position.x, 442.29, 0.01);
    EXPECT_NEAR(b.position.x + b.size.x, 557.71, 0.01);
    EXPECT_NEAR(b.position.y, 235, 1e-9);
    EXPECT_NEAR(b.position.y + b.size.y, 265, 1e-9);
    // A lane under 60 once shrunk gives the whole lane.
    const Rect2 water{54, 300, 1044, 78.96};
    EXPECT_EQ(CrowdMotion::motion_bounds({500, 340}, water, {}, false, 0.9), water);
}

TEST(CrowdMotionFree, AnAnimalThatReachesTheRightBoundTurnsLeft) {
    CrowdMotion motion;
    engine::Random rng(9);
    MotionAnimal a;
    const Rect2 lane{0, 0, 400, 200};
    motion.register_crowd_motion(0, a, {300, 100}, lane, {}, rng);
    auto& r = motion.crowd_motion[0];
    // The direction and a place 0.1 short of the bound are set by hand, so the turn happens in one
    // step whatever registration chose.
    r.direction_x = 1.0;
    r.x = r.bounds.position.x + r.bounds.size.x - 0.1;
    motion.update_crowd_motion(0.05, false);
    EXPECT_DOUBLE_EQ(r.direction_x, -1.0);
    EXPECT_LT(r.velocity_x, 0.0);
    ASSERT_TRUE(motion.poses[0].mirrored.has_value());
}

TEST(CrowdMotionFree, WithTheCrowdStillNoRecordIsMade) {
    CrowdMotion motion;
    // This has to be set before registering, because registration is where the records are
    // refused. The route call reports it by returning false; the other two return nothing, so the
    // containers are checked.
    motion.settings.animate_crowd = false;
    motion.routes = default_routes(PLAY_AREA, "ShowRoute");
    engine::Random rng(1);
    MotionAnimal a;
    EXPECT_FALSE(motion.register_route_motion(0, a, rng));
    motion.register_crowd_motion(1, a, {100, 200}, PLAY_AREA, {}, rng);
    motion.register_static_motion(2, a, {100, 200}, false, PLAY_AREA, rng);
    EXPECT_TRUE(motion.route_motion.empty());
    EXPECT_TRUE(motion.crowd_motion.empty());
}

}  // namespace
