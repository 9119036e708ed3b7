#pragma once
// A headless world: the built resource folder, a private user folder, the four services (the
// navigation over a recording backend unless a test asks for the real one) and the world scene
// opened as the current scene, stepped on the tree's own clock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input_map.h"
#include "engine/io/posix_file_system.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/poulet.h"
#include "game/app/node_types.h"
#include "game/core/day_cycle_manager.h"
#include "game/core/music_manager.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"
#include "game/core/pelko_texture_cache.h"
#include "game/data/item_catalog.h"
#include "game/world/follow_cam.h"
#include "game/world/world_map.h"
#include "support/temp_folder.h"
#include "tests/engine/gui/gui_fixture.h"
#include "tests/game/app/home_fixture.h"

namespace pelko_test {

/// A portal-like guest with a caption, an anchor of its own and a press counter.
class TestGuest : public engine::Node3D, public pelko::PortalCandidate {
  public:
    explicit TestGuest(std::string name, std::string label = {}) : engine::Node3D(std::move(name)) {
        label_ = std::move(label);
    }
    std::optional<std::string> get_prompt_label() override {
        ++label_reads;
        if (on_label) on_label();
        return label_;
    }
    pelko::Offer activate(pelko::PortalActivation way) override {
        if (way != offered) return pelko::Offer::NotOffered;
        ++presses;
        if (on_press) on_press();
        return pelko::Offer::Done;
    }
    pelko::PortalActivation offered = pelko::PortalActivation::ActivatePortal;
    int presses = 0;
    int label_reads = 0;
    std::function<void()> on_press;
    std::function<void()> on_label;
    std::string label_;
};

/// A villager with its texts and counters.
class TestVillager : public engine::Node3D, public pelko::InteractableCharacter {
  public:
    explicit TestVillager(std::string name) : engine::Node3D(std::move(name)) {}
    pelko::Offer request_dialogue() override {
        ++dialogue_requests;
        dialogue_requested.emit(this);
        return pelko::Offer::Done;
    }
    pelko::Offer execute_dialogue_action(const std::string& id) override {
        actions.push_back(id);
        return pelko::Offer::Done;
    }
    int dialogue_requests = 0;
    std::vector<std::string> actions;
};

// The home fixture's folders, tree and services, plus the day clock and the music.
struct WorldFixture : HomeFixture {
    pelko::DayCycleManager* clock = nullptr;
    pelko::MusicManager* music = nullptr;

    WorldFixture() { engine::Input::singleton().release_all(); }
    ~WorldFixture() override {
        // The world saves its clock as it leaves, while the user folder still exists.
        if (engine::Node* scene = gui.tree.get_current_scene())
            gui.tree.get_root()->remove_child(scene);
        engine::Input::singleton().release_all();
    }

    void add_services(bool text = true, bool navigation = true, bool day_clock = true,
                      bool with_music = false) {
        HomeFixture::add_services(text, navigation);
        if (day_clock) clock = gui.add<pelko::DayCycleManager>();
        if (with_music) music = gui.add<pelko::MusicManager>();
    }

    /// Writes the save file before the world (and its clock) reads it.
    void write_save(const std::string& json) { folder.put(folder.user("savegame.json"), json); }

    /// Opens the world scene; `prepare` may add guests to it before it starts.
    pelko::WorldMap* open_world(engine::Vector2 size = {1280, 720},
                                const std::function<void(engine::Node&)>& prepare = {}) {
        gui.viewport.set_size(size);
        auto packed = engine::SceneLoader::load(pelko::scene_paths::WORLD_MAP);
        EXPECT_TRUE(packed);
        if (!packed) return nullptr;
        std::unique_ptr<engine::Node> scene = packed->instantiate();
        if (prepare) prepare(*scene);
        gui.tree.change_scene_to_node(std::move(scene));
        gui.frame();
        return world();
    }
    pelko::WorldMap* world() const {
        return dynamic_cast<pelko::WorldMap*>(gui.tree.get_current_scene());
    }
    pelko::Poulet* avatar() const {
        pelko::WorldMap* w = world();
        return w ? dynamic_cast<pelko::Poulet*>(w->avatar()) : nullptr;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) gui.frame();
    }
    void seconds(double s) { frames(int(s * 60.0 + 0.5)); }
    /// Makes it night now (the day runs out).
    void make_night() {
        ASSERT_TRUE(clock);
        clock->advance_worldmap_time(clock->settings.day_length_seconds + 1.0);
    }
    /// Holds the stick toward each point in turn (the camera looks north, so up on the stick
    /// walks north) until the avatar is within 0.3 of it, and toward the last one until
    /// `arrived` holds; false when `limit` seconds of walking pass first.
    bool steer_along(const std::vector<engine::Vector3>& points,
                     const std::function<bool()>& arrived, double limit = 30.0) {
        gui.layout();
        const engine::Vector2 centre = world()->joystick()->get_global_rect().center();
        gui.touch(0, centre, true);
        size_t next = 0;
        bool done = false;
        engine::Vector2 held = centre;
        for (int i = 0; i < int(limit * 60.0) && !done; ++i) {
            engine::Vector3 d = points[next] - avatar()->get_global_position();
            d.y = 0;
            if (next + 1 < points.size() && d.length() < 0.3) {
                ++next;
                continue;
            }
            if (next + 1 == points.size() && arrived()) {
                done = true;
                break;
            }
            const double len = d.length();
            held = len > 1e-6 ? centre + engine::Vector2(d.x / len, d.z / len) * 90.0 : centre;
            gui.drag(0, held);
            gui.frame();
        }
        gui.touch(0, held, false);
        frames(5);
        return done;
    }
    std::string banner_text() const {
        engine::Label* l = world() ? world()->day_banner_label() : nullptr;
        return l ? l->get_text() : "<no banner>";
    }
    bool banner_shown() const {
        engine::Control* b = world() ? world()->day_banner() : nullptr;
        return b && b->is_visible();
    }
};

}  // namespace pelko_test
