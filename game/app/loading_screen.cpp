/*
 * Covers the wait while a target scene loads, then switches to it. On ready it reads the pending
 * request from the navigation service, styles the panel and asks the backend for a background
 * load, which _process polls each frame. If that load is refused or fails, one synchronous attempt
 * follows once the minimum display time has passed. Every route ends in open_loaded_scene or in
 * fail, which shows an apology and returns to the fallback scene after a delay. The failed,
 * request_started and synchronous_fallback flags decide which step a frame takes.
 */
#include "game/app/loading_screen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/gui/containers.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_tree.h"
#include "engine/text/font_library.h"
#include "game/app/scene_load_backend.h"
#include "game/core/loc_text.h"
#include "game/core/navigation_context.h"
#include "game/drawing/coloring_files.h"
#include "game/ui/picture_rect.h"
#include "game/ui/ui_style.h"

namespace pelko {

using engine::Color;

LoadingScreen::LoadingScreen() : engine::Control("LoadingScreen") {}

namespace {
// The panel's content width on a wide screen, and its side margins there.
constexpr double PANEL_WIDTH = 460.0;
constexpr double PANEL_MARGIN = 40.0;
// Only the settings listed here can be set by key through this table; failure_return_delay is not
// among them.
const engine::FieldTable<LoadingScreenSettings> LOADING_TUNING{
    "LoadingScreen",
    {{"min_visible_time", &LoadingScreenSettings::min_visible_time},
     {"background_load_limit", &LoadingScreenSettings::background_load_limit}}};
}  // namespace

bool LoadingScreen::set_value(const std::string& key, const engine::Variant& value) {
    if (LOADING_TUNING.apply(settings, key, value)) return true;
    return engine::Control::set_value(key, value);
}

// On return panel_, title_ and bar_ are all set, which apply_style relies on when it uses them
// unchecked.
void LoadingScreen::ensure_required_nodes() {
    panel_ = get_node_as<engine::Control>("Center/Panel");
    title_ = get_node_as<engine::Label>("Center/Panel/Margin/Content/TitleLabel");
    bar_ = get_node_as<engine::ProgressBar>("Center/Panel/Margin/Content/ProgressBar");
    if (panel_ && title_ && bar_) return;
    // A scene that lacks a required node still loads its target; the missing parts are built.
    engine::log_warning("LoadingScreen: noeuds requis absents, panneau construit par defaut");
    // Missing parts are built from the outside in, since each one is the parent of the next.
    // Containers already in the scene are reused, so a scene lacking only the bar gains just that
    // bar.
    auto* center = dynamic_cast<engine::Control*>(get_node("Center"));
    if (!center) {
        center = add_new_child<engine::CenterContainer>("Center");
        center->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    }
    if (!panel_) panel_ = center->add_new_child<engine::PanelContainer>("Panel");
    auto* margin = dynamic_cast<engine::Control*>(panel_->get_node("Margin"));
    if (!margin) margin = panel_->add_new_child<engine::MarginContainer>("Margin");
    auto* content = dynamic_cast<engine::Control*>(margin->get_node("Content"));
    if (!content) content = margin->add_new_child<engine::VBoxContainer>("Content");
    if (!title_) title_ = content->add_new_child<engine::Label>("TitleLabel");
    if (!bar_) bar_ = content->add_new_child<engine::ProgressBar>("ProgressBar");
}

void LoadingScreen::_ready() {
    set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    set_mouse_filter(engine::MouseFilter::Stop);
    ensure_required_nodes();
    // Must come before the three calls below: the title needs the label, the picture its path and
    // the load its target.
    read_pending_load();
    apply_style();
    load_picture();
    begin_loading();
}

void LoadingScreen::read_pending_load() {
    // Without the service the path and label members keep the values they already hold.
    if (auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME)) {
        const engine::Dictionary load = nav->consume_pending_scene_load();
        target_scene_path = engine::trim(load.get("path").as_string());
        const std::string label = engine::trim(load.get("label").as_string(loading_label_text));
        loading_label_text = label;
        loading_background_path = engine::trim(load.get("background_path").as_string());
    }
    // An empty label, or the plain French default, is replaced by the translated text; any other
    // label is shown as it was sent.
    if (loading_label_text.empty() || loading_label_text == "Chargement")
        loading_label_text = loc_text(get_tree(), "common.loading", "Chargement");
}

