/*
 * Turns short calls into full input events and pushes them into the viewport, which hit-tests them
 * against the laid out tree. A test adds controls, calls layout() or frame(), and only then
 * injects input. The input helpers pass on the viewport's answer, which is true when something
 * handled the event.
 */
#pragma once
// A headless tree with a viewport, plus helpers that inject taps and mouse clicks.
#include <memory>

#include "engine/gui/containers.h"
#include "engine/gui/controls.h"
#include "engine/gui/viewport.h"
#include "engine/scene/scene_tree.h"

struct GuiFixture {
    engine::SceneTree tree;
    // Declared after the tree it refers to, so it is destroyed first.
    engine::Viewport viewport{tree, {1280, 720}};

    // The tree owns the new node; the caller gets a plain pointer.
    template <class T, class... A>
    T* add(A&&... args) {
        return tree.get_root()->add_new_child<T>(std::forward<A>(args)...);
    }
    void layout() { viewport.update_layout(); }
    void frame() {
        tree.step(1.0 / 60.0);
        viewport.update_layout();
    }
    bool touch(int index, engine::Vector2 p, bool pressed, bool canceled = false) {
        engine::InputEventScreenTouch t;
        t.index = index;
        t.pos = t.global_pos = p;
        t.pressed = pressed;
        t.canceled = canceled;
        return viewport.push_input(t);
    }
    bool drag(int index, engine::Vector2 p, engine::Vector2 rel = {}) {
        engine::InputEventScreenDrag d;
        d.index = index;
        d.pos = d.global_pos = p;
        d.relative = rel;
        return viewport.push_input(d);
    }
    bool mouse(engine::Vector2 p, bool pressed, engine::MouseButton b = engine::MouseButton::Left) {
        engine::InputEventMouseButton m;
        m.pos = m.global_pos = p;
        m.button = b;
        m.pressed = pressed;
        // Only a left press sets the mask.
        m.button_mask =
            pressed && b == engine::MouseButton::Left ? uint32_t(engine::MouseMaskLeft) : 0u;
        return viewport.push_input(m);
    }
    bool move(engine::Vector2 p, uint32_t mask = 0) {
        engine::InputEventMouseMotion m;
        m.pos = m.global_pos = p;
        m.button_mask = mask;
        return viewport.push_input(m);
    }
    // Both results are stored before they are combined; a direct || would skip the release
    // whenever the press was handled.
    bool tap(engine::Vector2 p, int index = 0) {
        bool a = touch(index, p, true);
        bool b = touch(index, p, false);
        return a || b;
    }
};
