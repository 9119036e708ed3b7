/*
 * Drives a PhysicsWorld3D through characters, overlap areas, rays and shape casts, and checks the
 * resulting positions, flags and events. Movement tests set a velocity, call move_and_slide, then
 * read the floor and wall flags that the slide left for the next step. Area reports are delivered
 * by tick or flush_removed, so tests that move or remove a body must run one of these before
 * counting events. Expected positions follow from the capsule's 0.4 radius and 1.8 height, with a
 * tolerance for the gap the solver keeps.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/world3d/physics_world3d.h"
#include "engine/world3d/primitive_mesh.h"

using namespace engine;

namespace {

// Sixty steps make one second, so a speed of 4 covers 4 units in walk(..., 60).
constexpr double DT = 1.0 / 60.0;
// A positive magnitude that the loops subtract from v.y; one airborne step adds 18 / 60 = 0.3 of
// downward speed.
constexpr double GRAVITY = 18.0;

class World3DCharacter : public ::testing::Test {
  protected:
    PhysicsWorld3D world;
    BodyId3D avatar = INVALID_BODY_3D;
    const double radius = 0.4, height = 1.8;

    // The size is the full extent, not half of it: a box 1 high centred at y = -0.5 has its top at
    // y = 0.
    BodyId3D add_box(Vector3 centre, Vector3 size) {
        return world.add_static_body(Shape3D::box(size), Transform3D::from_origin(centre));
    }
    // ASSERT_NE returns without a value when it fails, so this helper has to stay void.
    void spawn(Vector3 at) {
        avatar = world.add_character_body(Shape3D::capsule(radius, height),
                                          Transform3D::from_origin(at));
        ASSERT_NE(avatar, INVALID_BODY_3D);
    }
    // The avatar's own loop: gravity off the floor, a fixed horizontal walk, then the slide.
    void walk(Vector3 horizontal, int steps) {
        for (int i = 0; i < steps; ++i) {
            Vector3 v = world.get_velocity(avatar);
            // The floor flag comes from the previous move_and_slide. Zeroing v.y on the floor
            // stops fall speed from building up while standing; in the air the last step's speed
            // is carried on.
            v.y = world.is_on_floor(avatar) ? 0.0 : v.y - GRAVITY * DT;
            world.set_velocity(avatar, {horizontal.x, v.y, horizontal.z});
            world.move_and_slide(avatar, DT);
            // Delivers the area reports for the position just reached, so the area tests see
            // crossings while walking and not only at the end.
            world.tick();
        }
    }
    Vector3 pos() const { return world.get_transform(avatar).origin; }
};

}  // namespace

TEST_F(World3DCharacter, FallsOntoTheFloorAndStaysOnIt) {
    add_box({0, -0.5, 0}, {20, 1, 20});  // top face at y = 0
    spawn({0, 3, 0});
    // The drop from 3 to 0.9 takes about 0.48 s, or 29 steps, so 90 steps leave plenty of time to
    // settle.
    walk({}, 90);
    ASSERT_TRUE(world.is_on_floor(avatar));
    EXPECT_NEAR(pos().y, height / 2, 0.03);
    // Standing still: the floor test must not flicker from one step to the next.
    for (int i = 0; i < 30; ++i) {
        walk({}, 1);
        ASSERT_TRUE(world.is_on_floor(avatar)) << "step " << i;
    }
    EXPECT_NEAR(world.get_velocity(avatar).y, 0.0, 1e-9);
    EXPECT_NEAR(world.get_contacts(avatar).floor_normal.y, 1.0, 1e-3);
}

TEST_F(World3DCharacter, SlidesAlongAWallInsteadOfStopping) {
    add_box({0, -0.5, 0}, {40, 1, 40});
    add_box({0, 1, -3}, {40, 2, 1});  // wall face at z = -2.5
    // Starts 0.01 above the resting height of 0.9, so the capsule does not begin in contact; the
    // five idle steps let it land and set the floor flag.
    spawn({0, 0.91, 0});
    walk({}, 5);
    // Diagonally into the wall for two seconds.
    walk({2, 0, -4}, 120);
    EXPECT_GE(pos().z, -2.5 + radius - 0.02);  // never inside the wall
    EXPECT_LE(pos().z, -2.5 + radius + 0.05);  // pressed against it
    // Two seconds at 2 along x would give 4 units; 3.5 leaves room for small losses but fails if
    // the wall also stops the sideways part.
    EXPECT_GT(pos().x, 3.5);                   // kept moving along it
    EXPECT_TRUE(world.is_on_wall(avatar));
    EXPECT_NEAR(world.get_contacts(avatar).wall_normal.z, 1.0, 1e-3);
    EXPECT_TRUE(world.is_on_floor(avatar));
}

TEST_F(World3DCharacter, WalksOffAnEdgeAndFalls) {
    add_box({0, -0.5, 0}, {10, 1, 10});  // ends at x = 5
    spawn({0, 0.91, 0});
    walk({}, 5);
    ASSERT_TRUE(world.is_on_floor(avatar));
    walk({4, 0, 0}, 60);  // 4 units: still on the ground
    EXPECT_TRUE(world.is_on_floor(avatar));
    // Another 3 units would bring x to about 7, which leaves up to half a second of falling after
    // the edge: enough to sink below y = 0 and pass a speed of 5.
    walk({4, 0, 0}, 45);  // past the edge
    EXPECT_FALSE(world.is_on_floor(avatar));
    EXPECT_LT(pos().y, 0.0);
    EXPECT_LT(world.get_velocity(avatar).y, -5.0);
}

TEST_F(World3DCharacter, ClimbsGentleSlopesButNotSteepOnes) {
    struct Case {
        double degrees;
        bool climbs;
    };
    // Each angle gets its own world, so the ramp of one case cannot hold up the next. The 35 and
    // 65 degree cases bracket the steepest walkable slope without fixing its exact value.
    for (Case c : {Case{20.0, true}, Case{35.0, true}, Case{65.0, false}}) {
        PhysicsWorld3D fresh;
        // A ramp as triangles rising along +x from x = 1, on a flat triangle-mesh ground.
        double rise = std::tan(deg_to_rad(c.degrees)) * 6.0;
        std::vector<Vector3> tris = make_plane_mesh({{40, 40}}).triangle_soup();
        // Two triangles wound so that their normals point up and back towards the approaching
        // avatar. At 20 degrees the top edge is at about 2.18, at 35 degrees about 4.2.
        std::vector<Vector3> ramp = {{1, 0, -5}, {1, 0, 5},    {7, rise, 5},
                                     {1, 0, -5}, {7, rise, 5}, {7, rise, -5}};
        tris.insert(tris.end(), ramp.begin(), ramp.end());
        ASSERT_NE(fresh.add_static_body(Shape3D::triangle_mesh(tris), {}), INVALID_BODY_3D);
        BodyId3D body = fresh.add_character_body(Shape3D::capsule(radius, height),
                                                 Transform3D::from_origin({-2, 0.95, 0}));
        // Same steps as walk(), but on the local world and without tick, as there are no areas
        // here. On flat ground 120 steps would reach x = 6, so the avatar spends over a second
        // against the ramp, whose foot is at x = 1.
        for (int i = 0; i < 120; ++i) {
            Vector3 v = fresh.get_velocity(body);
            v.y = fresh.is_on_floor(body) ? 0.0 : v.y - GRAVITY * DT;
            fresh.set_velocity(body, {4, v.y, 0});
            fresh.move_and_slide(body, DT);
        }
        Vector3 p = fresh.get_transform(body).origin;
        if (c.climbs) {
            EXPECT_GT(p.x, 3.0) << c.degrees;
            // With v.y reset to 0 on the floor, height can only come from the slide turning the
            // horizontal push up the slope.
            EXPECT_GT(p.y, height / 2 + 0.5) << c.degrees;
            EXPECT_TRUE(fresh.is_on_floor(body)) << c.degrees;
        } else {
            // Some lift is tolerated where the round capsule bottom meets the ramp, but not steady
            // progress up it.
            EXPECT_LT(p.y, height / 2 + 0.6) << c.degrees;
            EXPECT_LT(p.x, 2.0) << c.degrees;
        }
    }
}

TEST_F(World3DCharacter, SticksToTheFloorWalkingDownASlopeAndAStep) {
    // From a plateau at height 2 down a 25 degree ramp to the ground, then off a 5 cm step.
    double run = 2.0 / std::tan(deg_to_rad(25.0));
    std::vector<Vector3> tris = {
        {-10, 2, -5}, {-10, 2, 5}, {0, 2, 5},   {-10, 2, -5}, {0, 2, 5},   {0, 2, -5},    // plateau
        {0, 2, -5},   {0, 2, 5},   {run, 0, 5}, {0, 2, -5},   {run, 0, 5}, {run, 0, -5},  // ramp
        {run, 0, -5}, {run, 0, 5}, {20, 0, 5},  {run, 0, -5}, {20, 0, 5},  {20, 0, -5},   // ground
    };
    ASSERT_NE(world.add_static_body(Shape3D::triangle_mesh(tris), {}), INVALID_BODY_3D);
    // The box covers x from 20 to 40 with its top at -0.05, so it takes over exactly where the
    // mesh ends.
    add_box({30, -0.55, 0}, {20, 1, 10});  // 5 cm lower than the ground beyond x = 20
    spawn({-5, 2.95, 0});
    walk({}, 10);
    ASSERT_TRUE(world.is_on_floor(avatar));
    for (int i = 0; i < 400; ++i) {  // 26.7 units at 4 per second
        walk({4, 0, 0}, 1);
        // Checked after every step because a brief hop would be gone by the end. One step moves
        // 0.067 forward while the ramp drops 0.031, and v.y is 0 on the floor, so the flag holds
        // only if the slide also brings the body down to the ground.
        ASSERT_TRUE(world.is_on_floor(avatar)) << "left the floor at x " << pos().x;
    }
    EXPECT_GT(pos().x, 20.5);
    EXPECT_NEAR(pos().y, height / 2 - 0.05, 0.03);
}

TEST_F(World3DCharacter, MeshWallsBlockFromBothSides) {
    add_box({0, -0.5, 0}, {40, 1, 40});
    // One-sided quads facing +z, at z = -3; a quad facing away, at z = +3.
    MeshData quad = make_quad_mesh({{20, 4}});
    ASSERT_NE(
        world.add_static_body(
            Shape3D::triangle_mesh(quad.triangle_soup(Transform3D::from_origin({0, 2, -3}))), {}),
        INVALID_BODY_3D);
    ASSERT_NE(
        world.add_static_body(
            Shape3D::triangle_mesh(quad.triangle_soup(Transform3D::from_origin({0, 2, 3}))), {}),
        INVALID_BODY_3D);
    spawn({0, 0.91, 0});
    walk({0, 0, -4}, 60);
    EXPECT_NEAR(pos().z, -3 + radius, 0.05);
    // Eight units of walking for a gap of about 5.2, so the avatar surely reaches the second quad,
    // and meets it from behind.
    walk({0, 0, 4}, 120);
    EXPECT_NEAR(pos().z, 3 - radius, 0.05);
}

TEST_F(World3DCharacter, RecoversWhenPlacedInsideABox) {
    add_box({0, -0.5, 0}, {20, 1, 20});
    BodyId3D crate = add_box({0, 0.5, 0}, {1, 1, 1});
    spawn({0.7, 0.91, 0});  // overlapping the crate's +x face by 0.2
    // No velocity is asked for, so the move out to x = 0.9 can only come from the solver resolving
    // the overlap.
    walk({}, 10);
    EXPECT_GE(pos().x, 0.5 + radius - 0.02);
    EXPECT_TRUE(world.has_body(crate));
}

TEST_F(World3DCharacter, BadInputIsRefusedWithoutHarm) {
    // Must exist before the refused calls, since their messages are checked further down.
    LogCapture logs;
    EXPECT_EQ(world.add_static_body(Shape3D::box({1, -1, 1}), {}), INVALID_BODY_3D);
    EXPECT_EQ(world.add_static_body(Shape3D::triangle_mesh({{0, 0, 0}}), {}), INVALID_BODY_3D);
    // This triangle is a valid mesh, so the refusal is about the body kind: a character needs a
    // convex shape.
    EXPECT_EQ(
        world.add_character_body(Shape3D::triangle_mesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}), {}),
        INVALID_BODY_3D);
    EXPECT_EQ(world.body_count(), 0u);
    EXPECT_TRUE(logs.contains(LogLevel::Error, "PhysicsWorld3D: forme de collision invalide"));
    EXPECT_TRUE(
        logs.contains(LogLevel::Error, "PhysicsWorld3D: un personnage demande une forme convexe"));
    spawn({0, 5, 0});
    world.set_velocity(avatar, {NAN, 1, 0});
    EXPECT_FALSE(world.move_and_slide(avatar, NAN));
    // A valid step after the NaN velocity: the bad value must not have reached the position.
    world.move_and_slide(avatar, DT);
    EXPECT_TRUE(pos().is_finite());
    EXPECT_FALSE(world.move_and_slide(12345, DT));
    EXPECT_FALSE(world.set_transform(avatar, Transform3D::from_origin({INFINITY, 0, 0})));
}

namespace {

class World3DArea : public World3DCharacter {
  protected:
    std::vector<AreaEvent3D> events;
    void SetUp() override {
        world.area_event.connect([this](const AreaEvent3D& e) { events.push_back(e); });
    }
    // The ground can overlap an area and be reported as well, so counts are made for one body.
    // Returning a copy keeps a result such as `mine` unchanged when later events arrive.
    std::vector<AreaEvent3D> events_for(BodyId3D body) const {
        std::vector<AreaEvent3D> out;
        for (const AreaEvent3D& e : events)
            if (e.body == body) out.push_back(e);
        return out;
    }
};

}  // namespace

TEST_F(World3DArea, WalkingThroughReportsOneEntryAndOneExit) {
    add_box({0, -0.5, 0}, {60, 1, 60});
    // The box spans x 4 to 6; adding the capsule's radius gives the 3.6 to 6.4 range in which the
    // two overlap. Its bottom at y = -0.1 dips into the ground.
    BodyId3D area = world.add_area(Shape3D::box({2, 2, 2}), Transform3D::from_origin({5, 0.9, 0}));
    spawn({0, 0.91, 0});
    world.add_to_group(avatar, "player");
    walk({}, 3);
    EXPECT_TRUE(events_for(avatar).empty());
    walk({4, 0, 0}, 60);  // inside after about one second (x 3.6 .. 6.4)
    ASSERT_EQ(events_for(avatar).size(), 1u);
    EXPECT_TRUE(events_for(avatar)[0].entered);
    EXPECT_EQ(events_for(avatar)[0].area, area);
    EXPECT_EQ(world.get_overlapping_bodies(area).size(), 2u);  // the ground touches it too
    walk({4, 0, 0}, 60);
    auto mine = events_for(avatar);
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_FALSE(mine[1].entered);
    // Tells walking out apart from being removed while inside.
    EXPECT_FALSE(mine[1].body_removed);
    // Walking back crosses twice more: one report each time.
    walk({-4, 0, 0}, 120);
    // The way back from x = 8 to 0 adds one entry and one exit to the two events already there.
    EXPECT_EQ(events_for(avatar).size(), 4u);
}

TEST_F(World3DArea, RemovedBodyLeavesOnceAndKeepsItsGroupsForTheReport) {
    BodyId3D a1 = world.add_area(Shape3D::sphere(2), Transform3D::from_origin({0, 0, 0}));
    BodyId3D a2 = world.add_area(Shape3D::box({3, 3, 3}), Transform3D::from_origin({0.5, 0, 0}));
    spawn({0, 0, 0});
    world.add_to_group(avatar, "player");
    world.tick();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].area, a1);  // areas in id order
    EXPECT_EQ(events[1].area, a2);
    bool group_seen = false;
    world.area_event.connect([&](const AreaEvent3D& e) {
        // Asked during the report, when has_body is already false: a listener must still be able
        // to learn what kind of body left.
        if (!e.entered) group_seen = world.is_in_group(e.body, "player");
    });
    // The body is gone at once, but its two leave reports wait for the next tick.
    ASSERT_TRUE(world.remove_body(avatar));
    EXPECT_FALSE(world.has_body(avatar));
    world.tick();
    ASSERT_EQ(events.size(), 4u);
    for (int i : {2, 3}) {
        EXPECT_FALSE(events[i].entered);
        EXPECT_TRUE(events[i].body_removed);
        EXPECT_EQ(events[i].body, avatar);
    }
    EXPECT_TRUE(group_seen);
    world.tick();
    world.tick();
    EXPECT_EQ(events.size(), 4u);
    EXPECT_FALSE(world.is_in_group(avatar, "player"));  // forgotten after the reports
    EXPECT_TRUE(world.get_overlapping_bodies(a1).empty());
}

TEST_F(World3DArea, FlushRemovedReportsTheLeaveAtOnceAndOnlyOnce) {
    BodyId3D area = world.add_area(Shape3D::sphere(2), {});
    spawn({0, 0, 0});
    world.tick();
    ASSERT_EQ(events.size(), 1u);
    world.remove_body(avatar);
    // Delivers the pending leave without a tick; the tick below must then find nothing left to
    // report.
    world.flush_removed();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].area, area);
    EXPECT_TRUE(events[1].body_removed);
    world.tick();
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(World3DArea, ListenerRemovingTheBodyMidReportLeavesNoHalfCrossing) {
    BodyId3D a1 = world.add_area(Shape3D::sphere(2), {});
    BodyId3D a2 = world.add_area(Shape3D::sphere(2), {});
    spawn({0, 0, 0});
    // The first area's listener frees the body before the second area hears of it.
    world.area_event.connect([&](const AreaEvent3D& e) {
        // Removes the body while the world is still sending this tick's reports, so a2's entry
        // must be dropped and only a1 is owed a leave.
        if (e.entered && e.area == a1) world.remove_body(e.body);
    });
    world.tick();
    ASSERT_EQ(events.size(), 1u);
    world.tick();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].area, a1);
    EXPECT_FALSE(events[1].entered);
    world.tick();
    EXPECT_EQ(events.size(), 2u);  // a2 never saw it enter, so it never sees it leave
    EXPECT_TRUE(world.get_overlapping_bodies(a2).empty());
}

TEST_F(World3DArea, MonitoringOffAndTeleportsReportLeaving) {
    BodyId3D area = world.add_area(Shape3D::box({2, 2, 2}), {});
    spawn({0, 0, 0});
    world.tick();
    // Switching monitoring off counts as leaving, reported on the next tick; switching it on again
    // makes the body, which has not moved, enter anew as the third event.
    world.set_area_monitoring(area, false);
    world.tick();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[1].entered);
    world.set_area_monitoring(area, true);
    world.tick();
    world.set_transform(avatar, Transform3D::from_origin({50, 0, 0}));
    world.tick();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_FALSE(events[3].entered);
    // Removing the area itself drops its overlaps without reports.
    world.set_transform(avatar, {});
    world.tick();
    ASSERT_EQ(events.size(), 5u);
    world.remove_body(area);
    world.tick();
    EXPECT_EQ(events.size(), 5u);
}

TEST(World3DPhysicsQueries, RayHitsTheNearestBodyAndSkipsAreas) {
    PhysicsWorld3D world;
    BodyId3D near_box =
        world.add_static_body(Shape3D::box({1, 1, 1}), Transform3D::from_origin({0, 0, -5}));
    BodyId3D far_box =
        world.add_static_body(Shape3D::sphere(1), Transform3D::from_origin({0, 0, -10}));
    BodyId3D area = world.add_area(Shape3D::box({4, 4, 0.5}), Transform3D::from_origin({0, 0, -2}));
    // The area's near face at z = -1.75 comes first on this ray, yet the default query passes
    // through it to the box face at -4.5.
    RayHit3D hit = world.intersect_ray({0, 0, 0}, {0, 0, -100});
    ASSERT_TRUE(hit.hit);
    EXPECT_EQ(hit.body, near_box);
    EXPECT_NEAR(hit.position.z, -4.5, 1e-3);
    EXPECT_NEAR(hit.normal.z, 1.0, 1e-3);

    RayHit3D with_areas = world.intersect_ray({0, 0, 0}, {0, 0, -100}, {}, true);
    EXPECT_EQ(with_areas.body, area);
    RayHit3D skip = world.intersect_ray({0, 0, 0}, {0, 0, -100}, {near_box});
    EXPECT_EQ(skip.body, far_box);
    EXPECT_NEAR(skip.position.z, -9.0, 1e-3);
    // A ray that stops short, misses sideways or has no length hits nothing.
    EXPECT_FALSE(world.intersect_ray({0, 0, 0}, {0, 0, -4}).hit);
    EXPECT_FALSE(world.intersect_ray({5, 0, 0}, {5, 0, -100}).hit);
    EXPECT_FALSE(world.intersect_ray({1, 1, 1}, {1, 1, 1}).hit);
    // Layers: a ray whose mask misses the box's layer goes through it.
    world.set_collision_layer(near_box, 2);
    // The mask of 1 no longer matches the near box on layer 2, while the sphere, still on its
    // default layer, is found behind it.
    EXPECT_EQ(world.intersect_ray({0, 0, 0}, {0, 0, -100}, {}, false, true, 1).body, far_box);
}

TEST(World3DPhysicsQueries, ShapeCastStopsBeforeTheObstacle) {
    PhysicsWorld3D world;
    BodyId3D wall =
        world.add_static_body(Shape3D::box({10, 10, 1}), Transform3D::from_origin({0, 0, 5}));
    // The fraction is relative to the whole motion: 4 free units out of 10 give about 0.4.
    ShapeCast3D cast = world.cast_motion(Shape3D::sphere(0.5), {}, {0, 0, 10});
    ASSERT_TRUE(cast.hit);
    EXPECT_EQ(cast.body, wall);
    EXPECT_NEAR(cast.safe_fraction * 10.0, 4.0, 0.02);  // wall face at 4.5, minus the radius
    EXPECT_FALSE(world.cast_motion(Shape3D::sphere(0.5), {}, {0, 0, 10}, {wall}).hit);
    EXPECT_FALSE(world.cast_motion(Shape3D::sphere(0.5), {}, {0, 0, -10}).hit);
}
