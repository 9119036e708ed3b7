#pragma once
// LoadingScreen: takes the navigation service's pending load, shows the loading title with
// animated dots, the scene's picture and a progress bar, loads the target in the background
// and switches to it. A failed background load gets one fresh synchronous attempt; when that
// fails too, or the target is missing, it shows "Oups" and goes back to the home screen.
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/gui/controls.h"
#include "engine/scene/scene_file.h"
#include "game/core/scene_paths.h"

namespace pelko {

/// Timing of the loading screen (seconds).
struct LoadingScreenSettings {
    /// Least time on screen before switching or making the synchronous attempt.
    double min_visible_time = 0.18;
    /// Delay between "Oups" and the way back home.
    double failure_return_delay = 0.45;
    /// On-screen time after which a background load that is still running counts as failed,
    /// so that a load that never ends cannot keep the child here.
    double background_load_limit = 30.0;
};

class LoadingScreen : public engine::Control {
  public:
    static constexpr const char* FALLBACK_SCENE = scene_paths::TITLE_SCREEN;

    LoadingScreen();

    LoadingScreenSettings settings;

    std::string target_scene_path;
    std::string loading_label_text = "Chargement";
    std::string loading_background_path;
    /// Seconds on screen.
    double elapsed = 0.0;
    bool request_started = false;
    bool failed = false;
    std::shared_ptr<const engine::PackedScene> loaded_scene_resource;
    bool synchronous_fallback_pending = false;
    bool synchronous_fallback_attempted = false;

    /// The title text shown now (loading title and dots, or "Oups").
    std::string title_text() const;
    /// The bar's value now (0..100).
    double progress_value() const;

    bool set_value(const std::string& key, const engine::Variant& value) override;

  protected:
    void _ready() override;
    void _process(double delta) override;

  private:
    void read_pending_load();
    void apply_style();
    void load_picture();
    void begin_loading();
    void queue_synchronous_attempt();
    void make_synchronous_attempt();
    void open_loaded_scene();
    void fail();
    /// `value` on the bar's 0..100 scale.
    void set_bar(double value);
    /// The bar's value while no progress is known: 8..18 (of 100), swinging with `elapsed`.
    double pulse() const;
    void ensure_required_nodes();
    /// The title and bar widths for the screen's width (when the scene gives none).
    void fit_panel();
    void _size_changed() override { fit_panel(); }
    bool fit_title_ = false;
    bool fit_bar_ = false;

    // Scene nodes, or built in their place when the scene lacks them: held weakly, as a
    // scene may free its own nodes.
    engine::WeakRef<engine::Label> title_;
    engine::WeakRef<engine::ProgressBar> bar_;
    engine::WeakRef<engine::Control> panel_;
};

}  // namespace pelko
