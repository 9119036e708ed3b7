#include "engine/render3d/renderer3d.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/render/gl_program.h"
#include "engine/render3d/shadow_views3d.h"

namespace engine {
namespace {

const char* MESH_VS = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_model;
uniform mat3 u_normal_matrix;
uniform mat4 u_view_proj;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = u_normal_matrix * a_normal;
    v_uv = a_uv;
    gl_Position = u_view_proj * world;
}
)";

// Compiled once per shadow set a frame uses (POINT_SHADOW, SUN_SHADOW defined 0 or 1), so that
// a draw without shadow maps runs none of their code.
const char* MESH_FS = R"(
#define MAX_LIGHTS 8
#if defined(GL_ES) && POINT_SHADOW
precision highp samplerCubeShadow;
#endif
#if defined(GL_ES) && SUN_SHADOW
precision highp sampler2DShadow;
#endif
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
uniform vec4 u_albedo;
uniform sampler2D u_texture;
uniform int u_has_texture;
uniform int u_unshaded;
uniform vec3 u_emission;
uniform float u_roughness;
uniform float u_specular;
uniform vec3 u_ambient;
uniform vec3 u_camera_pos;
uniform int u_light_count;
uniform vec4 u_light_pos[MAX_LIGHTS];
uniform vec3 u_light_color[MAX_LIGHTS];
uniform vec2 u_light_range[MAX_LIGHTS];
out vec4 frag_color;

#if POINT_SHADOW || SUN_SHADOW
// Four filtered lookups on a turned square (in map pixels): edges blur over about three
// pixels instead of showing the map's steps.
const vec2 SHADOW_TAPS[4] = vec2[4](vec2(-1.2, -0.4), vec2(0.4, -1.2), vec2(1.2, 0.4),
                                    vec2(-0.4, 1.2));
#endif

#if POINT_SHADOW
// Index (among the lights above) of the point light with a cube shadow map, -1 for none;
// its near and far planes and one map pixel as a share of the distance.
uniform int u_point_shadow;
uniform samplerCubeShadow u_point_shadow_map;
uniform vec3 u_point_shadow_params;

// Depth a cube face stores for a point at offset d from the light: the face's perspective
// depth of the largest axis.
float cube_depth(vec3 d) {
    float z = max(max(abs(d.x), abs(d.y)), abs(d.z));
    float n = u_point_shadow_params.x, f = u_point_shadow_params.y;
    return 0.5 * ((f + n) / (f - n) - 2.0 * f * n / ((f - n) * z)) + 0.5;
}

// Share of the point light reaching this fragment.
float point_lit(vec3 light_pos, vec3 n) {
    vec3 d = v_world - light_pos;
    float texel = max(max(abs(d.x), abs(d.y)), abs(d.z)) * u_point_shadow_params.z;
    // Moved off the surface by about a map pixel, so that a face does not shade itself.
    d += n * (1.5 * texel);
    vec3 fwd = normalize(d);
    vec3 side = normalize(cross(fwd, abs(fwd.y) < 0.9 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0)));
    vec3 up = cross(fwd, side);
    // Cube lookups may come back unfiltered (software GL does so), hence more taps than the
    // flat map needs: an inner and an outer ring.
    float lit = 0.0;
    for (int t = 0; t < 8; ++t) {
        vec2 o = t < 4 ? SHADOW_TAPS[t] * 0.6 : SHADOW_TAPS[t - 4].yx * vec2(-1.4, 1.4);
        vec3 q = (d + (side * o.x + up * o.y) * texel) * 0.998;
        lit += texture(u_point_shadow_map, vec4(q, cube_depth(q)));
    }
    return lit * 0.125;
}
#endif

#if SUN_SHADOW
// The same for the directional light's map: world to its clip space, one pixel in world
// units and as a share of the map.
uniform int u_sun_shadow;
uniform sampler2DShadow u_sun_shadow_map;
uniform mat4 u_sun_shadow_matrix;
uniform vec2 u_sun_shadow_params;

float sun_lit(vec3 n) {
    vec4 c = u_sun_shadow_matrix * vec4(v_world + n * (1.5 * u_sun_shadow_params.x), 1.0);
    vec3 t = c.xyz * 0.5 + 0.5;
    // Beyond the map's reach the sun is not blocked.
    if (any(lessThan(t, vec3(0.0))) || any(greaterThan(t, vec3(1.0)))) return 1.0;
    float lit = 0.0;
    for (int k = 0; k < 4; ++k)
        lit += texture(u_sun_shadow_map,
                       vec3(t.xy + SHADOW_TAPS[k] * u_sun_shadow_params.y, t.z - 0.0005));
    // Shadows fade out toward the map's border instead of stopping on a line.
    vec2 edge = abs(t.xy * 2.0 - 1.0);
    float fade_out = smoothstep(0.85, 1.0, max(edge.x, edge.y));
    return mix(lit * 0.25, 1.0, fade_out);
}
#endif

void main() {
    vec4 base = u_albedo;
    if (u_has_texture != 0) base *= texture(u_texture, v_uv);
    if (u_unshaded != 0) {
        frag_color = vec4(base.rgb + u_emission, base.a);
        return;
    }
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 to_eye = normalize(u_camera_pos - v_world);
    float rough = clamp(u_roughness, 0.0, 1.0);
    float shininess = mix(96.0, 6.0, rough);
    float spec_strength = u_specular * (1.0 - 0.85 * rough);
    vec3 diffuse = u_ambient;
    vec3 highlight = vec3(0.0);
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        if (i >= u_light_count) break;
        vec3 l;
        float fade = 1.0;
        if (u_light_pos[i].w == 0.0) {
            l = u_light_pos[i].xyz;
        } else {
            vec3 d = u_light_pos[i].xyz - v_world;
            float dist = length(d);
            l = d / max(dist, 1e-4);
            float range = u_light_range[i].x;
            // Out of reach: nothing to add, so none of the work below.
            if (!(dist < range)) continue;
            fade = pow(1.0 - dist / range, u_light_range[i].y);
        }
        float ndl = max(dot(n, l), 0.0);
#if POINT_SHADOW
        if (ndl > 0.0 && fade > 0.0 && i == u_point_shadow) fade *= point_lit(u_light_pos[i].xyz, n);
#endif
#if SUN_SHADOW
        if (ndl > 0.0 && fade > 0.0 && i == u_sun_shadow) fade *= sun_lit(n);
#endif
        diffuse += u_light_color[i] * ndl * fade;
        if (ndl > 0.0) {
            vec3 h = normalize(l + to_eye);
            highlight += u_light_color[i] * pow(max(dot(n, h), 0.0), shininess) * spec_strength * fade;
        }
    }
    frag_color = vec4(base.rgb * diffuse + highlight + u_emission, base.a);
}
)";

