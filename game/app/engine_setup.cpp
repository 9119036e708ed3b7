/*
 * Builds the font list and the licence text as plain values and hands both to the engine through
 * static setters. No state is kept here, so calling configure_engine_for_pelko again only sets
 * equal values a second time.
 */
#include "game/app/engine_setup.h"

#include "engine/platform/os.h"

namespace pelko {

engine::FontFiles pelko_font_files() {
    engine::FontFiles files;
    files.regular = {"Quicksand-Regular.ttf", "DejaVuSans.ttf"};
    // The bold list ends with the regular DejaVu Sans, one entry more than the regular list, so
    // symbols still have a font named after DejaVuSans-Bold.ttf.
    files.bold = {"Quicksand-Bold.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans.ttf"};
    files.system_folders = {"/usr/share/fonts/truetype/quicksand",
                            "/usr/share/fonts/truetype/dejavu"};
    return files;
}

std::string pelko_built_in_licenses() {
    return "Pelko uses these libraries and fonts, each under its own licence:\n"
           "SDL2 - zlib licence\n"
           "libepoxy - MIT licence\n"
           "FreeType - FreeType licence (BSD-style)\n"
           "stb_image, stb_image_write - public domain / MIT licence\n"
           "libsndfile - LGPL 2.1\n"
           "nlohmann/json - MIT licence\n"
           "Bullet Physics - zlib licence\n"
           "Recast/Detour - zlib licence\n"
           "librsvg - LGPL 2.1\n"
           "zlib - zlib licence\n"
           "OpenSSL - Apache licence 2.0\n"
           "Quicksand - SIL Open Font License 1.1\n"
           "DejaVu fonts - Bitstream Vera licence and public domain\n"
           "OpenMoji - CC BY-SA 4.0\n";
}

void configure_engine_for_pelko() {
    engine::FontLibrary::set_font_files(pelko_font_files());
    engine::OS::set_built_in_license_text(pelko_built_in_licenses());
}

}  // namespace pelko
