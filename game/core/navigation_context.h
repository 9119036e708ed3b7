#pragma once
// NavigationContext: the service through which screens change scenes. Remembers where a
// mini-game came from (and, from the world map, where the avatar stood), routes changes through
// the loading screen, gives back world items that a mini-game lost without declaring them, and
// trims the picture caches on the changes it performs. Main thread only; state lives for the run.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/variant.h"
#include "engine/scene/node.h"
#include "game/core/navigation_backend.h"
#include "game/core/scene_paths.h"

namespace pelko {

class NavigationContext : public engine::Node {
  public:
    /// Name of the service under the scene tree's root.
    static constexpr const char* SERVICE_NAME = "NavigationContext";
    static constexpr const char* DEFAULT_RETURN_SCENE = scene_paths::WORLD_MAP;
    static constexpr const char* WORLDMAP_SCENE = scene_paths::WORLD_MAP;
    static constexpr const char* TITLE_SCREEN_SCENE = scene_paths::TITLE_SCREEN;
    static constexpr const char* LEGACY_MENU_SCENE = scene_paths::LEGACY_MENU;
    static constexpr const char* LOADING_SCREEN_SCENE = scene_paths::LOADING_SCREEN;
    /// Entries each picture cache keeps across a change of scene made here.
    static constexpr int SCENE_CHANGE_TEXTURE_CACHE_LIMIT = 96;

    /// A service node named SERVICE_NAME over a DefaultNavigationBackend.
    NavigationContext();
    explicit NavigationContext(std::shared_ptr<NavigationBackend> backend);

    void set_backend(std::shared_ptr<NavigationBackend> backend);
    NavigationBackend& backend() { return *backend_; }

    /// Origin scene to go back to; blank when none was recorded.
    std::string return_scene_path;
    /// Avatar position on the world map when the mini-game was opened.
    engine::Vector3 return_player_position;
    /// `return_player_position` is valid.
    bool has_return_player_position = false;
    /// Avatar heading about the vertical axis (radians).
    double return_player_rotation_y = 0.0;
    /// `return_player_rotation_y` is valid.
    bool has_return_player_rotation = false;
    /// Target of the pending load.
    std::string pending_scene_path;
    /// Title shown while loading.
    std::string pending_loading_label;
    /// Picture shown while loading ("" for none).
    std::string pending_loading_background_path;
    /// Deep copy of the inventory taken when a mini-game was opened from the world.
    engine::Dictionary world_inventory_snapshot;
    /// Consumption declared since the snapshot: canonical item id to count.
    engine::Dictionary world_inventory_consumed;
    /// The world inventory guard is active.
    bool has_world_inventory_snapshot = false;

    /// Opens a mini-game from a menu screen, remembering that screen as the origin.
    void open_minigame_from_scene(std::string_view minigame_path, std::string_view origin_path);
    /// Opens a mini-game from the world map: records the avatar's place and starts the guard.
    /// False when the change is refused (the world stays on screen).
    bool open_minigame_from_worldmap(std::string_view minigame_path, engine::Vector3 position,
                                     double rotation_y = 0.0);
    /// Goes back to the origin (else the fallback), giving back undeclared world losses first.
    void return_to_origin(std::string_view fallback_scene_path = DEFAULT_RETURN_SCENE);
    /// Clears the return point's flags once the world map has placed the avatar.
    void consume_worldmap_return();
    /// "Menu" for an origin that is a menu (or none), else "Retour", through the text service.
    std::string return_button_text() const;
    /// Changes scene, through the loading screen when it exists; false when refused.
    bool request_scene_load(std::string_view scene_path, std::string_view loading_label = {},
                            std::string_view loading_background_path = {});
    /// The pending load as {"path", "label", "background_path"}; blanks it (handed out once).
    engine::Dictionary consume_pending_scene_load();
    /// Forgets origin, return point, pending load and guard (nothing is restored).
    void clear();
    /// Declares world items used up on purpose while the guard is active.
    void mark_inventory_item_consumed(std::string_view item_id, int64_t amount = 1);

    /// Loading title of a scene, by its lower-cased base name, through this node's tree's text
    /// service (the fallbacks outside a tree).
    std::string loading_label_for_scene(std::string_view scene_path) const;
    /// Loading picture of a scene, by its exact trimmed path ("" when none).
    static std::string loading_background_for_scene(std::string_view scene_path);

  private:
    /// Logs and refuses a blank path or one that names no packaged scene (path trimmed).
    bool is_valid_target(const std::string& scene_path);
    bool change_scene(std::string_view scene_path);
    void clear_return_point();
    void begin_world_inventory_guard();
    void restore_unconsumed_world_inventory();
    void clear_world_inventory_guard();

    std::shared_ptr<NavigationBackend> backend_;
};

}  // namespace pelko
