#pragma once
// Waiting for what another thread brings (the scene a loading screen loads, pictures read
// aside) on a machine that may be busy: bounded by the wall clock, never by a count of frames
// racing that thread, and still false when the awaited thing never comes.
#include <chrono>
#include <string>
#include <thread>

#include "engine/scene/scene_tree.h"
#include "game/app/loading_screen.h"
#include "game/app/scene_load_backend.h"

namespace pelko_test {

/// Long enough for any load of the game on a loaded machine under the sanitizers.
inline constexpr std::chrono::seconds WAIT_LIMIT{120};

/// True while the current scene is a loading screen whose background load still runs.
inline bool loading_in_progress(engine::SceneTree& tree) {
    auto* screen = dynamic_cast<pelko::LoadingScreen*>(tree.get_current_scene());
    return screen && screen->request_started && !screen->failed &&
           pelko::scene_load_backend().status(screen->target_scene_path, nullptr) ==
               engine::ThreadLoadStatus::InProgress;
}

/// Calls `frame()` until `done()` holds; false when it still does not after WAIT_LIMIT of real
/// time, or after `max_frames` frames when that is not negative (a wait on the game's own
/// clock). While a loading screen's background load runs no frame is stepped: the screen
/// counts its give-up time in frames, and a slow loader must not run it out. Every frame
/// leaves a millisecond of real time to the other threads.
template <class Done, class Frame>
bool wait_until(engine::SceneTree& tree, Done&& done, Frame&& frame, int max_frames = -1) {
    const auto end = std::chrono::steady_clock::now() + WAIT_LIMIT;
    int stepped = 0;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end || (max_frames >= 0 && stepped >= max_frames))
            return done();
        if (loading_in_progress(tree)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        frame();
        ++stepped;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// The current scene once it is a `T` (null when it never becomes one).
template <class T, class Frame>
T* wait_for_scene(engine::SceneTree& tree, Frame&& frame) {
    T* found = nullptr;
    wait_until(
        tree, [&] { return (found = dynamic_cast<T*>(tree.get_current_scene())) != nullptr; },
        frame);
    return found;
}

/// Whether the current scene comes to have this name.
template <class Frame>
bool wait_for_scene_named(engine::SceneTree& tree, const std::string& name, Frame&& frame) {
    return wait_until(
        tree,
        [&] {
            engine::Node* s = tree.get_current_scene();
            return s && s->get_name() == name;
        },
        frame);
}

}  // namespace pelko_test
