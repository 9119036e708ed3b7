#pragma once
// A light placed in the scene; the night lamps switch its visibility and energy.
#include "engine/world3d/light3d.h"
#include "engine/world3d/nodes/node3d.h"

namespace engine {

class Light3D : public Node3D {
  public:
    explicit Light3D(std::string name = "Light3D", LightType type = LightType::Directional);

    LightType get_type() const { return data_.type; }
    void set_type(LightType type) { data_.type = type; }
    /// Brightness multiplier ("light_energy" in scene files); never negative.
    double get_energy() const { return data_.energy; }
    void set_energy(double energy);
    Color get_color() const { return data_.color; }
    void set_color(Color c) { data_.color = c; }
    /// Point lights: reach in units ("omni_range").
    double get_range() const { return data_.range; }
    void set_range(double range);
    void set_shadow_enabled(bool on) { data_.shadow_enabled = on; }
    bool is_shadow_enabled() const { return data_.shadow_enabled; }
    /// The light as the renderer takes it: world placement, and hidden when not visible in tree.
    LightData3D to_data() const;
    bool set_value(const std::string& key, const Variant& value) override;

  private:
    LightData3D data_;
};

}  // namespace engine
