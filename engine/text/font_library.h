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
    /// Folders searched in order: the resource folder's fonts/ (OS::get_resource_dir), then
    /// the system font folders.
    static std::vector<std::string> search_paths();
    /// Full path of a font file by file name, or empty when no folder has it.
    static std::string find(const std::string& file_name);

    /// Quicksand Regular + DejaVu Sans (shared; loaded on first use).
    static std::shared_ptr<Font> default_font();
    /// Quicksand Bold + DejaVu Sans Bold; synthetic weight when only regular faces exist.
    static std::shared_ptr<Font> bold_font();
    /// A chain of faces by file name (missing ones are skipped with a warning).
    static std::shared_ptr<Font> make_font(const std::vector<std::string>& file_names,
                                           bool embolden = false);
    /// A face by file name, opened once per process.
    static std::shared_ptr<FontFace> face(const std::string& file_name);
};

}  // namespace engine
