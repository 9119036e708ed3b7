// Linked into every engine test program: the engine's own tests draw with the two font
// families the test machine installs (fonts-quicksand, fonts-dejavu-core), chosen here because the
// engine knows no font by itself.
#include "engine/text/font_library.h"

namespace {
engine::FontFiles test_fonts() {
    engine::FontFiles files;
    files.regular = {"Quicksand-Regular.ttf", "DejaVuSans.ttf"};
    files.bold = {"Quicksand-Bold.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans.ttf"};
    files.system_folders = {"/usr/share/fonts/truetype/quicksand",
                            "/usr/share/fonts/truetype/dejavu"};
    return files;
}
[[maybe_unused]] const bool configured = (engine::FontLibrary::set_font_files(test_fonts()), true);
}  // namespace
