#include "game/ui/frame_pace.h"

#include <cmath>

#include "engine/scene/scene_tree.h"

namespace pelko::ui {

bool FramePace::tick(engine::SceneTree* tree, double delta) {
    if (std::isfinite(delta) && delta > 0.0) since_ += delta;
    const double period = period_;
    if (since_ >= period) {
        // A long pause (a hidden window) does not bring a burst of frames afterwards.
        since_ = std::fmod(since_, period);
        return true;
    }
    if (tree) tree->request_step_in(period - since_);
    return false;
}

}  // namespace pelko::ui