void LoadingScreen::apply_style() {
    auto box =
        ui::flat_box(Color(0.16, 0.1, 0.06, 0.72), Color(1.0, 0.93, 0.8, 0.55), 1.0, 8.0, 0.0);
    box->shadow_size = 16.0;
    box->shadow_color = Color(0, 0, 0, 0.25);
    panel_->add_theme_stylebox_override("panel", box);
    title_->add_theme_color_override("font_color", Color(1, 1, 1, 1));
    title_->add_theme_font_size_override("font_size", 34);
    title_->add_theme_font_override("font", engine::FontLibrary::bold_font());
    bar_->add_theme_stylebox_override(
        "background",
        ui::flat_box(Color(1.0, 0.96, 0.88, 0.9), Color(1, 1, 1, 0.6), 1.0, 8.0, 0.0));
    bar_->add_theme_stylebox_override(
        "fill", ui::flat_box(Color::html("#ffb347"), Color(0, 0, 0, 0), 0.0, 8.0, 0.0));
    bar_->set_min(0.0);
    bar_->set_max(100.0);
    bar_->set_step(0.0);
    bar_->set_show_percentage(false);
    title_->set_horizontal_alignment(engine::HAlign::Center);
    // Sizes the scene leaves open follow the window, so a phone's panel stays on the screen.
    fit_title_ = title_->get_custom_minimum_size() == engine::Vector2();
    // Both flags must be read before fit_panel writes minimum sizes, because afterwards a size the
    // scene left open looks the same as one it chose.
    fit_bar_ = bar_->get_custom_minimum_size() == engine::Vector2();
    if (fit_title_) title_->set_autowrap_mode(engine::TextWrap::Word);
    fit_panel();
    title_->set_text(title_text());
}

void LoadingScreen::fit_panel() {
    if (!title_ || !bar_ || !panel_) return;
    // A width of zero is treated as 1280, so the panel gets its wide form before the screen has a
    // size.
    const double w = get_size().x > 0.0 ? get_size().x : 1280.0;
    // The limit is 460 + 2 * 56 = 572. A window 400 wide gets margins of 20 and an inner width of
    // 400 - 72 = 328; one 1280 wide gets margins of 40 and the full 460.
    const bool phone = w < PANEL_WIDTH + 2.0 * (PANEL_MARGIN + 16.0);
    const double margin = phone ? 20.0 : PANEL_MARGIN;
    const double inner = std::clamp(w - 2.0 * (margin + 16.0), 160.0, PANEL_WIDTH);
    if (auto* m = dynamic_cast<engine::MarginContainer*>(panel_->get_node("Margin"))) {
        m->add_theme_constant_override("margin_left", int(margin));
        m->add_theme_constant_override("margin_right", int(margin));
    }
    if (fit_title_) title_->set_custom_minimum_size({inner, 48});
    if (fit_bar_) bar_->set_custom_minimum_size({inner, 26});
}

void LoadingScreen::load_picture() {
    auto* picture = get_node_as<engine::TextureRect>("BackgroundImage");
    if (!picture) return;
    bool shown = false;
    if (!loading_background_path.empty()) {
        // The cache reads packaged pictures and plain files at a path through one seam.
        shown = load_picture_into(*picture, loading_background_path);
    } else {
        picture->set_texture(nullptr);
    }
    // Picture and overlay are shown or hidden together, so a picture that fails to load leaves no
    // overlay behind. A scene without the picture node returned earlier and keeps its overlay as
    // it was.
    picture->set_visible(shown);
    if (auto* overlay = get_node_as<engine::CanvasItem>("BackgroundOverlay"))
        overlay->set_visible(shown);
}

void LoadingScreen::begin_loading() {
    SceneLoadBackend& loader = scene_load_backend();
    // An empty or unknown target fails at once, with no synchronous attempt. A request the backend
    // refuses still gets one.
    if (target_scene_path.empty() || !loader.exists(target_scene_path)) {
        fail();
        return;
    }
    if (!loader.request(target_scene_path)) {
        queue_synchronous_attempt();
        return;
    }
    request_started = true;
    // Equals the lower bound used in _process, so the first small progress values do not pull the
    // bar back.
    set_bar(8.0);
}

double LoadingScreen::pulse() const {
    // Swings between 8 and 16 around 12, about once every 1.6 seconds, to show life while no real
    // progress is known.
    return engine::clamp_safe(12.0 + 4.0 * std::sin(4.0 * elapsed), 8.0, 18.0);
}

void LoadingScreen::set_bar(double value) {
    if (bar_) bar_->set_value_no_signal(value);
}

std::string LoadingScreen::title_text() const {
    if (failed) return loc_text(get_tree(), "common.oops", "Oups");
    // Adds a dot every third of a second and starts over after three: 0.5 s shows one dot, 1.0 s
    // three, and 1.4 s none.
    const int dots = int(std::floor(3.0 * elapsed)) % 4;
    return loading_label_text + std::string(size_t(std::max(0, dots)), '.');
}

