#pragma once
// Where the planets and the Moon stand on a given date: mean orbital elements with linear
// rates for the planets, a truncated lunar series for the Moon. All angles inside are worked
// in 64-bit floats; results are in scene axes (ecliptic x, pole, minus ecliptic y), a
// rotation of the ecliptic frame into the Y-up scene.
#include <array>
#include <string_view>

#include "engine/core/math.h"

namespace pelko::globe {

/// Seconds in a day.
inline constexpr double SECONDS_PER_DAY = 86400.0;
/// 2000-01-01 12:00:00 UTC as unix time, the epoch of the elements.
inline constexpr double J2000_UNIX_TIME = 946728000.0;
/// Days in a Julian century, the unit of the element rates.
inline constexpr double DAYS_PER_JULIAN_CENTURY = 36525.0;
/// Kilometres in an astronomical unit.
inline constexpr double ASTRONOMICAL_UNIT_KM = 149597870.7;
/// 384,400 km in AU: the Moon distance shown at MOON_DISPLAY_RADIUS.
inline constexpr double MOON_NOMINAL_DISTANCE_AU = 0.00256955529;
/// Scene units from the Earth's anchor at the nominal Moon distance.
inline constexpr double MOON_DISPLAY_RADIUS = 2.5;
/// Corrections below this end Newton's method (radians).
inline constexpr double KEPLER_TOLERANCE = 0.0000001;
/// Newton steps at most.
inline constexpr int KEPLER_MAX_STEPS = 8;

/// One planet's mean elements at the epoch and their rates per Julian century; the four
/// supplementary mean-anomaly terms are zero for the inner planets.
struct PlanetaryElements {
    std::string_view id;                                          ///< "mercury" .. "neptune"
    double a, e, i, l, peri, node;                                ///< AU, -, degrees x4
    double a_rate, e_rate, i_rate, l_rate, peri_rate, node_rate;  ///< per century
    double b = 0.0, c = 0.0, s = 0.0, f = 0.0;  ///< degrees; f in degrees per century
};

/// Element keys as the table names them.
enum class ElementKey { A, E, I, L, Peri, Node };

/// The eight planets in table order ("earth" is the Earth-Moon barycentre).
extern const std::array<PlanetaryElements, 8> PLANETARY_ELEMENTS;

/// The entry for an id, or null when the id is not a planet of the table.
const PlanetaryElements* planetary_elements(std::string_view planet_id);

/// Sidereal spin period in days, negative for a retrograde spin; 0 for ids without entry
/// (the Sun, the Moon, anything else).
double axial_rotation_period_days(std::string_view planet_id);

/// The element's value plus its rate times the centuries.
double element_at_century(const PlanetaryElements& entry, ElementKey key, double centuries);

/// The angle brought into [-180, 180) degrees.
double normalize_degrees(double degrees);

/// Solves M = E - e sin E by Newton's method from E = M (radians).
double solve_eccentric_anomaly(double mean_anomaly, double eccentricity);

/// Heliocentric position in AU, scene axes; the zero vector for an unknown id.
engine::Vector3 heliocentric_ecliptic_position(std::string_view planet_id, double days_since_epoch);

/// Geocentric position of the Moon in AU, scene axes.
engine::Vector3 moon_geocentric_ecliptic_position(double days_since_epoch);

/// Anchor position on the planet's ring: the horizontal direction of the heliocentric
/// vector at the display radius, height 0. A vector without horizontal part gives the
/// zero vector.
engine::Vector3 visual_orbit_position(const engine::Vector3& heliocentric, double display_radius);

/// The Moon's anchor position in its pivot's frame (2.5 units at 384,400 km).
engine::Vector3 moon_display_position(const engine::Vector3& geocentric_au);

/// A planet's anchor position for the day: its heliocentric direction on its ring.
engine::Vector3 planet_anchor_position(std::string_view planet_id, double days_since_epoch,
                                       double display_radius);

/// The Moon's anchor position for the day, in its pivot's frame.
engine::Vector3 moon_anchor_position(double days_since_epoch);

/// Days since the epoch for a unix time.
double days_since_epoch(double unix_time);

}  // namespace pelko::globe
