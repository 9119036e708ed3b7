#pragma once
// The oven screen headless on the built resources: a private save, the text service, the
// navigation over a recording backend, and finger helpers for cards, slots and drags.
#include <gtest/gtest.h>

#include <string>

#include "engine/gui/viewport.h"
#include "game/core/save_game.h"
#include "game/core/scene_paths.h"
#include "game/minigames/cooking/cooking_oven.h"
#include "game/ui/cooking_drag_card.h"
#include "game/ui/cooking_drop_slot.h"
#include "tests/game/app/home_fixture.h"

namespace pelko_test {

struct OvenFixture : HomeFixture {
    pelko::cooking::CookingOven* oven = nullptr;

    void SetUp() override { add_services(); }

    pelko::cooking::CookingOven* open_oven(engine::Vector2 size = {1280, 720}) {
        gui.viewport.set_size(size);
        oven = dynamic_cast<pelko::cooking::CookingOven*>(open(pelko::scene_paths::COOKING_OVEN));
        gui.layout();
        return oven;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) gui.frame();
    }
    pelko::CookingDragCard* card(const char* id) const { return oven->ingredient_card(id); }
    /// The panel card's text without its name: "x2", "x∞" or "".
    std::string count_on(const char* id) const {
        pelko::CookingDragCard* c = card(id);
        if (!c) return "<no card>";
        const std::string& t = c->get_text();
        const size_t at = t.find('\n');
        return at == std::string::npos ? "" : t.substr(at + 1);
    }
    /// How many recipes this visit loaded (the shipped file's), as the book button counts them.
    std::string loaded_recipes() const { return std::to_string(oven->rules().recipes.size()); }
    void tap_card(const char* id) { tap(card(id)); }
    void tap_slot(int index) { tap(oven->slot(index)); }
    /// Drags with one finger from the centre of `from` to the centre of `to`.
    void drag_onto(engine::Control* from, engine::Control* to) {
        ASSERT_TRUE(from && to);
        gui.layout();
        const engine::Vector2 a = from->get_global_rect().center();
        const engine::Vector2 b = to->get_global_rect().center();
        gui.touch(0, a, true);
        // Out of the press's reach first, so that a drop back on the start is still a drag.
        gui.drag(0, a + engine::Vector2(0, -30));
        for (int i = 1; i <= 6; ++i) gui.drag(0, a + (b - a) * (i / 6.0));
        gui.touch(0, b, false);
        gui.frame();
    }
    std::array<std::string, 3> placed() const { return oven->rules().placed_items; }
    void ui_cancel() {
        engine::InputEventAction a;
        a.action = "ui_cancel";
        a.pressed = true;
        gui.viewport.push_input(a);
        gui.frame();
    }
    /// The navigation was asked for the world map (through the loading screen).
    bool leaving_for_the_world() const {
        return !nav_backend->changes.empty() &&
               nav_backend->changes.back() == pelko::scene_paths::LOADING_SCREEN &&
               nav->pending_scene_path == pelko::scene_paths::WORLD_MAP;
    }
    /// Frames until the cooking animation has ended (at most 3 s).
    void finish_animation() {
        for (int i = 0; i < 180 && oven->recipe_animation_active(); ++i) gui.frame();
    }
};

}  // namespace pelko_test
