#pragma once
// The world with economy guests of a test's own, far from the scene's places, on a real save
// in a private folder and the real day clock; helpers to walk in and out, to read the save
// and to make the next save write fail.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/io/faulty_file_system.h"
#include "engine/world3d/nodes/collision_shape3d.h"
#include "engine/world3d/shape3d.h"
#include "game/core/save_game.h"
#include "game/world/economy/resource_areas.h"
#include "game/world/economy/villagers.h"
#include "tests/game/world/world_fixture.h"

namespace pelko_test {

/// Serves the fisherman's quest file from a test's own text.
class QuestFileSystem : public engine::PosixFileSystem {
  public:
    using engine::PosixFileSystem::PosixFileSystem;
    std::string quest_file;
    std::string resolve(std::string_view path) const override {
        if (!quest_file.empty() && (path == "data/quests/fisherman_encyclopedia_quests.json" ||
                                    path == "res://data/quests/fisherman_encyclopedia_quests.json"))
            return quest_file;
        return engine::PosixFileSystem::resolve(path);
    }
};

struct EconomyFixture : WorldFixture {
    std::vector<std::function<void(engine::Node&)>> guests;

    /// Adds a guest of type T at (x, 0, z) with a ring of radius 1 called "CollisionShape3D".
    template <class T>
    void place(engine::WeakRef<T>& out, const std::string& name, double x, double z,
               const std::function<void(T&)>& tune = {}) {
        guests.push_back([&out, name, x, z, tune](engine::Node& scene) {
            auto a = std::make_unique<T>();
            a->set_name(name);
            auto* s = a->template add_new_child<engine::CollisionShape3D>("CollisionShape3D");
            s->set_shape(engine::Shape3D::cylinder(1.0, 2.0));
            a->set_position({x, 0, z});
            if (tune) tune(*a);
            out = a.get();
            scene.add_child(std::move(a));
        });
    }
    pelko::WorldMap* open() {
        return open_world({1280, 720}, [this](engine::Node& scene) {
            for (auto& g : guests) g(scene);
        });
    }
    void enter(engine::Area3D* area) {
        ASSERT_TRUE(area);
        avatar()->set_global_position(area->get_global_position());
        area->report(avatar(), true);
    }
    void leave(engine::Area3D* area) { area->report(avatar(), false); }
    void press_interact() {
        engine::InputEventAction a;
        a.action = "interact";
        a.pressed = true;
        gui.viewport.push_input(a);
    }
    void sleep() {
        make_night();
        clock->start_new_day_after_sleep();
    }
    static int64_t count(const char* id) { return pelko::SaveGame::get_item_count(id); }
    static int64_t uses(const std::string& resource) {
        return pelko::SaveGame::get_world_day()
            .get("daily_resources")
            .dictionary()
            .get(resource)
            .as_int(0);
    }
    /// The count shown on the bag bar's slot of an item ("x3"), or "<none>".
    std::string bag_count(const std::string& id) {
        engine::Control* slot = world() ? world()->bag().slot(id) : nullptr;
        auto* l = slot ? dynamic_cast<engine::Label*>(slot->find_child("CountLabel")) : nullptr;
        return l ? l->get_text() : "<none>";
    }
    bool registered(engine::Node3D* n) const { return world()->portal_candidates().contains(n); }

    /// Every later save write fails until the returned guard goes.
    struct FailingWrites {
        engine::FaultyFileSystem faulty;
        engine::ScopedFileSystem scope;
        explicit FailingWrites(engine::FileSystem& inner) : faulty(inner), scope(faulty) {
            faulty.fail({engine::FileOp::Sync, 0, "tmp.json"});
        }
    };
    /// The file system the test runs on (a test that serves its own files sets it).
    engine::FileSystem* files = &fs;
    std::unique_ptr<FailingWrites> fail_writes() { return std::make_unique<FailingWrites>(*files); }
};

}  // namespace pelko_test