// One triangle over the whole screen; no vertex buffer needed.
const char* BLIT_VS = R"(
out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Depth only, into a shadow map.
const char* DEPTH_VS = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_model;
uniform mat4 u_view_proj;
void main() { gl_Position = u_view_proj * (u_model * vec4(a_position, 1.0)); }
)";

const char* DEPTH_FS = R"(
void main() {}
)";

const char* BLIT_FS = R"(
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 frag_color;
void main() { frag_color = texture(u_texture, v_uv); }
)";

// What both passes that put the view on screen begin with: the interface (window-sized, its
// colours already multiplied by their alpha) laid over a pixel of the view.
const char* TO_WINDOW_FS = R"(
in vec2 v_uv;
uniform sampler2D u_texture;
#if WITH_OVERLAY
uniform sampler2D u_overlay;
#endif
out vec4 frag_color;
vec4 with_overlay(vec4 c, ivec2 p) {
#if WITH_OVERLAY
    vec4 o = texelFetch(u_overlay, p, 0);
    return vec4(o.rgb + c.rgb * (1.0 - o.a), o.a + c.a * (1.0 - o.a));
#else
    return c;
#endif
}
)";

// The stretch with the interface: the view filtered up to the window's size and the interface
// laid on in the same pass, one pass over the window where a copy and a blend would be two.
const char* STRETCH_OVERLAY_FS = R"(
void main() { frag_color = with_overlay(texture(u_texture, v_uv), ivec2(gl_FragCoord.xy)); }
)";

// The edge filter: where the four diagonal neighbours differ enough in brightness, the pixel
// is blended with two filtered lookups along the edge (the direction across which brightness
// does not change); flat areas keep their pixel. Exact lookups and two filtered ones only: on
// a software rasteriser every pixel pays for both branches, and each filtered lookup costs
// four exact ones. With WITH_OVERLAY the same pass lays the interface on top, which saves
// blending it in a pass of its own.
const char* EDGE_FILTER_FS = R"(
uniform vec2 u_texel;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
// Exact pixels for the test: cheaper than filtered lookups on software GL.
float luma_at(ivec2 p) { return luma(texelFetch(u_texture, p, 0).rgb); }
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(u_texture, 0) - 1;
    // The alpha goes on as it was, as the plain copy would leave it.
    vec4 centre = texelFetch(u_texture, p, 0);
    vec3 m = centre.rgb;
    float lnw = luma_at(clamp(p + ivec2(-1, -1), ivec2(0), last));
    float lne = luma_at(clamp(p + ivec2(1, -1), ivec2(0), last));
    float lsw = luma_at(clamp(p + ivec2(-1, 1), ivec2(0), last));
    float lse = luma_at(clamp(p + ivec2(1, 1), ivec2(0), last));
    float lm = luma(m);
    float lmin = min(lm, min(min(lnw, lne), min(lsw, lse)));
    float lmax = max(lm, max(max(lnw, lne), max(lsw, lse)));
    // Flat, or a pixel much brighter than its diagonal neighbours: a small bright spot (an
    // eye's glint) or the bright side of an edge, which blending along the edge would grey;
    // the darker side alone still softens the step.
    float around = 0.25 * (lnw + lne + lsw + lse);
    if (lmax - lmin < max(0.0312, lmax * 0.125) || lm - around > 0.25) {
        frag_color = with_overlay(centre, p);
        return;
    }
    vec2 dir = vec2(-((lnw + lne) - (lsw + lse)), (lnw + lsw) - (lne + lse));
    float reduce = max((lnw + lne + lsw + lse) * (0.25 / 8.0), 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * u_texel;
    vec3 a = 0.5 * (texture(u_texture, v_uv - dir * (1.0 / 4.0)).rgb +
                    texture(u_texture, v_uv + dir * (1.0 / 4.0)).rgb);
    frag_color = with_overlay(vec4(a, centre.a), p);
}
)";

// Threads a software rasteriser draws with: the number its LP_NUM_THREADS asks for, else one
// per processor, as it does itself.
int software_raster_threads() {
    const char* asked = std::getenv("LP_NUM_THREADS");
    if (asked && *asked) {
        char* end = nullptr;
        const long n = std::strtol(asked, &end, 10);
        if (end && *end == '\0' && n >= 0) return std::max(1, int(std::min(n, 256L)));
    }
    return std::max(1, int(std::thread::hardware_concurrency()));
}

// Which shadow maps a frame's mesh program reads: an index into Gl::mesh.
enum ShadowFeatures { ShadowFeaturesNone = 0, ShadowFeaturesPoint = 1, ShadowFeaturesSun = 2 };

std::array<float, 9> normal_matrix(const Basis& b) {
    // Inverse transpose keeps normals perpendicular under non-uniform scale.
    Basis n = b.inverse().transposed();
    std::array<float, 9> m{};
    for (int c = 0; c < 3; ++c) {
        Vector3 col = n.get_column(c);
        m[size_t(c) * 3] = float(col.x);
        m[size_t(c) * 3 + 1] = float(col.y);
        m[size_t(c) * 3 + 2] = float(col.z);
    }
    return m;
}

// What the passes of one frame share: the draw order, the lights and the shadow maps in use
// (a slot is the light's index among `lights`, -1 for none).
struct Frame3D {
    std::vector<AABB> bounds;
    std::vector<DrawItem3D> order;
    std::vector<size_t> lights;
    GLint point_slot = -1, sun_slot = -1;
    PointShadowViews point_views;
    SunShadowView sun_view;
};

}  // namespace

struct Renderer3D::Gl {
    struct Program {
        GLuint id = 0;
        std::unordered_map<std::string, GLint> locations;
        GLint loc(const char* name) {
            auto it = locations.find(name);
            if (it != locations.end()) return it->second;
            GLint l = glGetUniformLocation(id, name);
            locations.emplace(name, l);
            return l;
        }
    };
    struct GpuMesh {
        std::weak_ptr<const MeshData> owner;
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei index_count = 0;
    };
    struct GpuTexture {
        std::weak_ptr<const TextureSource> owner;
        GLuint id = 0;
        uint64_t revision = 0;
    };
    /// A framebuffer with its attachments.
    struct Target {
        GLuint fbo = 0, color_rb = 0, depth_rb = 0, texture = 0;
        int width = 0, height = 0, samples = 0;
    };

    /// A depth texture (one square or a cube) with the framebuffer drawing into it.
    struct ShadowMap {
        GLuint texture = 0, fbo = 0;
        int size = 0;
    };

