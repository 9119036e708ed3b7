#pragma once
// The shadow game over the mini-game fixture: the game, its cards and a finger drag.
#include <string>

#include "game/core/scene_paths.h"
#include "game/minigames/shadows/shadow_game.h"
#include "game/ui/animal_choice_card.h"
#include "support/minigame_fixture.h"

namespace pelko_test {

struct ShadowFixture : MinigameFixture {
    pelko::shadows::ShadowGame* game() const {
        return dynamic_cast<pelko::shadows::ShadowGame*>(tree.get_current_scene());
    }
    /// Opens the shadow game (or another scene) directly.
    pelko::shadows::ShadowGame* open(const std::string& path = pelko::scene_paths::SHADOWS,
                                     engine::Vector2 size = {1280, 720}) {
        open_scene(path, size);
        return game();
    }
    /// The dealt card of an animal, or null.
    pelko::AnimalChoiceCard* card_of(const std::string& id) const {
        if (!game()) return nullptr;
        for (pelko::AnimalChoiceCard* c : game()->choice_cards())
            if (c->animal_id == id) return c;
        return nullptr;
    }
    /// Drags a card with a finger from its centre to a point, in a few moves, and lifts.
    void drag_card(pelko::AnimalChoiceCard* card, engine::Vector2 to, int finger = 0) {
        ASSERT_TRUE(card);
        viewport.update_layout();
        const engine::Vector2 from = card->get_global_rect().center();
        touch(finger, from, true);
        for (int i = 1; i <= 4; ++i) drag(finger, from + (to - from) * (i / 4.0));
        touch(finger, to, false);
        frame();
    }
    engine::Vector2 shadow_centre() const { return game()->shadow_visible_global_rect().center(); }
};

}  // namespace pelko_test
