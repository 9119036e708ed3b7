#pragma once
// The counting game headless: the built resources, a private user folder, the text service and
// a navigation service that really changes scenes (through the loading screen), so a test can
// start from the home card and read the save afterwards.
#include <cmath>

#include "game/core/save_game.h"
#include "game/minigames/counting/counting_game.h"
#include "game/minigames/minigame_scores.h"
#include "game/ui/counting_widgets.h"
#include "game/ui/finger_count_display.h"
#include "support/scene_wait.h"
#include "tests/game/app/home_fixture.h"

namespace pelko::counting {

/// Reaches the game's private steps that no button exposes.
struct CountingGameProbe {
    static void report_tap(CountingGame& game, CountingAnimal* tile, int serial) {
        game.on_animal_count_requested(tile, serial);
    }
    static void time_out(CountingGame& game) { game.on_timed_out(); }
    static void set_successes(CountingGame& game, int n) { game.success_count_ = n; }
};

}  // namespace pelko::counting

namespace pelko_test {

struct CountingFixture : HomeFixture {
    std::shared_ptr<pelko::DefaultNavigationBackend> real_backend =
        std::make_shared<pelko::DefaultNavigationBackend>();

    void add_real_services() {
        loc = gui.add<pelko::PelkoLocalization>();
        nav = gui.add<pelko::NavigationContext>(real_backend);
    }
    pelko::counting::CountingGame* game() {
        return dynamic_cast<pelko::counting::CountingGame*>(gui.tree.get_current_scene());
    }
    /// Opens the game's scene straight away, seeded, and lets the first deal happen.
    pelko::counting::CountingGame* open_game(uint32_t seed = 7,
                                             engine::Vector2 size = {1280, 720}) {
        gui.viewport.set_size(size);
        auto packed = engine::SceneLoader::load("MiniGames/Counting/CountingGame");
        EXPECT_TRUE(packed);
        if (!packed) return nullptr;
        auto node = packed->instantiate();
        auto* g = dynamic_cast<pelko::counting::CountingGame*>(node.get());
        EXPECT_TRUE(g);
        if (!g) return nullptr;
        g->seed_random(seed);
        gui.tree.change_scene_to_node(std::move(node));
        gui.frame();
        return game();
    }
    void step(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60.0) gui.frame();
    }
    /// Frames until the animals have landed and the answers are open.
    bool land(double limit = 4.0) {
        for (double t = 0; t < limit; t += 1.0 / 60.0) {
            pelko::counting::CountingGame* g = game();
            if (g && !g->animals_arriving() && g->counting_round_open() &&
                !g->number_buttons().empty() && !g->number_buttons()[0]->is_disabled())
                return true;
            gui.frame();
        }
        return false;
    }
    /// Frames until `pred` holds, waiting out a background load; at most `game_seconds` of
    /// frames when given.
    template <class P>
    bool wait_for(P pred, double game_seconds = -1.0) {
        return wait_until(
            gui.tree, pred, [&] { gui.frame(); },
            game_seconds < 0 ? -1 : int(std::ceil(game_seconds * 60.0)));
    }
    pelko::NumberButton* answer(int number) {
        for (pelko::NumberButton* b : game()->number_buttons())
            if (b->number() == number) return b;
        return nullptr;
    }
    void tap_control(engine::Control* c) {
        ASSERT_TRUE(c);
        gui.layout();
        const engine::Rect2 r = c->get_global_rect();
        gui.tap(r.position + r.size * 0.5);
        gui.frame();
    }
    static pelko::MinigameScoreRecord counting_score() {
        return pelko::MinigameScoreRecord::from(pelko::SaveGame::get_minigame_score("counting"));
    }
};

}  // namespace pelko_test
