#pragma once
// GlobeGame: the solar-system viewer. The Sun, the eight planets and the Moon stand where
// they are on a simulated date the child can run, pause, speed up or step by 30 days; a
// camera turns and zooms around the whole system or one body, and each body has a short fact.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/gui/control.h"
#include "engine/gui/input_handler.h"
#include "engine/world3d/primitive_mesh.h"
#include "game/minigames/globe/solar_clock.h"

namespace engine {
struct Material3D;
struct MeshData;
class Button;
class Camera3D;
class Label;
class Node3D;
}  // namespace engine

namespace pelko::globe {

/// "system" then the ten bodies, in list order.
extern const std::vector<std::string> BODY_IDS;
/// The ten bodies with a fact, Sun first.
extern const std::vector<std::string> FACT_IDS;

inline constexpr double CAMERA_FOLLOW_SPEED = 5.5;
inline constexpr double FREE_CAMERA_MIN_DISTANCE = 28.0;
inline constexpr double FREE_CAMERA_MAX_DISTANCE = 600.0;
inline constexpr double MOON_ORBIT_INCLINATION_DEGREES = 5.145;

/// Camera distance around a focused body (scene units); 10 for an unknown id.
double default_body_distance(const std::string& body_id);

/// Narrowest an orbit guide is drawn at its far side (pixels): thinner lines break into dashes
/// where the view is drawn without multisampling.
inline constexpr double GUIDE_MIN_PIXELS = 1.1;

/// How an orbit guide's tube is drawn.
struct GuideLine {
    double thickness = 0.0;
    double alpha = 1.0;
};
/// The scene's tube when it is at least `min_thickness` thick; else a thicker one, in steps of
/// a quarter octave (so that a gliding camera seldom needs a new mesh), as much fainter as it
/// is thicker: the line keeps the same amount of colour, so it looks the same from afar.
GuideLine fit_guide_line(double scene_thickness, double scene_alpha, double min_thickness);

/// Sides around (12, 16, 24 or 32, else the scene's `full_sides`) for a sphere `pixel_radius`
/// pixels wide on screen: enough that its outline strays from the round by a third of a pixel
/// at most.
int sphere_sides_for(double pixel_radius, int full_sides);

/// Where the interface goes for a viewport of `size` pixels.
struct GlobeLayout {
    bool compact = false;
    engine::Rect2 time_panel;
    /// A phone's panel: the date wraps onto two lines and the time buttons get smaller type.
    bool narrow_time_panel = false;
    /// A tablet held upright: larger type.
    bool tall = false;
    engine::Rect2 back_button;
    bool body_list_visible = false;
    engine::Rect2 body_list;
    engine::Rect2 fact_panel;
    /// The one-tap way back to the whole system, shown where the list is hidden.
    bool system_button_visible = false;
    engine::Rect2 system_button;
    /// The open sky between the panels: a body looked at up close is framed inside it.
    engine::Rect2 close_up_area;
};
GlobeLayout globe_layout(engine::Vector2 size);

/// "01 janvier 2000 · 12:00:00 · Pause" for a simulated time and speed text; the month names
/// come from `month_name` (index 0..11).
std::string format_time_counter(double simulated_unix_time, const std::string& speed_text,
                                const std::vector<std::string>& month_names);

struct GlobeCameraSettings {
    double camera_drag_sensitivity = 0.004;
    double camera_vertical_sensitivity = 0.003;
    double focused_zoom_minimum_ratio = 0.45;
    double focused_zoom_maximum_ratio = 2.75;
};

class GlobeGame : public engine::Control, public engine::InputHandler {
  public:
    GlobeGame();

    GlobeCameraSettings settings;
    bool set_value(const std::string& key, const engine::Variant& value) override;

    // The scene's buttons, connected by their names at start.
    void on_body_button_pressed(const std::string& body_id);
    void on_previous_time_pressed();
    void on_next_time_pressed();
    void on_pause_time_pressed();
    void on_normal_time_pressed();
    void on_fast_time_pressed();
    void show_previous_fact();
    void show_next_fact();
    void return_to_menu();

