#include "engine/world3d/nodes/static_batching.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/render/texture_source.h"
#include "engine/world3d/nodes/character_body3d.h"
#include "engine/world3d/nodes/mesh_instance3d.h"

namespace engine {
namespace {

// Keeps one batch's indices well inside 32 bits and its upload a sane size.
constexpr size_t MAX_BATCH_VERTICES = size_t(1) << 20;

struct Candidate {
    MeshInstance3D* node = nullptr;
    Transform3D placement;
};

// Everything the renderer reads of a material, so that equal looks from separate scene
// entries fall together. A picture is compared by identity: two loads are two textures. The
// colour of an untextured surface is left out: a batch carries those in a palette.
std::string look_key(const MeshInstance3D& m) {
    static const Material3D plain;
    const Material3D& mat = m.material ? *m.material : plain;
    const bool textured = mat.albedo_texture != nullptr;
    const Color c = textured ? mat.albedo_color : Color::white();
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.9g %.9g %.9g|%p|%d|%.9g %.9g %.9g %.9g|%d|%.9g %.9g|%d", c.r,
                  c.g, c.b, static_cast<const void*>(mat.albedo_texture.get()),
                  mat.unshaded ? 1 : 0, mat.emission.r, mat.emission.g, mat.emission.b,
                  mat.emission_energy, int(mat.cull_mode), mat.roughness, mat.specular,
                  m.cast_shadow ? 1 : 0);
    return buf;
}

uint32_t rgb8(const MeshInstance3D& m) {
    const Color c = m.material ? m.material->albedo_color : Color::white();
    return uint32_t(c.r8()) << 16 | uint32_t(c.g8()) << 8 | c.b8();
}

// Untextured members of several colours share one material whose picture is a row of those
// colours, one texel each; every vertex of a member samples the middle of its own texel.
std::shared_ptr<const Material3D> palette_look(const std::vector<const Candidate*>& group,
                                               std::vector<size_t>& slot_of_member) {
    std::vector<uint32_t> colours;
    slot_of_member.clear();
    for (const Candidate* c : group) {
        const uint32_t rgb = rgb8(*c->node);
        auto it = std::find(colours.begin(), colours.end(), rgb);
        slot_of_member.push_back(size_t(it - colours.begin()));
        if (it == colours.end()) colours.push_back(rgb);
    }
    const MeshInstance3D& first = *group.front()->node;
    if (colours.size() == 1) return first.material;  // one colour: the material as it is
    std::vector<uint8_t> texels;
    for (uint32_t rgb : colours)
        texels.insert(texels.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255});
    auto picture = std::make_shared<PixelTexture>(int(colours.size()), 1, std::move(texels));
    picture->set_filter_nearest(true);
    auto look = std::make_shared<Material3D>(first.material ? *first.material : Material3D());
    look->albedo_color = Color::white();
    look->albedo_texture = std::move(picture);
    look->albedo_texture_path.clear();
    return look;
}

bool mergeable(const MeshInstance3D& m, const Transform3D& placement) {
    if (!m.mesh || m.mesh->indices.empty() || !m.mesh->is_valid()) return false;
    if (m.material && m.material->is_transparent()) return false;  // drawn back to front
    if (m.keep_sharp) return false;  // a batch is drawn at the view's pixels only
    // A flattened or broken placement has no sound normals to bake, and a mirrored one would
    // turn its faces around once baked (drawn alone, its winding is kept as it is).
    const double det = placement.basis.determinant();
    return std::isfinite(det) && det > 0.0 && placement.origin.is_finite();
}

void collect(Node* n, std::vector<Candidate>& out) {
    if (n->is_in_group(UNBATCHED_GROUP) || dynamic_cast<CharacterBody3D*>(n)) return;
    if (auto* n3 = dynamic_cast<Node3D*>(n); n3 && !n3->is_visible()) return;
    if (auto* m = dynamic_cast<MeshInstance3D*>(n)) {
        Transform3D placement = m->get_global_transform();
        if (mergeable(*m, placement)) out.push_back({m, placement});
    }
    for (Node* c : n->get_children()) collect(c, out);
}

void clear_below(Node* n) {
    if (auto* m = dynamic_cast<MeshInstance3D*>(n)) m->batch = StaticBatchMember3D();
    for (Node* c : n->get_children()) clear_below(c);
}

