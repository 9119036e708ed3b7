#pragma once
// Surface look as plain data; the renderer reads it, nothing here touches the GPU.
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/texture_source.h"

namespace engine {

enum class CullMode {
    Back,      ///< hide faces seen from behind (closed meshes)
    Front,     ///< hide faces seen from the front (inside views)
    Disabled,  ///< draw both sides (planes, leaves)
};

enum class Transparency {
    Disabled,  ///< opaque; alpha is ignored
    Alpha,     ///< blended, drawn after the opaque meshes from back to front
};

struct Material3D {
    /// Base colour; multiplies the texture when there is one.
    Color albedo_color = Color::white();
    /// Optional colour texture (null for none). The 3D renderer keeps its own GPU copy and
    /// leaves the CPU pixels alone; a texture that the 2D renderer also draws should keep its
    /// image, or the 3D side may find no pixels left to upload.
    std::shared_ptr<const TextureSource> albedo_texture;
    /// Where the texture came from, for logs and caches (may be empty).
    std::string albedo_texture_path;
    /// Skip lighting: the colour is shown as is (suns, labels, guides).
    bool unshaded = false;
    Transparency transparency = Transparency::Disabled;
    /// Light given off regardless of the lights; black gives none.
    Color emission = Color::black();
    /// Multiplier of the emission colour.
    double emission_energy = 1.0;
    CullMode cull_mode = CullMode::Back;
    /// 0 is mirror-like, 1 fully matte; drives the size and strength of the highlight.
    double roughness = 1.0;
    /// Strength of the specular highlight, 0..1.
    double specular = 0.5;

    /// True when this material must be drawn in the blended pass.
    bool is_transparent() const { return transparency != Transparency::Disabled; }
};

}  // namespace engine
