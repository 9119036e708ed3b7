#pragma once
// menu: the older plain list of mini-game buttons that predates the home screen. It is reached
// only as the picture book's fallback back scene and as a recorded origin.
#include <array>
#include <string>

#include "engine/canvas/node2d.h"
#include "game/core/scene_paths.h"

namespace engine {
class Button;
}

namespace pelko {

/// One button of the older menu.
struct LegacyMenuEntry {
    const char* node;
    const char* key;
    const char* fallback;
    const char* scene;
    /// Created and appended when the scene lacks it.
    bool created_when_missing;
};

class LegacyMenu : public engine::Node2D {
  public:
    static constexpr const char* MENU_PATH = scene_paths::LEGACY_MENU;
    static constexpr const char* WORLDMAP_PATH = scene_paths::WORLD_MAP;

    LegacyMenu();

    /// The ten buttons, world first.
    static const std::array<LegacyMenuEntry, 10>& entries();

    /// Finds and creates the buttons, texts them, connects them and the locale signal once.
    void setup();

  protected:
    void _ready() override;

  private:
    /// As many rows as the window's height holds, the rest in further columns.
    void layout_buttons();
    void on_world_pressed();
    void on_minigame_pressed(const std::string& scene);

    void change_scene(const std::string& scene);
};

}  // namespace pelko
