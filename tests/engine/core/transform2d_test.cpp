/*
 * Composes, inverts and takes apart 2D transforms, then checks the results on points and
 * rectangles. The comparisons are approximate wherever rotation brings in rounding.
 */
#include "engine/core/transform2d.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

TEST(Transform2D, ComposesRightToLeftAndInverts) {
    Transform2D move = Transform2D::translation({10, 20});
    Transform2D turn(PI / 2, {});
    Transform2D grow = Transform2D::scaling({2, 3});
    // (move * turn * grow) scales first, then turns, then moves.
    Transform2D t = move * turn * grow;
    // Step by step, (1, 1) is scaled to (2, 3), turned a quarter to (-3, 2) and moved to (7, 22).
    Vector2 p = t.xform({1, 1});
    EXPECT_TRUE(p.is_equal_approx({10 - 3, 20 + 2})) << p.x << "," << p.y;
    EXPECT_TRUE(t.affine_inverse().xform(p).is_equal_approx({1, 1}));
    EXPECT_TRUE((t * t.affine_inverse()).is_equal_approx(Transform2D()));
    EXPECT_NEAR(t.get_rotation(), PI / 2, 1e-9);
    EXPECT_TRUE(t.get_scale().is_equal_approx({2, 3}));
    Transform2D c = Transform2D::from_components({5, 6}, 0.3, {1.5, 0.5});
    EXPECT_TRUE(c.xform_inv(c.xform({-7, 4})).is_equal_approx({-7, 4}));
}

TEST(Transform2D, SingularInverseIsIdentityNotNan) {
    // Scaling x by 0 gives a determinant of 0, and dividing by it would produce infinities or NaN.
    Transform2D flat = Transform2D::scaling({0, 1}).translated({3, 4});
    Transform2D inv = flat.affine_inverse();
    EXPECT_EQ(inv, Transform2D());
    EXPECT_TRUE(inv.xform({1, 2}).is_finite());
}

TEST(Transform2D, MirroredScaleAndRectBounds) {
    Transform2D m = Transform2D::scaling({1, -2});
    EXPECT_LT(m.get_scale().y, 0.0);
    // Turned by 45 degrees about the origin, the square has corners at x = 0, √2, 0 and -√2, so
    // its bounds start at -√2 and are 2√2 wide.
    Rect2 r = Transform2D(PI / 4, {}).xform_rect(Rect2(0, 0, 2, 2));
    EXPECT_NEAR(r.size.x, 2 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(r.position.x, -std::sqrt(2.0), 1e-9);
}
