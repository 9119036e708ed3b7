#pragma once
// The OpenGL side of Renderer2D: shaders, streamed buffers, lazy texture uploads, read-back.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/renderer2d.h"

namespace engine {

class GlBackend2D {
  public:
    GlBackend2D();
    ~GlBackend2D();

    bool init();
    void shutdown();
    /// Draws one frame; returns the number of textures uploaded for it.
    size_t draw(Vector2 size, const Color& clear, const std::vector<Vertex2D>& vertices,
                const std::vector<uint32_t>& indices, const std::vector<DrawCall>& calls,
                const std::shared_ptr<const TextureSource>& white);
    Image read_pixels(Vector2 size) const;

    /// GL names whose owners died since the last frame; freed at the next draw, on the GL
    /// thread. Shared with the owners' deleters through a weak handle.
    struct Graveyard {
        std::vector<unsigned> textures;
        std::vector<unsigned> programs;
    };
    /// A linked program and its uniform locations.
    struct Program {
        unsigned id = 0;
        int u_viewport = -1;
        int u_texture = -1;
        std::unordered_map<std::string, int> locations;
        /// Location of a named uniform (-1 when the shader has none), looked up once.
        int location(const std::string& name);
    };

  private:
    unsigned texture_for(const TextureSource& tex, size_t& uploads);
    Program* program_for(const ShaderMaterial2D& material);
    void bind_program(Program& p, Vector2 size);
    void flush_graveyard();

    std::shared_ptr<Graveyard> graveyard_;
    Program standard_;
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    bool ready_ = false;
    bool es_ = false;
};

}  // namespace engine
