#pragma once
// A custom fragment shader for a textured rectangle, with named uniforms.
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "engine/core/math.h"
#include "engine/image/texture.h"
#include "engine/render/texture_source.h"

namespace engine {

/// A value for one uniform: a number, a vector, a colour (vec4) or a texture (sampler2D).
using ShaderUniform =
    std::variant<double, Vector2, Vector3, Color, std::shared_ptr<const TextureSource>>;

/// The fragment stage receives `v_uv` (vec2), `v_color` (vec4) and `u_texture` (the rectangle's
/// own texture, sampler2D) and writes `frag_color` (vec4). The source is the body after the
/// version line and precision line, which the renderer adds (so one source serves GLSL 330
/// core and GLSL ES 3.00).
class ShaderMaterial2D {
  public:
    explicit ShaderMaterial2D(std::string fragment_source) : source_(std::move(fragment_source)) {}

    const std::string& fragment_source() const { return source_; }
    /// Sets a uniform by name; the value's kind decides its GLSL type.
    void set_shader_parameter(const std::string& name, ShaderUniform value) {
        uniforms_[name] = std::move(value);
    }
    /// A texture uniform from an engine::Texture (its whole source texture is sampled).
    void set_shader_texture(const std::string& name, const std::shared_ptr<const Texture>& texture);
    /// The value set under `name`, or null.
    const ShaderUniform* get_shader_parameter(const std::string& name) const {
        auto it = uniforms_.find(name);
        return it == uniforms_.end() ? nullptr : &it->second;
    }
    const std::map<std::string, ShaderUniform>& uniforms() const { return uniforms_; }

    /// The renderer's compiled program (null until first used).
    mutable std::shared_ptr<void> renderer_data;

  private:
    std::string source_;
    std::map<std::string, ShaderUniform> uniforms_;
};

}  // namespace engine
