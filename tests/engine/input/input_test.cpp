/*
 * Feeds hand-made SDL events to SdlInputTranslator and checks the engine events that come out,
 * with no window or device. The translator remembers which fingers are down and how window
 * coordinates map to the view, so the order of events within a test matters. Input sits one step
 * further: it takes the translated events and keeps the pressed state of actions from frame to
 * frame. Key bindings come from the shared InputMap.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/input/input_map.h"
#include "engine/input/sdl_input.h"

using namespace engine;

namespace {
// SDL marks the key-downs it generates while a key is held with the repeat flag.
SDL_Event key(SDL_Keycode k, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    e.key.repeat = repeat;
    return e;
}
// SDL gives finger positions as fractions of the window from 0 to 1, not in pixels.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
}  // namespace

TEST(InputMap, DefaultActionsAreBound) {
    struct {
        SDL_Keycode key;
        const char* action;
    } cases[] = {
        {SDLK_w, "move_forward"},     {SDLK_UP, "move_forward"},  {SDLK_s, "move_backward"},
        {SDLK_DOWN, "move_backward"}, {SDLK_a, "move_left"},      {SDLK_LEFT, "move_left"},
        {SDLK_d, "move_right"},       {SDLK_RIGHT, "move_right"}, {SDLK_e, "interact"},
        {SDLK_SPACE, "interact"},     {SDLK_RETURN, "interact"},  {SDLK_ESCAPE, "ui_cancel"},
    };
    SdlInputTranslator tr;
    for (auto c : cases) {
        auto t = tr.translate(key(c.key, true));
        // Stops the test here if nothing came out, because the next lines index the first event.
        // The same guard is used wherever a single event is expected before it is read.
        ASSERT_EQ(t.events.size(), 1u);
        EXPECT_TRUE(t.events[0]->is_action_pressed(c.action)) << c.action;
        // Asking about an action that does not exist is allowed and answers false, so game code
        // may query optional actions without checking first.
        EXPECT_FALSE(t.events[0]->is_action("move_back")) << "optional action not defined";
    }
    EXPECT_FALSE(InputMap::singleton().has_action("move_back"));
}

TEST(Input, ActionHeldByTwoKeysReleasesWithTheLast) {
    Input in;
    SdlInputTranslator tr;
    // Same path as in the running program: SDL event, translator, then Input for whatever events
    // came out.
    auto feed = [&](SDL_Event e) {
        for (auto& ev : tr.translate(e).events) in.feed(*ev);
    };
    feed(key(SDLK_w, true));
    EXPECT_TRUE(in.is_action_just_pressed("move_forward"));
    feed(key(SDLK_UP, true));
    // The first key goes up while the arrow still holds the action, so the action must stay
    // pressed. An Input that kept one flag per action would release it here.
    feed(key(SDLK_w, false));
    EXPECT_TRUE(in.is_action_pressed("move_forward"));
    // Ends the "just pressed" state but not the pressed state. Without this call the action would
    // go on counting as new in the next frame.
    in.end_frame();
    EXPECT_FALSE(in.is_action_just_pressed("move_forward"));
    feed(key(SDLK_UP, false));
    EXPECT_FALSE(in.is_action_pressed("move_forward"));
    // Read before another end_frame(), since the "just" states last for one frame.
    EXPECT_TRUE(in.is_action_just_released("move_forward"));
    EXPECT_DOUBLE_EQ(in.get_axis("move_left", "move_right"), 0.0);
    in.action_press("move_right", 0.5);
    // The first name is the negative side and the second the positive one, so half strength to the
    // right gives +0.5.
    EXPECT_DOUBLE_EQ(in.get_axis("move_left", "move_right"), 0.5);
    in.release_all();
    EXPECT_FALSE(in.is_action_pressed("move_right"));
}

TEST(SdlInput, KeyRepeatIsAnEchoAndIgnoredByActionPress) {
    SdlInputTranslator tr;
    auto t = tr.translate(key(SDLK_e, true, true));
    ASSERT_EQ(t.events.size(), 1u);
    EXPECT_TRUE(t.events[0]->is_echo());
    EXPECT_FALSE(t.events[0]->is_action_pressed("interact"));
    // The second argument lets echoes through, for callers that want a held key to repeat.
    EXPECT_TRUE(t.events[0]->is_action_pressed("interact", true));
}

TEST(SdlInput, TouchIsNotMouseAndFingersGetSmallestFreeIndex) {
    SdlInputTranslator tr;
    // Window and view have the same size here, so a fraction of 0.5 gives (500, 250) directly.
    tr.set_view({1000, 500}, {1000, 500});
    auto a = tr.translate(finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f));
    ASSERT_EQ(a.events.size(), 1u);
    // The kind is checked before the static_cast, which would not notice a wrong type.
    ASSERT_EQ(a.events[0]->kind(), InputEvent::Kind::ScreenTouch);
    auto* ta = static_cast<InputEventScreenTouch*>(a.events[0].get());
    EXPECT_EQ(ta->index, 0);
    EXPECT_EQ(ta->pos, Vector2(500, 250));
    auto b = tr.translate(finger(SDL_FINGERDOWN, 12, 0.1f, 0.1f));
    EXPECT_EQ(static_cast<InputEventScreenTouch*>(b.events[0].get())->index, 1);
    // Lifting finger 77 frees index 0 while finger 12 keeps index 1. The next finger takes 0
    // rather than 2, so indices stay small whatever ids SDL hands out.
    tr.translate(finger(SDL_FINGERUP, 77, 0.5f, 0.5f));
    auto c = tr.translate(finger(SDL_FINGERDOWN, 99, 0.2f, 0.2f));
    EXPECT_EQ(static_cast<InputEventScreenTouch*>(c.events[0].get())->index, 0);
    auto drag = tr.translate(finger(SDL_FINGERMOTION, 99, 0.3f, 0.2f));
    ASSERT_EQ(drag.events.size(), 1u);
    auto* d = static_cast<InputEventScreenDrag*>(drag.events[0].get());
    // From 0.2 to 0.3 of a view 1000 wide is 100. The tolerance is for the fractions being floats.
    EXPECT_NEAR(d->relative.x, 100, 1e-3);

    // Mouse events that SDL makes from touch are dropped: one tap is one event.
    SDL_Event synth{};
    synth.type = SDL_MOUSEBUTTONDOWN;
    // This id is how SDL marks a mouse event made from a touch; the finger event has already been
    // reported.
    synth.button.which = SDL_TOUCH_MOUSEID;
    synth.button.button = SDL_BUTTON_LEFT;
    EXPECT_TRUE(tr.translate(synth).events.empty());
    // A release for a finger never seen down is ignored.
    EXPECT_TRUE(tr.translate(finger(SDL_FINGERUP, 5, 0, 0)).events.empty());
}

TEST(SdlInput, FocusLossCancelsFingersStillDown) {
    SdlInputTranslator tr;
    tr.translate(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // Once focus is gone the finger's own release may never arrive, so the translator makes one
    // up. It is flagged as canceled, so that a button can tell it from a real tap, and the finger
    // is forgotten.
    auto t = tr.translate(lost);
    EXPECT_EQ(t.lifecycle, AppLifecycle::FocusOut);
    ASSERT_EQ(t.events.size(), 1u);
    auto* up = static_cast<InputEventScreenTouch*>(t.events[0].get());
    EXPECT_FALSE(up->pressed);
    EXPECT_TRUE(up->canceled);
    EXPECT_EQ(tr.fingers_down(), 0u);
}

TEST(SdlInput, MouseScalesToViewAndWheelIsPressRelease) {
    SdlInputTranslator tr;
    // Window size first, view size second. The factor is 2 on both axes, so the click at (100, 50)
    // becomes (200, 100).
    tr.set_view({640, 360}, {1280, 720});
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 100;
    down.button.y = 50;
    auto t = tr.translate(down);
    auto* mb = static_cast<InputEventMouseButton*>(t.events[0].get());
    EXPECT_EQ(mb->pos, Vector2(200, 100));
    // The mask already includes the button whose press is being reported.
    EXPECT_EQ(mb->button_mask, uint32_t(MouseMaskLeft));
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2;
    auto w = tr.translate(wheel);
    // A wheel has no held state, so one movement gives a pair, press then release. Two notches go
    // into the factor rather than into more pairs, and the negative y means down.
    ASSERT_EQ(w.events.size(), 2u);
    auto* w0 = static_cast<InputEventMouseButton*>(w.events[0].get());
    EXPECT_EQ(w0->button, MouseButton::WheelDown);
    EXPECT_TRUE(w0->pressed);
    EXPECT_DOUBLE_EQ(w0->factor, 2.0);
}
