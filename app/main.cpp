// The pelko executable. The window, services and first screen are wired in as they land.
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("pelko %s\n", PELKO_VERSION);
            return 0;
        }
    }
    engine::log_info("Pelko " PELKO_VERSION);
    return 0;
}
