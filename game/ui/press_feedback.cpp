/*
 * Makes a button squeeze and click when it is pressed. `attach` puts one node under the button and
 * connects the press to `press()`, which restarts the clock and plays the sound; `_process` then
 * moves the clock on and applies `scale_at` until the bounce ends. `elapsed_` is also the state:
 * negative means idle, 0 or more means a bounce is running.
 */
#include "game/ui/press_feedback.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream_file.h"
#include "engine/core/log.h"
#include "engine/io/file_system.h"

namespace pelko {

namespace {

// One decoded click for every button; a missing file is reported once and stays silent.
std::shared_ptr<engine::AudioStream> click_stream() {
    static bool reported = false;
    static std::shared_ptr<engine::AudioStream> stream;
    // Only a successful load is kept; after a failure each press tries the file again, without a
    // second warning.
    if (stream) return stream;
    auto bytes = engine::files().read_bytes(PressFeedback::CLICK_PATH);
    if (bytes && !bytes->empty())
        stream =
            engine::AudioStreamFile::load_from_bytes(std::move(*bytes), PressFeedback::CLICK_PATH);
    if (!stream && !reported) {
        reported = true;
        engine::log_warning(std::string("PressFeedback: son du toucher introuvable: ") +
                            PressFeedback::CLICK_PATH);
    }
    return stream;
}

bool ensure_ui_bus() {
    using engine::AudioServer;
    if (!AudioServer::is_initialized()) return false;
    // Looked up by name, so the bus is added once and later presses reuse it.
    if (AudioServer::get_bus_index(PressFeedback::BUS) < 0) {
        const int bus = AudioServer::add_bus();
        AudioServer::set_bus_name(bus, PressFeedback::BUS);
        AudioServer::set_bus_send(bus, "Master");
    }
    return true;
}

}  // namespace

PressFeedback::PressFeedback() : engine::Node("PressFeedback") {}

PressFeedback* PressFeedback::attach(engine::Button& button) {
    if (auto* existing = dynamic_cast<PressFeedback*>(button.find_child("PressFeedback", false)))
        return existing;
    auto* feedback = button.add_new_child<PressFeedback>();
    if (feedback) button.button_down.connect(feedback, [feedback] { feedback->press(); });
    return feedback;
}

engine::Button* PressFeedback::button() const {
    return dynamic_cast<engine::Button*>(get_parent());
}

// Two phases: the first 0.3 is a straight squeeze, the rest a return with a half sine wave added.
// With `squeeze` 0.93, a share of 0.15 gives 0.965, 0.3 gives 0.93, 0.65 gives 0.93 + 0.035 +
// 0.042 = 1.007, and 1 gives 1.
double PressFeedback::scale_at(double share) const {
    const double u = std::clamp(share, 0.0, 1.0);
    constexpr double down = 0.3;
    if (u < down) return 1.0 - (1.0 - squeeze) * (u / down);
    const double v = (u - down) / (1.0 - down);
    // Back up past 1 by a little and settle: a spring a child can feel, not a wobble.
    return squeeze + (1.0 - squeeze) * v + (1.0 - squeeze) * 0.6 * std::sin(M_PI * v);
}

void PressFeedback::set_button_scale(double s) {
    if (engine::Button* b = button()) {
        // Set at every step so the button scales about its centre even if its size changes during
        // the bounce.
        b->set_pivot_offset(b->get_size() * 0.5);
        b->set_scale({s, s});
    }
}

void PressFeedback::press() {
    elapsed_ = 0.0;
    set_button_scale(scale_at(0.0));
    // The bounce has already begun here, so a button without working audio still moves.
    if (!ensure_ui_bus()) return;
    if (auto stream = click_stream()) {
        if (player_.get_stream() != stream) player_.set_stream(stream);
        player_.set_bus(BUS);
        player_.set_volume_db(click_volume_db);
        player_.play();
    }
}

void PressFeedback::_process(double delta) {
    if (elapsed_ < 0.0) return;
    elapsed_ += std::max(0.0, delta);
    // A zero or negative duration ends the bounce on the next frame instead of dividing by zero.
    const double share = bounce_seconds > 0.0 ? elapsed_ / bounce_seconds : 1.0;
    if (share >= 1.0) {
        elapsed_ = -1.0;
        set_button_scale(1.0);
        return;
    }
    set_button_scale(scale_at(share));
}

void PressFeedback::_exit_tree() {
    // A screen that leaves mid-bounce comes back with its buttons at their normal size.
    if (elapsed_ >= 0.0) set_button_scale(1.0);
    elapsed_ = -1.0;
}

}  // namespace pelko
