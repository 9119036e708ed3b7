#pragma once
// A headless aquarium: the built resource folder, a private user folder and the real save, a
// stepped clock, a seeded visit and aquatic records chosen by the test.
#include <functional>
#include <string>

#include "engine/core/clock.h"
#include "game/core/save_game.h"
#include "game/data/animal_gameplay_database.h"
#include "game/minigames/aquarium/aquarium_game.h"
#include "tests/game/app/home_fixture.h"
#include "tests/game/minigames/aquarium/aquarium_test_data.h"

namespace pelko_test {

/// One aquatic record in the data file's shape; `extra` (a JSON object text) adds or replaces
/// keys.
inline engine::Dictionary aquatic_record(const std::string& id, const std::string& picture,
                                         const std::string& extra = "{}") {
    engine::Dictionary d = aquarium_test::parse(R"({
      "title": "Saumon", "group": "aquatic", "groups": ["aquatic"], "behavior": "horizontal", "depth": "middle",
      "catchable": true, "rare": false, "max_count": 6, "speed_min": 40, "speed_max": 40,
      "scale_min": 0.08, "scale_max": 0.08,
      "aquarium_profile": {"role": "midwater_school", "spawn_mode": "transit",
        "zones": ["midwater_school_lane_left", "midwater_school_lane_right"],
        "min_size": 3, "max_size": 3}})");
    d.set("id", id);
    d.set("image_path", "assets/Animaux coloriers/" + picture + ".png");
    for (const auto& [k, v] : aquarium_test::parse(extra)) d.set(k, v);
    return d;
}

struct AquariumFixture : HomeFixture {
    engine::ManualClock clock;
    engine::ScopedClock scoped_clock{clock};
    pelko::aquarium::AquariumGame* game = nullptr;

    AquariumFixture() { pelko::AnimalGameplayDatabase::reset_process_cache(); }

    /// Opens the screen as the current scene with these records (none: the shipped data).
    pelko::aquarium::AquariumGame* start(
        const engine::Array* records = nullptr,
        const std::function<void(pelko::aquarium::AquariumGame&)>& tweak = {},
        engine::Vector2 size = {1280, 720}, uint64_t seed = 11) {
        gui.viewport.set_size(size);
        auto owned = std::make_unique<pelko::aquarium::AquariumGame>();
        owned->random_seed = seed;
        if (records) owned->use_aquatic_records(*records);
        if (tweak) tweak(*owned);
        game = owned.get();
        gui.tree.change_scene_to_node(std::move(owned));
        step_frames(2, 1.0 / 60.0);
        return game;
    }
    void step_frames(int n, double dt) {
        for (int i = 0; i < n; ++i) {
            clock.advance(dt);
            gui.tree.step(dt);
            gui.viewport.update_layout();
        }
    }
    void step(double seconds, double dt = 1.0 / 60.0) {
        step_frames(int(std::lround(seconds / dt)), dt);
    }
    /// Screen point of a live member.
    engine::Vector2 at(engine::Sprite2D* m) const { return game->member_screen_position(m); }
    /// The first live member of a species that is visible inside the play area, after stepping
    /// at most `seconds`.
    engine::Sprite2D* wait_for_member(const std::string& id, double seconds = 20.0) {
        for (double t = 0; t <= seconds; t += 0.05) {
            for (engine::Sprite2D* m : game->live_members()) {
                auto data = game->member_data(m);
                if (data && data->id == id && m->is_visible_in_tree() &&
                    game->play_area_rect().grow(-30).has_point(at(m))) {
                    return m;
                }
            }
            step_frames(3, 1.0 / 60.0);
        }
        return nullptr;
    }
    int64_t fish_in_save() { return pelko::SaveGame::get_item_count("poisson"); }
    int64_t total_captures() { return pelko::SaveGame::get_aquarium_total_captures(); }
};

}  // namespace pelko_test
