/*
 * Shows a moving model of the Sun, the planets and the Moon, with a clock, a list of bodies and a
 * fact card. After _ready has bound and prepared the nodes, each frame runs one chain: the
 * simulated clock places the anchors, the meshes copy those places, the camera eases after its
 * target, and the orbit rings and balls are redrawn to suit the camera's distance. Gestures change
 * only the wanted angles and distances, which the next frame follows. Choosing a body goes through
 * focus_body, which keeps the camera, the card and the marked button in step. Nodes are looked up
 * by name and may be absent, so they are tested before use.
 */
#include "game/minigames/globe/globe_game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/clock.h"
#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/gui/containers.h"
#include "engine/gui/controls.h"
#include "engine/gui/viewport.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_tree.h"
#include "engine/world3d/nodes/camera3d.h"
#include "engine/world3d/nodes/light3d_node.h"
#include "engine/world3d/nodes/mesh_instance3d.h"
#include "engine/world3d/nodes/world_root3d.h"
#include "engine/world3d/primitive_mesh.h"
#include "game/core/loc_text.h"
#include "game/core/music_catalog.h"
#include "game/core/music_manager.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"
#include "game/core/scene_paths.h"
#include "game/minigames/globe/solar_ephemeris.h"
#include "game/ui/icon_button_art.h"
#include "game/ui/ui_style.h"

