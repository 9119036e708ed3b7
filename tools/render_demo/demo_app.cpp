#include "tools/render_demo/demo_app.h"

#include <cstring>

#include "engine/core/log.h"
#include "engine/platform/app_loop.h"
#include "engine/platform/window.h"
#include "tools/render_demo/render_demo.h"

namespace engine {

namespace {
bool has_flag(int argc, const char* const* argv, const char* flag) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], flag) == 0) return true;
    return false;
}
}  // namespace

bool wants_render_demo(int argc, const char* const* argv) {
    return has_flag(argc, argv, "--demo") || has_flag(argc, argv, "--screenshot");
}

int run_render_demo(int argc, const char* const* argv) {
    AppLoopSettings loop_settings = AppLoop::from_arguments(argc, argv);
    WindowSettings ws;
    ws.resizable = false;
    Window window;
    if (!window.open(ws)) return 1;
    Renderer2D renderer;
    if (!renderer.init_gl()) return 1;
    DrawList list;
    RenderDemoLayout layout = build_render_demo(list);
    AppLoop loop(window, renderer, loop_settings);
    // The demo never changes: after the first frame the loop only waits for events.
    int code = loop.run([](const SDL_Event&) { return false; }, [](double) { return false; },
                        [&](Renderer2D& r, Vector2 size) {
                            r.begin_frame(size, layout.background);
                            // The demo is laid out for 1280 x 720; scale it to the drawable.
                            r.add(list, Transform2D::scaling({size.x / 1280.0, size.y / 720.0}));
                            r.end_frame();
                        });
    renderer.shutdown_gl();
    return code;
}

}  // namespace engine