    bool es = false;
    /// One mesh program per ShadowFeatures; the shadowed ones are compiled when first used.
    std::array<Program, 4> mesh;
    std::array<bool, 4> mesh_failed{};
    Program blit, depth;
    /// The edge filter that puts a full-size view on screen, without and with the interface.
    Program edge_filter, edge_filter_overlay;
    /// The stretch of a smaller view with the interface laid on; none when refused.
    Program stretch_overlay;
    bool stretch_overlay_failed = false;
    AntiAliasing antialiasing = AntiAliasing::Multisample;
    /// The driver rasterises on the CPU, with this many threads.
    bool software = false;
    int raster_threads = 1;
    /// Triangles handed to the driver since the last flush.
    size_t unflushed = 0;
    ShadowMap point_shadow, sun_shadow;
    /// What the point light's cube map holds now; none when it must be drawn.
    std::optional<CubeShadowSnapshot> point_drawn;
    GLuint empty_vao = 0;
    GLuint white_texture = 0;
    std::unordered_map<const MeshData*, GpuMesh> meshes;
    std::unordered_map<const TextureSource*, GpuTexture> textures;
    /// `sharp` holds the sharp details of a stretched view at the window's pixels (at least
    /// `sharp_drawn`'s size), drawn this frame over `sharp_drawn` of the window unless empty.
    /// `smoothed_view` holds a much smaller view once its edges are filtered, at its own size.
    Target scene_ms, scene, smoothed_view, sharp, overlay;
    PixelArea3D sharp_drawn;
    int wanted_samples = 4;
    bool overlay_used = false;
    /// The overlay's pixels hold whatever the driver left there (cleared at first use).
    bool overlay_fresh = true;
    /// What present blends of the overlay, in GL pixels (y up).
    struct Area {
        int x = 0, y = 0, width = 0, height = 0;
    };
    std::vector<Area> overlay_area;
    bool programs_failed = false;
    bool smoothing_failed = false;
    bool shadows_refused = false;

    std::string header() const {
        return es ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
    }

    bool link(Program& p, const char* vs, const char* fs, const std::string& defines = "") {
        static constexpr GlProgramMessages messages{"Renderer3D: shader refuse: ",
                                                    "Renderer3D: programme refuse: "};
        p.id = gl_link_program(header() + vs, header() + defines + fs, messages);
        return p.id != 0;
    }

    bool link_mesh(int features) {
        const std::string defines =
            std::string("#define POINT_SHADOW ") + (features & ShadowFeaturesPoint ? "1" : "0") +
            "\n#define SUN_SHADOW " + (features & ShadowFeaturesSun ? "1" : "0") + "\n";
        return link(mesh[size_t(features)], MESH_VS, MESH_FS, defines);
    }

    // The program for a frame with these shadow maps. A shadowed one the driver refuses is
    // logged once, and its frames are drawn without those shadows.
    Program& mesh_program(int& features) {
        Program& p = mesh[size_t(features)];
        if (p.id || features == ShadowFeaturesNone) return mesh[size_t(features)];
        if (!mesh_failed[size_t(features)] && link_mesh(features)) return p;
        if (!mesh_failed[size_t(features)])
            log_warning("Renderer3D: variante ombree refusee, dessinee sans ombre");
        mesh_failed[size_t(features)] = true;
        features = ShadowFeaturesNone;
        return mesh[ShadowFeaturesNone];
    }

    bool multisampled() const { return antialiasing == AntiAliasing::Multisample; }

    // The edge filter's programs, compiled only where smoothing is used (the filter, and the
    // stretch where the view keeps the window's size); refused, the view goes on screen as a
    // plain copy.
    bool ensure_smoothing() {
        if (edge_filter.id) return true;
        if (smoothing_failed) return false;
        const std::string body = std::string(TO_WINDOW_FS) + EDGE_FILTER_FS;
        if (link(edge_filter, BLIT_VS, body.c_str(), "#define WITH_OVERLAY 0\n") &&
            link(edge_filter_overlay, BLIT_VS, body.c_str(), "#define WITH_OVERLAY 1\n"))
            return true;
        for (Program* p : {&edge_filter, &edge_filter_overlay}) {
            if (p->id) glDeleteProgram(p->id);
            *p = Program();
        }
        smoothing_failed = true;
        log_warning("Renderer3D: filtre d'image refuse, vue sans lissage");
        return false;
    }

    bool smoothed() const {
        return antialiasing == AntiAliasing::EdgeFilter || antialiasing == AntiAliasing::Stretch;
    }

    // The view has fewer pixels than the window: present stretches it.
    bool stretched() const {
        return scene.width != overlay.width || scene.height != overlay.height;
    }

    static void free_target(Target& t) {
        if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
        if (t.color_rb) glDeleteRenderbuffers(1, &t.color_rb);
        if (t.depth_rb) glDeleteRenderbuffers(1, &t.depth_rb);
        if (t.texture) glDeleteTextures(1, &t.texture);
        t = Target();
    }