namespace pelko::globe {

// These are the ids focus_body accepts. "system" stands for the whole view and has a button but no
// mesh or anchor, so the loops that touch 3D nodes skip it.
const std::vector<std::string> BODY_IDS = {"system", "sun",    "mercury", "venus",
                                           "earth",  "moon",   "mars",    "jupiter",
                                           "saturn", "uranus", "neptune"};
// The arrows walk this order and the card shows the place in it. Each id must also be in BODY_IDS,
// since the arrows go through focus_body, which ignores ids it doesn't find there.
const std::vector<std::string> FACT_IDS = {"sun",  "mercury", "venus",  "earth",  "moon",
                                           "mars", "jupiter", "saturn", "uranus", "neptune"};

namespace {

const engine::FieldTable<GlobeCameraSettings> CAMERA_TUNING{
    "GlobeGame",
    {{"camera_drag_sensitivity", &GlobeCameraSettings::camera_drag_sensitivity,
      engine::FieldRule::range(0.0, 1.0)},
     {"camera_vertical_sensitivity", &GlobeCameraSettings::camera_vertical_sensitivity,
      engine::FieldRule::range(0.0, 1.0)},
     {"focused_zoom_minimum_ratio", &GlobeCameraSettings::focused_zoom_minimum_ratio,
      engine::FieldRule::range(0.01, 100.0)},
     {"focused_zoom_maximum_ratio", &GlobeCameraSettings::focused_zoom_maximum_ratio,
      engine::FieldRule::range(0.01, 100.0)}}};

// Shares its index with MONTH_FALLBACKS: entry i here is the text key and entry i there is the
// word used when no translation is found, so the two lists must stay in the same order.
const char* const MONTH_KEYS[] = {"january",   "february", "march",    "april",
                                  "may",       "june",     "july",     "august",
                                  "september", "october",  "november", "december"};
const char* const MONTH_FALLBACKS[] = {"janvier",   "fevrier", "mars",     "avril",
                                       "mai",       "juin",    "juillet",  "aout",
                                       "septembre", "octobre", "novembre", "decembre"};

// Changes the first byte only, which suits the plain ASCII ids used here. The cast to unsigned
// char is needed because toupper is undefined for negative char values.
std::string capitalised(const std::string& id) {
    std::string out = id;
    if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

/// "Mercury" for "mercury": the scene's node names per body.
std::string node_stem(const std::string& id) {
    return capitalised(id);
}

std::string two_digits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

}  // namespace

// This distance is more than a starting point: it is also the base of the zoom limits, of the
// close-up fit and of the range over which an orbit ring fades. Changing one number moves all of
// these for that body. An id not in the table gets 10.
double default_body_distance(const std::string& id) {
    static const std::map<std::string, double> distances = {
        {"sun", 15}, {"mercury", 5.5}, {"venus", 7},   {"earth", 10},  {"moon", 4.5},
        {"mars", 6}, {"jupiter", 42},  {"saturn", 38}, {"uranus", 20}, {"neptune", 20}};
    auto it = distances.find(id);
    return it == distances.end() ? 10.0 : it->second;
}

// Works from the screen size alone, so the same size gives the same layout. At 1280 by 720 the
// clock takes x 378 to 902, the list starts at x 1008, the facts end at x 456, and the open sky
// for a close-up is 528 by 522 at (468, 186).
GlobeLayout globe_layout(engine::Vector2 size) {
    GlobeLayout l;
    const double w = size.x, h = size.y;
    l.compact = h > w || w < 980.0;
    // The clock keeps 16 px on each side within the bounds of 320 and 524. A screen 400 wide gives
    // 368, which is under 440 and so takes the taller panel of 122.
    const double t = std::min(524.0, std::max(320.0, w - 32.0));
    l.narrow_time_panel = t < 440.0;
    l.time_panel = {(w - t) * 0.5, 78.0, t, l.narrow_time_panel ? 122.0 : 96.0};
    l.back_button = {16.0, 16.0, 132.0, 52.0};
    l.tall = h >= 1000.0 && h > w;
    if (h < 520.0 && w > h) {
        // A phone held sideways: the facts take the right side from top to bottom, the
        // buttons and the clock the left, so the planet between them stays in view.
        const double fact_w = std::clamp(0.42 * w, 300.0, 420.0);
        // The 36 is three margins of 12: left edge, gap between the columns, right edge. A screen
        // of 844 by 390 gives facts about 354 wide and a left column of about 454, wide enough for
        // the low clock panel.
        const double left_w = w - fact_w - 36.0;
        l.narrow_time_panel = left_w < 440.0;
        const double time_h = l.narrow_time_panel ? 122.0 : 96.0;
        l.back_button = {12.0, 12.0, 112.0, 48.0};
        l.system_button_visible = true;
        // Starting at 132 and taking left_w less 120, the button ends at the right edge of the
        // left column at the latest, so it can't run under the facts.
        l.system_button = {132.0, 12.0, std::min(200.0, left_w - 120.0), 48.0};
        l.time_panel = {12.0, h - 12.0 - time_h, left_w, time_h};
        l.fact_panel = {w - 12.0 - fact_w, 12.0, fact_w, h - 24.0};
        return l;
    }
    if (l.compact) {
        l.fact_panel = {16.0, h - 226.0, std::max(280.0, w - 32.0), 210.0};
        // The list is hidden here, so the whole system keeps its own button beside Back.
        l.system_button_visible = true;
        // Back ends at 148, so 160 leaves a gap of 12. The 176 is that start plus a margin of 16
        // on the right, until the bounds of 132 and 240 take over.
        l.system_button = {160.0, 16.0, std::clamp(w - 176.0, 132.0, 240.0), 52.0};
    } else {
        l.body_list_visible = true;
        // Beside the clock, from the top down: each of the twelve rows keeps a finger's
        // height on a 720 px screen.
        l.body_list = {w - 272.0, std::max(16.0, (h - 680.0) / 2.0), 246.0,
                       std::min(680.0, h - 32.0)};
        l.fact_panel = {26.0, h - 244.0, 430.0, 218.0};
    }
    // Below the time panel and the top buttons; above the fact panel where it spans the width,
    // else beside it, and left of the list.
    constexpr double GAP = 12.0;
    // The lowest edge among the clock and the top buttons decides where the open sky begins. A
    // hidden system button counts as 0 so that it can't push the sky down.
    const double top = std::max({l.time_panel.end().y, l.back_button.end().y,
                                 l.system_button_visible ? l.system_button.end().y : 0.0}) +
                       GAP;
    const double right = l.body_list_visible ? l.body_list.position.x - GAP : w - GAP;
    // The facts count as standing beside the sky only if more than 0.4 of the screen width stays
    // free to their right. At 1280 wide, 456 + 24 = 480 is just under 996 - 512 = 484, so the sky
    // reaches down beside them; otherwise it must end above them.
    const bool fact_beside = l.fact_panel.end().x + 2.0 * GAP < right - 0.4 * w;
    const double left = fact_beside ? l.fact_panel.end().x + GAP : GAP;
    const double bottom = fact_beside ? h - GAP : l.fact_panel.position.y - GAP;
    // The floor of 1 keeps width and height positive on very small screens, where the panels would
    // leave nothing between them.
    l.close_up_area = {left, top, std::max(1.0, right - left), std::max(1.0, bottom - top)};
    return l;
}

std::string format_time_counter(double simulated_unix_time, const std::string& speed_text,
                                const std::vector<std::string>& month_names) {
    const engine::UtcDateTime d =
        engine::utc_date_time(engine::whole_unix_seconds(simulated_unix_time));
    // Years before year 0 keep their sign in front of the four padded digits.
    char year[32];
    // The sign is printed apart from the digits because padding a negative number to four would
    // count the minus as one of them: -44 gives "-0044", not "-044".
    std::snprintf(year, sizeof year, "%s%04lld", d.year < 0 ? "-" : "",
                  static_cast<long long>(d.year < 0 ? -d.year : d.year));
    // A list with fewer than twelve names, or an empty one, gives an empty month instead of
    // reading past its end.
    const std::string month = d.month >= 1 && d.month <= static_cast<int>(month_names.size())
                                  ? month_names[d.month - 1]
                                  : std::string();
    return two_digits(d.day) + " " + month + " " + year + " · " + two_digits(d.hour) + ":" +
           two_digits(d.minute) + ":" + two_digits(d.second) + " · " + speed_text;
}

GlobeGame::GlobeGame() : engine::Control("GlobeGame") {}

bool GlobeGame::set_value(const std::string& key, const engine::Variant& value) {
    // The camera settings get the first look at a key; whatever the table does not take is passed
    // on to the base control.
    if (CAMERA_TUNING.apply(settings, key, value)) return true;
    return engine::Control::set_value(key, value);
}

engine::Label* GlobeGame::label(const char* path) const {
    return dynamic_cast<engine::Label*>(find_child(path));
}

// --- Start ---------------------------------------------------------------------------------------

void GlobeGame::_ready() {
    // The order below matters. Nodes are bound before anything moves, since the orbit radii are
    // measured from the scene's own places, and styling comes before the layout, which then sets
    // its own font sizes over the general ones.
    set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    bind_scene_nodes();
    style_interface();
    clock_.initialize_timeline(engine::clock().unix_time());
    // Must come before configure_meshes, which copies each anchor's place to its mesh.
    apply_time_positions();
    configure_meshes();
    connect_buttons();
    // The connection test keeps a second run of _ready from doubling the handler. The texts are
    // also set once directly below, because the signal only tells of later changes.
    if (PelkoLocalization* loc = localization_service(get_tree());
        loc && !loc->locale_changed.is_connected_to(this))
        loc->locale_changed.connect(this, [this](const std::string&) { apply_localized_texts(); });
    apply_localized_texts();
    if (engine::Viewport* vp = get_viewport(); vp && !vp->size_changed.is_connected_to(this))
        vp->size_changed.connect(this, [this] { layout_ui(); });
    layout_ui();
    update_time_counter();
    focus_body("system");
    if (auto* music = service<MusicManager>(MusicManager::SERVICE_NAME))
        music->play_music_playlist(MusicCatalog::WORLD_DAY_PLAYLIST);
}

// Fills one entry per id. A path that finds nothing leaves an empty reference, and the code that
// uses it skips that part of the body.
void GlobeGame::bind_scene_nodes() {
    auto node3d = [this](const std::string& path) {
        return engine::WeakRef<engine::Node3D>(get_node_as<engine::Node3D>(path));
    };
    const std::string art = "SolarSystem/SystemModel/SolarSystemArt/";
    const std::string orbit = "SolarSystem/OrbitDistanceScale/";
    for (const std::string& id : BODY_IDS) {
        Body& b = bodies_[id];
        const std::string stem = node_stem(id);
        b.button = dynamic_cast<engine::Button*>(find_child(stem + "ListButton"));
        if (id == "system") continue;
        b.mesh = node3d(art + stem);
        b.display_scale = node3d("SolarSystem/PresentationScales/" + stem + "DisplayScale");
        // The Sun has an anchor but no orbit pivot or guide. The Moon's pivot hangs under Earth's
        // anchor, so it travels with Earth without any sum of positions.
        if (id == "sun") {
            b.anchor = node3d("SolarSystem/SunAnchor");
        } else if (id == "moon") {
            b.pivot = node3d(orbit + "EarthOrbitPivot/EarthSystem/MoonOrbitPivot");
            b.anchor = node3d(orbit + "EarthOrbitPivot/EarthSystem/MoonOrbitPivot/MoonSystem");
        } else {
            b.pivot = node3d(orbit + stem + "OrbitPivot");
            b.anchor = node3d(orbit + stem + "OrbitPivot/" + stem + "System");
            b.guide = node3d(orbit + "OrbitGuides/" + stem + "OrbitGuide");
            // Measured before anything moves: the ring's mean radius, else the anchor's place.
            double inner = 0.0, outer = 0.0;
            auto* ring = dynamic_cast<engine::MeshInstance3D*>(b.guide.get());
            const bool has_ring = ring && ring->ring_radii(inner, outer);
            if (has_ring && outer > inner) {
                // These keep the scene's own ring. fit_orbit_guides always works from them and not
                // from what is drawn at the moment, so repeated changes of thickness don't add up.
                // guide_drawn starts at the scene's thickness, which marks that tube as the one on
                // show.
                b.guide_inner = inner;
                b.guide_outer = outer;
                b.guide_drawn = outer - inner;
                b.guide_mesh = ring->mesh;
                b.guide_material = ring->material;
            }
            const double distance = b.anchor ? b.anchor->get_position().length() : 0.0;
            b.radius = orbit_display_radius(has_ring, inner, outer, distance);
        }
    }
    engine::Camera3D* cam = nullptr;
    // Depth-first search with its own stack. The last child pushed is taken first, so where a
    // scene holds several cameras, the one in the last branch is found first.
    std::vector<engine::Node*> stack{this};
    while (!stack.empty() && !cam) {
        engine::Node* n = stack.back();
        stack.pop_back();
        cam = dynamic_cast<engine::Camera3D*>(n);
        for (engine::Node* c : n->get_children()) stack.push_back(c);
    }
    camera_ = cam;
    if (!cam) engine::log_warning("GlobeGame: camera absente, vue fixe");
}

void GlobeGame::style_interface() {
    if (auto* root = dynamic_cast<engine::WorldRoot3D*>(find_child("SolarSystem"))) {
        // Night sky, with enough ambient light that the far side of a planet stays readable.
        root->get_world().environment.background_color = engine::Color(0.05, 0.07, 0.16, 1.0);
        root->get_world().environment.ambient_energy = 0.3;
    }
    engine::Node* ui = find_child("Interface");
    if (!ui) {
        engine::log_warning("GlobeGame: interface absente");
        return;
    }
    ui::FlatButtonLook look;
    // Visits every node below the interface, so controls added to the scene later get the same
    // look without being named here. The sizes set here are general ones: layout_ui and
    // update_body_buttons replace them for the clock, the card and the list.
    std::vector<engine::Node*> stack{ui};
    while (!stack.empty()) {
        engine::Node* n = stack.back();
        stack.pop_back();
        for (engine::Node* c : n->get_children()) stack.push_back(c);
        if (auto* b = dynamic_cast<engine::Button*>(n)) {
            ui::style_flat_button(*b, look, 17);
        } else if (auto* p = dynamic_cast<engine::PanelContainer*>(n)) {
            p->add_theme_stylebox_override(
                "panel", ui::flat_box(engine::Color(1.0, 0.96, 0.88, 0.92),
                                      engine::Color(0.55, 0.42, 0.31, 1.0), 2.0, 8.0));
        } else if (auto* l = dynamic_cast<engine::Label*>(n)) {
            l->add_theme_color_override("font_color", ui::INK);
            l->add_theme_font_size_override("font_size", l->get_name() == "FactTitle" ? 26 : 18);
        }
    }
    for (const char* name : {"PreviousFactButton", "NextFactButton"})
        if (auto* b = dynamic_cast<engine::Button*>(find_child(name))) {
            b->set_custom_minimum_size({64.0, 48.0});
            IconButtonArt::attach(*b, std::string(name) == "PreviousFactButton"
                                          ? IconButtonArt::ARROW_LEFT
                                          : IconButtonArt::ARROW_RIGHT);
        }
}

void GlobeGame::configure_meshes() {
    for (const std::string& id : BODY_IDS) {
        if (id == "system") continue;
        Body& b = bodies_[id];
        engine::Node3D* mesh = b.mesh.get();
        engine::Node3D* anchor = b.anchor.get();
        engine::Node3D* scale = b.display_scale.get();
        if (!mesh || !anchor || !scale) {
            engine::log_warning("GlobeGame: noeud manquant pour " + id);
            continue;
        }
        // The display scale is multiplied into the scale the mesh already has, so this must run
        // once only: with a source of 1 and a display scale of 2, a second run would give 4.
        const engine::Vector3 source = mesh->get_scale();
        mesh->set_global_position(anchor->get_global_position());
        const engine::Vector3 s = scale->get_scale();
        mesh->set_scale({source.x * s.x, source.y * s.y, source.z * s.z});
        // Every ball except the Sun's casts a shadow.
        if (auto* m = dynamic_cast<engine::MeshInstance3D*>(mesh)) m->cast_shadow = id != "sun";
    }
    if (auto* light = dynamic_cast<engine::Light3D*>(find_child("SunLight")))
        light->set_shadow_enabled(true);
}

void GlobeGame::connect_buttons() {
    for (const std::string& id : BODY_IDS)
        if (engine::Button* b = bodies_[id].button.get())
            b->pressed.connect(this, [this, id] { on_body_button_pressed(id); });
    // A null method marks the one button that needs an argument: it focuses "system" instead of
    // calling a handler without parameters.
    const std::pair<const char*, void (GlobeGame::*)()> handlers[] = {
        {"PreviousTimeButton", &GlobeGame::on_previous_time_pressed},
        {"NextTimeButton", &GlobeGame::on_next_time_pressed},
        {"PauseTimeButton", &GlobeGame::on_pause_time_pressed},
        {"NormalTimeButton", &GlobeGame::on_normal_time_pressed},
        {"FastTimeButton", &GlobeGame::on_fast_time_pressed},
        {"PreviousFactButton", &GlobeGame::show_previous_fact},
        {"NextFactButton", &GlobeGame::show_next_fact},
        {"BackButton", &GlobeGame::return_to_menu},
        {"WholeSystemButton", nullptr},
    };
    for (auto [name, method] : handlers) {
        auto* b = dynamic_cast<engine::Button*>(find_child(name));
        if (!b) {
            // A button missing from the scene is logged and skipped, and the rest are still
            // connected.
            engine::log_warning(std::string("GlobeGame: bouton absent: ") + name);
            continue;
        }
        if (method)
            b->pressed.connect(this, [this, method] { (this->*method)(); });
        else
            b->pressed.connect(this, [this] { focus_body("system"); });
    }
}

// --- Every frame ---------------------------------------------------------------------------------

void GlobeGame::_process(double delta) {
    // Time comes first because everything after it reads the new positions. The camera moves after
    // the bodies, and the rings and balls come last because their detail depends on where the
    // camera has just gone.
    clock_.advance(delta);
    apply_time_positions();
    follow_anchors(delta);
    update_time_counter();
    update_camera(delta);
    fit_orbit_guides();
    fit_sphere_detail();
    // Left alone the screen sleeps; it wakes when the counter's seconds turn.
    const double rate = clock_.simulated_seconds_for_frame(1.0);
    if (rate > 0.0 && std::isfinite(clock_.simulated_unix_time))
        if (engine::SceneTree* tree = get_tree()) {
            // The wait runs to the next whole simulated second. At 100.25 with a rate of 1 it is
            // 0.751 s; the extra millisecond makes sure the step lands after the turn and not just
            // before it, where the counter would still show the old second.
            const double t = clock_.simulated_unix_time;
            tree->request_step_in((std::floor(t) + 1.0 - t) / rate + 0.001);
        }
}

// Thickens a line that would be too thin on screen and lowers its alpha by the same share, so it
// doesn't look heavier. A thickness of 0.1 with alpha 0.8 and a minimum of 0.15 takes 3 steps,
// giving about 0.168 and alpha 0.476.
GuideLine fit_guide_line(double scene_thickness, double scene_alpha, double min_thickness) {
    // Written with negations so that NaN also ends here. A line already thick enough is returned
    // exactly as it came, which lets the caller recognise the scene's own tube by comparing for
    // equality.
    if (!(scene_thickness > 0.0) || !(min_thickness > scene_thickness) ||
        !std::isfinite(min_thickness))
        return {scene_thickness, scene_alpha};
    // Growing in steps of about 19 percent keeps the result the same over a range of distances, so
    // a small camera move doesn't call for a new mesh.
    const double step = std::pow(2.0, 0.25);
    const double steps = std::ceil(std::log(min_thickness / scene_thickness) / std::log(step));
    // The cap of 64 steps limits the growth to 2 to the power 16, or 65536 times.
    const double thickness = scene_thickness * std::pow(step, std::min(steps, 64.0));
    return {thickness, scene_alpha * scene_thickness / thickness};
}

namespace {

// World units one pixel spans at `distance` in front of the camera.
double pixel_at(const engine::Camera3DView& view, double distance) {
    const double height = std::max(1.0, view.viewport_size.y);
    // Dividing by 360 instead of 180 halves the angle and turns degrees into radians in one go. At
    // 90 degrees and 720 px high, one pixel at distance 10 spans about 0.028 units.
    const double half_fov = engine::clamp_safe(view.settings.fov, 1.0, 179.0) * M_PI / 360.0;
    return 2.0 * distance * std::tan(half_fov) / height;
}

}  // namespace

void GlobeGame::fit_orbit_guides() {
    engine::Camera3D* cam = camera_.get();
    if (!cam) return;
    const engine::Camera3DView view = cam->get_view();
    for (auto& [id, b] : bodies_) {
        auto* ring = dynamic_cast<engine::MeshInstance3D*>(b.guide.get());
        if (!ring || !b.guide_mesh || !b.guide_material || !(b.guide_outer > b.guide_inner))
            continue;
        const engine::Transform3D t = ring->get_global_transform();
        const engine::Vector3 scale = t.basis.get_scale();
        // The largest axis stands for the whole ring. It turns the ring's own radii into world
        // units here, and further down it turns the pixel size back into ring units.
        const double s = std::max({scale.x, scale.y, scale.z});
        if (!(s > 0.0)) continue;
        const double mean = 0.5 * (b.guide_inner + b.guide_outer);
        // The far side of the ring is where it is thinnest on screen.
        const double far = (view.transform.origin - t.origin).length() + mean * s;
        const double pixel = pixel_at(view, far);
        const GuideLine line =
            fit_guide_line(b.guide_outer - b.guide_inner, b.guide_material->albedo_color.a,
                           GUIDE_MIN_PIXELS * pixel / s);
        // Near its planet the ring would cut through the ball with a jagged edge: it fades
        // out as the camera comes close, in sixteenths so that a still camera changes nothing.
        double fade = 1.0;
        // The fade starts at three times the body's default distance and ends at six. For Earth,
        // 30 or nearer hides the ring, 45 gives 0.5, and 60 or more shows it in full.
        if (const engine::Node3D* planet = b.anchor.get()) {
            const double near = 3.0 * default_body_distance(id);
            const double d = (view.transform.origin - planet->get_global_position()).length();
            fade = std::round(engine::clamp_safe((d - near) / near, 0.0, 1.0) * 16.0) / 16.0;
        }
        // Exact comparison works because both values move in steps. Most frames end here, without
        // a new mesh or material.
        if (line.thickness == b.guide_drawn && fade == b.guide_fade) continue;
        const bool new_tube = line.thickness != b.guide_drawn;
        b.guide_drawn = line.thickness;
        b.guide_fade = fade;
        ring->set_visible(fade > 0.0);
        // Back at the scene's thickness the scene's own mesh is used again, not a rebuilt copy of
        // it.
        if (new_tube && line.thickness == b.guide_outer - b.guide_inner) {
            ring->mesh = b.guide_mesh;
        } else if (new_tube) {
            // The tube grows equally inwards and outwards from the mean radius, so the drawn orbit
            // stays where the planet runs.
            engine::TorusMeshSettings torus;
            torus.inner_radius = mean - 0.5 * line.thickness;
            torus.outer_radius = mean + 0.5 * line.thickness;
            torus.rings = int(ring->mesh_settings.get("rings").as_real(torus.rings));
            torus.ring_segments =
                int(ring->mesh_settings.get("ring_segments").as_real(torus.ring_segments));
            ring->mesh = std::make_shared<const engine::MeshData>(engine::make_torus_mesh(torus));
        }
        const double alpha = line.alpha * fade;
        if (alpha == b.guide_material->albedo_color.a) {
            ring->material = b.guide_material;
        } else {
            // A copy is needed: the next frame reads the base alpha from guide_material, so
            // changing that one in place would fade the ring a little more each time.
            auto material = std::make_shared<engine::Material3D>(*b.guide_material);
            material->albedo_color.a = alpha;
            ring->material = std::move(material);
        }
    }
}

int sphere_sides_for(double pixel_radius, int full_sides) {
    // A circle of n sides strays from the round by r(1 - cos(pi / n)), about r pi^2 / (2 n^2):
    // kept under a third of a pixel.
    constexpr double MOST_STRAY_PIXELS = 0.35;
    // Zero, negative and NaN sizes can't be judged, so the scene's full detail is kept.
    if (!(pixel_radius > 0.0) || !std::isfinite(pixel_radius)) return full_sides;
    const double needed = M_PI * std::sqrt(pixel_radius / (2.0 * MOST_STRAY_PIXELS));
    for (int sides : {12, 16, 24, 32})
        if (sides < full_sides && needed <= sides) return sides;
    return full_sides;
}

void GlobeGame::fit_sphere_detail() {
    engine::Camera3D* cam = camera_.get();
    if (!cam) return;
    const engine::Camera3DView view = cam->get_view();
    for (auto& [id, b] : bodies_) {
        auto* m = dynamic_cast<engine::MeshInstance3D*>(b.mesh.get());
        if (!m || !m->mesh) continue;
        // Runs until the body's sphere has been recorded, which must happen before the first swap,
        // while the mesh is still the scene's. Bodies whose mesh is not of type "sphere" are
        // passed over every frame.
        if (!b.sphere_mesh) {
            if (m->mesh_settings.get("type").as_string() != "sphere") continue;
            b.sphere_mesh = m->mesh;
            // Supplies the engine's default for any setting the scene does not give.
            const engine::SphereMeshSettings plain;
            b.sphere.radius = m->mesh_settings.get("radius").as_real(plain.radius);
            b.sphere.height = m->mesh_settings.get("height").as_real(plain.height);
            b.sphere.radial_segments =
                int(m->mesh_settings.get("radial_segments").as_real(plain.radial_segments));
            b.sphere.rings = int(m->mesh_settings.get("rings").as_real(plain.rings));
            b.sides_drawn = b.sphere.radial_segments;
            b.sphere_drawn = b.sphere_mesh;
        }
        // Something else gave the body another mesh: it is left as it is.
        if (m->mesh != b.sphere_drawn) continue;
        const engine::Transform3D t = m->get_global_transform();
        const engine::Vector3 scale = t.basis.get_scale();
        // The larger of radius and half height, times the largest scale, is the farthest the ball
        // reaches in any direction, so a stretched ball is judged by its widest side.
        const double r = std::max(b.sphere.radius, 0.5 * b.sphere.height) *
                         std::max({scale.x, scale.y, scale.z});
        const double distance = (view.transform.origin - t.origin).length();
        // With the camera inside the ball the projected size has no meaning, so the view height
        // stands in. At 720 px that asks for about 101 sides and so gives full detail.
        const double pixel_radius =
            distance > r ? r / pixel_at(view, distance) : view.viewport_size.y;
        const int sides = sphere_sides_for(pixel_radius, b.sphere.radial_segments);
        if (sides == b.sides_drawn) continue;
        b.sides_drawn = sides;
        if (sides >= b.sphere.radial_segments) {
            m->mesh = b.sphere_drawn = b.sphere_mesh;
            continue;
        }
        // A reference into the body's own store: the assignment below fills the entry, so each
        // side count is built once and then reused as the camera moves back and forth.
        std::shared_ptr<const engine::MeshData>& lighter = b.lighter_spheres[sides];
        if (!lighter) {
            engine::SphereMeshSettings s = b.sphere;
            // The ring count follows this one: a scene ball of 64 sides and 32 rings drawn with 16
            // sides gets 8 rings, and never fewer than 2.
            s.radial_segments = sides;
            // Rings in the same share as the scene's.
            s.rings = std::max(2, int(std::lround(double(b.sphere.rings) * sides /
                                                  std::max(3, b.sphere.radial_segments))));
            lighter = std::make_shared<const engine::MeshData>(engine::make_sphere_mesh(s));
        }
        m->mesh = b.sphere_drawn = lighter;
    }
}

void GlobeGame::set_simulated_time(double unix_time) {
    // The new time is shown at once in the bodies and the counter. The camera is not moved here;
    // it catches up in the following frames.
    clock_.simulated_unix_time = unix_time;
    apply_time_positions();
    follow_anchors(0.0);
    update_time_counter();
}

void GlobeGame::apply_time_positions() {
    const double days = clock_.days_since_epoch();
    for (const PlanetaryElements& p : PLANETARY_ELEMENTS) {
        Body& b = bodies_[std::string(p.id)];
        engine::Node3D* pivot = b.pivot.get();
        engine::Node3D* anchor = b.anchor.get();
        if (!pivot || !anchor) continue;
        // Drops any turn or scale the scene gave the pivot and keeps its place, so the anchor
        // position set next is measured along the parent's axes.
        pivot->set_transform(engine::Transform3D::from_origin(pivot->get_position()));
        anchor->set_position(planet_anchor_position(p.id, days, b.radius));
    }
    // Only the offset from Earth is set. Without both pivot and anchor the Moon stays where the
    // scene put it.
    Body& moon = bodies_["moon"];
    if (engine::Node3D* pivot = moon.pivot.get(); pivot && moon.anchor.get()) {
        pivot->set_transform(engine::Transform3D::from_origin(pivot->get_position()));
        moon.anchor->set_position(moon_anchor_position(days));
    }
}

void GlobeGame::follow_anchors(double delta) {
    // The spin runs on simulated time, so it stops with the clock and speeds up with it. A delta
    // of 0 moves the meshes to their anchors without turning them.
    const double seconds = clock_.simulated_seconds_for_frame(delta);
    for (const std::string& id : BODY_IDS) {
        // The Sun was put on its anchor in configure_meshes and neither moves nor spins after
        // that.
        if (id == "system" || id == "sun") continue;
        Body& b = bodies_[id];
        engine::Node3D* mesh = b.mesh.get();
        engine::Node3D* anchor = b.anchor.get();
        if (!mesh || !anchor) continue;
        // Meshes and anchors sit in different branches of the scene, so a mesh does not move with
        // its anchor by itself and the world position is copied.
        mesh->set_global_position(anchor->get_global_position());
        if (id == "moon") continue;
        const double angle = axial_rotation_angle(id, seconds);
        if (angle != 0.0) mesh->rotate_y(angle);  // about the parent's vertical
    }
}

double GlobeGame::display_radius(const std::string& planet_id) const {
    // Uses find and not the index operator, which would add an empty body for an unknown id and
    // could not be called on a const object. Unknown ids give 0.
    auto it = bodies_.find(planet_id);
    return it == bodies_.end() ? 0.0 : it->second.radius;
}

bool GlobeGame::globe_model_ready() const {
    auto it = bodies_.find("earth");
    return it != bodies_.end() && it->second.mesh.get() && it->second.anchor.get();
}

// --- Camera --------------------------------------------------------------------------------------

void GlobeGame::update_camera(double delta) {
    engine::Camera3D* cam = camera_.get();
    if (!cam) return;
    const bool system = focused_body_ == "system";
    engine::Vector3 target;
    if (!system)
        if (engine::Node3D* a = bodies_[focused_body_].anchor.get())
            target = a->get_global_position();
    // The whole-system view and the close-up keep separate angles and distances, so coming back to
    // the system finds the view as it was left.
    const double yaw = system ? free_yaw_ : focused_yaw_;
    const double pitch = system ? free_pitch_ : focused_pitch_;
    const double distance = system ? free_distance_ : focused_distance_ * close_up_fit_;
    // Unit direction from the target to the camera. Yaw 0 and pitch 0 lie on the positive z axis;
    // the close-up's starting pitch of 0.16 raises the camera by about 0.16 of its distance.
    const engine::Vector3 dir{std::cos(pitch) * std::sin(yaw), std::sin(pitch),
                              std::cos(pitch) * std::cos(yaw)};
    const engine::Vector3 wanted = target + dir * distance;
    // The share of the remaining way covered in this frame. The cap of 1 stops a long frame from
    // carrying the camera past its goal, and a delta of 0 leaves it in place.
    const double share = std::min(1.0, std::max(0.0, delta) * CAMERA_FOLLOW_SPEED);
    const engine::Vector3 from = cam->get_global_position();
    const engine::Vector3 at = from + (wanted - from) * share;
    cam->set_global_position(at);
    // Aimed straight at the target first, because the right and up directions used further down
    // are read from this pose. For the whole system this aim is final.
    cam->look_at(target, {0, 1, 0});
    if (system || !(view_size_.x > 0.0 && view_size_.y > 0.0)) return;
    // The body sits in the middle of the open sky between the panels, not under them: the
    // camera looks that much beside it.
    const engine::Rect2& area = layout_.close_up_area;
    // Centre of the open sky in screen units from -1 to 1, with y turned to point up. An area of
    // 528 by 522 at (468, 186) on a 1280 by 720 view gives about 0.14 and -0.24: a little right of
    // the middle and below it.
    const double cx = (area.position.x + 0.5 * area.size.x) / view_size_.x * 2.0 - 1.0;
    const double cy = 1.0 - (area.position.y + 0.5 * area.size.y) / view_size_.y * 2.0;
    const double tan_half =
        std::tan(engine::clamp_safe(cam->settings.fov, 1.0, 179.0) * M_PI / 360.0);
    // Half the view's height at the target is d times tan_half, and its half width is that times
    // the aspect. These turn the screen offsets into world lengths.
    const double d = (target - at).length();
    const engine::Basis basis = cam->get_global_transform().basis;
    const engine::Vector3 right = basis.get_column(0).normalized(),
                          up = basis.get_column(1).normalized();
    const double aspect = view_size_.x / view_size_.y;
    // The signs are reversed on purpose: to bring the body to the right on screen the camera must
    // look to its left, and to bring it down the camera must look above it.
    cam->look_at(target - right * (cx * d * tan_half * aspect) - up * (cy * d * tan_half),
                 {0, 1, 0});
}

// The result is a world length that includes the meshes' scale, or 0 when the body or its mesh is
// missing. It goes through every vertex, so it is called on a change of focus or layout and not in
// each frame.
double GlobeGame::body_extent(const std::string& id) const {
    auto it = bodies_.find(id);
    if (it == bodies_.end() || !it->second.mesh.get()) return 0.0;
    const engine::Node3D* mesh = it->second.mesh.get();
    const engine::Vector3 centre = mesh->get_global_position();
    // The body's own mesh and what it carries (Saturn's ring), as spheres round the centre.
    double extent = 0.0;
    std::vector<const engine::Node*> stack{mesh};
    while (!stack.empty()) {
        const engine::Node* n = stack.back();
        stack.pop_back();
        for (const engine::Node* c : n->get_children()) stack.push_back(c);
        const auto* m = dynamic_cast<const engine::MeshInstance3D*>(n);
        if (!m || !m->mesh) continue;
        const engine::Transform3D t = m->get_global_transform();
        for (const engine::Vector3& p : m->mesh->positions)
            extent = std::max(extent, (t.xform(p) - centre).length());
    }
    return extent;
}

void GlobeGame::fit_close_up() {
    // Reset first, so that each early return below leaves the body's plain distance and not a
    // factor left over from the last body.
    close_up_fit_ = 1.0;
    const engine::Camera3D* cam = camera_.get();
    if (!cam || focused_body_ == "system" || !(view_size_.y > 0.0)) return;
    const double extent = body_extent(focused_body_);
    const engine::Rect2& area = layout_.close_up_area;
    // Half the open sky's shorter side, less a margin, is as far as the body may reach.
    const double reach = 0.45 * std::min(area.size.x, area.size.y);
    if (!(extent > 0.0) || !(reach > 0.0)) return;
    const double tan_half =
        std::tan(engine::clamp_safe(cam->settings.fov, 1.0, 179.0) * M_PI / 360.0);
    // Turns the allowed reach in pixels into an angle from the line of sight. With a reach of 235
    // px, a view 720 high and a field of view of 60 degrees it is about 0.36 radians.
    const double angle = std::atan(reach / (0.5 * view_size_.y) * tan_half);
    // The sine, not the tangent, because the outline of a ball is where the line of sight touches
    // it. With that angle an extent of 6 needs a distance of about 17.
    const double needed = extent / std::sin(angle);
    // Never below 1, so the fit moves the camera back for a large body but not closer for a small
    // one. Needing 17 against a default of 10 gives 1.7. The factor is applied on top of the
    // user's zoom, so zooming still works as before.
    close_up_fit_ = std::max(1.0, needed / default_body_distance(focused_body_));
}

void GlobeGame::turn_camera(engine::Vector2 motion) {
    if (focused_body_ == "system") {
        free_yaw_ -= motion.x * settings.camera_drag_sensitivity;
        // Both views stop short of a quarter turn (about 1.57), where the camera would look along
        // the up direction and look_at could no longer tell which way is up. The whole-system view
        // also stops just below the orbit plane, at -0.12.
        free_pitch_ = engine::clamp_safe(
            free_pitch_ - motion.y * settings.camera_vertical_sensitivity, -0.12, 1.15);
    } else {
        focused_yaw_ -= motion.x * settings.camera_drag_sensitivity;
        focused_pitch_ = engine::clamp_safe(
            focused_pitch_ - motion.y * settings.camera_vertical_sensitivity, -1.25, 1.25);
    }
}

void GlobeGame::zoom_by_factor(double factor) {
    if (!std::isfinite(factor)) return;
    // The floor keeps a zero or negative factor from dividing by zero or turning the distance
    // negative.
    const double k = std::max(0.01, factor);
    if (focused_body_ == "system")
        free_distance_ /= k;
    else
        focused_distance_ /= k;
    // Adding nothing still runs the limits, so the distance just divided is brought back into
    // range by the same code as the wheel's.
    zoom_by_amount(0.0);
}

void GlobeGame::zoom_by_amount(double amount) {
    // An infinite or NaN amount is dropped here, before it can reach the stored distance.
    if (!std::isfinite(amount)) return;
    if (focused_body_ == "system") {
        free_distance_ = engine::clamp_safe(free_distance_ + amount, FREE_CAMERA_MIN_DISTANCE,
                                            FREE_CAMERA_MAX_DISTANCE);
        return;
    }
    // Limits are shares of the body's own distance, so small and large bodies zoom over similar
    // ranges on screen. For Earth, ratios of 0.5 and 2 would allow 5 to 20.
    const double base = default_body_distance(focused_body_);
    focused_distance_ =
        engine::clamp_safe(focused_distance_ + amount, base * settings.focused_zoom_minimum_ratio,
                           base * settings.focused_zoom_maximum_ratio);
}

void GlobeGame::_unhandled_input(const engine::InputEvent& event) {
    engine::Viewport* vp = get_viewport();
    auto handled = [vp] {
        if (vp) vp->set_input_as_handled();
    };
    using Kind = engine::InputEvent::Kind;
    switch (event.kind()) {
        case Kind::Key:
        case Kind::Action:
            if (event.is_action_pressed("ui_cancel")) {
                // Marked as handled before leaving, while this scene still has its viewport to
                // hand.
                handled();
                return_to_menu();
            }
            return;
        case Kind::ScreenTouch: {
            const auto& t = static_cast<const engine::InputEventScreenTouch&>(event);
            // Fingers are kept in the order they touched down. A repeated press of a known finger
            // adds nothing, and a lift of an unknown one removes nothing.
            auto it = std::find_if(touch_points_.begin(), touch_points_.end(),
                                   [&](const auto& p) { return p.first == t.index; });
            if (t.pressed && it == touch_points_.end())
                touch_points_.emplace_back(t.index, t.pos);
            else if (!t.pressed && it != touch_points_.end())
                touch_points_.erase(it);
            // Any change in the fingers makes the old spacing useless. With -1 the next drag only
            // records a new one, so the view doesn't jump when a finger is added or lifted.
            last_pinch_distance_ = -1.0;
            handled();
            return;
        }
        case Kind::ScreenDrag: {
            const auto& d = static_cast<const engine::InputEventScreenDrag&>(event);
            for (auto& p : touch_points_)
                if (p.first == d.index) p.second = d.pos;
            // The first two fingers in the list decide the zoom and further ones are ignored. A
            // spacing that goes from 200 to 220 zooms in by 1.1; the stored spacing is then
            // renewed, so each drag counts only its own change.
            if (touch_points_.size() >= 2) {
                const double distance =
                    (touch_points_[0].second - touch_points_[1].second).length();
                if (distance > 0.0 && last_pinch_distance_ > 0.0)
                    zoom_by_factor(distance / last_pinch_distance_);
                last_pinch_distance_ = distance;
            } else {
                // Clearing the spacing here keeps a later pinch from being measured against an old
                // one.
                last_pinch_distance_ = -1.0;
                turn_camera(d.relative);
            }
            handled();
            return;
        }
        case Kind::MouseMotion: {
            const auto& m = static_cast<const engine::InputEventMouseMotion&>(event);
            if (m.button_mask & engine::MouseMaskLeft) {
                turn_camera(m.relative);
                handled();
            }
            return;
        }
        case Kind::Magnify:
            // A touchscreen pinch also arrives as finger drags, which zoom already.
            if (touch_points_.size() < 2)
                zoom_by_factor(static_cast<const engine::InputEventMagnifyGesture&>(event).factor);
            handled();
            return;
        case Kind::MouseButton: {
            const auto& b = static_cast<const engine::InputEventMouseButton&>(event);
            if (!b.pressed) return;
            if (b.button == engine::MouseButton::WheelUp) {
                // A negative amount brings the camera closer. The step is in world units, the same
                // for every body: for the Moon, which starts at 4.5, one notch already reaches the
                // nearest limit.
                zoom_by_amount(-7.0);
                handled();
            } else if (b.button == engine::MouseButton::WheelDown) {
                zoom_by_amount(7.0);
                handled();
            }
            return;
        }
    }
}

// --- Focus and facts -----------------------------------------------------------------------------

void GlobeGame::on_body_button_pressed(const std::string& body_id) {
    focus_body(body_id);
}

void GlobeGame::focus_body(const std::string& id) {
    if (std::find(BODY_IDS.begin(), BODY_IDS.end(), id) == BODY_IDS.end()) return;
    // Angles and distance start anew only for a different body. Pressing the button of the body
    // already in view keeps the user's turn and zoom, and "system" keeps its own free view.
    if (id != focused_body_ && id != "system") {
        focused_yaw_ = 0.0;
        focused_pitch_ = 0.16;
        focused_distance_ = default_body_distance(id);
    }
    // Must be set before the calls below, since the fit and the button marks both read it.
    focused_body_ = id;
    // The card tells of what the camera shows, and the list marks the same: the whole
    // system has a card of its own.
    show_fact(id);
    fit_close_up();
    update_body_buttons();
}

void GlobeGame::show_fact(const std::string& id) {
    if (id != "system" && std::find(FACT_IDS.begin(), FACT_IDS.end(), id) == FACT_IDS.end()) return;
    // Stored before the texts are set, because fact_navigation_text reads it for the place and the
    // name.
    active_fact_ = id;
    const std::string key = "globe.fact." + id;
    if (engine::Label* title = label("FactTitle"))
        title->set_text(loc_text(get_tree(), key + ".title", capitalised(id)));
    if (engine::Label* body = label("FactBody"))
        body->set_text(loc_text(get_tree(), key + ".body", ""));
    if (engine::Label* nav = label("FactNavigationLabel")) nav->set_text(fact_navigation_text());
}

std::string GlobeGame::fact_navigation_text() const {
    if (active_fact_ == "system")
        return loc_text(get_tree(), "globe.body.system", "Système solaire");
    auto it = std::find(FACT_IDS.begin(), FACT_IDS.end(), active_fact_);
    // Counted from 1 for the reader: the Moon is the fifth entry and shows "5 / 10". "system" has
    // returned above, as it has no place in the list.
    const size_t place = static_cast<size_t>(it - FACT_IDS.begin()) + 1;
    return std::to_string(place) + " / " + std::to_string(FACT_IDS.size()) + " · " +
           loc_text(get_tree(), "globe.fact." + active_fact_ + ".button",
                    capitalised(active_fact_));
}

// From the whole system's card the arrows lead to the Sun and to Neptune.
void GlobeGame::show_previous_fact() {
    auto it = std::find(FACT_IDS.begin(), FACT_IDS.end(), active_fact_);
    // From "system" the start is place 0, so one step back wraps round to place 9.
    const size_t i = it == FACT_IDS.end() ? 0 : static_cast<size_t>(it - FACT_IDS.begin());
    // The list size is added before taking 1 away because the index is unsigned and 0 - 1 would
    // wrap to a huge number. Going through focus_body takes the camera along with the card.
    focus_body(FACT_IDS[(i + FACT_IDS.size() - 1) % FACT_IDS.size()]);
}

void GlobeGame::show_next_fact() {
    auto it = std::find(FACT_IDS.begin(), FACT_IDS.end(), active_fact_);
    // From "system" the start is the last place, so one step on gives 0, the first entry.
    const size_t i =
        it == FACT_IDS.end() ? FACT_IDS.size() - 1 : static_cast<size_t>(it - FACT_IDS.begin());
    focus_body(FACT_IDS[(i + 1) % FACT_IDS.size()]);
}

void GlobeGame::update_body_buttons() {
    for (const std::string& id : BODY_IDS) {
        engine::Button* b = bodies_[id].button.get();
        if (!b) continue;
        const bool on = id == focused_body_;
        // White leaves the button's colours as they are, so it undoes an earlier mark.
        b->set_modulate(on ? engine::Color(1.0, 0.92, 0.72, 1.0) : engine::Color(1, 1, 1, 1));
        b->add_theme_font_size_override("font_size", on ? 19 : 17);
    }
    if (auto* whole = dynamic_cast<engine::Button*>(find_child("WholeSystemButton")))
        whole->set_modulate(focused_body_ == "system" ? engine::Color(1.0, 0.92, 0.72, 1.0)
                                                      : engine::Color(1, 1, 1, 1));
}

// --- Clock buttons -------------------------------------------------------------------------------

void GlobeGame::on_previous_time_pressed() {
    clock_.previous_time();
    apply_time_positions();
    // A delta of 0 carries the meshes to the new places at once without adding spin for the days
    // skipped.
    follow_anchors(0.0);
    update_time_counter();
}

void GlobeGame::on_next_time_pressed() {
    clock_.next_time();
    apply_time_positions();
    follow_anchors(0.0);
    update_time_counter();
}

void GlobeGame::on_pause_time_pressed() {
    // Pausing and changing speed leave the date alone, so only the counter, which also names the
    // speed, needs a refresh.
    clock_.pause_time();
    update_time_counter();
}

void GlobeGame::on_normal_time_pressed() {
    clock_.normal_time();
    update_time_counter();
}

void GlobeGame::on_fast_time_pressed() {
    clock_.fast_time();
    update_time_counter();
}

std::string GlobeGame::speed_text() const {
    // Tested first, so a stopped clock reads as paused whatever the multiplier holds.
    if (clock_.timeline_days_per_second == 0.0)
        return loc_text(get_tree(), "globe.time.pause", "Pause");
    if (clock_.accelerated_speed_multiplier == 0)
        return loc_text(get_tree(), "globe.time.normal", "Vitesse normale");
    return fill_placeholder(loc_text(get_tree(), "globe.time.fast_status", "Vitesse ×{speed}"),
                            "speed", std::to_string(clock_.accelerated_speed_multiplier));
}

std::string GlobeGame::time_counter_text() const {
    std::vector<std::string> months;
    // The names are looked up on every call, so the counter follows a change of language without
    // any stored list to renew.
    for (size_t i = 0; i < 12; ++i)
        months.push_back(
            loc_text(get_tree(), std::string("globe.month.") + MONTH_KEYS[i], MONTH_FALLBACKS[i]));
    return format_time_counter(clock_.simulated_unix_time, speed_text(), months);
}

void GlobeGame::update_time_counter() {
    if (engine::Label* counter = label("TimeCounterLabel")) counter->set_text(time_counter_text());
}

// --- Texts and layout ----------------------------------------------------------------------------

void GlobeGame::apply_localized_texts() {
    auto set = [this](const char* name, const std::string& text) {
        if (auto* b = dynamic_cast<engine::Button*>(find_child(name))) b->set_text(text);
    };
    // With a navigation context the button names the place it will return to; without one it falls
    // back to the menu text, which matches what return_to_menu does in that case.
    auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME);
    set("BackButton",
        nav ? nav->return_button_text() : loc_text(get_tree(), "common.menu", "Menu"));
    set("PauseTimeButton", loc_text(get_tree(), "globe.time.pause", "Pause"));
    set("PreviousTimeButton", loc_text(get_tree(), "globe.time.previous", "− 30 j"));
    set("NextTimeButton", loc_text(get_tree(), "globe.time.next", "+ 30 j"));
    set("NormalTimeButton", "▶");
    set("FastTimeButton", loc_text(get_tree(), "globe.time.fast", "×30"));
    set("WholeSystemButton", loc_text(get_tree(), "globe.body.system", "Système solaire"));
    if (auto* b = dynamic_cast<engine::Button*>(find_child("NormalTimeButton")))
        b->set_tooltip_text(loc_text(get_tree(), "globe.time.normal", "Vitesse normale"));
    if (auto* b = dynamic_cast<engine::Button*>(find_child("FastTimeButton")))
        b->set_tooltip_text(
            loc_text(get_tree(), "globe.time.accelerate", "Ajouter ×30 à la vitesse"));
    if (engine::Label* title = label("BodyListTitle"))
        title->set_text(loc_text(get_tree(), "globe.bodies.title", "Les astres"));
    for (const std::string& id : BODY_IDS)
        if (engine::Button* b = bodies_[id].button.get())
            b->set_text(loc_text(get_tree(), "globe.body." + id, capitalised(id)));
    update_body_buttons();
    // Shows the same card again in the new language. It calls show_fact and not focus_body because
    // neither the camera nor the chosen body should change.
    show_fact(active_fact_);
    update_time_counter();
}

void GlobeGame::layout_ui() {
    engine::Vector2 size = get_viewport() ? get_viewport()->get_visible_rect().size : get_size();
    // A size that is not yet known is ignored, so the last good layout stays and the camera sums
    // are not given a zero to divide by.
    if (size.x <= 0.0 || size.y <= 0.0) return;
    layout_ = globe_layout(size);
    view_size_ = size;
    // Needs the layout and view size stored just above: a turned screen changes the open sky, and
    // with it how far back the camera must stand.
    fit_close_up();
    auto place = [this](const char* name, const engine::Rect2& r, bool visible = true) {
        auto* c = dynamic_cast<engine::Control*>(find_child(name));
        if (!c) return;
        // With all anchors at the top left corner, the four offsets that follow are plain pixel
        // positions. Under other anchors the same numbers would be measured from other edges.
        c->set_anchors_preset(engine::LayoutPreset::TopLeft);
        c->set_offset(engine::SideLeft, r.position.x);
        c->set_offset(engine::SideTop, r.position.y);
        c->set_offset(engine::SideRight, r.position.x + r.size.x);
        c->set_offset(engine::SideBottom, r.position.y + r.size.y);
        c->set_visible(visible);
    };
    place("TimePanel", layout_.time_panel);
    place("BackButton", layout_.back_button);
    place("BodyListPanel", layout_.body_list, layout_.body_list_visible);
    place("FactPanel", layout_.fact_panel);
    place("WholeSystemButton", layout_.system_button, layout_.system_button_visible);
    for (const char* name : {"PreviousTimeButton", "PauseTimeButton", "NormalTimeButton",
                             "FastTimeButton", "NextTimeButton"})
        if (auto* b = dynamic_cast<engine::Button*>(find_child(name))) {
            b->set_custom_minimum_size({0.0, 48.0});
            b->add_theme_font_size_override("font_size", layout_.narrow_time_panel ? 14 : 16);
        }
    for (const std::string& id : BODY_IDS)
        if (engine::Button* b = bodies_[id].button.get()) b->set_custom_minimum_size({0.0, 48.0});
    // A tablet held upright is read from further away.
    for (const char* name : {"FactBody", "FactNavigationLabel", "TimeCounterLabel"})
        if (engine::Label* l = label(name))
            l->add_theme_font_size_override("font_size", layout_.tall ? 22 : 18);
    if (engine::Label* title = label("FactTitle"))
        title->add_theme_font_size_override("font_size", layout_.tall ? 30 : 26);
    // The narrow panel is taller, 122 against 96, which leaves room for the counter to wrap onto a
    // second line.
    if (engine::Label* counter = label("TimeCounterLabel"))
        counter->set_autowrap_mode(layout_.narrow_time_panel ? engine::TextWrap::Word
                                                             : engine::TextWrap::None);
    if (auto* row = dynamic_cast<engine::BoxContainer*>(find_child("TimeControls")))
        row->add_theme_constant_override("separation", layout_.narrow_time_panel ? 4 : 6);
}

void GlobeGame::return_to_menu() {
    if (auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME)) {
        // The title screen is handed over as an argument to the context, which takes charge of the
        // return from here; the steps below serve a scene running without that service.
        nav->return_to_origin(scene_paths::TITLE_SCREEN);
        return;
    }
    engine::SceneTree* tree = get_tree();
    if (!tree) return;
    // Checked before the change so that a missing file leaves the player in this scene, with an
    // error in the log.
    if (!engine::ResourceLoader::exists(scene_paths::TITLE_SCREEN)) {
        engine::log_error(std::string("GlobeGame: scene introuvable: ") +
                          scene_paths::TITLE_SCREEN);
        return;
    }
    tree->change_scene_to_file(scene_paths::TITLE_SCREEN);
}

}  // namespace pelko::globe