    void focus_body(const std::string& body_id);
    void show_fact(const std::string& fact_id);
    /// Places every planet and the Moon for the simulated time.
    void apply_time_positions();
    /// Turns by a drag of (dx, dy) pixels; zooms by a factor or by an amount of units.
    void turn_camera(engine::Vector2 motion);
    void zoom_by_factor(double factor);
    void zoom_by_amount(double amount);

    const SolarClock& solar_clock() const { return clock_; }
    /// Replaces the present time the clock started from (a fixed date for pictures and tests).
    void set_simulated_time(double unix_time);
    bool globe_model_ready() const;
    const std::string& active_fact() const { return active_fact_; }
    const std::string& focused_body() const { return focused_body_; }
    double free_camera_distance() const { return free_distance_; }
    double free_camera_yaw() const { return free_yaw_; }
    double free_camera_pitch() const { return free_pitch_; }
    double focused_camera_yaw() const { return focused_yaw_; }
    double focused_camera_distance() const { return focused_distance_; }
    double display_radius(const std::string& planet_id) const;
    const GlobeLayout& last_layout() const { return layout_; }
    std::string time_counter_text() const;
    std::string fact_navigation_text() const;

  protected:
    void _ready() override;
    void _process(double delta) override;
    void _unhandled_input(const engine::InputEvent& event) override;

  private:
    struct Body {
        engine::WeakRef<engine::Node3D> mesh;
        engine::WeakRef<engine::Node3D> anchor;
        engine::WeakRef<engine::Node3D> pivot;
        engine::WeakRef<engine::Node3D> display_scale;
        engine::WeakRef<engine::Button> button;
        engine::WeakRef<engine::Node3D> guide;
        double radius = 0.01;
        /// The guide's tube as the scene made it, and the thickness drawn now.
        double guide_inner = 0.0, guide_outer = 0.0, guide_drawn = 0.0;
        /// How much of the ring shows (0 near its planet, 1 from afar).
        double guide_fade = 1.0;
        std::shared_ptr<const engine::MeshData> guide_mesh;
        std::shared_ptr<const engine::Material3D> guide_material;
        /// The sphere as the scene made it, and lighter ones by sides around, made when first
        /// needed; the sides drawn now (0: not a sphere, or not looked at yet).
        std::shared_ptr<const engine::MeshData> sphere_mesh;
        engine::SphereMeshSettings sphere;
        std::map<int, std::shared_ptr<const engine::MeshData>> lighter_spheres;
        std::shared_ptr<const engine::MeshData> sphere_drawn;
        int sides_drawn = 0;
    };
    void bind_scene_nodes();
    void style_interface();
    void configure_meshes();
    void connect_buttons();
    void apply_localized_texts();
    void layout_ui();
    void update_time_counter();
    void update_body_buttons();
    void update_camera(double delta);
    /// Farthest reach of a body's meshes from its centre (world units).
    double body_extent(const std::string& id) const;
    /// How much farther than its own distance the close-up camera stands, so that the body
    /// fits the open sky between the panels.
    void fit_close_up();
    void follow_anchors(double delta);
    void fit_orbit_guides();
    void fit_sphere_detail();
    std::string speed_text() const;
    engine::Label* label(const char* path) const;

    SolarClock clock_;
    std::map<std::string, Body> bodies_;
    engine::WeakRef<engine::Camera3D> camera_;
    std::string focused_body_ = "system";
    std::string active_fact_ = "system";
    double free_yaw_ = 0.0, free_pitch_ = 0.38, free_distance_ = 420.0;
    double focused_yaw_ = 0.0, focused_pitch_ = 0.16, focused_distance_ = 10.0;
    std::vector<std::pair<int, engine::Vector2>> touch_points_;
    double last_pinch_distance_ = -1.0;
    GlobeLayout layout_;
    engine::Vector2 view_size_;
    double close_up_fit_ = 1.0;
    bool warned_missing_ = false;
};

}  // namespace pelko::globe
