/*
 * Checks the 3D maths types against rotations and boxes whose results can be worked out by hand.
 * Much of it is round trips: a value goes through an operation and its inverse and has to come
 * back within a small tolerance. The other cases fix conventions that callers depend on, such as
 * -Z as forward, the depth range of the projection and which box edges are inclusive. Degenerate
 * input has to give a finite or identity result.
 */
#include <gtest/gtest.h>

#include "engine/core/transform3d.h"
#include "engine/world3d/aabb.h"
#include "engine/world3d/projection.h"

using namespace engine;

namespace {

void expect_near(Vector3 a, Vector3 b, double eps = 1e-9) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST(World3DBasis, AxisAngleRotatesRightHanded) {
    // Quarter turn about +Y takes +X to -Z and +Z to +X.
    Basis b({0, 1, 0}, PI / 2);
    expect_near(b.xform({1, 0, 0}), {0, 0, -1});
    expect_near(b.xform({0, 0, 1}), {1, 0, 0});
    // A zero axis is no rotation rather than NaN.
    EXPECT_TRUE(Basis({0, 0, 0}, 1.0).is_equal_approx(Basis()));
}

TEST(World3DBasis, EulerRoundTripAndQuaternion) {
    // Different angle triples can describe the same rotation. These keep x within a quarter turn
    // (1.4 is below PI / 2) and y and z within half a turn, so the same triple can come back.
    const Vector3 cases[] = {{0.3, -1.2, 0.5}, {-0.7, 2.8, -0.1}, {0, 0, 0}, {1.4, 0.2, -2.9}};
    for (Vector3 e : cases) {
        Basis b = Basis::from_euler(e);
        expect_near(b.get_euler(), e, 1e-9);
        Basis from_q(b.get_rotation_quaternion());
        EXPECT_TRUE(from_q.is_equal_approx(b));
    }
}

TEST(World3DBasis, InverseUndoesScaleAndShear) {
    Basis b = Basis::from_euler({0.4, 0.9, -0.3}).scaled({2, 0.5, 3});
    // With shear the rows are no longer perpendicular, so an inverse made by transposing and
    // dividing by the scale would fail here.
    b.rows[0].y += 0.7;  // shear
    Vector3 v(1.5, -2, 0.25);
    expect_near(b.inverse().xform(b.xform(v)), v, 1e-9);
    // A singular matrix gives identity instead of infinities.
    EXPECT_TRUE(Basis::from_scale({1, 0, 1}).inverse().is_equal_approx(Basis()));
    expect_near(b.scaled({1, 1, 1}).get_scale(), b.get_scale());
}

TEST(World3DBasis, LookingAtPointsMinusZForward) {
    struct Case {
        Vector3 forward, up;
    };
    // The second and third directions are parallel to up, where a cross product with up is zero
    // and another side axis has to be found. The last one is not of unit length.
    const Case cases[] = {{{1, 0, 0}, {0, 1, 0}},
                          {{0, -1, 0}, {0, 1, 0}},
                          {{0, 1, 0}, {0, 1, 0}},
                          {{2, 3, -4}, {0, 1, 0}}};
    for (const Case& c : cases) {
        Basis b = Basis::looking_at(c.forward, c.up);
        // Column 2 is the local +Z axis, which points backwards, hence the minus sign.
        expect_near(-b.get_column(2), c.forward.normalized(), 1e-9);
        EXPECT_NEAR(b.determinant(), 1.0, 1e-9);  // a proper rotation, also looking along up
    }
}

TEST(World3DQuaternion, SlerpTakesShorterArcAndKeepsUnitLength) {
    Quaternion a({0, 1, 0}, 0.0), b({0, 1, 0}, PI / 2);
    Quaternion mid = a.slerp(b, 0.5);
    EXPECT_NEAR(mid.length(), 1.0, 1e-12);
    // Halfway through a quarter turn is PI / 4, and the axis stays the same.
    expect_near(mid.xform({1, 0, 0}), Basis({0, 1, 0}, PI / 4).xform({1, 0, 0}));
    // -b is the same orientation: the path must not go the long way round.
    Quaternion mid2 = a.slerp(-b, 0.5);
    expect_near(mid2.xform({1, 0, 0}), mid.xform({1, 0, 0}));
    EXPECT_NEAR(a.angle_to(b), PI / 2, 1e-9);
}

TEST(World3DTransform, InverseComposeAndLookingAt) {
    Transform3D t(Basis::from_euler({0.2, 1.1, -0.4}), {3, -1, 2});
    Vector3 p(0.5, 4, -7);
    // t holds a rotation and a move without scale; the scaled copy below goes through
    // affine_inverse instead.
    expect_near(t.inverse().xform(t.xform(p)), p);
    expect_near(t.xform_inv(t.xform(p)), p);
    Transform3D scaled = t.scaled({2, 3, 0.5});
    expect_near(scaled.affine_inverse().xform(scaled.xform(p)), p);
    EXPECT_TRUE((t * t.inverse()).is_equal_approx(Transform3D()));

    Transform3D eye = Transform3D::from_origin({0, 5, 10}).looking_at({0, 0, 0});
    expect_near(-eye.basis.get_column(2), Vector3(0, -5, -10).normalized());
    // Looking at its own origin keeps the transform.
    EXPECT_EQ(eye.looking_at(eye.origin), eye);
}

TEST(World3DTransform, RotatedIsGlobalRotatedLocalKeepsOrigin) {
    Transform3D t = Transform3D::from_origin({1, 0, 0});
    // A global turn swings the origin around the world's Y axis, from (1, 0, 0) to (0, 0, -1),
    // while a local turn changes the basis alone.
    expect_near(t.rotated({0, 1, 0}, PI / 2).origin, {0, 0, -1});
    expect_near(t.rotated_local({0, 1, 0}, PI / 2).origin, {1, 0, 0});
    Transform3D a = Transform3D::from_origin({0, 0, 0});
    Transform3D b(Basis({0, 1, 0}, PI / 2), {4, 2, 0});
    Transform3D half = a.interpolate_with(b, 0.5);
    // The origin is blended in a straight line, half of (4, 2, 0), while the basis turns along the
    // arc.
    expect_near(half.origin, {2, 1, 0});
    expect_near(half.basis.xform({1, 0, 0}), Basis({0, 1, 0}, PI / 4).xform({1, 0, 0}));
}

TEST(World3DProjection, PerspectiveMapsNearAndFarAndInverts) {
    Projection p = Projection::perspective(60.0, 16.0 / 9.0, 0.1, 100.0);
    // Depth runs from -1 at the near plane to 1 at the far plane, and visible points have negative
    // z.
    EXPECT_NEAR(p.xform({0, 0, -0.1}).z, -1.0, 1e-9);
    EXPECT_NEAR(p.xform({0, 0, -100}).z, 1.0, 1e-9);
    // Top edge of the frustum at distance 1 is tan(30 degrees).
    EXPECT_NEAR(p.xform({0, std::tan(deg_to_rad(30.0)), -1}).y, 1.0, 1e-9);
    Vector3 v(0.3, -0.2, -5);
    expect_near(p.inverse().xform(p.xform(v)), v, 1e-9);
    Projection id = p * p.inverse();
    // The matrix is indexed by column first, then row.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(id.m[c][r], c == r ? 1.0 : 0.0, 1e-9);
    // Nonsense settings still give a finite matrix.
    Projection bad = Projection::perspective(0.0, -1.0, -5.0, -10.0);
    // Checking after the conversion to float also catches a double too large for a float.
    for (float f : bad.to_floats()) EXPECT_TRUE(std::isfinite(f));
}

TEST(World3DAABB, MergeTransformAndSegment) {
    AABB a({0, 0, 0}, {1, 1, 1});
    // has_point includes the far faces, while intersects needs a real overlap.
    EXPECT_TRUE(a.has_point({1, 1, 1}));
    EXPECT_FALSE(a.has_point({1.01, 0.5, 0.5}));
    EXPECT_FALSE(a.intersects(AABB({1, 0, 0}, {1, 1, 1})));  // touching is not overlapping
    EXPECT_TRUE(a.intersects(AABB({0.9, 0.9, 0.9}, {1, 1, 1})));
    AABB m = a.merge(AABB({-2, 3, 0.5}, {1, 1, 1}));
    // The second box spans (-2, 3, 0.5) to (-1, 4, 1.5), so the smallest corner is (-2, 0, 0) and
    // the largest (1, 4, 1.5).
    expect_near(m.position, {-2, 0, 0});
    expect_near(m.get_end(), {1, 4, 1.5});
    AABB r = a.transformed(Transform3D(Basis({0, 0, 1}, PI / 4), {}));
    // The result is the axis-aligned box around the turned cube, as wide as the diagonal of its
    // unit square.
    EXPECT_NEAR(r.size.x, std::sqrt(2.0), 1e-9);
    Vector3 hit;
    ASSERT_TRUE(a.intersects_segment({-1, 0.5, 0.5}, {3, 0.5, 0.5}, &hit));
    // The hit is the point where the segment enters, on the face x = 0, not where it leaves at x =
    // 1.
    expect_near(hit, {0, 0.5, 0.5});
    EXPECT_FALSE(a.intersects_segment({-1, 2, 0.5}, {3, 2, 0.5}));
}
