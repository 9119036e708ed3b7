/*
 * Lights every lamp below a node according to the day cycle and makes the lit ones flicker. On
 * ready it gathers the lamps with their starting energy, subscribes to the clock and decides once;
 * each clock signal then decides again. The frame step varies the energy around that start value
 * while the lamps are lit.
 */
#include "game/world/loupiotte.h"

#include <algorithm>
#include <cmath>

#include "game/core/day_cycle_manager.h"

namespace pelko {

namespace {
const engine::FieldTable<LoupiotteSettings> LOUPIOTTE_FIELDS{
    "Loupiotte",
    {{"active_only_at_night", &LoupiotteSettings::active_only_at_night},
     {"enabled_without_day_cycle", &LoupiotteSettings::enabled_without_day_cycle},
     {"flicker_enabled", &LoupiotteSettings::flicker_enabled},
     {"flicker_strength", &LoupiotteSettings::flicker_strength, {0.0, 1.0}},
     {"flicker_speed", &LoupiotteSettings::flicker_speed, {0.2, 8.0}}}};
}  // namespace

bool Loupiotte::set_value(const std::string& key, const engine::Variant& value) {
    if (LOUPIOTTE_FIELDS.apply(settings, key, value)) return true;
    return engine::Node3D::set_value(key, value);
}

// Searches at any depth and records each lamp's energy before decide can set it to zero.
void Loupiotte::collect(engine::Node* node) {
    for (int i = 0; i < node->get_child_count(); ++i) {
        engine::Node* c = node->get_child(i);
        if (auto* l = dynamic_cast<engine::Light3D*>(c)) lamps_.push_back({l, l->get_energy()});
        collect(c);
    }
}

void Loupiotte::_ready() {
    collect(this);
    if (auto* clock = service<DayCycleManager>(DayCycleManager::SERVICE_NAME)) {
        clock->phase_changed.connect(this, [this](const std::string&) { decide(); });
        clock->day_started.connect(this, [this](int64_t) { decide(); });
        clock->night_started.connect(this, [this](int64_t) { decide(); });
    }
    decide();
}

void Loupiotte::decide() {
    if (!settings.active_only_at_night) {
        lit_ = true;
    } else if (auto* clock = service<DayCycleManager>(DayCycleManager::SERVICE_NAME)) {
        lit_ = clock->is_night();
    } else {
        // Reached only when night matters but no clock is registered.
        lit_ = settings.enabled_without_day_cycle;
    }
    for (Lamp& lamp : lamps_) {
        engine::Light3D* l = lamp.light.get();
        if (!l) continue;
        l->set_visible(lit_);
        l->set_energy(lit_ ? lamp.start_energy : 0.0);
    }
}

void Loupiotte::_process(double delta) {
    if (!lit_ || !settings.flicker_enabled) return;
    t_ += delta * settings.flicker_speed;
    // The weights add up to 1, so the wave stays within -1 and 1. A strength of 0.2 keeps a lamp
    // of energy 2 between 1.6 and 2.4.
    const double wave =
        0.5 * std::sin(1.7 * t_) + 0.25 * std::sin(3.1 * t_) + 0.25 * std::sin(5.3 * t_);
    for (Lamp& lamp : lamps_)
        if (engine::Light3D* l = lamp.light.get())
            l->set_energy(
                std::max(lamp.start_energy * (1.0 + wave * settings.flicker_strength), 0.0));
}

}  // namespace pelko
