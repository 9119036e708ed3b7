#pragma once
// ResourceLoader: existence tests for files of the resource folder, answered once per path
// for the whole run (asset checks are frequent and the folder is read-only).
#include <string_view>

namespace engine {

class ResourceLoader {
  public:
    /// True when the resource exists. A path without extension names a scene file
    /// ("scenes/app/TitleScreen" checks "res://scenes/app/TitleScreen.scene").
    static bool exists(std::string_view path);
    /// Forgets the remembered answers (tests).
    static void clear_exists_cache();
};

}  // namespace engine
