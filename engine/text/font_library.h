#pragma once
// Finds font files and hands out the shared fonts. The application names its files once
// (`set_font_files`) before drawing text: a chain for text with fallback faces for symbols
// behind it, regular and bold.
#include <memory>
#include <string>
#include <vector>

#include "engine/text/font.h"

namespace engine {

/// The application's font files, by file name.
struct FontFiles {
    /// The regular chain, first face first.
    std::vector<std::string> regular;
    /// The bold chain; when its first file is missing, the regular chain with synthetic weight.
    std::vector<std::string> bold;
    /// System font folders searched after "res://fonts/".
    std::vector<std::string> system_folders;

    bool operator==(const FontFiles&) const = default;
};

class FontLibrary {
  public:
    /// Names the files behind `default_font` and `bold_font`; fonts handed out earlier stay as
    /// they are, later calls get the new files (the same files again change nothing).
    static void set_font_files(FontFiles files);
    static FontFiles font_files();

    /// The system font folders of the font files.
    static std::vector<std::string> system_paths();
    /// True when "res://fonts/" or a system folder has the file.
    static bool exists(const std::string& file_name);

    /// The regular chain (shared; loaded on first use). Without font files set, a font with
    /// no face, which measures and draws nothing.
    static std::shared_ptr<Font> default_font();
    /// The bold chain; synthetic weight when its first face is missing.
    static std::shared_ptr<Font> bold_font();
    /// A chain of faces by file name (missing ones are skipped with a warning).
    static std::shared_ptr<Font> make_font(const std::vector<std::string>& file_names,
                                           bool embolden = false);
    /// A face by file name, opened once per process: "res://fonts/<name>" through the file
    /// system first, then the system folders.
    static std::shared_ptr<FontFace> face(const std::string& file_name);
};

}  // namespace engine