double LoadingScreen::progress_value() const {
    return bar_ ? bar_->get_value() : 0.0;
}

void LoadingScreen::_process(double delta) {
    if (failed) return;
    elapsed += delta;
    if (title_) title_->set_text(title_text());
    // The wait lets the screen be drawn for a while before load_now, which runs inside this frame
    // and holds up drawing until it returns.
    if (synchronous_fallback_pending) {
        set_bar(pulse());
        if (elapsed >= settings.min_visible_time) make_synchronous_attempt();
        return;
    }
    if (!request_started) return;
    SceneLoadBackend& loader = scene_load_backend();
    // Stays negative unless the backend writes a value, and a negative value selects the pulse
    // below. A reported 0.5 shows as 50, while 0.02 is lifted to 8.
    double progress = -1.0;
    const engine::ThreadLoadStatus status = loader.status(target_scene_path, &progress);
    if (progress >= 0.0)
        set_bar(engine::clamp_safe(progress * 100.0, 8.0, 100.0));
    else
        set_bar(pulse());
    switch (status) {
        case engine::ThreadLoadStatus::Loaded:
            set_bar(100.0);
            // A load that finishes early leaves the bar at 100 and is polled again each frame
            // until the minimum time has passed.
            if (elapsed >= settings.min_visible_time) open_loaded_scene();
            break;
        case engine::ThreadLoadStatus::Failed:
        case engine::ThreadLoadStatus::InvalidResource:
            queue_synchronous_attempt();
            break;
        case engine::ThreadLoadStatus::InProgress:
            // Measured from the screen's first processed frame. Running over the limit goes
            // straight to fail, without the synchronous attempt that a failed load gets.
            if (elapsed >= settings.background_load_limit) {
                engine::log_warning("LoadingScreen: chargement trop long, abandon: " +
                                    target_scene_path);
                fail();
            }
            break;
    }
}

void LoadingScreen::queue_synchronous_attempt() {
    if (synchronous_fallback_attempted) {
        fail();
        return;
    }
    // Stops the polling in _process; the pending flag then sends the following frames to the
    // synchronous branch.
    request_started = false;
    synchronous_fallback_pending = true;
}

void LoadingScreen::make_synchronous_attempt() {
    if (synchronous_fallback_attempted) {
        fail();
        return;
    }
    // Marked before loading, so any later route back to a synchronous attempt ends in fail instead
    // of loading again.
    synchronous_fallback_attempted = true;
    synchronous_fallback_pending = false;
    loaded_scene_resource = scene_load_backend().load_now(target_scene_path);
    if (!loaded_scene_resource) {
        fail();
        return;
    }
    open_loaded_scene();
}

void LoadingScreen::open_loaded_scene() {
    // Processing stops first, so that no later frame can open the scene a second time. The fail
    // path still works, since it sets the title itself and returns through a tree timer.
    set_process(false);
    // The local shared pointer keeps the scene alive throughout the change, even if this screen
    // goes away during it. Only the synchronous route fills the member; after a background load it
    // is empty and the scene is fetched from the backend.
    std::shared_ptr<const engine::PackedScene> scene = loaded_scene_resource;
    if (!scene) scene = scene_load_backend().fetch(target_scene_path);
    engine::SceneTree* tree = get_tree();
    if (!scene || !tree || !scene_load_backend().change_to(*tree, scene)) fail();
}

void LoadingScreen::fail() {
    // The first failure wins, so the return timer is started only once.
    if (failed) return;
    // Has to be set before title_text is called below, which picks the apology by this flag.
    failed = true;
    engine::log_warning("LoadingScreen: chargement impossible, Oups: " + target_scene_path);
    request_started = false;
    synchronous_fallback_pending = false;
    if (title_) title_->set_text(title_text());
    set_bar(0.0);
    engine::SceneTree* tree = get_tree();
    if (!tree) return;
    // A colouring request left for the scene that did not open must not hijack a later visit.
    for (const char* key : coloring_files::REQUEST_KEYS) tree->remove_meta(key);
    auto timer = tree->create_timer(settings.failure_return_delay);
    // The handler works from the captured tree and a static path, so it reads no member of this
    // screen when the timer fires.
    engine::SceneTree* owner = tree;
    timer->timeout.connect(
        this, [owner] { scene_load_backend().change_to_file(*owner, FALLBACK_SCENE); });
}

}  // namespace pelko
