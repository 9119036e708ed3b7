#pragma once
// The letters screen in a headless tree: the built resources, a private user folder, the real
// services when asked for, and synthetic touches along a letter's guide.
#include <gtest/gtest.h>

#include <string>

#include "engine/io/posix_file_system.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_loader.h"
#include "game/app/app_frame.h"
#include "game/app/node_types.h"
#include "game/core/pelko_texture_cache.h"
#include "game/minigames/letters/letters_game.h"
#include "support/game_screen_fixture.h"
#include "support/scene_wait.h"
#include "support/temp_folder.h"
#include "tests/engine/gui/gui_fixture.h"

namespace pelko::letters {
// Reaches the screen's own letter and level choice for tests that hold a window.
struct LettersGameProbe {
    static void show(LettersGame& g, const std::string& letter) {
        for (size_t i = 0; i < g.letters_.size(); ++i)
            if (g.letters_[i] == letter) g.index_ = int(i);
        g.update_letter();
    }
    static void set_level(LettersGame& g, int level) { g.set_level(level); }
};
}  // namespace pelko::letters

namespace pelko_test {

struct LettersGameFixture : GameScreenFixture {
    /// The screen over an empty root; `setup` may change its settings before it starts.
    template <class F>
    pelko::letters::LettersGame* bare(engine::Vector2 size, F setup) {
        gui.viewport.set_size(size);
        auto owned = std::make_unique<pelko::letters::LettersGame>();
        setup(*owned);
        auto* g = owned.get();
        gui.tree.get_root()->add_child(std::move(owned));
        frames(2);
        return g;
    }
    pelko::letters::LettersGame* bare(engine::Vector2 size = {1280, 720}) {
        return bare(size, [](pelko::letters::LettersGame&) {});
    }

    template <class P>
    bool frames_until(P pred, int max_frames = -1) {
        return wait_until(
            gui.tree, pred, [&] { gui.frame(); }, max_frames);
    }
    void tap_center(engine::Control& c) {
        gui.layout();
        const engine::Rect2 r = c.get_global_rect();
        gui.tap(r.position + r.size * 0.5);
        gui.frame();
    }
    engine::Button* button(pelko::letters::LettersGame& g, const char* name) {
        return dynamic_cast<engine::Button*>(g.find_child(name));
    }
    /// Drags one finger along every guide stroke of the shown letter, in writing order.
    void trace_guide(pelko::letters::LettersGame& g) {
        auto* canvas = g.canvas();
        ASSERT_TRUE(canvas);
        const engine::Vector2 at = canvas->get_global_rect().position;
        for (const auto& stroke : canvas->checker().guide().guide_strokes) {
            ASSERT_FALSE(stroke.empty());
            gui.touch(0, at + stroke.front(), true);
            for (size_t i = 1; i < stroke.size(); ++i) {
                const engine::Vector2 a = stroke[i - 1], b = stroke[i];
                for (int s = 1; s <= 6; ++s) gui.drag(0, at + a + (b - a) * (s / 6.0));
            }
            gui.touch(0, at + stroke.back(), false);
            gui.frame();
        }
    }
};

}  // namespace pelko_test
