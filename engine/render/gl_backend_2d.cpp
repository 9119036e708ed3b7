#include "engine/render/gl_backend_2d.h"
#include "engine/render/gl_program.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

namespace {

const char* VERTEX_BODY = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_viewport;
out vec2 v_uv;
out vec4 v_color;
void main() {
    vec2 ndc = a_position / u_viewport * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
    v_uv = a_uv;
    v_color = a_color;
}
)";

const char* FRAGMENT_PRELUDE = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 frag_color;
)";

const char* STANDARD_FRAGMENT = R"(
void main() {
    frag_color = texture(u_texture, v_uv) * v_color;
}
)";

// The base layer onto the window, pixel for pixel: a plain lookup of its texels on rectangles
// laid on the canvas's own pixels, no colour and no blending.
const char* BASE_COPY_FRAGMENT = R"(
void main() { frag_color = texture(u_texture, v_uv); }
)";

// The vertex layout of Vertex2D on the bound array and vertex buffer.
void vertex2d_layout() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), (void*)offsetof(Vertex2D, x));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), (void*)offsetof(Vertex2D, u));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex2D),
                          (void*)offsetof(Vertex2D, r));
}

struct TextureRecord {
    GLuint id = 0;
    uint64_t revision = 0;
    int width = 0, height = 0;
    TexelFormat format = TexelFormat::Rgba8;
    /// Drawn from smaller copies where it is shown smaller.
    bool mipmapped = false;
    std::weak_ptr<GlBackend2D::Graveyard> graveyard;
    ~TextureRecord() {
        // Never call GL here: the owner may die on any thread or after the context.
        if (auto g = graveyard.lock()) g->textures.push_back(id);
    }
};

struct ProgramRecord {
    GlBackend2D::Program program;
    bool failed = false;
    std::weak_ptr<GlBackend2D::Graveyard> graveyard;
    ~ProgramRecord() {
        if (auto g = graveyard.lock(); g && program.id) g->programs.push_back(program.id);
    }
};

std::string header(bool es) {
    return es ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
}

constexpr GlProgramMessages kMessages{"Renderer2D: compilation du shader impossible: ",
                                      "Renderer2D: edition des liens du shader impossible: "};

GLuint link(const std::string& vs_src, const std::string& fs_src) {
    return gl_link_program(vs_src, fs_src, kMessages);
}

}  // namespace

GlBackend2D::GlBackend2D() : graveyard_(std::make_shared<Graveyard>()) {}
GlBackend2D::~GlBackend2D() {
    shutdown();
}

bool GlBackend2D::init() {
    es_ = !epoxy_is_desktop_gl();
    const std::string h = header(es_);
    standard_.id = link(h + VERTEX_BODY, h + FRAGMENT_PRELUDE + STANDARD_FRAGMENT);
    if (!standard_.id) return false;
    standard_.u_viewport = glGetUniformLocation(standard_.id, "u_viewport");
    standard_.u_texture = glGetUniformLocation(standard_.id, "u_texture");
    // Without it frames simply draw every item themselves.
    base_copy_.id = link(h + VERTEX_BODY, h + FRAGMENT_PRELUDE + BASE_COPY_FRAGMENT);
    base_copy_.u_viewport = glGetUniformLocation(base_copy_.id, "u_viewport");
    base_copy_.u_texture = glGetUniformLocation(base_copy_.id, "u_texture");
    base_refused_ = base_copy_.id == 0;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    vertex2d_layout();
    glGenVertexArrays(1, &copy_vao_);
    glGenBuffers(1, &copy_vbo_);
    glBindVertexArray(copy_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, copy_vbo_);
    vertex2d_layout();
    glBindVertexArray(0);
    ready_ = true;
    return true;
}

void GlBackend2D::shutdown() {
    if (!ready_) return;
    flush_graveyard();
    // Records still held by live textures will find the graveyard gone and do nothing.
    graveyard_ = std::make_shared<Graveyard>();
    free_kept_frame();
    free_base_layer();
    glDeleteProgram(standard_.id);
    if (base_copy_.id) glDeleteProgram(base_copy_.id);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteVertexArrays(1, &copy_vao_);
    glDeleteBuffers(1, &copy_vbo_);
    standard_ = {};
    base_copy_ = {};
    vao_ = vbo_ = ibo_ = copy_vao_ = copy_vbo_ = 0;
    ready_ = false;
}

