#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "game/minigames/globe/solar_ephemeris.h"

using namespace pelko::globe;
using engine::Vector3;

namespace {

constexpr double DEG = std::numbers::pi / 180.0;

// Ecliptic longitude and latitude (degrees) of a scene vector (x, pole, -y).
double longitude_deg(const Vector3& v) {
    double lon = std::atan2(-v.z, v.x) / DEG;
    return lon < 0 ? lon + 360.0 : lon;
}
double latitude_deg(const Vector3& v) {
    return std::atan2(v.y, std::hypot(v.x, v.z)) / DEG;
}
double angle_diff_deg(double a, double b) {
    double d = std::fmod(a - b + 540.0, 360.0) - 180.0;
    return std::abs(d);
}

// A second, independent route through the same elements: Kepler by bisection, then the true
// anomaly and the classic rotation by node, inclination and argument of latitude.
Vector3 reference_position(const PlanetaryElements& p, double days) {
    double t = days / 36525.0;
    double a = p.a + p.a_rate * t;
    double e = std::clamp(p.e + p.e_rate * t, 0.0, 0.99);
    double i = (p.i + p.i_rate * t) * DEG;
    double l = p.l + p.l_rate * t;
    double peri = p.peri + p.peri_rate * t;
    double node = (p.node + p.node_rate * t) * DEG;
    double m =
        l - peri + p.b * t * t + p.c * std::cos(p.f * t * DEG) + p.s * std::sin(p.f * t * DEG);
    m = std::remainder(m, 360.0) * DEG;
    double lo = m - 1.0, hi = m + 1.0;
    for (int k = 0; k < 200; ++k) {
        double mid = 0.5 * (lo + hi);
        (mid - e * std::sin(mid) - m > 0 ? hi : lo) = mid;
    }
    double ea = 0.5 * (lo + hi);
    double nu =
        2.0 * std::atan2(std::sqrt(1 + e) * std::sin(ea / 2), std::sqrt(1 - e) * std::cos(ea / 2));
    double r = a * (1 - e * std::cos(ea));
    double u = peri * DEG - node + nu;
    double x = r * (std::cos(node) * std::cos(u) - std::sin(node) * std::sin(u) * std::cos(i));
    double y = r * (std::sin(node) * std::cos(u) + std::cos(node) * std::sin(u) * std::cos(i));
    double z = r * std::sin(u) * std::sin(i);
    return {x, z, -y};
}

}  // namespace

TEST(SolarEphemeris, PlanetsMatchAnIndependentRouteAcrossCenturies) {
    // J2000, this decade, far past and far future (rates push elements around there).
    const double dates[] = {0.0, 9497.25, -36525.0 * 3.0, 36525.0 * 2.5, 123.456};
    for (const PlanetaryElements& p : PLANETARY_ELEMENTS) {
        for (double d : dates) {
            Vector3 got = heliocentric_ecliptic_position(p.id, d);
            Vector3 want = reference_position(p, d);
            SCOPED_TRACE(std::string(p.id) + " d=" + std::to_string(d));
            EXPECT_LT(angle_diff_deg(longitude_deg(got), longitude_deg(want)), 1e-5);
            EXPECT_NEAR(latitude_deg(got), latitude_deg(want), 1e-5);
            EXPECT_NEAR(got.length(), want.length(), 1e-7 * want.length());
        }
    }
}

TEST(SolarEphemeris, KnownPlacesAtTheEpoch) {
    // The Earth-Moon barycentre sits opposite the Sun's geocentric longitude (280.37 deg).
    Vector3 earth = heliocentric_ecliptic_position("earth", 0.0);
    EXPECT_LT(angle_diff_deg(longitude_deg(earth), 100.38), 0.1);
    EXPECT_NEAR(earth.length(), 0.9833, 0.001);  // near perihelion in early January
    // Elements at T = 0 are the table's own values.
    const PlanetaryElements* mars = planetary_elements("mars");
    ASSERT_NE(mars, nullptr);
    EXPECT_DOUBLE_EQ(element_at_century(*mars, ElementKey::L, 0.0), -4.56813164);
    EXPECT_DOUBLE_EQ(element_at_century(*mars, ElementKey::Node, 2.0),
                     49.71320984 - 2 * 0.26852431);
    EXPECT_DOUBLE_EQ(element_at_century(*planetary_elements("mercury"), ElementKey::A, 5.0),
                     0.38709843);
}

