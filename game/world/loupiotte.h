#pragma once
// A lantern or lamp post: the lights below it are lit only at night, flickering gently like a
// flame, and dark and hidden by day. It follows the day clock's signals and needs nothing else.
#include <vector>

#include "engine/core/field_table.h"
#include "engine/core/object.h"
#include "engine/world3d/nodes/light3d_node.h"

namespace pelko {

struct LoupiotteSettings {
    bool active_only_at_night = true;
    /// Lit or not when no day clock can say whether it is night.
    bool enabled_without_day_cycle = false;
    bool flicker_enabled = true;
    /// Depth of the flicker, as a fraction of the start brightness.
    double flicker_strength = 0.08;
    double flicker_speed = 2.4;
};

class Loupiotte : public engine::Node3D {
  public:
    explicit Loupiotte(std::string name = "Loupiotte") : engine::Node3D(std::move(name)) {}

    LoupiotteSettings settings;

    bool is_lit() const { return lit_; }
    /// Decides again whether the lamp is lit (the day clock's signals call it).
    void decide();

    bool set_value(const std::string& key, const engine::Variant& value) override;

  protected:
    void _ready() override;
    void _process(double delta) override;

  private:
    struct Lamp {
        engine::WeakRef<engine::Light3D> light;
        double start_energy = 0.0;
    };
    void collect(engine::Node* node);

    std::vector<Lamp> lamps_;
    bool lit_ = false;
    double t_ = 0.0;
};

}  // namespace pelko
