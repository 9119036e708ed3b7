#include "tools/render_demo/demo_app.h"

#include "engine/core/log.h"
#include "engine/platform/app_loop.h"
#include "engine/platform/window.h"
#include "tools/render_demo/render_demo.h"

namespace engine {

int run_render_demo(const AppLoopSettings& loop_settings) {
    WindowSettings ws;
    ws.title = "Demo";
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