void GlBackend2D::free_kept_frame() {
    if (kept_fbo_) glDeleteFramebuffers(1, &kept_fbo_);
    if (kept_texture_) glDeleteTextures(1, &kept_texture_);
    kept_fbo_ = kept_texture_ = 0;
    kept_w_ = kept_h_ = 0;
    kept_valid_ = false;
    last_target_ = 0;
}

namespace {

// A canvas-sized colour texture and the framebuffer drawing into it; false when the driver
// refuses the pair (the names are left for the caller to free).
bool make_canvas_target(int w, int h, unsigned& texture, unsigned& fbo) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

}  // namespace

bool GlBackend2D::ensure_kept_frame(int w, int h, bool& fresh) {
    fresh = !kept_valid_;
    if (kept_fbo_ && kept_w_ == w && kept_h_ == h) return true;
    free_kept_frame();
    fresh = true;
    if (kept_refused_) return false;
    if (!make_canvas_target(w, h, kept_texture_, kept_fbo_)) {
        log_warning("Renderer2D: image conservee refusee, chaque image est redessinee");
        free_kept_frame();
        kept_refused_ = true;
        return false;
    }
    kept_w_ = w;
    kept_h_ = h;
    return true;
}

void GlBackend2D::flush_graveyard() {
    if (!graveyard_->textures.empty()) {
        glDeleteTextures(GLsizei(graveyard_->textures.size()), graveyard_->textures.data());
        graveyard_->textures.clear();
    }
    for (unsigned p : graveyard_->programs) glDeleteProgram(p);
    graveyard_->programs.clear();
}

unsigned GlBackend2D::texture_for(const TextureSource& tex, size_t& uploads) {
    auto rec = std::static_pointer_cast<TextureRecord>(tex.renderer_data);
    // A record left by an earlier backend (context recreated) is not ours: start afresh.
    if (rec && rec->graveyard.lock() != graveyard_) rec.reset();
    if (rec && rec->revision == tex.revision()) return rec->id;
    const int w = tex.texture_width(), h = tex.texture_height();
    if (w <= 0 || h <= 0) return rec ? rec->id : 0;
    const TexelFormat format = tex.texel_format();
    const bool coverage = format == TexelFormat::WhiteAlpha8;
    const Rect2i whole(0, 0, w, h);
    // Same size and layout as on the GPU: only the part changed since then goes up.
    const bool in_place = rec && rec->width == w && rec->height == h && rec->format == format;
    const Rect2i area = in_place ? tex.changed_since(rec->revision).intersection(whole) : whole;
    if (in_place && !area.has_area()) {
        rec->revision = tex.revision();
        return rec->id;
    }
    const size_t bytes = size_t(area.w) * size_t(area.h) * (coverage ? 1 : 4);
    // A whole upload reads the texture's own texels where it can; a part is copied out.
    std::vector<uint8_t> copied;
    const uint8_t* texels = area == whole ? tex.texel_data() : nullptr;
    if (!texels) {
        if (!tex.read_texels(area, copied) || copied.size() < bytes) {
            // Keep drawing with whatever was uploaded before, if anything.
            return rec ? rec->id : 0;
        }
        texels = copied.data();
    }
    if (!rec) {
        rec = std::make_shared<TextureRecord>();
        rec->graveyard = graveyard_;
        glGenTextures(1, &rec->id);
        glBindTexture(GL_TEXTURE_2D, rec->id);
        // The minifying filter goes with each whole upload below (with or without copies).
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                        tex.filter_nearest() ? GL_NEAREST : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        tex.renderer_data = rec;
    }
    glBindTexture(GL_TEXTURE_2D, rec->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum layout = coverage ? GL_RED : GL_RGBA;
    if (in_place) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, area.x, area.y, area.w, area.h, layout, GL_UNSIGNED_BYTE,
                        texels);
        // A picture that changes in place (a canvas being painted) is drawn from its own
        // texels from then on: its smaller copies would have to be made again at every change.
        if (rec->mipmapped) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            rec->mipmapped = false;
        }
    } else {
        // A coverage texture samples as white with its byte as alpha, like an RGBA glyph page.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, coverage ? GL_ONE : GL_RED);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, coverage ? GL_ONE : GL_GREEN);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, coverage ? GL_ONE : GL_BLUE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, coverage ? GL_RED : GL_ALPHA);
        glTexImage2D(GL_TEXTURE_2D, 0, coverage ? GL_R8 : GL_RGBA8, w, h, 0, layout,
                     GL_UNSIGNED_BYTE, texels);
        // A picture shown smaller than it is (an animal of the crowd, a card's thumbnail) is
        // read from a copy near its size: smoother, and each pixel reads neighbouring texels
        // instead of texels far apart. At its own size or larger it is read as before. Glyph
        // pages are drawn at their own size.
        rec->mipmapped = !tex.filter_nearest() && !coverage;
        if (rec->mipmapped) {
            glGenerateMipmap(GL_TEXTURE_2D);
            // Half a step toward the larger copy keeps outlines crisp (ES has no such knob).
            if (!es_) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, -0.5f);
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        tex.filter_nearest()
                            ? GL_NEAREST
                            : (rec->mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR));
    }
    rec->width = w;
    rec->height = h;
    rec->format = format;
    rec->revision = tex.revision();
    ++uploads;
    uploaded_bytes_ += bytes;
    tex.on_uploaded();
    return rec->id;
}