void merge(const std::vector<const Candidate*>& group, const std::string& cell,
           StaticBatchReport& report) {
    const MeshInstance3D& first = *group.front()->node;
    const bool textured = first.material && first.material->albedo_texture;
    std::vector<size_t> slots;
    std::shared_ptr<const Material3D> look = textured ? first.material : palette_look(group, slots);
    const bool paletted = look != first.material;
    auto mesh = std::make_shared<MeshData>();
    size_t vertices = 0;
    for (const Candidate* c : group) vertices += c->node->mesh->vertex_count();
    mesh->positions.reserve(vertices);
    mesh->normals.reserve(vertices);
    mesh->uvs.reserve(vertices);
    auto parts = std::make_shared<std::vector<StaticBatchPart3D>>();
    parts->reserve(group.size());
    for (size_t i = 0; i < group.size(); ++i) {
        const size_t from = mesh->uvs.size();
        const size_t first_index = mesh->indices.size();
        mesh->append(*group[i]->node->mesh, group[i]->placement);
        parts->push_back({uint32_t(first_index), uint32_t(mesh->indices.size() - first_index),
                          group[i]->node->mesh->get_aabb().transformed(group[i]->placement)});
        if (!paletted) continue;
        const Vector2 centre(
            (double(slots[i]) + 0.5) / double(look->albedo_texture->texture_width()), 0.5);
        std::fill(mesh->uvs.begin() + std::ptrdiff_t(from), mesh->uvs.end(), centre);
    }
    auto batch = std::make_shared<StaticBatch3D>();
    batch->bounds = mesh->get_aabb();
    batch->mesh = std::move(mesh);
    batch->parts = std::move(parts);
    batch->material = std::move(look);
    batch->cast_shadow = first.cast_shadow;
    batch->members = group.size();
    batch->name = "batch " + cell + " " + first.get_name();
    for (const Candidate* c : group) {
        MeshInstance3D& m = *c->node;
        m.batch.batch = batch;
        m.batch.placement = c->placement;
        m.batch.mesh = m.mesh;
        m.batch.material = m.material;
        m.batch.cast_shadow = m.cast_shadow;
    }
    report.merged += group.size();
    ++report.batches;
}

}  // namespace

void clear_static_batches(Node* root) {
    if (root) clear_below(root);
}

StaticBatchReport bake_static_batches(Node* root, const StaticBatchSettings& settings) {
    StaticBatchReport report;
    if (!root) return report;
    clear_below(root);
    std::vector<Candidate> candidates;
    collect(root, candidates);
    const double cell_size = std::isfinite(settings.cell_size) && settings.cell_size > 0.0
                                 ? settings.cell_size
                                 : StaticBatchSettings().cell_size;

    // Groups in the order their first member comes in the tree, so that a scene bakes the
    // same way every time.
    std::map<std::string, size_t> index;
    std::vector<std::vector<const Candidate*>> groups;
    std::vector<std::string> cells;
    for (const Candidate& c : candidates) {
        const Vector3 centre = c.node->mesh->get_aabb().transformed(c.placement).get_center();
        if (!centre.is_finite()) continue;
        // A hand-edited far-off place still lands in a cell that a long long can name.
        auto cell_of = [&](double v) {
            return std::llround(std::floor(clamp_safe(v / cell_size, -1e15, 1e15)));
        };
        const long long cx = cell_of(centre.x), cz = cell_of(centre.z);
        const std::string cell = std::to_string(cx) + "," + std::to_string(cz);
        auto [it, fresh] = index.try_emplace(cell + "|" + look_key(*c.node), groups.size());
        if (fresh) {
            groups.emplace_back();
            cells.push_back(cell);
        }
        groups[it->second].push_back(&c);
    }
    for (size_t g = 0; g < groups.size(); ++g) {
        // Cut a very large group into runs, each a batch of its own.
        std::vector<const Candidate*> run;
        size_t vertices = 0;
        auto flush = [&] {
            if (run.size() > 1) merge(run, cells[g], report);
            run.clear();
            vertices = 0;
        };
        for (const Candidate* c : groups[g]) {
            const size_t n = c->node->mesh->vertex_count();
            if (!run.empty() && vertices + n > MAX_BATCH_VERTICES) flush();
            run.push_back(c);
            vertices += n;
        }
        flush();
    }
    return report;
}

}  // namespace engine
