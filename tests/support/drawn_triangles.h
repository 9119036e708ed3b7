#pragma once
// What a render list puts on screen, whatever instances it is cut into: every triangle placed
// in the world, with its normals and its look, in a fixed order. Two lists that draw the same
// picture give equal results, one merged mesh or many small ones.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render3d/render_world3d.h"

namespace pelko_test {

struct DrawnTriangle {
    std::string look;
    // Corners starting from the smallest, winding kept, with the colour each shows (albedo
    // times the texel under it, 0..255 a channel).
    std::array<engine::Vector3, 3> corners;
    std::array<engine::Vector3, 3> normals;
    std::array<std::array<int, 3>, 3> colours;

    auto key() const {
        auto v = [](const engine::Vector3& p) { return std::make_tuple(p.x, p.y, p.z); };
        return std::make_tuple(look, v(corners[0]), v(corners[1]), v(corners[2]), colours);
    }
    bool operator<(const DrawnTriangle& o) const { return key() < o.key(); }
    bool operator==(const DrawnTriangle& o) const {
        if (key() != o.key()) return false;
        for (int i = 0; i < 3; ++i)
            if (normals[size_t(i)].distance_to(o.normals[size_t(i)]) > 1e-9) return false;
        return true;
    }
};

// Everything of a look but its colour and picture, which the corners' colours stand for.
inline std::string describe_look(const engine::Material3D& x, bool cast_shadow) {
    char buf[256];
    std::snprintf(
        buf, sizeof buf, "unshaded %d alpha %d em %g %g %g x%g cull %d rough %g spec %g%s",
        int(x.unshaded), int(x.transparency), x.emission.r, x.emission.g, x.emission.b,
        x.emission_energy, int(x.cull_mode), x.roughness, x.specular, cast_shadow ? " shadow" : "");
    return buf;
}

inline std::vector<DrawnTriangle> drawn_triangles(const engine::RenderWorld3D& world) {
    static const engine::Material3D plain;
    std::vector<DrawnTriangle> out;
    std::map<const engine::TextureSource*, std::vector<uint8_t>> pixels;
    for (const engine::RenderInstance3D& inst : world.instances) {
        if (!inst.visible || !inst.mesh || !inst.mesh->is_valid()) continue;
        const engine::MeshData& m = *inst.mesh;
        const engine::Material3D& mat = inst.material ? *inst.material : plain;
        const std::string look = describe_look(mat, inst.cast_shadow);
        const engine::TextureSource* tex = mat.albedo_texture.get();
        const std::vector<uint8_t>* texels = nullptr;
        if (tex) {
            auto [it, fresh] = pixels.try_emplace(tex);
            if (fresh && !tex->read_rgba8(it->second)) it->second.clear();
            if (!it->second.empty()) texels = &it->second;
        }
        // Nearest texel, the picture repeated.
        auto colour_at = [&](engine::Vector2 uv) {
            std::array<int, 3> c{};
            const double base[3] = {mat.albedo_color.r, mat.albedo_color.g, mat.albedo_color.b};
            for (int k = 0; k < 3; ++k) {
                double t = 1.0;
                if (texels) {
                    const int w = tex->texture_width(), h = tex->texture_height();
                    const int x = std::clamp(int((uv.x - std::floor(uv.x)) * w), 0, w - 1);
                    const int y = std::clamp(int((uv.y - std::floor(uv.y)) * h), 0, h - 1);
                    t = (*texels)[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(k)] / 255.0;
                }
                c[size_t(k)] = int(std::lround(std::clamp(base[k], 0.0, 1.0) * t * 255.0));
            }
            return c;
        };
        const engine::Basis nb = inst.transform.basis.inverse().transposed();
        for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            const std::array<uint32_t, 3> idx{m.indices[i], m.indices[i + 1], m.indices[i + 2]};
            std::array<engine::Vector3, 3> p, n;
            for (size_t k = 0; k < 3; ++k) {
                p[k] = inst.transform.xform(m.positions[idx[k]]);
                n[k] = nb.xform(m.normals[idx[k]]).normalized();
            }
            auto less = [](const engine::Vector3& a, const engine::Vector3& b) {
                return std::make_tuple(a.x, a.y, a.z) < std::make_tuple(b.x, b.y, b.z);
            };
            const size_t first =
                less(p[1], p[0]) ? (less(p[2], p[1]) ? 2 : 1) : (less(p[2], p[0]) ? 2 : 0);
            DrawnTriangle t;
            t.look = look;
            for (size_t k = 0; k < 3; ++k) {
                const size_t j = (first + k) % 3;
                t.corners[k] = p[j];
                t.normals[k] = n[j];
                t.colours[k] = colour_at(m.uvs[idx[j]]);
            }
            out.push_back(std::move(t));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace pelko_test