    // Multisampled colour and depth renderbuffers; falls back to no multisampling when the
    // driver refuses the combination.
    bool make_ms_target(Target& t, int w, int h) {
        for (int samples : {wanted_samples, 0}) {
            free_target(t);
            t.width = w;
            t.height = h;
            t.samples = samples;
            glGenFramebuffers(1, &t.fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
            glGenRenderbuffers(1, &t.color_rb);
            glBindRenderbuffer(GL_RENDERBUFFER, t.color_rb);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      t.color_rb);
            glGenRenderbuffers(1, &t.depth_rb);
            glBindRenderbuffer(GL_RENDERBUFFER, t.depth_rb);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      t.depth_rb);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
            if (samples == 0) break;
        }
        log_error("Renderer3D: cible de rendu 3D incomplete");
        free_target(t);
        return false;
    }

    // A colour texture, with a depth buffer when the 3D view is drawn straight into it; the
    // edge filter reads between pixels, hence linear sampling.
    bool make_texture_target(Target& t, int w, int h, bool with_depth = false,
                             bool linear = false) {
        free_target(t);
        t.width = w;
        t.height = h;
        glGenTextures(1, &t.texture);
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
        if (with_depth) {
            glGenRenderbuffers(1, &t.depth_rb);
            glBindRenderbuffer(GL_RENDERBUFFER, t.depth_rb);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      t.depth_rb);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
        log_error("Renderer3D: cible de rendu incomplete");
        free_target(t);
        return false;
    }

    void free_shadows() {
        free_shadow(point_shadow);
        free_shadow(sun_shadow);
        point_drawn.reset();
    }

    static void free_shadow(ShadowMap& m) {
        if (m.fbo) glDeleteFramebuffers(1, &m.fbo);
        if (m.texture) glDeleteTextures(1, &m.texture);
        m = ShadowMap();
    }

    // Filtered depth comparison: a lookup answers how much of its 2x2 pixels are lit.
    static void shadow_sampling(GLenum target) {
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }

    // A cube (six faces) or a square depth map; false when the driver refuses it (logged and
    // not asked again), and the light then simply casts no shadow.
    bool ensure_shadow(ShadowMap& m, bool cube, int size) {
        if (m.fbo && m.size == size) return true;
        if (shadows_refused) return false;
        free_shadow(m);
        m.size = size;
        const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        glGenTextures(1, &m.texture);
        glBindTexture(target, m.texture);
        for (int face = 0; face < (cube ? 6 : 1); ++face)
            glTexImage2D(cube ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : GL_TEXTURE_2D, 0,
                         GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                         nullptr);
        shadow_sampling(target);
        glGenFramebuffers(1, &m.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                               cube ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X) : GL_TEXTURE_2D,
                               m.texture, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!ok) {
            free_shadow(m);
            shadows_refused = true;
            log_warning("Renderer3D: carte d'ombre refusee, ombres desactivees");
        }
        return ok;
    }

    // The view's own target of `vw` x `vh` pixels: multisampled and resolved into `scene`,
    // or `scene` itself with a depth buffer; the overlay has the window's `w` x `h`. The
    // multisampled one exists only while multisampling is used.
    bool ensure_targets(int vw, int vh, int w, int h) {
        const bool ms = multisampled();
        if (scene.width == vw && scene.height == vh && overlay.width == w && overlay.height == h &&
            scene.fbo && overlay.fbo && bool(scene_ms.fbo) == ms && bool(scene.depth_rb) == !ms)
            return true;
        free_target(scene_ms);
        free_target(smoothed_view);
        if (ms && !make_ms_target(scene_ms, vw, vh)) return false;
        if (!make_texture_target(scene, vw, vh, !ms, smoothed())) return false;
        if (smoothed() && double(vw) < STRETCH_FILTER_BELOW * w &&
            !make_texture_target(smoothed_view, vw, vh, false, true))
            return false;
        if (overlay.fbo && overlay.width == w && overlay.height == h) return true;
        overlay_fresh = true;
        return make_texture_target(overlay, w, h);
    }

    // Where the 3D view is drawn.
    GLuint view_fbo() const { return multisampled() ? scene_ms.fbo : scene.fbo; }

    // Drops GL copies whose mesh or picture no longer exists.
    void collect_garbage() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.owner.expired()) {
                glDeleteVertexArrays(1, &it->second.vao);
                glDeleteBuffers(1, &it->second.vbo);
                glDeleteBuffers(1, &it->second.ibo);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.owner.expired()) {
                glDeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    GpuMesh* mesh_for(const std::shared_ptr<const MeshData>& m, RenderStats3D& stats) {
        auto it = meshes.find(m.get());
        // Same address but a different owner: the old mesh died and memory was reused.
        if (it != meshes.end() && it->second.owner.lock() == m) return &it->second;
        if (it != meshes.end()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            meshes.erase(it);
        }
        std::vector<float> data;
        data.reserve(m->positions.size() * 8);
        for (size_t i = 0; i < m->positions.size(); ++i) {
            const Vector3 &p = m->positions[i], &n = m->normals[i];
            const Vector2& uv = m->uvs[i];
            data.insert(data.end(), {float(p.x), float(p.y), float(p.z), float(n.x), float(n.y),
                                     float(n.z), float(uv.x), float(uv.y)});
        }
        GpuMesh g;
        g.owner = m;
        g.index_count = GLsizei(m->indices.size());
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &g.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m->indices.size() * sizeof(uint32_t)),
                     m->indices.data(), GL_STATIC_DRAW);
        const GLsizei stride = 8 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(6 * sizeof(float)));
        ++stats.mesh_uploads;
        return &meshes.emplace(m.get(), g).first->second;
    }

    GLuint texture_for(const std::shared_ptr<const TextureSource>& t, RenderStats3D& stats) {
        if (!t) return 0;
        auto it = textures.find(t.get());
        bool same_owner = it != textures.end() && it->second.owner.lock() == t;
        if (same_owner && it->second.revision == t->revision()) return it->second.id;
        int w = t->texture_width(), h = t->texture_height();
        std::vector<uint8_t> pixels;
        // A damaged or emptied picture is drawn untextured rather than from stray memory.
        if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || !t->read_rgba8(pixels) ||
            pixels.size() != size_t(w) * size_t(h) * 4) {
            if (same_owner) return it->second.id;  // keep the last good upload
            return 0;
        }
        if (it != textures.end() && !same_owner) {
            glDeleteTextures(1, &it->second.id);
            textures.erase(it);
            it = textures.end();
        }
        GpuTexture* g;
        if (it == textures.end()) {
            GpuTexture fresh;
            fresh.owner = t;
            glGenTextures(1, &fresh.id);
            g = &textures.emplace(t.get(), fresh).first->second;
        } else {
            g = &it->second;
        }
        g->revision = t->revision();
        glBindTexture(GL_TEXTURE_2D, g->id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        bool nearest = t->filter_nearest();
        if (!nearest) glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        nearest ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        ++stats.texture_uploads;
        // The GL copy is the one drawn from now on (it lives as long as the picture does).
        t->on_uploaded();
        return g->id;
    }

    // Depth of the casters one shadow view sees, into the bound map. Both sides are drawn, so
    // that a single-sided roof or leaf still throws its shade.
    void draw_shadow_view(const RenderWorld3D& world, const std::vector<AABB>& bounds,
                          const Projection& view_proj, RenderStats3D& stats) {
        glClear(GL_DEPTH_BUFFER_BIT);
        glUniformMatrix4fv(depth.loc("u_view_proj"), 1, GL_FALSE, view_proj.to_floats().data());
        for (size_t i : shadow_casters(world, bounds, view_proj)) {
            const RenderInstance3D& inst = world.instances[i];
            GpuMesh* gm = mesh_for(inst.mesh, stats);
            glUniformMatrix4fv(depth.loc("u_model"), 1, GL_FALSE,
                               Projection::from_transform(inst.transform).to_floats().data());
            glBindVertexArray(gm->vao);
            glDrawElements(GL_TRIANGLES, gm->index_count, GL_UNSIGNED_INT, nullptr);
            ++stats.shadow_draw_calls;
        }
    }

    // The mesh whole, or the given runs of its indices in one call; the indices drawn.
    size_t draw_ranges(const GpuMesh& gm, const std::vector<IndexRange3D>& ranges) {
        if (ranges.empty()) {
            glDrawElements(GL_TRIANGLES, gm.index_count, GL_UNSIGNED_INT, nullptr);
            return size_t(gm.index_count);
        }
        std::vector<GLsizei> counts;
        std::vector<const void*> offsets;
        counts.reserve(ranges.size());
        offsets.reserve(ranges.size());
        const auto total = uint64_t(gm.index_count);
        for (const IndexRange3D& r : ranges) {
            // Runs made for another upload of the mesh would read past its indices.
            if (uint64_t(r.first) + r.count > total) continue;
            counts.push_back(GLsizei(r.count));
            offsets.push_back(reinterpret_cast<const void*>(uintptr_t(r.first) * sizeof(uint32_t)));
        }
        size_t drawn = 0;
        for (GLsizei c : counts) drawn += size_t(c);
        if (counts.empty()) return 0;
        if (es) {
            for (size_t i = 0; i < counts.size(); ++i)
                glDrawElements(GL_TRIANGLES, counts[i], GL_UNSIGNED_INT, offsets[i]);
        } else {
            glMultiDrawElements(GL_TRIANGLES, counts.data(), GL_UNSIGNED_INT, offsets.data(),
                                GLsizei(counts.size()));
        }
        return drawn;
    }

    void begin_shadow_pass(const ShadowMap& m) {
        glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
        glViewport(0, 0, m.size, m.size);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        // Slopes seen at a grazing angle need more room than the lookup's offset gives.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 4.0f);
        glUseProgram(depth.id);
    }

    void end_shadow_pass() {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Pass 1, the shadow maps: the nearest point light with shadows on gets its cube (drawn
    // again only once the picture it holds would change), the first such sun its square map.
    // Their slots in `frame` say which lights read them.
    void draw_shadow_maps(const RenderWorld3D& world, const Camera3DView& camera, Frame3D& frame,
                          int w, int h, RenderStats3D& stats) {
        const int point_light = pick_shadow_point_light(world, frame.lights);
        const int cube_size = point_shadow_face_size({double(w), double(h)});
        if (point_light >= 0 && ensure_shadow(point_shadow, true, cube_size)) {
            frame.point_views = point_shadow_views(world.lights[size_t(point_light)]);
            // Six faces cost about a third of a frame.
            CubeShadowSnapshot now =
                cube_shadow_snapshot(world, frame.bounds, frame.point_views, cube_size);
            if (!point_drawn || cube_shadow_outdated(*point_drawn, now)) {
                begin_shadow_pass(point_shadow);
                for (int face = 0; face < 6; ++face) {
                    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                           GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face),
                                           point_shadow.texture, 0);
                    draw_shadow_view(world, frame.bounds, frame.point_views.view_proj[size_t(face)],
                                     stats);
                }
                end_shadow_pass();
                point_drawn = std::move(now);
            }
            frame.point_slot = slot_of(frame.lights, point_light);
        }
        const int sun_light = pick_shadow_sun(world, frame.lights);
        if (sun_light >= 0 && ensure_shadow(sun_shadow, false, SUN_SHADOW_SIZE)) {
            frame.sun_view = sun_shadow_view(world, frame.bounds, world.lights[size_t(sun_light)],
                                             camera, SUN_SHADOW_SIZE, SUN_SHADOW_DISTANCE);
            begin_shadow_pass(sun_shadow);
            draw_shadow_view(world, frame.bounds, frame.sun_view.view_proj, stats);
            end_shadow_pass();
            frame.sun_slot = slot_of(frame.lights, sun_light);
        }
    }

    static GLint slot_of(const std::vector<size_t>& lights, int light) {
        return GLint(std::find(lights.begin(), lights.end(), size_t(light)) - lights.begin());
    }

    // Binds and clears `fbo` (`w` x `h` pixels) and readies the mesh program with what every
    // draw into it shares: the camera as `view_proj` sees it, ambient, lights and shadow maps.
    Program& begin_view(const RenderWorld3D& world, const Camera3DView& camera, Frame3D& frame,
                        GLuint fbo, int w, int h, const Projection& view_proj) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, w, h);
        glDisable(GL_SCISSOR_TEST);
        const Color& bg = world.environment.background_color;
        glClearColor(float(bg.r), float(bg.g), float(bg.b), 1.0f);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);

        int features = (frame.point_slot >= 0 ? ShadowFeaturesPoint : 0) |
                       (frame.sun_slot >= 0 ? ShadowFeaturesSun : 0);
        Program& p = mesh_program(features);
        if (!(features & ShadowFeaturesPoint)) frame.point_slot = -1;
        if (!(features & ShadowFeaturesSun)) frame.sun_slot = -1;
        glUseProgram(p.id);
        glUniformMatrix4fv(p.loc("u_view_proj"), 1, GL_FALSE, view_proj.to_floats().data());
        const Vector3 eye = camera.transform.origin;
        glUniform3f(p.loc("u_camera_pos"), float(eye.x), float(eye.y), float(eye.z));
        const Color amb = world.environment.ambient_color * world.environment.ambient_energy;
        glUniform3f(p.loc("u_ambient"), float(amb.r), float(amb.g), float(amb.b));
        std::vector<float> pos, col, range;
        for (size_t li : frame.lights) {
            const LightData3D& l = world.lights[li];
            if (l.type == LightType::Directional) {
                const Vector3 to_light = -l.direction();
                pos.insert(pos.end(),
                           {float(to_light.x), float(to_light.y), float(to_light.z), 0.0f});
            } else {
                const Vector3 o = l.transform.origin;
                pos.insert(pos.end(), {float(o.x), float(o.y), float(o.z), 1.0f});
            }
            const Color c = l.color * l.energy;
            col.insert(col.end(), {float(c.r), float(c.g), float(c.b)});
            const double att =
                l.attenuation > 0.0 && std::isfinite(l.attenuation) ? l.attenuation : 1.0;
            range.insert(range.end(), {float(std::max(l.range, 0.0)), float(att)});
        }
        const GLsizei nl = GLsizei(frame.lights.size());
        glUniform1i(p.loc("u_light_count"), nl);
        if (nl > 0) {
            glUniform4fv(p.loc("u_light_pos"), nl, pos.data());
            glUniform3fv(p.loc("u_light_color"), nl, col.data());
            glUniform2fv(p.loc("u_light_range"), nl, range.data());
        }
        glUniform1i(p.loc("u_texture"), 0);
        // Each sampler kind on its own unit, as GL asks.
        if (frame.point_slot >= 0) {
            glUniform1i(p.loc("u_point_shadow_map"), 1);
            glUniform1i(p.loc("u_point_shadow"), frame.point_slot);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_CUBE_MAP, point_shadow.texture);
            glUniform3f(p.loc("u_point_shadow_params"), float(frame.point_views.z_near),
                        float(frame.point_views.z_far), 2.0f / float(point_shadow.size));
        }
        if (frame.sun_slot >= 0) {
            glUniform1i(p.loc("u_sun_shadow_map"), 2);
            glUniform1i(p.loc("u_sun_shadow"), frame.sun_slot);
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_2D, sun_shadow.texture);
            glUniformMatrix4fv(p.loc("u_sun_shadow_matrix"), 1, GL_FALSE,
                               frame.sun_view.view_proj.to_floats().data());
            glUniform2f(p.loc("u_sun_shadow_params"), float(frame.sun_view.texel),
                        1.0f / float(sun_shadow.size));
        }
        glActiveTexture(GL_TEXTURE0);
        unflushed = 0;
        return p;
    }

    // Pass 2, the opaque meshes of `order`, nearest first, writing depth.
    void draw_opaque(const RenderWorld3D& world, const std::vector<DrawItem3D>& order, Program& p,
                     RenderStats3D& stats) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        draw_items(world, order, p, false, stats);
    }

    // Pass 3, the blended meshes, farthest first: they test depth against the opaque world
    // but do not hide each other.
    void draw_blended(const RenderWorld3D& world, const std::vector<DrawItem3D>& order, Program& p,
                      RenderStats3D& stats) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        draw_items(world, order, p, true, stats);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }

    // Pass 3b, where the view is stretched: the area round its sharp details (an eye's
    // glint, a few pixels wide, which the stretch would dim) drawn again at the window's own
    // pixels, with every draw that reaches into it; present lays it over the stretched view.
    // The frame's figures count each draw once.
    void draw_sharp_area(const RenderWorld3D& world, const Camera3DView& camera, Frame3D& frame,
                         const Projection& view_proj, int w, int h, RenderStats3D& stats) {
        sharp_drawn = {};
        if (!stretched()) return;
        const PixelArea3D area = sharp_area(world, frame.bounds, frame.order, view_proj, w, h);
        if (area.empty()) return;
        // Grown in steps, so that a moving chick does not make a new target every frame.
        const auto step = [](int v) { return (v + 63) / 64 * 64; };
        if ((sharp.width < area.width || sharp.height < area.height) &&
            !make_texture_target(sharp, step(area.width), step(area.height), true))
            return;
        const Projection crop = crop_to_area(view_proj, area, w, h);
        // Only what reaches into the small area, down to a merged mesh's own parts: a batch
        // of fence posts behind the chick would otherwise be drawn again whole.
        std::vector<DrawItem3D> order;
        for (const DrawItem3D& item : frame.order) {
            if (box_outside_view(frame.bounds[item.instance], crop)) continue;
            DrawItem3D cropped = item;
            if (keep_parts_in_view(world.instances[item.instance], crop, cropped))
                order.push_back(std::move(cropped));
        }
        RenderStats3D again;
        Program& p = begin_view(world, camera, frame, sharp.fbo, area.width, area.height, crop);
        draw_opaque(world, order, p, again);
        draw_blended(world, order, p, again);
        stats.mesh_uploads += again.mesh_uploads;
        stats.texture_uploads += again.texture_uploads;
        sharp_drawn = area;
    }

    // The draws of `order` that are (or are not) transparent, with their materials.
    void draw_items(const RenderWorld3D& world, const std::vector<DrawItem3D>& order, Program& p,
                    bool transparent, RenderStats3D& stats) {
        static const Material3D plain;
        // A software rasteriser starts on the triangles it has only once they are flushed,
        // and meanwhile this thread prepares the next ones: handed over in parts, the two
        // overlap.
        constexpr size_t FLUSH_TRIANGLES = 8000;
        for (const DrawItem3D& item : order) {
            if (item.transparent != transparent) continue;
            const RenderInstance3D& inst = world.instances[item.instance];
            const Material3D& mat = inst.material ? *inst.material : plain;
            GpuMesh* gm = mesh_for(inst.mesh, stats);
            if (!gm) continue;
            switch (mat.cull_mode) {
                case CullMode::Back:
                    glEnable(GL_CULL_FACE);
                    glCullFace(GL_BACK);
                    break;
                case CullMode::Front:
                    glEnable(GL_CULL_FACE);
                    glCullFace(GL_FRONT);
                    break;
                case CullMode::Disabled:
                    glDisable(GL_CULL_FACE);
                    break;
            }
            glUniformMatrix4fv(p.loc("u_model"), 1, GL_FALSE,
                               Projection::from_transform(inst.transform).to_floats().data());
            glUniformMatrix3fv(p.loc("u_normal_matrix"), 1, GL_FALSE,
                               normal_matrix(inst.transform.basis).data());
            const Color& a = mat.albedo_color;
            glUniform4f(p.loc("u_albedo"), float(a.r), float(a.g), float(a.b),
                        item.transparent ? float(a.a) : 1.0f);
            const GLuint tex = texture_for(mat.albedo_texture, stats);
            glUniform1i(p.loc("u_has_texture"), tex ? 1 : 0);
            glBindTexture(GL_TEXTURE_2D, tex ? tex : white_texture);
            glUniform1i(p.loc("u_unshaded"), mat.unshaded ? 1 : 0);
            const Color e = mat.emission * mat.emission_energy;
            glUniform3f(p.loc("u_emission"), float(e.r), float(e.g), float(e.b));
            // A hand-edited NaN would turn the whole surface black.
            auto unit = [](double v, double fallback) {
                return float(std::isfinite(v) ? clamp_safe(v, 0.0, 1.0) : fallback);
            };
            glUniform1f(p.loc("u_roughness"), unit(mat.roughness, 1.0));
            glUniform1f(p.loc("u_specular"), unit(mat.specular, 0.5));
            glBindVertexArray(gm->vao);
            const size_t triangles = draw_ranges(*gm, item.ranges) / 3;
            stats.triangles += triangles;
            ++stats.draw_calls;
            unflushed += triangles;
            if (software && unflushed >= FLUSH_TRIANGLES) {
                glFlush();
                unflushed = 0;
            }
        }
    }

    // After the blended pass: the multisampled view resolved into the texture present draws.
    void end_view() {
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        if (multisampled()) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_ms.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene.fbo);
            glBlitFramebuffer(0, 0, scene.width, scene.height, 0, 0, scene.width, scene.height,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindVertexArray(0);
        glUseProgram(0);
    }

    // One triangle over `fbo` (`w` x `h` pixels) with `p`, which reads `view` and, when
    // `with_overlay`, the interface.
    void view_pass(Program& p, GLuint fbo, int w, int h, GLuint view, bool with_overlay) {
        glBindVertexArray(empty_vao);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, w, h);
        glUseProgram(p.id);
        glUniform1i(p.loc("u_texture"), 0);
        // Only the edge filter has it; elsewhere the location is -1 and GL ignores it.
        glUniform2f(p.loc("u_texel"), 1.0f / float(scene.width), 1.0f / float(scene.height));
        if (with_overlay) {
            glUniform1i(p.loc("u_overlay"), 1);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, overlay.texture);
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, view);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glUseProgram(0);
    }

    // The edge filter over the view into `fbo` (`w` x `h` pixels), the interface laid on in
    // the same pass when `with_overlay`.
    void edge_filter_pass(GLuint fbo, int w, int h, bool with_overlay) {
        view_pass(with_overlay ? edge_filter_overlay : edge_filter, fbo, w, h, scene.texture,
                  with_overlay);
    }

    // Pass 4, onto the window: the edge filter over a view of the window's size, the
    // interface laid on in the same pass. False when it is not in use (or its programs were
    // refused): the view then goes on as a copy.
    bool smooth_to_window(bool with_overlay) {
        if (!smoothed() || stretched() || !ensure_smoothing()) return false;
        edge_filter_pass(0, overlay.width, overlay.height, with_overlay);
        return true;
    }

    // A view stretched more than STRETCH_FILTER_BELOW would show its steps on slanted edges:
    // the edge filter at its own size first (a fraction of the window's pixels). The target
    // to copy from.
    const Target& filter_before_stretch() {
        if (!smoothed_view.fbo || !ensure_smoothing()) return scene;
        edge_filter_pass(smoothed_view.fbo, scene.width, scene.height, false);
        return smoothed_view;
    }

    // The view onto the window stretched with the interface on top in one pass. False when
    // its program was refused: then a copy and a blend.
    bool stretch_with_interface(const Target& from) {
        if (!stretch_overlay.id && !stretch_overlay_failed) {
            const std::string body = std::string(TO_WINDOW_FS) + STRETCH_OVERLAY_FS;
            stretch_overlay_failed =
                !link(stretch_overlay, BLIT_VS, body.c_str(), "#define WITH_OVERLAY 1\n");
        }
        if (!stretch_overlay.id) return false;
        view_pass(stretch_overlay, 0, overlay.width, overlay.height, from.texture, true);
        return true;
    }

    // Otherwise the view onto the window by a plain copy, the cheapest pass on software GL: a
    // smaller view is stretched by its filtering, which also softens its edges (closer to
    // four samples a pixel than a sharper curve or the edge filter would be).
    void copy_to_window(const Target& from) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, scene.width, scene.height, 0, 0, overlay.width, overlay.height,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // The sharp details drawn this frame over the stretched view, pixel for pixel.
    void copy_sharp_area() {
        if (sharp_drawn.empty() || !sharp.fbo) return;
        const PixelArea3D& a = sharp_drawn;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sharp.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, a.width, a.height, a.x, a.y, a.x + a.width, a.y + a.height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Pass 5 after a plain copy: the interface blended over the view, only where it drew
    // (elsewhere the overlay is transparent), and only within `within` when given.
    void lay_interface(const PixelArea3D* within = nullptr) {
        glViewport(0, 0, overlay.width, overlay.height);
        glEnable(GL_SCISSOR_TEST);
        glUseProgram(blit.id);
        glUniform1i(blit.loc("u_texture"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(empty_vao);
        // The overlay was drawn with source-over onto transparent black, so its colours are
        // already multiplied by their alpha.
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, overlay.texture);
        for (const Area& a : overlay_area) {
            int x0 = a.x, y0 = a.y, x1 = a.x + a.width, y1 = a.y + a.height;
            if (within) {
                x0 = std::max(x0, within->x);
                y0 = std::max(y0, within->y);
                x1 = std::min(x1, within->x + within->width);
                y1 = std::min(y1, within->y + within->height);
            }
            if (x1 <= x0 || y1 <= y0) continue;
            glScissor(x0, y0, x1 - x0, y1 - y0);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glBindVertexArray(0);
        glUseProgram(0);
    }

    void delete_programs() {
        for (Program& p : mesh) {
            if (p.id) glDeleteProgram(p.id);
            p = Program();
        }
        for (Program* p : {&blit, &depth, &edge_filter, &edge_filter_overlay, &stretch_overlay}) {
            if (p->id) glDeleteProgram(p->id);
            *p = Program();
        }
    }

    void release() {
        for (auto& [k, g] : meshes) {
            glDeleteVertexArrays(1, &g.vao);
            glDeleteBuffers(1, &g.vbo);
            glDeleteBuffers(1, &g.ibo);
        }
        meshes.clear();
        for (auto& [k, g] : textures) glDeleteTextures(1, &g.id);
        textures.clear();
        free_target(scene_ms);
        free_target(scene);
        free_target(smoothed_view);
        free_target(sharp);
        free_target(overlay);
        free_shadows();
        delete_programs();
        if (empty_vao) glDeleteVertexArrays(1, &empty_vao);
        if (white_texture) glDeleteTextures(1, &white_texture);
        empty_vao = white_texture = 0;
    }
};

Renderer3D::Renderer3D() = default;

Renderer3D::~Renderer3D() {
    // GL names can only be freed while a context is current; otherwise they go with it.
    if (gl_ && SDL_GL_GetCurrentContext()) gl_->release();
}

bool Renderer3D::init_gl() {
    if (gl_) return true;
    // Asking GL anything without a current context would crash inside the driver.
    if (!SDL_GL_GetCurrentContext() || epoxy_gl_version() < 30) {
        log_error("Renderer3D: aucun contexte OpenGL 3 actif");
        return false;
    }
    auto g = std::make_unique<Gl>();
    g->es = !epoxy_is_desktop_gl();
    GLint max_samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    g->wanted_samples = clamp_safe(int(max_samples), 0, 4);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* forced = std::getenv(ANTIALIASING_ENV);
    AntiAliasingChoice choice = choose_antialiasing(
        forced_antialiasing_ ? antialiasing_name(*forced_antialiasing_) : (forced ? forced : ""),
        renderer ? renderer : "", g->wanted_samples);
    g->antialiasing = choice.mode;
    g->software = is_software_gl(renderer ? renderer : "");
    g->raster_threads = software_raster_threads();
    if (!forced_antialiasing_) log_info(choice.log_line);
    glGenVertexArrays(1, &g->empty_vao);
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &g->white_texture);
    glBindTexture(GL_TEXTURE_2D, g->white_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl_ = std::move(g);
    return true;
}

bool Renderer3D::prepare_programs() {
    if (!gl_) return false;
    Gl& g = *gl_;
    if (programs_ready()) return true;
    // Refused once, refused again: do not ask the driver every frame.
    if (g.programs_failed) return false;
    if (!g.link_mesh(ShadowFeaturesNone) || !g.link(g.blit, BLIT_VS, BLIT_FS) ||
        !g.link(g.depth, DEPTH_VS, DEPTH_FS)) {
        g.delete_programs();
        g.programs_failed = true;
        return false;
    }
    if (g.smoothed()) g.ensure_smoothing();
    // Filtered lookups near a cube's edge read across into the next face.
    if (!g.es) glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    return true;
}

bool Renderer3D::programs_ready() const {
    return gl_ && gl_->mesh[ShadowFeaturesNone].id && gl_->blit.id && gl_->depth.id;
}

void Renderer3D::release_targets() {
    if (!gl_) return;
    Gl::free_target(gl_->scene_ms);
    Gl::free_target(gl_->scene);
    Gl::free_target(gl_->smoothed_view);
    Gl::free_target(gl_->sharp);
    Gl::free_target(gl_->overlay);
    gl_->free_shadows();
    gl_->overlay_used = false;
    // The scene that left dropped its meshes: their buffers go now, not at the next world.
    gl_->collect_garbage();
}

size_t Renderer3D::uploaded_meshes() const {
    return gl_ ? gl_->meshes.size() : 0;
}

bool Renderer3D::has_targets() const {
    return gl_ && (gl_->scene_ms.fbo || gl_->scene.fbo || gl_->sharp.fbo || gl_->overlay.fbo ||
                   gl_->point_shadow.fbo || gl_->sun_shadow.fbo);
}

bool Renderer3D::has_gl() const {
    return gl_ != nullptr;
}

int Renderer3D::samples() const {
    return gl_ ? gl_->scene_ms.samples : 0;
}

Vector2 Renderer3D::view_size() const {
    return gl_ ? Vector2(gl_->scene.width, gl_->scene.height) : Vector2();
}

void Renderer3D::set_antialiasing(AntiAliasing mode) {
    forced_antialiasing_ = mode;
    if (!gl_) return;
    // Without samples the filter stands in, as at the first choice.
    if (mode == AntiAliasing::Multisample && gl_->wanted_samples < 2)
        mode = AntiAliasing::EdgeFilter;
    gl_->antialiasing = mode;
}

AntiAliasing Renderer3D::antialiasing() const {
    if (gl_) return gl_->antialiasing;
    return forced_antialiasing_.value_or(AntiAliasing::Multisample);
}

void Renderer3D::shutdown_gl() {
    if (!gl_) return;
    gl_->release();
    gl_.reset();
}

void Renderer3D::render(const RenderWorld3D& world, const Camera3DView& camera_in, Vector2 size) {
    stats_ = RenderStats3D();
    if (!gl_) return;
    const int w = int(clamp_safe(size.x, 1.0, 16384.0)), h = int(clamp_safe(size.y, 1.0, 16384.0));
    Gl& g = *gl_;
    g.collect_garbage();
    // A stretched view is drawn into fewer pixels than the window has.
    const double scale = view_scale(g.antialiasing, w, h, g.raster_threads);
    const int vw = std::max(1, int(std::lround(w * scale)));
    const int vh = std::max(1, int(std::lround(h * scale)));
    if (!prepare_programs() || !g.ensure_targets(vw, vh, w, h)) return;
    Camera3DView camera = camera_in;
    camera.viewport_size = {double(w), double(h)};

    Frame3D frame;
    frame.bounds = instance_world_bounds(world);
    frame.order = build_draw_order(world, camera, frame.bounds);
    frame.lights = pick_lights(world, camera);
    size_t drawable = 0;
    for (const RenderInstance3D& inst : world.instances) drawable += inst.visible && inst.mesh;
    stats_.culled = drawable - std::min(drawable, frame.order.size());
    stats_.lights = frame.lights.size();

    const Projection view_proj =
        camera.get_projection() * Projection::from_transform(camera.get_view());
    g.draw_shadow_maps(world, camera, frame, vw, vh, stats_);
    Gl::Program& mesh = g.begin_view(world, camera, frame, g.view_fbo(), vw, vh, view_proj);
    g.draw_opaque(world, frame.order, mesh, stats_);
    g.draw_blended(world, frame.order, mesh, stats_);
    g.draw_sharp_area(world, camera, frame, view_proj, w, h, stats_);
    g.end_view();
    g.overlay_used = false;
}

bool Renderer3D::begin_overlay() {
    if (!gl_ || !gl_->overlay.fbo) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, gl_->overlay.fbo);
    glViewport(0, 0, gl_->overlay.width, gl_->overlay.height);
    // A new target holds anything; after that the 2D frame's own clear is enough.
    const bool kept = !gl_->overlay_fresh;
    if (gl_->overlay_fresh) {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        gl_->overlay_fresh = false;
    }
    gl_->overlay_used = true;
    gl_->overlay_area = {{0, 0, gl_->overlay.width, gl_->overlay.height}};
    return kept;
}

void Renderer3D::end_overlay(std::optional<Rect2> drawn) {
    if (!gl_) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!drawn || !gl_->overlay_used) return;
    // Pixels (y down) to a GL rectangle (y up), grown to whole pixels and kept on the target.
    const int w = gl_->overlay.width, h = gl_->overlay.height;
    const int x0 = clamp_safe(int(std::floor(drawn->position.x)), 0, w);
    const int y0 = clamp_safe(int(std::floor(drawn->position.y)), 0, h);
    const int x1 = clamp_safe(int(std::ceil(drawn->position.x + drawn->size.x)), x0, w);
    const int y1 = clamp_safe(int(std::ceil(drawn->position.y + drawn->size.y)), y0, h);
    gl_->overlay_area = {{x0, h - y1, x1 - x0, y1 - y0}};
}

