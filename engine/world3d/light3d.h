#pragma once
// Lights and the ambient environment as plain data (the night lamps change visibility and
// energy; the viewer has a point light at the sun).
#include "engine/core/transform3d.h"

namespace engine {

enum class LightType {
    Directional,  ///< parallel rays along the light's -Z axis (the sun of the farm)
    Point,        ///< rays from the light's origin, fading out at `range`
};

struct LightData3D {
    LightType type = LightType::Directional;
    /// Hidden lights give no light at all.
    bool visible = true;
    /// Brightness multiplier; 0 gives no light.
    double energy = 1.0;
    Color color = Color::white();
    /// Point lights only: distance (units) at which the light has faded to nothing.
    double range = 5.0;
    /// Point lights only: falloff exponent; 1 is linear toward the range.
    double attenuation = 1.0;
    /// Whether the light casts shadows (the renderer draws them for one point light and one sun).
    bool shadow_enabled = false;
    /// Placement in the world; the direction is -Z of the basis.
    Transform3D transform;

    /// Unit direction the light travels (directional lights).
    Vector3 direction() const { return -transform.basis.get_column(2).normalized(); }
    /// Contribution factor at a distance from a point light (1 at the light, 0 at range).
    double falloff_at(double distance) const;
};

struct Environment3D {
    /// Colour behind everything.
    Color background_color{0.53, 0.75, 0.93, 1.0};
    /// Light that reaches every surface from all sides.
    Color ambient_color{1, 1, 1, 1};
    /// Multiplier of the ambient colour.
    double ambient_energy = 0.35;
};

}  // namespace engine
