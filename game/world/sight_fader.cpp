/*
 * Each update casts the sight lines, starts tracking newly hit meshes, then moves every tracked
 * mesh's opacity one step down or up. A mesh wears a see-through copy until it is clear again,
 * when its own material returns and tracking ends.
 */
#include "game/world/sight_fader.h"

#include <algorithm>

namespace pelko {

void SightFader::update(engine::Node* world, const engine::Node* keep,
                        const std::vector<engine::SightLines3D::Segment>& lines, double delta) {
    std::vector<engine::MeshInstance3D*> in_way;
    for (const auto& hits : sight_.cast(world, lines, keep))
        for (const engine::SightHit3D& h : hits) in_way.push_back(h.mesh);
    for (engine::MeshInstance3D* m : in_way) {
        const bool known = std::any_of(faded_.begin(), faded_.end(),
                                       [&](const Faded& f) { return f.mesh.get() == m; });
        if (!known) faded_.push_back({m, m->material, nullptr, 1.0});
    }
    // A fade_time of zero or less completes the fade in one update.
    const double step = fade_time > 0.0 ? std::max(0.0, delta) / fade_time : 1.0;
    const double low = engine::clamp_safe(faded_alpha, 0.0, 1.0);
    std::erase_if(faded_, [&](Faded& f) {
        engine::MeshInstance3D* m = f.mesh.get();
        if (!m) return true;
        // Someone else gave it a new look meanwhile: that look is the one to keep.
        if (f.shown && m->material != f.shown) return true;
        const bool blocking = std::find(in_way.begin(), in_way.end(), m) != in_way.end();
        // With the defaults and a delta of 0.05, step is 0.25 and alpha moves by 0.175: 1.0,
        // 0.825, 0.65, 0.475, 0.3.
        const double alpha = blocking ? std::max(low, f.alpha - step * (1.0 - low))
                                      : std::min(1.0, f.alpha + step * (1.0 - low));
        if (!blocking && alpha >= 1.0) {
            m->material = f.own;
            return true;
        }
        // Once fully faded, no new material is built each frame.
        if (f.shown && alpha == f.alpha) return false;
        // Works on a copy, as other meshes may share the original.
        engine::Material3D look = f.own ? *f.own : engine::Material3D{};
        look.transparency = engine::Transparency::Alpha;
        look.albedo_color.a *= alpha;
        f.shown = std::make_shared<const engine::Material3D>(std::move(look));
        f.alpha = alpha;
        m->material = f.shown;
        return false;
    });
}

void SightFader::restore_all() {
    // A mesh given another material meanwhile keeps it.
    for (Faded& f : faded_)
        if (engine::MeshInstance3D* m = f.mesh.get(); m && (!f.shown || m->material == f.shown))
            m->material = f.own;
    faded_.clear();
}

}  // namespace pelko
