#pragma once
// Where a child's colouring lives on the device: one colour layer file and one thumbnail file
// per template, under the same name in two folders of the user folder. The name is the
// template's key and a fixed 32-bit hash of its path, so every build and every device finds
// the same file again.
#include <cstdint>
#include <string>
#include <string_view>

namespace pelko::coloring_files {

inline constexpr const char* DRAWING_DIR = "user://pelko_drawings";
inline constexpr const char* THUMBNAIL_DIR = "user://pelko_drawing_thumbnails";

/// The values another screen leaves on the tree to open a picture here.
inline constexpr const char* REQUEST_KEYS[] = {"coloring_image_path", "coloring_animal_id",
                                               "coloring_item", "drawing_return_scene_path"};

/// Lower case, accents folded, only a-z, 0-9 and single "_" between them.
std::string normalize_key(std::string_view value);
/// FNV-1a over the bytes of the trimmed path: the same value in every build.
uint32_t path_hash(std::string_view template_path);
/// "<key>_<hash>.png"; the key of the choice id, else of the template's file name.
std::string file_name(std::string_view choice_id, std::string_view template_path);
std::string drawing_path(std::string_view choice_id, std::string_view template_path);
std::string thumbnail_path(std::string_view choice_id, std::string_view template_path);
/// Removes every PNG file of both folders (a new game starts without old colourings); the
/// number removed. Other files and sub-folders are left alone.
int remove_all_colourings();
/// Removes what a write cut short leaves in both folders (the "<name>.png.tmp" beside a
/// colouring); the number removed. Run at start, while no colouring is being written.
int remove_interrupted_writes();
/// True when `path` names a file directly inside `folder` (no "..", no other folder).
bool is_inside(std::string_view path, std::string_view folder);

}  // namespace pelko::coloring_files
