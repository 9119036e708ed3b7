/*
 * Computes the share of a light's strength left at a given distance.
 */
#include "engine/world3d/light3d.h"

namespace engine {

double LightData3D::falloff_at(double distance) const {
    if (type == LightType::Directional) return 1.0;
    if (!(range > 0.0) || !(distance < range)) return 0.0;
    // With range 10 and attenuation 2, distance 5 gives 0.5 squared, or 0.25.
    double t = 1.0 - std::max(distance, 0.0) / range;
    double exponent = attenuation > 0.0 && std::isfinite(attenuation) ? attenuation : 1.0;
    return std::pow(t, exponent);
}

}  // namespace engine