GlBackend2D::Program* GlBackend2D::program_for(const ShaderMaterial2D& material) {
    auto rec = std::static_pointer_cast<ProgramRecord>(material.renderer_data);
    if (rec && rec->graveyard.lock() != graveyard_) rec.reset();
    if (!rec) {
        rec = std::make_shared<ProgramRecord>();
        rec->graveyard = graveyard_;
        const std::string h = header(es_);
        rec->program.id = link(h + VERTEX_BODY, h + FRAGMENT_PRELUDE + material.fragment_source());
        rec->failed = rec->program.id == 0;
        if (!rec->failed) {
            rec->program.u_viewport = glGetUniformLocation(rec->program.id, "u_viewport");
            rec->program.u_texture = glGetUniformLocation(rec->program.id, "u_texture");
        }
        material.renderer_data = rec;
    }
    return rec->failed ? nullptr : &rec->program;
}

int GlBackend2D::Program::location(const std::string& name) {
    auto it = locations.find(name);
    if (it == locations.end())
        it = locations.emplace(name, glGetUniformLocation(id, name.c_str())).first;
    return it->second;
}

void GlBackend2D::bind_program(Program& p, Vector2 size) {
    glUseProgram(p.id);
    glUniform2f(p.u_viewport, float(std::max(1.0, size.x)), float(std::max(1.0, size.y)));
    glUniform1i(p.u_texture, 0);
}

void GlBackend2D::draw_calls(const std::vector<DrawCall>& calls, const std::vector<ClipRect>& areas,
                             bool full, uint32_t from, uint32_t to, Vector2 size,
                             const TextureSource& white, size_t& uploads) {
    const int h = int(std::max(1.0, size.y));
    glEnable(GL_BLEND);
    // Straight alpha in, and the frame's own alpha accumulates as coverage.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vao_);
    bind_program(standard_, size);
    const ShaderMaterial2D* bound_material = nullptr;
    std::vector<ClipRect> scissors;
    for (const DrawCall& c : calls) {
        // A call batched across the base layer's end is drawn in its two pieces.
        const uint32_t first = std::max(c.first_index, from);
        const uint32_t last = std::min(c.first_index + c.index_count, to);
        if (last <= first) continue;
        // Calls wholly outside the damage keep what the kept frame already shows.
        scissors.clear();
        for (const ClipRect& a : areas) {
            ClipRect s = a;
            if (c.clip) s = s.intersection(*c.clip);
            if (!full) s = s.intersection(c.bounds);
            if (!s.is_empty()) scissors.push_back(s);
        }
        if (scissors.empty()) continue;
        if (c.material.get() != bound_material) {
            if (c.material) {
                Program* p = program_for(*c.material);
                if (!p) continue;  // Logged once at compile; the rectangle is skipped.
                bind_program(*p, size);
                set_uniforms(*p, *c.material, white, uploads);
            } else {
                bind_program(standard_, size);
            }
            bound_material = c.material.get();
        }
        GLuint tex = c.texture ? texture_for(*c.texture, uploads) : 0;
        if (!tex) tex = texture_for(white, uploads);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
        for (const ClipRect& s : scissors) {
            if (c.clip || !full) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(s.x, h - (s.y + s.height), s.width, s.height);
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glDrawElements(GL_TRIANGLES, GLsizei(last - first), GL_UNSIGNED_INT,
                           (void*)(uintptr_t(first) * sizeof(uint32_t)));
        }
    }
    glBindVertexArray(0);
    glUseProgram(0);
}