void Renderer3D::end_overlay(const std::vector<ClipRect>& drawn) {
    if (!gl_) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!gl_->overlay_used) return;
    const int w = gl_->overlay.width, h = gl_->overlay.height;
    gl_->overlay_area.clear();
    for (const ClipRect& r : drawn) {
        const int x0 = clamp_safe(r.x, 0, w), y0 = clamp_safe(r.y, 0, h);
        const int x1 = clamp_safe(r.x + r.width, x0, w), y1 = clamp_safe(r.y + r.height, y0, h);
        if (x1 > x0 && y1 > y0) gl_->overlay_area.push_back({x0, h - y1, x1 - x0, y1 - y0});
    }
}

void Renderer3D::present() {
    if (!gl_ || !gl_->scene.fbo || !gl_->blit.id) return;
    Gl& g = *gl_;
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    const bool overlay = g.overlay_used && !g.overlay_area.empty();
    // The smoothing pass also lays the interface on top; a plain copy needs it laid apart.
    if (g.smooth_to_window(overlay)) return;
    const Gl::Target& view = g.filter_before_stretch();
    if (overlay && g.stretch_with_interface(view)) {
        // The sharp details go over that, and the interface again over them.
        g.copy_sharp_area();
        if (!g.sharp_drawn.empty()) g.lay_interface(&g.sharp_drawn);
        return;
    }
    g.copy_to_window(view);
    g.copy_sharp_area();
    if (overlay) g.lay_interface();
}

}  // namespace engine
