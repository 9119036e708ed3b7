#pragma once
// Finds the game's font files and hands out the shared fonts: Quicksand for text with DejaVu
// Sans behind it for symbols, regular and bold.
#include <memory>
#include <string>
#include <vector>

#include "engine/text/font.h"

namespace engine {

class FontLibrary {
  public:
    /// System font folders searched after "res://fonts/".
    static std::vector<std::string> system_paths();
    /// True when "res://fonts/" or a system folder has the file.
    static bool exists(const std::string& file_name);

    /// Quicksand Regular + DejaVu Sans (shared; loaded on first use).
    static std::shared_ptr<Font> default_font();
    /// Quicksand Bold + DejaVu Sans Bold; synthetic weight when only regular faces exist.
    static std::shared_ptr<Font> bold_font();
    /// A chain of faces by file name (missing ones are skipped with a warning).
    static std::shared_ptr<Font> make_font(const std::vector<std::string>& file_names,
                                           bool embolden = false);
    /// A face by file name, opened once per process: "res://fonts/<name>" through the file
    /// system first, then the system folders.
    static std::shared_ptr<FontFace> face(const std::string& file_name);
};

}  // namespace engine