void GlBackend2D::free_base_layer() {
    if (base_fbo_) glDeleteFramebuffers(1, &base_fbo_);
    if (base_texture_) glDeleteTextures(1, &base_texture_);
    base_fbo_ = base_texture_ = 0;
    base_w_ = base_h_ = 0;
    base_key_ = 0;
}

bool GlBackend2D::ensure_base_layer(int w, int h) {
    if (base_refused_) return false;
    if (base_fbo_ && base_w_ == w && base_h_ == h) return true;
    free_base_layer();
    if (!make_canvas_target(w, h, base_texture_, base_fbo_)) {
        log_warning("Renderer2D: calque de fond refuse, le fond est redessine a chaque image");
        free_base_layer();
        base_refused_ = true;
        return false;
    }
    base_w_ = w;
    base_h_ = h;
    return true;
}

void GlBackend2D::clear_areas(const Color& clear, const std::vector<ClipRect>& areas, bool full,
                              int h) {
    glClearColor(float(clear.r), float(clear.g), float(clear.b), float(clear.a));
    if (full) {
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    for (const ClipRect& a : areas) {
        glScissor(a.x, h - (a.y + a.height), a.width, a.height);
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

void GlBackend2D::copy_base_layer(unsigned target, const std::vector<ClipRect>& areas, int h) {
    if (target != 0) {
        // Between two textures of one format a copy moves bytes, shading nothing.
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, base_fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        for (const ClipRect& a : areas) {
            const int y = h - (a.y + a.height);
            glBlitFramebuffer(a.x, y, a.x + a.width, y + a.height, a.x, y, a.x + a.width,
                              y + a.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        return;
    }
    // Onto the window a copy per part would wait for the driver each time: one draw of a
    // rectangle per part instead.
    const float w = float(base_w_), fh = float(h);
    std::vector<Vertex2D> quads;
    quads.reserve(areas.size() * 6);
    for (const ClipRect& a : areas) {
        const float x0 = float(a.x), y0 = float(a.y), x1 = float(a.x + a.width),
                    y1 = float(a.y + a.height);
        // Canvas rows run down, the layer's rows up.
        auto corner = [&](float x, float y) {
            Vertex2D v;
            v.x = x;
            v.y = y;
            v.u = x / w;
            v.v = 1.0f - y / fh;
            return v;
        };
        for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x0, y1}, {x1, y0}, {x1, y1}})
            quads.push_back(corner(x, y));
    }
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    bind_program(base_copy_, Vector2(base_w_, h));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, base_texture_);
    glBindVertexArray(copy_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, copy_vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads.size() * sizeof(Vertex2D)), quads.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(quads.size()));
    glBindVertexArray(0);
    glUseProgram(0);
}

