// The pelko executable. The window, services and first screen are wired in as they land.
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"
#include "engine/platform/demo_app.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("pelko %s\n", PELKO_VERSION);
            return 0;
        }
    }
    if (engine::wants_render_demo(argc, argv)) return engine::run_render_demo(argc, argv);
    engine::log_info("Pelko " PELKO_VERSION);
    return 0;
}
