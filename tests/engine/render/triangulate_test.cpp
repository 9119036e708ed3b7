/*
 * Checks triangulate_polygon on outlines of either winding and on ones that cannot be filled. Each
 * named outline runs through one parameterised test, which adds up the signed areas of the
 * returned triangles and compares the sum with polygon_signed_area of the outline. The last test
 * feeds in outlines that are too short, flat, non-finite or self-crossing, where an empty or
 * partial result is accepted.
 */
#include "engine/render/triangulate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace engine;

namespace {

struct PolygonCase {
    std::string name;
    std::vector<Vector2> points;
};

std::vector<Vector2> star(int tips, bool reverse) {
    std::vector<Vector2> p;
    for (int i = 0; i < tips * 2; ++i) {
        // Even points are the tips and odd ones the notches, PI / tips apart: 5 tips give ten
        // points, 36 degrees from one to the next.
        double r = i % 2 ? 3.0 : 10.0;
        p.push_back(Vector2::from_angle(i * PI / tips) * r);
    }
    // Reversing the order flips the sign of the outline's area, so both windings get tested.
    if (reverse) std::reverse(p.begin(), p.end());
    return p;
}

// Readable names in test output instead of object bytes.
void PrintTo(const PolygonCase& c, std::ostream* os) {
    *os << c.name;
}

// The sign follows the winding: (0,0), (4,0), (4,4) gives 8, and swapping the last two points
// gives -8.
double tri_area(Vector2 a, Vector2 b, Vector2 c) {
    return (b - a).cross(c - a) * 0.5;
}

}  // namespace

class TriangulateCases : public ::testing::TestWithParam<PolygonCase> {};

TEST_P(TriangulateCases, PreservesAreaWithoutDegenerateOrFlippedTriangles) {
    const auto& pts = GetParam().points;
    std::vector<uint32_t> idx = triangulate_polygon(pts);
    ASSERT_FALSE(idx.empty());
    // The loop below reads three indices at a time, so a leftover one or two would send it past
    // the end.
    ASSERT_EQ(idx.size() % 3, 0u);
    const double area = polygon_signed_area(pts);
    double sum = 0.0;
    for (size_t k = 0; k < idx.size(); k += 3) {
        // ASSERT rather than EXPECT: a bad index must end the test before it is used to read pts.
        ASSERT_LT(idx[k], pts.size());
        ASSERT_LT(idx[k + 1], pts.size());
        ASSERT_LT(idx[k + 2], pts.size());
        double a = tri_area(pts[idx[k]], pts[idx[k + 1]], pts[idx[k + 2]]);
        EXPECT_GT(std::fabs(a), 1e-9) << "degenerate triangle " << k / 3;
        // The product is positive only when both signs agree, whichever way the outline runs.
        EXPECT_GT(a * area, 0.0) << "triangle wound against the polygon " << k / 3;
        sum += a;
    }
    // A gap makes the sum too small and an overlap too large. The tolerance grows with the area:
    // 1.6e-5 for the square of 16.
    EXPECT_NEAR(sum, area, 1e-6 * std::max(1.0, std::fabs(area)));
}

// The lambda makes each case's name part of the test name, so names must be unique and hold only
// letters, digits and underscores. In far_from_origin the area is just 6.75 while products of raw
// coordinates reach 1e12, so lost precision would show.
INSTANTIATE_TEST_SUITE_P(
    Shapes, TriangulateCases,
    ::testing::Values(
        PolygonCase{"square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
        PolygonCase{"l_shape", {{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 6}, {0, 6}}},
        PolygonCase{"star_cw", star(5, false)}, PolygonCase{"star_ccw", star(7, true)},
        PolygonCase{"arrow", {{0, 3}, {12, 3}, {12, 0}, {18, 8}, {12, 16}, {12, 13}, {0, 13}}},
        // Repeated points and points on a straight edge must not give slivers.
        PolygonCase{"repeats_and_collinear",
                    {{0, 0}, {0, 0}, {2, 0}, {4, 0}, {4, 4}, {4, 4}, {2, 2}, {0, 4}, {0, 0}}},
        PolygonCase{"comb",
                    {{0, 0},
                     {10, 0},
                     {10, 10},
                     {8, 10},
                     {8, 2},
                     {6, 2},
                     {6, 10},
                     {4, 10},
                     {4, 2},
                     {2, 2},
                     {2, 10},
                     {0, 10}}},
        PolygonCase{"far_from_origin",
                    {{1e6, 1e6},
                     {1e6 + 3, 1e6},
                     {1e6 + 1.5, 1e6 + 1},
                     {1e6 + 3, 1e6 + 3},
                     {1e6, 1e6 + 3}}}),
    [](const auto& info) { return info.param.name; });

TEST(Triangulate, UnusableOutlinesGiveNothingOrPartialButNeverBadTriangles) {
    EXPECT_TRUE(triangulate_polygon(std::vector<Vector2>{}).empty());
    EXPECT_TRUE(triangulate_polygon(std::vector<Vector2>{{0, 0}, {1, 1}}).empty());
    // Enough points, but all on one line: there is no area to fill.
    EXPECT_TRUE(triangulate_polygon(std::vector<Vector2>{{0, 0}, {1, 1}, {2, 2}}).empty());
    EXPECT_TRUE(triangulate_polygon(std::vector<Vector2>{{0, 0}, {NAN, 1}, {2, 0}}).empty());
    // A bow tie crosses itself: whatever comes out has real area and valid indices.
    std::vector<Vector2> bow{{0, 0}, {4, 4}, {4, 0}, {0, 4}};
    // The two halves of the bow cancel to a signed area of 0, so there is no winding to compare
    // with and only the size of each triangle is checked.
    std::vector<uint32_t> idx = triangulate_polygon(bow);
    for (size_t k = 0; k + 2 < idx.size(); k += 3) {
        ASSERT_LT(idx[k + 2], bow.size());
        EXPECT_GT(std::fabs(tri_area(bow[idx[k]], bow[idx[k + 1]], bow[idx[k + 2]])), 1e-9);
    }
}
