/*
 * Computes where the planets and the Moon stand for a number of days since the epoch, then reduces
 * that to display positions. A planet goes from its table row to elements at the date, to mean and
 * eccentric anomaly, to a point in its orbital plane and finally into scene axes. The Moon is a
 * direct sum of sine and cosine terms instead. The anchor functions chain these steps with the
 * display scaling; nothing is cached, so results depend on the arguments and the constant tables
 * alone.
 */
#include "game/minigames/globe/solar_ephemeris.h"

#include <cmath>
#include <numbers>

namespace pelko::globe {

namespace {

constexpr double DEG = std::numbers::pi / 180.0;

double sin_deg(double d) {
    return std::sin(d * DEG);
}
double cos_deg(double d) {
    return std::cos(d * DEG);
}

struct SpinPeriod {
    std::string_view id;
    double days;
};

constexpr std::array<SpinPeriod, 8> AXIAL_ROTATION_PERIOD_DAYS = {{
    {"mercury", 58.646},
    {"venus", -243.025},
    {"earth", 0.99726968},
    {"mars", 1.02595675},
    {"jupiter", 0.41354},
    {"saturn", 0.44401},
    {"uranus", -0.71833},
    {"neptune", 0.67125},
}};

}  // namespace

// Rows are filled by position, so their order must follow the struct's fields: id, six elements,
// six rates, then b, c, s, f. The first four rows stop after the rates and leave the last four at
// their default 0.
const std::array<PlanetaryElements, 8> PLANETARY_ELEMENTS = {{
    {"mercury", 0.38709843, 0.20563661, 7.00559432, 252.25166724, 77.45771895, 48.33961819, 0.0,
     0.00002123, -0.00590158, 149472.67486623, 0.15940013, -0.12214182},
    {"venus", 0.72332102, 0.00676399, 3.39777545, 181.9797085, 131.76755713, 76.67261496,
     -0.00000026, -0.00005107, 0.00043494, 58517.8156026, 0.05679648, -0.27274174},
    {"earth", 1.00000018, 0.01673163, -0.00054346, 100.46691572, 102.93005885, -5.11260389,
     -0.00000003, -0.00003661, -0.01337178, 35999.37306329, 0.3179526, -0.24123856},
    {"mars", 1.52371243, 0.09336511, 1.85181869, -4.56813164, -23.91744784, 49.71320984, 0.00000097,
     0.00009149, -0.00724757, 19140.29934243, 0.45223625, -0.26852431},
    {"jupiter", 5.20248019, 0.0485359, 1.29861416, 34.33479152, 14.27495244, 100.29282654,
     -0.00002864, 0.00018026, -0.00322699, 3034.90371757, 0.18199196, 0.13024619, -0.00012452,
     0.0606406, -0.35635438, 38.35125},
    {"saturn", 9.54149883, 0.05550825, 2.49424102, 50.07571329, 92.86136063, 113.63998702,
     -0.00003065, -0.00032044, 0.00451969, 1222.11494724, 0.54179478, -0.25015002, 0.00025899,
     -0.13434469, 0.87320147, 38.35125},
    {"uranus", 19.18797948, 0.0468574, 0.77298127, 314.20276625, 172.43404441, 73.96250215,
     -0.00020455, -0.0000155, -0.00180155, 428.49512595, 0.09266985, 0.05739699, 0.00058331,
     -0.97731848, 0.17689245, 7.67025},
    {"neptune", 30.06952752, 0.00895439, 1.7700552, 304.22289287, 46.68158724, 131.78635853,
     0.00006447, 0.00000818, 0.000224, 218.46515314, 0.01009938, -0.00606302, -0.00041348,
     0.68346318, -0.10162547, 7.67025},
}};

const PlanetaryElements* planetary_elements(std::string_view planet_id) {
    for (const PlanetaryElements& entry : PLANETARY_ELEMENTS)
        if (entry.id == planet_id) return &entry;
    // Callers must test for null; a found entry points into the constant table and needs no
    // release.
    return nullptr;
}

double axial_rotation_period_days(std::string_view planet_id) {
    for (const SpinPeriod& p : AXIAL_ROTATION_PERIOD_DAYS)
        if (p.id == planet_id) return p.days;
    return 0.0;
}

double element_at_century(const PlanetaryElements& entry, ElementKey key, double centuries) {
    switch (key) {
        case ElementKey::A:
            return entry.a + entry.a_rate * centuries;
        case ElementKey::E:
            return entry.e + entry.e_rate * centuries;
        case ElementKey::I:
            return entry.i + entry.i_rate * centuries;
        case ElementKey::L:
            return entry.l + entry.l_rate * centuries;
        case ElementKey::Peri:
            return entry.peri + entry.peri_rate * centuries;
        case ElementKey::Node:
            return entry.node + entry.node_rate * centuries;
    }
    return 0.0;
}

double normalize_degrees(double degrees) {
    if (!std::isfinite(degrees)) return 0.0;
    // The shift by 180 makes the wrap land on [-180, 180): 190 becomes 370, then 10, then -170,
    // while exactly 180 becomes -180.
    double r = std::fmod(degrees + 180.0, 360.0);
    // fmod keeps the sign of its first argument: -190 gives -10 here, is lifted to 350 and ends as
    // 170.
    if (r < 0.0) r += 360.0;
    // fmod of a tiny negative value can round up to exactly 360.
    if (r >= 360.0) r -= 360.0;
    return r - 180.0;
}

double solve_eccentric_anomaly(double mean_anomaly, double eccentricity) {
    double e_anom = mean_anomaly;
    for (int step = 0; step < KEPLER_MAX_STEPS; ++step) {
        // The residual of Kepler's equation over its derivative. The divisor is at least 1 -
        // eccentricity, so the eccentricity must stay below 1; the planet code clamps it to 0.99
        // at most.
        double delta = (e_anom - eccentricity * std::sin(e_anom) - mean_anomaly) /
                       (1.0 - eccentricity * std::cos(e_anom));
        e_anom -= delta;
        // Tested after the correction is applied, so the last small step still counts. Without
        // convergence the loop ends at KEPLER_MAX_STEPS and the latest estimate is returned.
        if (std::abs(delta) < KEPLER_TOLERANCE) break;
    }
    return e_anom;
}

engine::Vector3 heliocentric_ecliptic_position(std::string_view planet_id,
                                               double days_since_epoch) {
    const PlanetaryElements* entry = planetary_elements(planet_id);
    if (!entry) return {};
    double t = days_since_epoch / DAYS_PER_JULIAN_CENTURY;
    double a = element_at_century(*entry, ElementKey::A, t);
    // Linear rates can carry the eccentricity out of range on far dates; the clamp keeps the
    // square root below real and the Newton divisor above zero.
    double e = engine::clamp_safe(element_at_century(*entry, ElementKey::E, t), 0.0, 0.99);
    double incl = element_at_century(*entry, ElementKey::I, t) * DEG;
    double l = element_at_century(*entry, ElementKey::L, t);
    double peri = element_at_century(*entry, ElementKey::Peri, t);
    double node_deg = element_at_century(*entry, ElementKey::Node, t);
    double node = node_deg * DEG;

    // Mean anomaly is mean longitude minus perihelion longitude, plus the extra terms. At t = 0
    // Earth gives 100.46691572 - 102.93005885 = -2.46314313 degrees; for Jupiter the cosine term
    // adds its full c of 0.0606406.
    double m = l - peri + entry->b * t * t + entry->c * cos_deg(entry->f * t) +
               entry->s * sin_deg(entry->f * t);
    // The longitude grows by thousands of degrees per century, so it is wrapped before the solver
    // uses it as its first guess.
    m = normalize_degrees(m) * DEG;
    double ea = solve_eccentric_anomaly(m, e);

    // Position in the orbital plane with the Sun at the origin and +x toward perihelion. At ea = 0
    // the distance is a * (1 - e), about 0.98327 AU for Earth at the epoch.
    double xp = a * (std::cos(ea) - e);
    double yp = a * std::sqrt(1.0 - e * e) * std::sin(ea);
    // The table stores the perihelion's longitude, which includes the node; subtracting the node
    // leaves the angle inside the orbital plane that the rotation needs.
    double w = (peri - node_deg) * DEG;

    double cw = std::cos(w), sw = std::sin(w), cn = std::cos(node), sn = std::sin(node);
    double ci = std::cos(incl), si = std::sin(incl);
    // Three rotations in one: by w within the plane, by the inclination, then by the node about
    // the ecliptic pole.
    double x = (cw * cn - sw * sn * ci) * xp + (-sw * cn - cw * sn * ci) * yp;
    double y = (cw * sn + sw * cn * ci) * xp + (-sw * sn + cw * cn * ci) * yp;
    double z = (sw * si) * xp + (cw * si) * yp;
    // Ecliptic (x, y, z) enters the Y-up scene as (x, z, -y): a rotation, not a reflection, so
    // the orbits run counter-clockwise seen from above the north pole.
    return {x, z, -y};
}

engine::Vector3 moon_geocentric_ecliptic_position(double d) {
    // Five angles in degrees, each linear in the days since the epoch. The first advances
    // 13.17639648 degrees a day, a full turn in about 27.3 days.
    double lp = normalize_degrees(218.3164477 + 13.17639648 * d);
    double dd = normalize_degrees(297.8501921 + 12.19074912 * d);
    double m = normalize_degrees(357.5291092 + 0.98560028 * d);
    double mp = normalize_degrees(134.9633964 + 13.06499295 * d);
    double f = normalize_degrees(93.272095 + 13.22935024 * d);

    double lon = lp + 6.289 * sin_deg(mp) + 1.274 * sin_deg(2 * dd - mp) + 0.658 * sin_deg(2 * dd) +
                 0.214 * sin_deg(2 * mp) - 0.186 * sin_deg(m) + 0.059 * sin_deg(2 * dd - 2 * mp) +
                 0.057 * sin_deg(2 * dd - m - mp) + 0.053 * sin_deg(2 * dd + mp);
    double lat = 5.128 * sin_deg(f) + 0.28 * sin_deg(mp + f) + 0.277 * sin_deg(mp - f) +
                 0.173 * sin_deg(2 * dd - f) + 0.055 * sin_deg(2 * dd + f - mp);
    // The four cosine terms add up to at most 28130 km, so the distance stays between 356870.56
    // and 413130.56 km.
    double km = 385000.56 - 20905 * cos_deg(mp) - 3699 * cos_deg(2 * dd - mp) -
                2956 * cos_deg(2 * dd) - 570 * cos_deg(2 * mp);
    double au = km / ASTRONOMICAL_UNIT_KM;
    // Uses the same (x, z, -y) axes as the planets: longitude 0 points along +X and longitude 90
    // along -Z.
    return engine::Vector3(cos_deg(lat) * cos_deg(lon), sin_deg(lat),
                           -cos_deg(lat) * sin_deg(lon)) *
           au;
}

engine::Vector3 visual_orbit_position(const engine::Vector3& heliocentric, double display_radius) {
    double len = std::hypot(heliocentric.x, heliocentric.z);
    // Written as !(len > 0.0) so that NaN is caught along with zero; the second test catches
    // infinity.
    if (!(len > 0.0) || !std::isfinite(len)) return {};
    // Dividing by the horizontal length keeps direction and drops distance: (3, 1, 4) at radius 10
    // becomes (6, 0, 8).
    return {heliocentric.x / len * display_radius, 0.0, heliocentric.z / len * display_radius};
}

engine::Vector3 moon_display_position(const engine::Vector3& geocentric_au) {
    // Unlike the planets, the Moon keeps its changing distance and its height: 356870.56 km shows
    // at about 2.32 units and 413130.56 km at about 2.69.
    return geocentric_au * (MOON_DISPLAY_RADIUS / MOON_NOMINAL_DISTANCE_AU);
}

engine::Vector3 planet_anchor_position(std::string_view planet_id, double days_since_epoch,
                                       double display_radius) {
    return visual_orbit_position(heliocentric_ecliptic_position(planet_id, days_since_epoch),
                                 display_radius);
}

engine::Vector3 moon_anchor_position(double days_since_epoch) {
    return moon_display_position(moon_geocentric_ecliptic_position(days_since_epoch));
}

double days_since_epoch(double unix_time) {
    return (unix_time - J2000_UNIX_TIME) / SECONDS_PER_DAY;
}

}  // namespace pelko::globe
