#pragma once
// What a screen left untouched draws again: frames of its viewport through a headless 2D
// renderer, and the union of the canvas each of them changed.
#include "engine/render/renderer2d.h"
#include "game/app/app_frame.h"
#include "tests/engine/gui/gui_fixture.h"

namespace pelko_test {

struct IdleDamage {
    /// Some frame had to draw everything (a new size or clear colour).
    bool full = false;
    /// The union of the changed rectangles; empty when nothing moved.
    engine::ClipRect rect;
    /// Frames that changed anything.
    int changed_frames = 0;
};

/// Steps and draws `frames` frames of `gui`'s viewport after `settle` frames and one more that
/// gives the renderer a frame to compare with.
inline IdleDamage idle_damage(GuiFixture& gui, int settle, int frames) {
    engine::Renderer2D renderer;
    const engine::Vector2 size = gui.viewport.get_size();
    IdleDamage d;
    settle += 1;
    for (int i = 0; i < settle + frames; ++i) {
        gui.frame();
        pelko::draw_viewport_frame(gui.viewport, renderer, size);
        if (i < settle) continue;
        const engine::FrameDamage& f = renderer.damage();
        d.full = d.full || f.full;
        d.rect = d.rect.merged(f.rect);
        d.changed_frames += f.full || !f.rect.is_empty() ? 1 : 0;
    }
    return d;
}

inline bool holds(const engine::ClipRect& r, engine::Vector2 p) {
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}

}  // namespace pelko_test
