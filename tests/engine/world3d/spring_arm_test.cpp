#include <gtest/gtest.h>

#include "engine/world3d/spring_arm_solver.h"

using namespace engine;

TEST(World3DSpringArm, ShortensAgainstAWallAndIgnoresExcludedBodies) {
    PhysicsWorld3D world;
    // The arm at the avatar's head, tilted down 30 degrees, looking at -Z: the boom points +Z.
    Transform3D arm(Basis({1, 0, 0}, deg_to_rad(-30.0)), {0, 1.2, 0});
    BodyId3D avatar =
        world.add_character_body(Shape3D::capsule(0.4, 1.8), Transform3D::from_origin({0, 0.9, 0}));
    for (double radius : {0.0, 0.2}) {
        SpringArmSolver arm_solver;
        arm_solver.settings.spring_length = 8.0;
        arm_solver.settings.probe_radius = radius;
        arm_solver.excluded = {avatar};
        // Nothing behind: the full length, and the child sits at the boom's end.
        EXPECT_NEAR(arm_solver.update(world, arm), 8.0, 1e-9);
        Transform3D cam = arm_solver.child_transform(arm);
        EXPECT_NEAR(cam.origin.distance_to(arm.origin), 8.0, 1e-9);
        EXPECT_GT(cam.origin.z, 0.0);
        EXPECT_GT(cam.origin.y, arm.origin.y);  // boom tilts up behind the head
    }
    BodyId3D wall =
        world.add_static_body(Shape3D::box({20, 20, 1}), Transform3D::from_origin({0, 0, 4.5}));
    for (double radius : {0.0, 0.2}) {
        SpringArmSolver s;
        s.settings.spring_length = 8.0;
        s.settings.probe_radius = radius;
        s.excluded = {avatar};
        double len = s.update(world, arm);
        // The boom meets the wall face z = 4 after 4 / cos(30 degrees).
        double face = 4.0 / std::cos(deg_to_rad(30.0));
        EXPECT_LT(len, face);
        EXPECT_GT(len, face - (radius > 0 ? 0.5 : 0.05));
        // Excluding the wall too gives the full length back.
        s.excluded.push_back(wall);
        EXPECT_NEAR(s.update(world, arm), 8.0, 1e-9);
    }
}

TEST(World3DSpringArm, NeverShortensBelowItsLeastLength) {
    PhysicsWorld3D world;
    Transform3D arm(Basis({1, 0, 0}, deg_to_rad(-30.0)), {0, 1.2, 0});
    world.add_static_body(Shape3D::box({20, 20, 1}), Transform3D::from_origin({0, 0, 2.0}));
    SpringArmSolver s;
    s.settings.spring_length = 8.0;
    s.settings.min_length = 5.0;
    // The wall stands 1.5 behind: the arm stops at its least length, not at the wall.
    EXPECT_NEAR(s.update(world, arm), 5.0, 1e-9);
    EXPECT_NEAR(s.child_transform(arm).origin.distance_to(arm.origin), 5.0, 1e-9);
    // A wanted length below the least one is kept as it is.
    s.settings.spring_length = 3.0;
    EXPECT_NEAR(s.update(world, arm), 3.0, 1e-9);
    // With no least length the wall wins again.
    s.settings.spring_length = 8.0;
    s.settings.min_length = 0.0;
    EXPECT_LT(s.update(world, arm), 2.0);
}
