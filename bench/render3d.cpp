// One 3D frame of a farm-sized world (about 60 meshes, a sun and four lamps) drawn, shown
// and finished on the GL driver in use, and the same with shadows against without; run under
// xvfb-run for Mesa's software renderer.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/platform/window.h"
#include "engine/render3d/renderer3d.h"
#include "engine/world3d/primitive_mesh.h"

using namespace engine;

namespace {

RenderWorld3D make_farm() {
    RenderWorld3D w;
    auto mat = [](Color c, double alpha = 1.0) {
        auto m = std::make_shared<Material3D>();
        m->albedo_color = c.with_alpha(alpha);
        if (alpha < 1.0) m->transparency = Transparency::Alpha;
        return m;
    };
    auto add = [&](std::shared_ptr<const MeshData> mesh, std::shared_ptr<const Material3D> m,
                   Transform3D t) {
        RenderInstance3D inst;
        inst.mesh = std::move(mesh);
        inst.material = std::move(m);
        inst.transform = t;
        w.instances.push_back(inst);
    };
    add(std::make_shared<const MeshData>(make_plane_mesh({{80, 80}})), mat(Color(0.3, 0.7, 0.25)),
        {});
    auto box = std::make_shared<const MeshData>(make_box_mesh({}));
    auto ball = std::make_shared<const MeshData>(make_sphere_mesh({}));
    auto trunk = std::make_shared<const MeshData>(make_cylinder_mesh({0.2, 0.3, 2.0, 24, 1}));
    for (int i = 0; i < 60; ++i) {
        double x = (i % 10) * 4.0 - 18.0, z = (i / 10) * -4.0 + 4.0;
        Transform3D t(Basis({0, 1, 0}, i * 0.4), {x, 0.5, z});
        if (i % 3 == 0)
            add(box, mat(Color(0.8, 0.3, 0.2)), t);
        else if (i % 3 == 1)
            add(ball, mat(Color(0.9, 0.8, 0.2), i % 7 == 0 ? 0.5 : 1.0), t);
        else
            add(trunk, mat(Color(0.5, 0.3, 0.15)), t.translated({0, 0.5, 0}));
    }
    LightData3D sun;
    sun.transform = Transform3D().looking_at({-0.3, -1, -0.5});
    w.lights.push_back(sun);
    for (int i = 0; i < 4; ++i) {
        LightData3D lamp;
        lamp.type = LightType::Point;
        lamp.range = 6;
        lamp.transform.origin = {i * 8.0 - 12.0, 1.5, -6};
        w.lights.push_back(lamp);
    }
    return w;
}

constexpr int W = 1280, H = 720;

// A window and a started renderer, or the benchmark marked skipped (false).
bool open_window(benchmark::State& state, Window& window, Renderer3D& renderer, int msaa = 0) {
    WindowSettings ws;
    ws.width = W;
    ws.height = H;
    ws.vsync = false;
    ws.high_dpi = false;
    ws.msaa_samples = msaa;
    if (!window.open(ws) || !window.has_gl()) {
        state.SkipWithError("no display or no GL context");
        return false;
    }
    if (!renderer.init_gl()) {
        state.SkipWithError("renderer refused the context");
        return false;
    }
    return true;
}

Camera3DView farm_camera() {
    Camera3DView cam;
    cam.viewport_size = {W, H};
    cam.transform = Transform3D::from_origin({0, 9, 14}).looking_at({0, 0, -6});
    return cam;
}

}  // namespace

static void BM_Render3DFrame(benchmark::State& state) {
    // Arg: the window's own multisampling (the 3D view has its own 4x target either way).
    const int w = W, h = H;
    Window window;
    Renderer3D renderer;
    if (!open_window(state, window, renderer, int(state.range(0)))) return;
    RenderWorld3D world = make_farm();
    Camera3DView cam = farm_camera();
    for (auto _ : state) {
        renderer.render(world, cam, {w, h});
        renderer.present();
        window.swap();
        glFinish();
    }
    state.counters["draw_calls"] = double(renderer.stats().draw_calls);
    state.counters["triangles"] = double(renderer.stats().triangles);
    state.counters["msaa"] = renderer.samples();
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    renderer.shutdown_gl();
}
BENCHMARK(BM_Render3DFrame)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

// What shadows cost: the same farm with one lamp's cube map (or the sun's map) against the
// farm without shadows, frames alternating in the same run so that a noisy moment of the
// shared machine weighs on both alike.
static void BM_ShadowedFrameVsPlain(benchmark::State& state) {
    const bool sun = state.range(0) == 1;
    const int w = W, h = H;
    Window window;
    Renderer3D renderer;
    if (!open_window(state, window, renderer)) return;
    RenderWorld3D plain = make_farm(), shadowed = make_farm();
    shadowed.lights[sun ? 0 : 2].shadow_enabled = true;
    Camera3DView cam = farm_camera();
    auto frame = [&](const RenderWorld3D& world) {
        auto t0 = std::chrono::steady_clock::now();
        renderer.render(world, cam, {w, h});
        renderer.present();
        glFinish();
        window.swap();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
            .count();
    };
    std::vector<double> with, without;
    size_t shadow_draws = 0;
    frame(shadowed);  // first uploads and maps
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) {
            with.push_back(frame(shadowed));
            shadow_draws = renderer.stats().shadow_draw_calls;
            without.push_back(frame(plain));
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["shadowed_ms"] = median(with);
    state.counters["plain_ms"] = median(without);
    state.counters["x_plain"] = median(without) > 0 ? median(with) / median(without) : 0.0;
    state.counters["shadow_draws"] = double(shadow_draws);
    renderer.shutdown_gl();
}
// 0: one lamp's cube map, 1: the sun's map.
BENCHMARK(BM_ShadowedFrameVsPlain)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
