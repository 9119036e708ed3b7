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
    /// Draws one frame; returns the number of textures uploaded for it. On the window the
    /// frame goes through the kept frame and only `damage` is drawn again; on another bound
    /// framebuffer (a 3D overlay) everything is drawn there directly. On the window, the
    /// items of `base` are copied from their own layer (drawn again when its key changes)
    /// instead of being drawn.
    size_t draw(Vector2 size, const Color& clear, const std::vector<Vertex2D>& vertices,
                const std::vector<uint32_t>& indices, const std::vector<DrawCall>& calls,
                const std::shared_ptr<const TextureSource>& white, const FrameDamage& damage,
                bool reuse_target = false, const BaseLayer& base = {});
    Image read_pixels(Vector2 size) const;
    /// Bytes of texels the last draw() uploaded.
    size_t uploaded_bytes() const { return uploaded_bytes_; }
    /// Frees the kept frame; the next frame on the window is drawn whole.
    void free_kept_frame();
    /// Frees the base layer; the next frame that has one draws it again.
    void free_base_layer();
    /// True when the last draw() copied its base layer.
    bool base_layer_used() const { return base_used_; }
    /// What the last draw() changed on the window; null when that frame went elsewhere.
    const std::vector<ClipRect>* window_parts() const {
        return on_window_ ? &window_parts_ : nullptr;
    }
    /// True when the window's back buffer still holds the last frame drawn on it: the next
    /// frame is drawn there directly, only where it changed.
    void set_window_holds_frame(bool holds) { window_holds_ = holds; }
    /// True when the window shows its back buffer in parts (no swap): every frame for it is
    /// then drawn on it directly.
    void set_window_shown_in_parts(bool in_parts) { window_shown_in_parts_ = in_parts; }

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
    void set_uniforms(Program& p, const ShaderMaterial2D& material, const TextureSource& white,
                      size_t& uploads);
    void flush_graveyard();
    /// The kept frame at this size; false when the driver refuses it (then frames are drawn
    /// straight on the window). `fresh` tells that its pixels are undefined.
    bool ensure_kept_frame(int w, int h, bool& fresh);
    /// The base layer's target at this size; false when the driver refuses it.
    bool ensure_base_layer(int w, int h);
    /// The base layer onto `target` (0: the window) within `areas` of a canvas `h` high.
    void copy_base_layer(unsigned target, const std::vector<ClipRect>& areas, int h);
    /// `clear` over `areas` (everything when `full`).
    void clear_areas(const Color& clear, const std::vector<ClipRect>& areas, bool full, int h);
    /// The parts of `calls` whose indices lie in [from, to), on the bound framebuffer, within
    /// `areas` (a call's own clip still applies; `full` skips the test against its bounds).
    void draw_calls(const std::vector<DrawCall>& calls, const std::vector<ClipRect>& areas,
                    bool full, uint32_t from, uint32_t to, Vector2 size, const TextureSource& white,
                    size_t& uploads);

    std::shared_ptr<Graveyard> graveyard_;
    Program standard_;
    /// Copies the base layer onto the window.
    Program base_copy_;
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0, copy_vao_ = 0, copy_vbo_ = 0;
    unsigned kept_fbo_ = 0, kept_texture_ = 0;
    int kept_w_ = 0, kept_h_ = 0;
    bool kept_valid_ = false;
    /// The framebuffer other than the window that the last frame went to (0: the window).
    int last_target_ = 0;
    bool kept_refused_ = false;
    unsigned base_fbo_ = 0, base_texture_ = 0;
    int base_w_ = 0, base_h_ = 0;
    /// The key of the items the base layer holds; 0 while it holds none.
    uint64_t base_key_ = 0;
    bool base_refused_ = false;
    bool base_used_ = false;
    /// The window's back buffer holds the last frame drawn for it.
    bool window_holds_ = false;
    bool window_shown_in_parts_ = false;
    bool on_window_ = false;
    std::vector<ClipRect> window_parts_;
    bool ready_ = false;
    bool es_ = false;
    size_t uploaded_bytes_ = 0;
};

}  // namespace engine