TEST(SolarEphemeris, UnknownIdsGiveZero) {
    EXPECT_EQ(heliocentric_ecliptic_position("pluto", 100.0), Vector3());
    EXPECT_EQ(heliocentric_ecliptic_position("", 0.0), Vector3());
    EXPECT_EQ(planetary_elements("sun"), nullptr);
    EXPECT_EQ(axial_rotation_period_days("moon"), 0.0);
    EXPECT_LT(axial_rotation_period_days("venus"), 0.0);
    EXPECT_LT(axial_rotation_period_days("uranus"), 0.0);
    EXPECT_DOUBLE_EQ(axial_rotation_period_days("earth"), 0.99726968);
}

TEST(SolarEphemeris, NormalizeDegreesRange) {
    struct Case {
        double in, out;
    } cases[] = {{0, 0},   {180, -180}, {-180, -180}, {179.5, 179.5},
                 {360, 0}, {540, -180}, {-190, 170},  {725, 5}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(normalize_degrees(c.in), c.out) << c.in;
    for (double v : {-1e9, 1e9, -359.999999, 1e-17 - 180.0}) {
        double r = normalize_degrees(v);
        EXPECT_GE(r, -180.0);
        EXPECT_LT(r, 180.0);
    }
}

TEST(SolarEphemeris, KeplerSolver) {
    // e = 0: the first correction is 0, so E = M exactly.
    EXPECT_EQ(solve_eccentric_anomaly(1.234, 0.0), 1.234);
    for (double e : {0.0167, 0.2056, 0.5, 0.9, 0.99}) {
        for (double m : {-3.0, -1.0, 0.1, 2.0, 3.14}) {
            double ea = solve_eccentric_anomaly(m, e);
            if (e <= 0.5) {
                EXPECT_NEAR(ea - e * std::sin(ea), m, 1e-9) << e << " " << m;
            }
            EXPECT_TRUE(std::isfinite(ea));
        }
    }
}

TEST(SolarEphemeris, FarDatesStaySolvable) {
    // A million years out the eccentricity rates leave the physical range; the clamp keeps
    // every position finite.
    for (const PlanetaryElements& p : PLANETARY_ELEMENTS) {
        for (double d : {3.65e8, -3.65e8}) {
            Vector3 v = heliocentric_ecliptic_position(p.id, d);
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << p.id;
        }
    }
}

TEST(SolarEphemeris, MoonSeries) {
    Vector3 moon = moon_geocentric_ecliptic_position(0.0);
    EXPECT_LT(angle_diff_deg(longitude_deg(moon), 223.30), 0.05);
    EXPECT_NEAR(latitude_deg(moon), 5.187, 0.01);
    // Distance term by term at d = 0, computed here by hand from the series.
    auto c = [](double deg) { return std::cos(deg * DEG); };
    double mp = 134.9633964, dd = 297.8501921;
    double km =
        385000.56 - 20905 * c(mp) - 3699 * c(2 * dd - mp) - 2956 * c(2 * dd) - 570 * c(2 * mp);
    EXPECT_NEAR(moon.length() * ASTRONOMICAL_UNIT_KM, km, 1e-3);
    // Over a month the distance stays in the Moon's range.
    for (double d = 0; d < 30; d += 0.5) {
        double dist = moon_geocentric_ecliptic_position(d).length() * ASTRONOMICAL_UNIT_KM;
        EXPECT_GT(dist, 355000);
        EXPECT_LT(dist, 407000);
    }
}

TEST(SolarEphemeris, DisplayPositions) {
    Vector3 v = visual_orbit_position({3.0, 0.7, 4.0}, 10.0);
    EXPECT_NEAR(v.x, 6.0, 1e-12);
    EXPECT_EQ(v.y, 0.0);
    EXPECT_NEAR(v.z, 8.0, 1e-12);
    EXPECT_EQ(visual_orbit_position({0.0, 1.0, 0.0}, 5.0), Vector3());
    // 384,400 km shows at 2.5 units, whatever the direction.
    Vector3 geo = Vector3(0.6, 0.0, 0.8) * (384400.0 / ASTRONOMICAL_UNIT_KM);
    EXPECT_NEAR(moon_display_position(geo).length(), 2.5, 1e-6);
    // Anchors: on the ring at the true longitude, and the Moon with its full direction.
    for (const PlanetaryElements& p : PLANETARY_ELEMENTS) {
        Vector3 anchor = planet_anchor_position(p.id, 8000.0, 10.0);
        EXPECT_NEAR(anchor.length(), 10.0, 1e-9);
        EXPECT_EQ(anchor.y, 0.0);
        EXPECT_LT(angle_diff_deg(longitude_deg(anchor),
                                 longitude_deg(heliocentric_ecliptic_position(p.id, 8000.0))),
                  1e-9);
    }
    Vector3 moon = moon_anchor_position(0.0);
    Vector3 geo_now = moon_geocentric_ecliptic_position(0.0);
    EXPECT_NEAR(moon.length(), geo_now.length() / MOON_NOMINAL_DISTANCE_AU * 2.5, 1e-9);
    EXPECT_NEAR(latitude_deg(moon), latitude_deg(geo_now), 1e-9);
    EXPECT_DOUBLE_EQ(days_since_epoch(J2000_UNIX_TIME), 0.0);
    EXPECT_DOUBLE_EQ(days_since_epoch(J2000_UNIX_TIME + 86400 * 1.5), 1.5);
}

TEST(SolarEphemeris, OrbitsRunCounterClockwiseFromAboveAndSpinsFollowThem) {
    // r x v points up (+Y) for a counter-clockwise orbit seen from above the north pole; a
    // positive spin angle turns about +Y the same way, so prograde planets spin positive.
    for (const PlanetaryElements& p : PLANETARY_ELEMENTS) {
        for (double d : {-36525.0, 0.0, 9000.0, 36525.0}) {
            const Vector3 a = heliocentric_ecliptic_position(p.id, d);
            const Vector3 b = heliocentric_ecliptic_position(p.id, d + 1.0);
            EXPECT_GT(a.cross(b).y, 0.0) << p.id << " " << d;
        }
        const bool retrograde = p.id == "venus" || p.id == "uranus";
        EXPECT_EQ(axial_rotation_period_days(p.id) < 0.0, retrograde) << p.id;
    }
    // The Moon too goes round the Earth counter-clockwise.
    const Vector3 m0 = moon_geocentric_ecliptic_position(100.0);
    const Vector3 m1 = moon_geocentric_ecliptic_position(100.5);
    EXPECT_GT(m0.cross(m1).y, 0.0);
    // The mapping is a rotation: ecliptic +x stays +X, +y goes to -Z, the pole to +Y.
    const Vector3 earth = heliocentric_ecliptic_position("earth", 0.0);
    EXPECT_LT(earth.z, 0.0);  // longitude 100 degrees: ecliptic y > 0
}

TEST(SolarEphemeris, PublishedPositionsReadBackThroughTheSceneMapping) {
    // Published worked examples, given in the ecliptic of their date; general precession
    // (50.29 arc seconds a year) carries them to the J2000 frame the elements use.
    auto to_j2000 = [](double lon_of_date, double jd) {
        return lon_of_date - 50.29 / 3600.0 * (jd - 2451545.0) / 365.25;
    };
    // Venus, 1992-12-20 0h: heliocentric longitude 26.11412, latitude -2.62060, 0.724603 AU.
    const double jd_venus = 2448976.5;
    const Vector3 venus = heliocentric_ecliptic_position("venus", jd_venus - 2451545.0);
    EXPECT_LT(angle_diff_deg(longitude_deg(venus), to_j2000(26.11412, jd_venus)), 0.1);
    EXPECT_NEAR(latitude_deg(venus), -2.6206, 0.1);
    EXPECT_NEAR(venus.length(), 0.724603, 1e-3);
    // The Moon, 1992-04-12 0h: longitude 133.162655, latitude -3.229126, 368409.7 km.
    const double jd_moon = 2448724.5;
    const Vector3 moon = moon_geocentric_ecliptic_position(jd_moon - 2451545.0);
    EXPECT_LT(angle_diff_deg(longitude_deg(moon), to_j2000(133.162655, jd_moon)), 0.3);
    EXPECT_NEAR(latitude_deg(moon), -3.229126, 0.3);
    EXPECT_NEAR(moon.length() * ASTRONOMICAL_UNIT_KM, 368409.7, 200.0);
}