size_t GlBackend2D::draw(Vector2 size, const Color& clear, const std::vector<Vertex2D>& vertices,
                         const std::vector<uint32_t>& indices, const std::vector<DrawCall>& calls,
                         const std::shared_ptr<const TextureSource>& white,
                         const FrameDamage& damage, bool reuse_target, const BaseLayer& base) {
    uploaded_bytes_ = 0;
    if (!ready_) return 0;
    flush_graveyard();
    size_t uploads = 0;
    const int w = int(std::max(1.0, size.x)), h = int(std::max(1.0, size.y));
    // Only frames for the window go through the kept frame; a framebuffer bound by someone
    // else (the 3D overlay) gets the whole frame unless its owner says it still holds the last
    // one drawn there, and the kept one is stale afterwards.
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    // A window shown in parts is drawn on directly, only where the frame changed when its back
    // buffer still holds the last frame: no kept frame and no copy at all. Every frame goes
    // that way, so that no pixel comes from a target of another format.
    const bool direct = bound == 0 && window_shown_in_parts_;
    const bool holds = window_holds_;
    window_holds_ = false;
    if (direct && kept_fbo_) free_kept_frame();
    bool fresh = !direct || !holds;
    const bool kept = bound == 0 && !direct && ensure_kept_frame(w, h, fresh);
    if (bound != 0) {
        kept_valid_ = false;
        fresh = !(reuse_target && bound == last_target_);
    }
    last_target_ = bound;
    bool full = damage.full || fresh || (bound == 0 && !kept && !direct);
    // Where this frame draws: everywhere, or the damage's disjoint parts.
    std::vector<ClipRect> areas;
    if (full)
        areas.push_back({0, 0, w, h});
    else if (!damage.parts.empty())
        areas = damage.parts;
    else if (!damage.rect.is_empty())
        areas.push_back(damage.rect);

    const bool draw_any = !areas.empty();
    const uint32_t index_count = uint32_t(indices.size());
    if (draw_any && index_count > 0) {
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex2D)),
                     vertices.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STREAM_DRAW);
        glBindVertexArray(0);
    }
    // Only frames for the window have a base layer, and only while they change somewhere:
    // a screen standing still keeps no second canvas. A window with samples of its own could
    // not be copied exactly.
    GLint window_samples = 0;
    if (bound == 0 && !kept) glGetIntegerv(GL_SAMPLE_BUFFERS, &window_samples);
    const bool with_base = bound == 0 && window_samples == 0 && draw_any && base.index_end > 0 &&
                           base.index_end <= index_count && ensure_base_layer(w, h);
    // Nor does a frame that goes elsewhere (the interface over a 3D view): a layer left from
    // the screen before would only take memory there.
    if (bound != 0 || base.index_end == 0) free_base_layer();
    // A base layer is taken from the frame itself, once its items are drawn there: pixels
    // blended into another target could differ in their last bit. That frame is drawn whole.
    const bool take_base = with_base && base_key_ != base.key;
    if (take_base) {
        full = true;
        areas = {{0, 0, w, h}};
    }
    base_used_ = with_base && !take_base;

    const GLuint target = kept ? kept_fbo_ : GLuint(bound);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    if (!es_) glEnable(GL_MULTISAMPLE);
    if (base_used_)
        copy_base_layer(target, areas, h);
    else
        clear_areas(clear, areas, full, h);
    uint32_t from = base_used_ ? base.index_end : 0;
    if (take_base) {
        draw_calls(calls, areas, full, 0, base.index_end, size, *white, uploads);
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, base_fbo_);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        base_key_ = base.key;
        from = base.index_end;
    }
    if (draw_any && index_count > 0)
        draw_calls(calls, areas, full, from, index_count, size, *white, uploads);
    glDisable(GL_SCISSOR_TEST);
    on_window_ = kept || direct;
    window_parts_.clear();
    if (direct) window_parts_ = areas;
    if (kept) {
        kept_valid_ = true;
        // The window's back buffer is undefined after a swap: the whole kept frame goes on it
        // (a plain copy, cheaper than any textured draw).
        window_parts_.push_back({0, 0, w, h});
        glBindFramebuffer(GL_READ_FRAMEBUFFER, kept_fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    return uploads;
}

void GlBackend2D::set_uniforms(Program& p, const ShaderMaterial2D& material,
                               const TextureSource& white, size_t& uploads) {
    int unit = 1;
    for (const auto& [name, value] : material.uniforms()) {
        GLint loc = p.location(name);
        if (loc < 0) continue;
        if (auto* d = std::get_if<double>(&value))
            glUniform1f(loc, float(*d));
        else if (auto* v2 = std::get_if<Vector2>(&value))
            glUniform2f(loc, float(v2->x), float(v2->y));
        else if (auto* v3 = std::get_if<Vector3>(&value))
            glUniform3f(loc, float(v3->x), float(v3->y), float(v3->z));
        else if (auto* col = std::get_if<Color>(&value))
            glUniform4f(loc, float(col->r), float(col->g), float(col->b), float(col->a));
        else if (auto* t = std::get_if<std::shared_ptr<const TextureSource>>(&value)) {
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            GLuint id = *t ? texture_for(**t, uploads) : 0;
            if (!id) id = texture_for(white, uploads);
            glBindTexture(GL_TEXTURE_2D, id);
            glUniform1i(loc, unit);
            ++unit;
        }
    }
    glActiveTexture(GL_TEXTURE0);
}

Image GlBackend2D::read_pixels(Vector2 size) const {
    if (!ready_) return {};
    const int w = int(std::max(1.0, size.x)), h = int(std::max(1.0, size.y));
    if (!Image::is_valid_size(w, h)) return {};
    std::vector<uint8_t> raw(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glFinish();
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // GL rows run bottom to top.
    std::vector<uint8_t> rows(raw.size());
    const size_t row = size_t(w) * 4;
    for (int y = 0; y < h; ++y)
        std::copy_n(raw.data() + size_t(h - 1 - y) * row, row, rows.data() + size_t(y) * row);
    return Image::from_data(w, h, std::move(rows));
}

}  // namespace engine
