#pragma once
// What the navigation service needs of the rest of the game: the packaged scenes, the scene
// tree's current scene, the save's inventory and the two picture caches. The default backend
// uses the resource folder, the save store, the caches and the service's own tree directly.
// Tests may replace the whole backend.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/variant.h"

namespace engine {
class SceneTree;
}

namespace pelko {

class NavigationBackend {
  public:
    virtual ~NavigationBackend() = default;
    /// True when the scene at this trimmed resource path is packaged.
    virtual bool scene_exists(const std::string& scene_path) = 0;
    /// Switches the current scene of `tree` (the service's tree; null outside one) to the scene
    /// file at this path.
    virtual void change_scene(engine::SceneTree* tree, const std::string& scene_path) = 0;
    /// Cuts both picture caches to at most `limit` entries, least recently used first.
    virtual void trim_picture_caches(int limit) = 0;
    /// The save's normalised inventory: canonical item id to count.
    virtual engine::Dictionary inventory() = 0;
    /// The count of the item's canonical id (0 when absent).
    virtual int64_t item_count(const std::string& item_id) = 0;
    /// Adds items through the save's inventory rules (saved at once); false when refused.
    virtual bool add_item(const std::string& item_id, int64_t amount) = 0;
    /// The canonical id of an item id or alias ("" stays "").
    virtual std::string canonical_item_id(std::string_view item_id) = 0;
};

/// The scene file behind a scene path: "scenes/app/TitleScreen" gives
/// "res://scenes/app/TitleScreen.scene"; a path that already has the scheme or the extension
/// keeps it.
std::string scene_file_path(std::string_view scene_path);

/// Backend over the resource folder, `SaveGame`, `PelkoTextureCache` and the animal database's
/// picture list.
class DefaultNavigationBackend : public NavigationBackend {
  public:
    /// Replaces the switch of the tree's scene to the scene file (tools, tests); empty by
    /// default. Without it and without a tree, a change is logged as impossible.
    std::function<void(const std::string&)> change_scene_hook;

    bool scene_exists(const std::string& scene_path) override;
    void change_scene(engine::SceneTree* tree, const std::string& scene_path) override;
    void trim_picture_caches(int limit) override;
    engine::Dictionary inventory() override;
    int64_t item_count(const std::string& item_id) override;
    bool add_item(const std::string& item_id, int64_t amount) override;
    std::string canonical_item_id(std::string_view item_id) override;
};

}  // namespace pelko
