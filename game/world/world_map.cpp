/*
 * Runs the walkable world: it registers portals and beds within the avatar's reach and each frame
 * turns a chosen one into a floating prompt. Start-up finds the scene's nodes, builds missing
 * layers, places the avatar and then subscribes to the clock and language services. The clock
 * drives tint, light, music and banners, and sleeping moves it to the next morning behind a fade.
 * Unhandled input is offered to an open dialogue, then to directional touch, then to
 * click-to-move. Leaving for another scene saves the clock first.
 */
#include "game/world/world_map.h"

#include <cmath>

#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/gui/viewport.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sequence.h"
#include "engine/scene/tween.h"
#include "engine/text/font_library.h"
#include "engine/world3d/nodes/collision_object3d.h"
#include "engine/world3d/nodes/light3d_node.h"
#include "engine/world3d/nodes/static_batching.h"
#include "game/core/day_cycle_manager.h"
#include "game/core/loc_text.h"
#include "game/core/music_catalog.h"
#include "game/core/music_manager.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"
#include "game/core/save_game.h"
#include "game/ui/ui_style.h"
#include "game/world/world_layout.h"
#include "game/world/world_ui.h"

namespace pelko {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace {

// The alpha carries the strength: day, like an unknown phase, is fully transparent, while night
// lays a nearly black colour at 0.68 over the picture, leaving about a third of its light.
Color tint_for_phase(const std::string& phase) {
    if (phase == DayCycleManager::PHASE_MORNING) return Color(1.0, 0.78, 0.42, 0.08);
    if (phase == DayCycleManager::PHASE_EVENING) return Color(1.0, 0.45, 0.2, 0.16);
    if (phase == DayCycleManager::PHASE_NIGHT) return Color(0.005, 0.012, 0.055, 0.68);
    return Color(1.0, 1.0, 1.0, 0.0);
}

void full_screen(engine::Control* c) {
    if (c) c->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
}

// The sleep fade: a sequence on the world root, so that a change of scene ends it at its next
// wait.
engine::Sequence run_sleep_sequence(WorldMap* world, engine::RunToken run) {
    // These three pointers are used only before the first wait. After a wait the sequence asks the
    // world again, because nodes may have gone in the meantime.
    engine::ColorRect* overlay = world->sleep_overlay();
    engine::CanvasLayer* layer = world->sleep_layer();
    engine::SceneTree* tree = world->get_tree();
    if (layer) layer->set_visible(true);
    if (engine::Label* l = world->sleep_label())
        l->set_text(loc_text(tree, "world.sleep.good_night", "Bonne nuit"));
    // The tweens call this over many frames, so it holds the overlay weakly and does nothing once
    // the overlay is gone. Only the alpha changes; the overlay keeps its own colour.
    auto set_alpha = [weak = engine::WeakRef<engine::ColorRect>(overlay)](double a) {
        if (engine::ColorRect* o = weak.get()) {
            Color c = o->get_color();
            c.a = a;
            o->set_color(c);
        }
    };
    // Starts from a clear overlay whatever alpha an earlier run left on it.
    set_alpha(0.0);
    auto fade_in = world->create_tween();
    fade_in
        ->tween_method(set_alpha, 0.0, WorldMap::SLEEP_FADE_OPACITY,
                       WorldMap::SLEEP_FADE_IN_SECONDS)
        .set_trans(engine::TransitionType::Linear);
    // The clock is moved only after this wait, when the overlay has reached its full fade opacity,
    // so the jump from night to morning happens behind it.
    co_await engine::wait_tween(world, fade_in, run);
    if (auto* clock = world->service<DayCycleManager>(DayCycleManager::SERVICE_NAME))
        clock->start_new_day_after_sleep();
    if (engine::Label* l = world->sleep_label())
        l->set_text(loc_text(world->get_tree(), "world.sleep.good_morning", "Bonjour"));
    auto fade_out = world->create_tween();
    fade_out
        ->tween_method(set_alpha, WorldMap::SLEEP_FADE_OPACITY, 0.0,
                       WorldMap::SLEEP_FADE_OUT_SECONDS)
        .set_trans(engine::TransitionType::Linear);
    co_await engine::wait_tween(world, fade_out, run);
    // Reached only when both fades have run to their end. A cancelled run never gets here, which
    // is why _exit_tree resets the sleep flag itself.
    world->start_sleep_sequence_finished();
}

}  // namespace

WorldMap::WorldMap() : engine::WorldRoot3D("WorldMap") {}

namespace {
// Ties scene keys to settings fields. The range for night_light_scale ends at 1, so night can dim
// the lights or leave them alone but not brighten them; ground_half_extent starts at 1, so the
// valid area is never empty.
const engine::FieldTable<WorldMapSettings> WORLD_TUNING{
    "WorldMap",
    {{"poulet_path", &WorldMapSettings::poulet_path},
     {"camera_path", &WorldMapSettings::camera_path},
     {"interface_path", &WorldMapSettings::interface_path},
     {"touch_controls_enabled", &WorldMapSettings::touch_controls_enabled},
     {"touch_deadzone_px", &WorldMapSettings::touch_deadzone_px,
      engine::FieldRule::range(0.0, 4096.0)},
     {"debug_touch", &WorldMapSettings::debug_touch},
     {"use_click_to_move", &WorldMapSettings::use_click_to_move},
     {"debug_click", &WorldMapSettings::debug_click},
     {"ground_half_extent", &WorldMapSettings::ground_half_extent,
      engine::FieldRule::range(1.0, 100000.0)},
     {"night_light_scale", &WorldMapSettings::night_light_scale,
      engine::FieldRule::range(0.0, 1.0)}}};
}  // namespace

// The table gets the first try; a key it does not apply goes on to the base class, so the ordinary
// properties of a world root keep working.
bool WorldMap::set_value(const std::string& key, const engine::Variant& value) {
    if (WORLD_TUNING.apply(settings, key, value)) return true;
    return engine::WorldRoot3D::set_value(key, value);
}

// --- Start-up ----------------------------------------------------------------------------------

void WorldMap::_ready() {
    play_phase_music();
    // Has to come before the setup steps below: they work on the talk button, dialogue panel,
    // interface layer and avatar that this call looks up, and quietly skip whatever it did not
    // find.
    find_scene_nodes();
    setup_talk_button();
    setup_dialogue_panel();
    portal_prompt_ =
        build_prompt("PortalPromptLayer", "PortalPrompt", PORTAL_PROMPT_LAYER, portal_layer_);
    sleep_prompt_ =
        build_prompt("SleepPromptLayer", "SleepPrompt", SLEEP_PROMPT_LAYER, sleep_prompt_layer_);
    // The connection test keeps a second run of this method from connecting twice, which would
    // activate a portal twice for one press. The other signal connections here follow the same
    // pattern.
    if (PortalPrompt* p = portal_prompt_.get(); p && !p->pressed.is_connected_to(this))
        p->pressed.connect(this, [this] { press_interaction_prompt(); });
    if (PortalPrompt* p = sleep_prompt_.get(); p && !p->pressed.is_connected_to(this))
        p->pressed.connect(this, [this] { press_sleep_prompt(); });
    // The banner and overlays must exist before the tint is applied and before the nightfall
    // handling further down, which may show a message at once.
    build_day_presentation();
    layout_day_presentation();
    connect_villagers(this);
    place_avatar();
    // The bag needs the tree and the home callback before it is built, and its layout before the
    // touch controls are placed, since they stand above its bar.
    bag_.tree = get_tree();
    bag_.on_home = [this] { go_home(); };
    bag_.build(interface_.get());
    bag_.layout(screen_size());
    refresh_inventory_ui();
    connect_services();
    apply_texts();
    apply_tint();
    // A night that began before the subscription above sent its signal to nobody here, so it is
    // handled by hand. The day index lets handle_nightfall skip its message if the same night is
    // announced again.
    if (auto* clock = service<DayCycleManager>(DayCycleManager::SERVICE_NAME);
        clock && clock->is_night())
        handle_nightfall(clock->get_day_index());
    // On a resize the bag goes first again, because the touch layout reads the top of its bar.
    if (engine::Viewport* vp = get_viewport_of_tree();
        vp && !vp->size_changed.is_connected_to(this))
        vp->size_changed.connect(this, [this] {
            bag_.layout(screen_size());
            layout_day_presentation();
            layout_touch_controls();
        });
    layout_touch_controls();
    // Last, once every child has built its look: the still scenery becomes a few dozen
    // merged meshes instead of hundreds of draws.
    engine::bake_static_batches(this);
}

engine::Viewport* WorldMap::get_viewport_of_tree() const {
    return engine::Viewport::for_tree(get_tree());
}

// Without a viewport a 1280 x 720 screen is assumed, so that layout and camera projection still
// have a usable size.
Vector2 WorldMap::screen_size() const {
    engine::Viewport* vp = get_viewport_of_tree();
    return vp ? vp->get_size() : Vector2(1280, 720);
}

// A missing node is logged, not fatal: its reference stays empty and each user tests for that. The
// casts treat a node of the wrong type like a missing one. The stick is optional, so its absence
// is not logged.
void WorldMap::find_scene_nodes() {
    avatar_ =
        settings.poulet_path.empty() ? nullptr : get_node_as<engine::Node3D>(settings.poulet_path);
    if (!avatar_) engine::log_error("WorldMap: assigne poulet_path dans l'Inspector");
    camera_ = settings.camera_path.empty() ? nullptr
                                           : get_node_as<engine::Camera3D>(settings.camera_path);
    if (!camera_) engine::log_error("WorldMap: assigne camera_path dans l'Inspector");
    // Portals, areas and villagers recognise the avatar by this group through is_player_body;
    // without it they would not react to it.
    if (engine::Node3D* a = avatar_.get()) a->add_to_group(PLAYER_GROUP);
    interface_ = get_node_as<engine::CanvasLayer>(settings.interface_path);
    engine::CanvasLayer* ui = interface_.get();
    if (!ui) {
        engine::log_warning("WorldMap: calque d'interface introuvable: " + settings.interface_path);
        // Leaves the button, panel and stick unset, since all three are searched for below this
        // layer.
        return;
    }
    talk_button_ = dynamic_cast<engine::Button*>(ui->find_child("TalkButton"));
    if (!talk_button_) engine::log_error("WorldMap: " + ui->get_path() + "/TalkButton introuvable");
    dialogue_ = dynamic_cast<DialoguePanel*>(ui->find_child("DialoguePanel"));
    if (!dialogue_) engine::log_error("WorldMap: " + ui->get_path() + "/DialoguePanel introuvable");
    joystick_ = dynamic_cast<TouchJoystick*>(ui->find_child("TouchJoystick"));
}

void WorldMap::setup_talk_button() {
    engine::Button* b = talk_button_.get();
    if (!b) return;
    b->hide();
    b->set_text(loc_text(get_tree(), "common.talk", "Parler"));
    b->set_custom_minimum_size(TALK_BUTTON_MIN_SIZE);
    b->set_focus_mode_none();
    ui::FlatButtonLook look;
    look.fill = Color::html("#ffa94d");
    look.border = world_ui::TEXT;
    look.text = world_ui::TEXT;
    look.shadow_size = 5.0;
    ui::style_flat_button(*b, look, 24);
    b->add_theme_font_override("font", engine::FontLibrary::bold_font());
    if (!b->pressed.is_connected_to(this))
        b->pressed.connect(this, [this] { press_talk_button(); });
}

void WorldMap::setup_dialogue_panel() {
    DialoguePanel* d = dialogue_.get();
    if (!d) return;
    if (!d->play_requested.is_connected_to(this))
        d->play_requested.connect(this, [this](const std::string& p) { on_play_requested(p); });
    if (!d->action_requested.is_connected_to(this))
        d->action_requested.connect(this, [this](const std::string& a) { on_action_requested(a); });
}

// Reuses a layer and a widget of these names when the scene already has them and creates them
// otherwise. The layer is handed back through layer_ref, while the returned widget stays owned by
// the layer and is null if it could not be made.
PortalPrompt* WorldMap::build_prompt(const char* layer_name, const char* widget_name, int layer,
                                     engine::WeakRef<engine::CanvasLayer>& layer_ref) {
    auto* l = dynamic_cast<engine::CanvasLayer*>(find_child(layer_name, false));
    if (!l) l = add_new_child<engine::CanvasLayer>(layer_name);
    l->set_layer(layer);
    layer_ref = l;
    auto* widget = dynamic_cast<PortalPrompt*>(l->find_child(widget_name, false));
    if (!widget) {
        if (auto packed = engine::SceneLoader::load(PORTAL_PROMPT_SCENE)) {
            std::unique_ptr<engine::Node> made = packed->instantiate();
            // The type is tested before the node is handed over: a scene whose root is no
            // PortalPrompt is destroyed with `made` and never enters the tree. After the move, the
            // layer owns the widget.
            if (dynamic_cast<PortalPrompt*>(made.get())) {
                made->set_name(widget_name);
                widget = dynamic_cast<PortalPrompt*>(l->add_child(std::move(made)));
            }
        }
        if (!widget)
            engine::log_error(std::string("WorldMap: impossible de creer ") + widget_name +
                              " depuis " + PORTAL_PROMPT_SCENE);
    }
    return widget;
}

// Each layer, overlay and label is looked up by name first, so a scene can bring its own styled
// version; only missing ones get the look given here. Settings the code relies on, such as layer
// order, mouse filter and starting visibility, are applied in both cases.
void WorldMap::build_day_presentation() {
    auto* tint_layer = dynamic_cast<engine::CanvasLayer*>(find_child("DayCycleTintLayer", false));
    if (!tint_layer) tint_layer = add_new_child<engine::CanvasLayer>("DayCycleTintLayer");
    tint_layer->set_layer(DAY_TINT_LAYER);
    tint_layer_ = tint_layer;
    auto* tint = dynamic_cast<engine::ColorRect*>(tint_layer->find_child("TintOverlay", false));
    if (!tint)
        tint = tint_layer->add_new_child<engine::ColorRect>("TintOverlay", Color(1, 1, 1, 0));
    // The tint covers the whole screen and would otherwise catch the presses meant for the world
    // and the controls.
    tint->set_mouse_filter(engine::MouseFilter::Ignore);
    tint_ = tint;

    if (engine::CanvasLayer* ui = interface_.get()) {
        auto* banner = dynamic_cast<engine::Control*>(ui->find_child("DayMessagePanel", false));
        if (!banner) {
            auto* panel = ui->add_new_child<engine::PanelContainer>("DayMessagePanel");
            panel->add_theme_stylebox_override("panel", [] {
                auto box = world_ui::panel_box(world_ui::PANEL_FILL, world_ui::PANEL_BORDER);
                box->content_margin_left = box->content_margin_right = 16.0;
                box->content_margin_top = box->content_margin_bottom = 10.0;
                return box;
            }());
            engine::Label* label = world_ui::make_label(*panel, "Label", "", 20, world_ui::TEXT);
            label->set_horizontal_alignment(engine::HAlign::Center);
            banner = panel;
        }
        banner->set_mouse_filter(engine::MouseFilter::Ignore);
        banner->hide();
        banner_ = banner;
        // Looked up for a ready-made panel and a new one alike. If a scene's panel has no such
        // label, show_world_message does nothing.
        banner_label_ = dynamic_cast<engine::Label*>(banner->find_child("Label"));
    }

    auto* fade = dynamic_cast<engine::CanvasLayer*>(find_child("SleepTransitionLayer", false));
    if (!fade) fade = add_new_child<engine::CanvasLayer>("SleepTransitionLayer");
    fade->set_layer(SLEEP_TRANSITION_LAYER);
    // Hidden until a sleep begins; the sequence shows the layer and start_sleep_sequence_finished
    // hides it again.
    fade->set_visible(false);
    sleep_layer_ = fade;
    auto* overlay = dynamic_cast<engine::ColorRect*>(fade->find_child("Overlay", false));
    if (!overlay)
        overlay = fade->add_new_child<engine::ColorRect>("Overlay", Color(0.01, 0.01, 0.03, 0.0));
    overlay->set_mouse_filter(engine::MouseFilter::Ignore);
    sleep_overlay_ = overlay;
    auto* label = dynamic_cast<engine::Label*>(fade->find_child("Label", false));
    if (!label) {
        label = fade->add_new_child<engine::Label>("Label");
        label->set_horizontal_alignment(engine::HAlign::Center);
        label->set_vertical_alignment(engine::VAlign::Center);
        label->add_theme_font_size_override("font_size", 34);
        label->add_theme_font_override("font", engine::FontLibrary::bold_font());
        label->add_theme_color_override("font_color", Color(1.0, 0.96, 0.86, 1.0));
        label->add_theme_color_override("font_shadow_color", Color(0, 0, 0, 0.6));
        label->add_theme_constant_override("shadow_offset_x", 2);
        label->add_theme_constant_override("shadow_offset_y", 2);
    }
    label->set_mouse_filter(engine::MouseFilter::Ignore);
    sleep_label_ = label;
}

// The tint, sleep overlay and sleep label are anchored to the full screen. The banner's rectangle
// is computed from the screen size, so this has to run again after every resize.
void WorldMap::layout_day_presentation() {
    const Vector2 screen = screen_size();
    full_screen(tint_.get());
    full_screen(sleep_overlay_.get());
    full_screen(sleep_label_.get());
    if (engine::Control* b = banner_.get()) {
        const engine::Rect2 r = day_banner_rect(screen);
        world_ui::place(b, r);
    }
}

// Walks the whole subtree depth first, testing each child but not `node` itself. Only nodes
// present when it runs are subscribed. The first cast takes in whatever sends interaction signals,
// while dialogue requests come from villagers alone.
void WorldMap::connect_villagers(engine::Node* node) {
    for (engine::Node* child : node->get_children()) {
        if (auto* notices = dynamic_cast<InteractionSignals*>(child)) {
            if (!notices->interaction_available.is_connected_to(this))
                notices->interaction_available.connect(
                    this, [this](engine::Node* n) { on_interaction_available(n); });
            if (!notices->interaction_unavailable.is_connected_to(this))
                notices->interaction_unavailable.connect(
                    this, [this](engine::Node* n) { on_interaction_unavailable(n); });
        }
        if (auto* npc = dynamic_cast<InteractableCharacter*>(child);
            npc && !npc->dialogue_requested.is_connected_to(this))
            npc->dialogue_requested.connect(this,
                                            [this](engine::Node* n) { on_dialogue_requested(n); });
        connect_villagers(child);
    }
}

// With a half extent of 50, (50, 0, -50) is accepted and (50.1, 0, 0) is not. Height is held
// strictly inside the same bound, so a place far below the ground is refused too.
bool WorldMap::valid_world_position(Vector3 p) const {
    const double e = settings.ground_half_extent;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    // An infinity comes back from the save as the largest real: outside the ground as well.
    return std::fabs(p.x) <= e && std::fabs(p.z) <= e && p.y > -e && p.y < e;
}

// Chooses the start in this order: the return point kept by the navigation service, then the saved
// position, then wherever the scene put the avatar. A return point outside the world leads
// straight to the scene's placement, without trying the save.
void WorldMap::place_avatar() {
    engine::Node3D* a = avatar_.get();
    if (!a) return;
    auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME);
    if (nav && nav->has_return_player_position) {
        if (valid_world_position(nav->return_player_position)) {
            a->set_global_position(nav->return_player_position);
            if (nav->has_return_player_rotation && std::isfinite(nav->return_player_rotation_y)) {
                // Only the yaw is replaced, so any tilt the scene gave the avatar is kept.
                Vector3 r = a->get_rotation();
                r.y = nav->return_player_rotation_y;
                a->set_rotation(r);
            }
        } else {
            engine::log_warning("WorldMap: point de retour hors du monde, depart de la scene");
        }
        // Drops any steering the avatar still holds, so that it does not walk away from the return
        // point by itself.
        if (auto* control = dynamic_cast<AvatarControl*>(a)) control->clear_touch_direction();
        // Consumed after its fields have been read, and also when the point was refused, so that
        // one return is handled once.
        nav->consume_worldmap_return();
        return;
    }
    // The save may lack the entry or hold something of another shape, so each level is tested
    // before it is read. Any mismatch leaves the avatar at the scene's placement.
    const engine::Dictionary data = SaveGame::load_data();
    if (data.empty()) return;
    const engine::Variant* player = data.find("player");
    if (!player || !player->is_dictionary()) return;
    const engine::Variant* pos = player->dictionary().find("pos");
    if (!pos || !pos->is_array() || pos->array().size() != 3) return;
    const engine::Array& values = pos->array();
    // All three values are checked before any is converted, so a half readable position is never
    // applied.
    for (size_t i = 0; i < 3; ++i)
        if (!values[i].is_number()) return;
    const Vector3 p(values[0].as_real(), values[1].as_real(), values[2].as_real());
    if (!valid_world_position(p)) {
        engine::log_warning("WorldMap: position sauvegardee hors du monde, depart de la scene");
        return;
    }
    a->set_global_position(p);
}

// Both services are optional: without a clock the world stays at day, and without localization the
// texts set at start-up remain.
void WorldMap::connect_services() {
    if (auto* clock = service<DayCycleManager>(DayCycleManager::SERVICE_NAME)) {
        if (!clock->phase_changed.is_connected_to(this))
            clock->phase_changed.connect(this,
                                         [this](const std::string& p) { on_phase_changed(p); });
        if (!clock->night_started.is_connected_to(this))
            clock->night_started.connect(this, [this](int64_t d) { on_night_started(d); });
        if (!clock->day_started.is_connected_to(this))
            clock->day_started.connect(this, [this](int64_t d) { on_day_started(d); });
    }
    // Captions were written into the widgets in the old language, so a change has to set them
    // again, and the bag's contents with them.
    if (PelkoLocalization* loc = localization_service(get_tree());
        loc && !loc->locale_changed.is_connected_to(this))
        loc->locale_changed.connect(this, [this](const std::string&) {
            apply_texts();
            refresh_inventory_ui();
        });
}

// --- Every frame ------------------------------------------------------------------------------

void WorldMap::_process(double delta) {
    // Prompts project through the camera: it must see the screen's size even without a window.
    if (engine::Camera3D* cam = camera_.get()) cam->viewport_size = screen_size();
    // Runs before the prompts are updated, so whether a bed may offer sleep is judged by this
    // frame's time.
    if (auto* clock = service<DayCycleManager>(DayCycleManager::SERVICE_NAME))
        clock->advance_worldmap_time(delta);
    // The timer runs only while the banner is visible, and a new message overwrites what is left
    // of it.
    if (engine::Control* b = banner_.get(); b && b->is_visible()) {
        day_message_timer_ -= delta;
        if (day_message_timer_ <= 0.0) {
            day_message_timer_ = 0.0;
            b->hide();
        }
    }
    // Set when a click target was accepted. Once the avatar has no target left, because it arrived
    // or was stopped, its place is stored a single time and the flag drops.
    if (click_target_pending_) {
        auto* a = dynamic_cast<AvatarControl*>(avatar_.get());
        if (!a || !a->has_move_target()) {
            click_target_pending_ = false;
            save_current_player_position();
        }
    }
    // Both prompts are placed anew every frame, because the avatar, the camera and the bag's
    // window can all have moved.
    update_interaction_prompt();
    update_sleep_prompt();
}

void WorldMap::save_clock() {
    if (auto* clock = service<DayCycleManager>(DayCycleManager::SERVICE_NAME)) clock->save_state();
}

// The clock is saved first. Cancelling the run keeps the sleep sequence from carrying on with a
// map that has left the tree, and the flag is cleared here because the sequence will not reach its
// own end.
void WorldMap::_exit_tree() {
    save_clock();
    sleep_runs_.cancel();
    sleep_active_ = false;
    engine::WorldRoot3D::_exit_tree();
}

// --- Music, tint, banner, night ---------------------------------------------------------------

std::vector<std::string> WorldMap::phase_playlist() const {
    auto* clock = service<DayCycleManager>(DayCycleManager::SERVICE_NAME);
    // Without a clock it counts as day, matching apply_tint.
    return MusicCatalog::world_playlist(clock && clock->is_night());
}

void WorldMap::play_phase_music() {
    if (auto* music = service<MusicManager>(MusicManager::SERVICE_NAME))
        music->play_music_playlist(phase_playlist());
}

// Overlay and lights take their state from the same phase value, so they cannot disagree. Calling
// it again for an unchanged phase gives the same result, which lets several handlers use it
// freely.
void WorldMap::apply_tint() {
    auto* clock = service<DayCycleManager>(DayCycleManager::SERVICE_NAME);
    const std::string phase = clock ? clock->get_phase() : std::string(DayCycleManager::PHASE_DAY);
    if (engine::ColorRect* t = tint_.get()) t->set_color(tint_for_phase(phase));
    dim_for_night(phase == DayCycleManager::PHASE_NIGHT);
}

// Every change is computed from the day's energies, not from the current ones, so repeated nights
// do not add up: an ambient energy of 0.5 with a scale of 0.4 gives 0.2 each night and 0.5 again
// each day.
void WorldMap::dim_for_night(bool night) {
    engine::Environment3D& env = get_world().environment;
    // A negative value means the day's energies have not been read yet. This must happen before
    // the first dimming, or night values would be taken for day. Only directional lights that are
    // direct children of the map are recorded; lamps elsewhere keep their energy.
    if (day_ambient_energy_ < 0.0) {
        day_ambient_energy_ = env.ambient_energy;
        for (engine::Node* c : get_children())
            if (auto* l = dynamic_cast<engine::Light3D*>(c);
                l && l->get_type() == engine::LightType::Directional)
                suns_.emplace_back(l, l->get_energy());
    }
    const double k = night ? settings.night_light_scale : 1.0;
    env.ambient_energy = day_ambient_energy_ * k;
    for (auto& [sun, energy] : suns_)
        if (engine::Light3D* l = sun.get()) l->set_energy(energy * k);
}

void WorldMap::show_world_message(const std::string& message, double duration) {
    engine::Control* b = banner_.get();
    engine::Label* l = banner_label_.get();
    if (!b || !l) return;
    l->set_text(message);
    // An infinite duration would keep the banner up for good and NaN would break the countdown, so
    // both become the 0.25 second minimum.
    day_message_timer_ = std::isfinite(duration) ? std::max(duration, 0.25) : 0.25;
    b->show();
    if (engine::Node* p = b->get_parent()) p->move_child(b, -1);
}

// Called at start-up and by the night signal. Tint and prompt are refreshed each time, but the
// message appears once per day index, so entering the world at night does not announce the same
// night twice.
void WorldMap::handle_nightfall(int64_t day) {
    apply_tint();
    update_sleep_prompt();
    if (night_message_day_ == day) return;
    night_message_day_ = day;
    show_world_message(loc_text(get_tree(), "world.night_message",
                                "La nuit tombe. Va dans ta chambre ou près du feu."),
                       NIGHT_MESSAGE_SECONDS);
}

// Music, tint and sleep prompt all derive from the clock's current state, so the phase argument is
// not needed. The day and night handlers repeat the tint and prompt updates, which makes the order
// of the clock's signals unimportant.
void WorldMap::on_phase_changed(const std::string&) {
    play_phase_music();
    apply_tint();
    update_sleep_prompt();
}

void WorldMap::on_night_started(int64_t day) {
    handle_nightfall(day);
}

void WorldMap::on_day_started(int64_t day) {
    // Forgets the announced night, so that the next one gets its message whatever its day index
    // is.
    night_message_day_ = -1;
    apply_tint();
    update_sleep_prompt();
    // Day 4 with the built-in French text reads "Bonjour ! Jour 4".
    show_world_message(
        fill_placeholder(loc_text(get_tree(), "world.day_greeting", "Bonjour ! Jour {day}"), "day",
                         std::to_string(day)),
        DAY_GREETING_SECONDS);
}

// --- Sleep ------------------------------------------------------------------------------------

void WorldMap::start_sleep_sequence(engine::Node*) {
    // A second press during the fade is ignored; otherwise two sequences would run on one overlay
    // and start two new days.
    if (sleep_active_) return;
    auto* clock = service<DayCycleManager>(DayCycleManager::SERVICE_NAME);
    // A missing clock is treated like daytime: the player gets the evening message and nothing
    // else starts.
    if (!clock || !clock->is_night()) {
        show_world_message(
            loc_text(get_tree(), "world.sleep_evening", "Pelko pourra dormir ce soir."),
            SLEEP_EVENING_SECONDS);
        return;
    }
    // Set before the sequence starts, and cleared either by start_sleep_sequence_finished or on
    // leaving the tree.
    sleep_active_ = true;
    stop_touch_move();
    if (PortalPrompt* p = sleep_prompt_.get()) p->hide_prompt();
    if (PortalPrompt* p = portal_prompt_.get()) p->hide_prompt();
    // The token comes from sleep_runs_, so that cancelling it in _exit_tree ends this run at its
    // wait.
    run_sleep_sequence(this, sleep_runs_.start());
}

// Called by the sequence after the fade out. Hiding the layer and clearing the flag belong
// together: from here on another sleep can begin.
void WorldMap::start_sleep_sequence_finished() {
    if (engine::CanvasLayer* l = sleep_layer_.get()) l->set_visible(false);
    sleep_active_ = false;
    update_sleep_prompt();
}

// --- Texts ----------------------------------------------------------------------------------

void WorldMap::apply_texts() {
    if (engine::Button* b = talk_button_.get()) {
        engine::Node* npc = current_npc_.get();
        // While the button is shown for a villager it keeps that villager's caption, now in the
        // new language; otherwise it gets the general one, which on_interaction_available replaces
        // later.
        b->set_text(npc && b->is_visible() ? talk_caption(npc)
                                           : loc_text(get_tree(), "common.talk", "Parler"));
    }
    bag_.apply_texts(get_tree());
}

void WorldMap::refresh_inventory_ui() {
    bag_.refresh();
    // Sent after the bag has been refreshed, so listeners find its display up to date.
    inventory_refreshed.emit();
}

// --- Registry ---------------------------------------------------------------------------------

void WorldMap::register_portal_candidate(engine::Node* node, engine::Node*) {
    // The prompt is recomputed only when the registry reports an addition. A node that is no 3D
    // node reaches it as null.
    if (portals_.add(dynamic_cast<engine::Node3D*>(node))) update_interaction_prompt();
}

void WorldMap::unregister_portal_candidate(engine::Node* node) {
    auto* n3 = dynamic_cast<engine::Node3D*>(node);
    if (!n3) return;
    portals_.remove(n3);
    // Updated at once instead of at the next frame, so the prompt does not linger over a portal
    // the avatar has left. This may happen while an update is already running;
    // update_interaction_prompt then defers it.
    update_interaction_prompt();
}

void WorldMap::register_sleep_candidate(engine::Node* node, engine::Node*) {
    if (beds_.add(dynamic_cast<engine::Node3D*>(node))) update_sleep_prompt();
}

void WorldMap::unregister_sleep_candidate(engine::Node* node) {
    auto* n3 = dynamic_cast<engine::Node3D*>(node);
    if (!n3) return;
    beds_.remove(n3);
    update_sleep_prompt();
}

double WorldMap::distance_to_avatar(engine::Node3D* anchor) const {
    engine::Node3D* a = avatar_.get();
    // A missing avatar or anchor counts as distance 0, so a candidate without an anchor is still
    // ranked and not dropped here.
    if (!a || !anchor) return 0.0;
    return a->get_global_position().distance_to(anchor->get_global_position());
}

bool WorldMap::is_dialogue_open() const {
    // Visibility in the tree is asked for, so a panel inside a hidden layer does not block
    // steering and prompts.
    DialoguePanel* d = dialogue_.get();
    return d && d->is_visible_in_tree();
}

// Shared last step of both prompts: projects the anchor onto the screen, shifts it by a pixel
// offset and lets place_prompt keep it on screen and off the bag. The icon is moved into the
// prompt, so the caller's pointer is spent.
void WorldMap::show_day_prompt(PortalPrompt* prompt, engine::Node3D* anchor, Vector2 offset,
                               const std::string& caption,
                               std::shared_ptr<const engine::Texture> icon, bool may_move_right) {
    engine::Camera3D* cam = camera_.get();
    // A point behind the camera would still project to a position on the screen, so the prompt is
    // hidden instead of floating over an unrelated spot.
    if (!cam || !anchor || cam->is_position_behind(anchor->get_global_position())) {
        prompt->hide_prompt();
        return;
    }
    const Vector2 point = cam->unproject_position(anchor->get_global_position()) + offset;
    std::optional<engine::Rect2> window, bar;
    // Both rectangles are passed when both are visible; prompt_avoid_rect lets the open window
    // win.
    if (bag_.is_window_open()) window = bag_.window_rect();
    if (bag_.is_bar_shown()) bar = bag_.bar_rect();
    const Vector2 placed =
        place_prompt(point, prompt->prompt_size(), screen_size(), PORTAL_PROMPT_MARGIN,
                     prompt_avoid_rect(window, bar), may_move_right);
    prompt->show_prompt(caption, placed, std::move(icon));
}

// Picks one registered portal by distance, marks it active for press_interaction_prompt and shows
// its caption, icon and place. The guest's own code runs in the middle of this and may unregister
// or destroy guests, so the work is arranged in repeatable passes.
void WorldMap::update_interaction_prompt() {
    PortalPrompt* prompt = portal_prompt_.get();
    if (!prompt) return;
    // A guest that unregisters from inside its own caption query asks for an update while
    // one runs: it is run again afterwards instead of inside.
    if (updating_portal_prompt_) {
        portal_prompt_dirty_ = true;
        return;
    }
    updating_portal_prompt_ = true;
    // Limits the work to four passes: after the fourth, ++rounds yields 4 and the loop ends. A
    // guest that changes the registry at every query therefore cannot hang the frame.
    int rounds = 0;
    do {
        portal_prompt_dirty_ = false;
        if (is_dialogue_open()) {
            portals_.clear_active();
            prompt->hide_prompt();
            // In a do-while loop, `continue` goes to the condition, so a request that arrived
            // during this pass still leads to another one.
            continue;
        }
        // Clears out the registry before choosing, so the selection works on what is left.
        portals_.prune();
        engine::Node3D* chosen = portals_.select(
            [this](engine::Node3D* n) { return distance_to_avatar(portal_prompt_anchor(n)); },
            PORTAL_SWITCH_DISTANCE_MARGIN);
        if (!chosen) {
            portals_.clear_active();
            prompt->hide_prompt();
            continue;
        }
        portals_.set_active(chosen);
        // The anchor, caption and icon queries run guest code that may destroy the guest, so its
        // survival is tested through this reference between the steps.
        engine::WeakRef<engine::Node3D> weak(chosen);
        engine::Node3D* anchor = portal_prompt_anchor(chosen);
        std::string caption = weak ? portal_prompt_caption(chosen) : std::string();
        std::shared_ptr<const engine::Texture> icon;
        if (auto* guest = dynamic_cast<PromptGuest*>(weak.get())) icon = guest->get_prompt_icon();
        // Nothing is drawn from a guest that has gone or from a registry that changed meanwhile. A
        // change leads to another pass; otherwise the next frame chooses again.
        if (!weak || portal_prompt_dirty_) continue;
        show_day_prompt(prompt, anchor, PORTAL_PROMPT_SCREEN_OFFSET, caption, std::move(icon),
                        true);
    } while (portal_prompt_dirty_ && ++rounds < 4);
    updating_portal_prompt_ = false;
}

// The night-time counterpart for beds. By day, or without a clock, no bed is active, so
// press_sleep_prompt finds nothing to act on.
void WorldMap::update_sleep_prompt() {
    PortalPrompt* prompt = sleep_prompt_.get();
    if (!prompt) return;
    auto* clock = service<DayCycleManager>(DayCycleManager::SERVICE_NAME);
    if (!clock || !clock->is_night()) {
        beds_.clear_active();
        prompt->hide_prompt();
        return;
    }
    beds_.prune();
    engine::Node3D* bed = beds_.select(
        [this](engine::Node3D* n) { return distance_to_avatar(sleep_prompt_anchor(n)); }, -1.0);
    if (!bed) {
        beds_.clear_active();
        prompt->hide_prompt();
        return;
    }
    beds_.set_active(bed);
    engine::WeakRef<engine::Node3D> weak(bed);
    engine::Node3D* anchor = sleep_prompt_anchor(bed);
    const std::string caption = sleep_prompt_caption(bed);
    std::shared_ptr<const engine::Texture> icon;
    if (auto* guest = dynamic_cast<PromptGuest*>(weak.get())) icon = guest->get_prompt_icon();
    // The caption and icon queries may have ended the bed, and its anchor with it, so neither is
    // used after this test fails.
    if (!weak) {
        prompt->hide_prompt();
        return;
    }
    // The last argument keeps this prompt from dodging to the right of the bag: it goes above it
    // or up to the top margin.
    show_day_prompt(prompt, anchor, SLEEP_PROMPT_SCREEN_OFFSET, caption, std::move(icon), false);
}

void WorldMap::press_interaction_prompt() {
    stop_touch_move();
    // The target is whichever portal the last update marked active, so the press acts on the
    // portal whose prompt is on screen. It can have gone since then, in which case nothing
    // happens.
    engine::WeakRef<engine::Node3D> active(portals_.active());
    engine::Node3D* node = active.get();
    if (!node) return;
    auto* candidate = dynamic_cast<PortalCandidate*>(node);
    // Ways are tried in this order until one answers Done. A guest that offers only OpenPlace
    // turns down the first five and acts on the sixth; one that offers several acts on the
    // earliest.
    static constexpr PortalActivation ORDER[] = {
        PortalActivation::ActivatePortal, PortalActivation::ActivateInteraction,
        PortalActivation::OpenMinigame,   PortalActivation::OpenDiscover,
        PortalActivation::OpenChampsGame, PortalActivation::OpenPlace,
    };
    // Copied before any activation, so the warning below does not have to read the node after
    // guest code has run.
    const std::string name = node->get_name();
    if (candidate)
        for (PortalActivation way : ORDER)
            // The guest may end its day inside: nothing of it is touched afterwards.
            if (candidate->activate(way) == Offer::Done) return;
    engine::log_warning("WorldMap: portail actif sans methode d'ouverture: " + name);
}

// Activates the bed that update_sleep_prompt marked active. The answer is not needed, and the bed
// may have ended itself during the call, so it is not touched afterwards.
void WorldMap::press_sleep_prompt() {
    stop_touch_move();
    engine::Node3D* bed = beds_.active();
    if (!bed) return;
    if (auto* candidate = dynamic_cast<SleepCandidate*>(bed)) candidate->activate_sleep();
}

// --- Villagers and the dialogue ----------------------------------------------------------------

std::string WorldMap::character_name_of(engine::Node* npc) {
    auto* c = dynamic_cast<InteractableCharacter*>(npc);
    if (!c) return {};
    // The getter wins over the stored field. An answer made only of spaces counts as none, and an
    // empty result tells the caller to use its own wording.
    if (auto name = c->get_character_name()) {
        std::string trimmed = engine::trim(*name);
        if (!trimmed.empty()) return trimmed;
    }
    return engine::trim(c->character_name);
}

// Tries the villager's own label, then its prompt field, then a sentence built from its name: "
// Nino " becomes "Parler à Nino" with the built-in text. A villager without a name gets a general
// word, so the caption is never left with a gap.
std::string WorldMap::talk_caption(engine::Node* npc) {
    auto* c = dynamic_cast<InteractableCharacter*>(npc);
    if (c) {
        if (auto label = c->get_prompt_label()) {
            std::string trimmed = engine::trim(*label);
            if (!trimmed.empty()) return trimmed;
        }
        std::string own = engine::trim(c->interaction_prompt_label);
        if (!own.empty()) return own;
    }
    std::string name = character_name_of(npc);
    if (name.empty()) name = loc_text(get_tree(), "world.character", "ce personnage");
    return fill_placeholder(loc_text(get_tree(), "common.talk_to", "Parler à {name}"), "name",
                            name);
}

// Trimming makes a text of spaces equal to none for the panel. A node that is no villager yields
// an empty request.
DialogueRequest WorldMap::dialogue_request_of(engine::Node* npc) {
    DialogueRequest r;
    auto* c = dynamic_cast<InteractableCharacter*>(npc);
    if (!c) return r;
    r.character_name = character_name_of(npc);
    r.dialogue_text = engine::trim(c->dialogue_text);
    r.minigame_scene_path = engine::trim(c->minigame_scene_path);
    r.action_label = engine::trim(c->dialogue_action_label);
    r.action_id = engine::trim(c->dialogue_action_id);
    return r;
}

// With several villagers in reach, the latest to announce itself takes over the talk button.
void WorldMap::on_interaction_available(engine::Node* npc) {
    current_npc_ = npc;
    if (engine::Button* b = talk_button_.get()) {
        b->set_text(talk_caption(npc));
        b->show();
    }
}

void WorldMap::on_interaction_unavailable(engine::Node* npc) {
    // Only the current villager may hide the button: if A and then B come into reach, A leaving
    // changes nothing and B can still be talked to.
    if (!npc || current_npc_.get() != npc) return;
    current_npc_.reset();
    if (engine::Button* b = talk_button_.get()) b->hide();
}

// Only asks the villager to talk. The panel opens when the villager answers with
// dialogue_requested, which arrives in on_dialogue_requested once its texts are ready.
void WorldMap::press_talk_button() {
    stop_touch_move();
    engine::Node* npc = current_npc_.get();
    if (!npc) return;
    auto* c = dynamic_cast<InteractableCharacter*>(npc);
    if (!c || c->request_dialogue() == Offer::NotOffered)
        engine::log_error("Le personnage interactif n'a pas de methode request_dialogue()");
}

void WorldMap::on_dialogue_requested(engine::Node* npc) {
    // From now on _unhandled_input gives events to the dialogue, so the finger's release would not
    // reach the steering code and the avatar could keep walking.
    stop_touch_move();
    current_npc_ = npc;
    if (PortalPrompt* p = portal_prompt_.get()) p->hide_prompt();
    if (engine::Button* b = talk_button_.get()) b->hide();
    DialoguePanel* d = dialogue_.get();
    if (!d) {
        engine::log_error("DialoguePanel introuvable");
        return;
    }
    // Kept apart from the current villager, which may change while the panel is open;
    // on_action_requested uses this one for the panel's action button.
    dialogue_npc_ = npc;
    d->show_dialogue(dialogue_request_of(npc));
    portals_.clear_active();
}

void WorldMap::on_play_requested(const std::string& path) {
    const std::string p = engine::trim(path);
    if (p.empty()) {
        engine::log_error("Aucun chemin de mini-jeu defini");
        return;
    }
    // Checked before anything is saved or left, so a wrong path keeps the player in the world.
    if (!engine::ResourceLoader::exists(p)) {
        engine::log_error("Mini-jeu introuvable: " + p);
        return;
    }
    engine::Node3D* a = avatar_.get();
    // Without an avatar, the origin and a yaw of 0 are handed over as the place to return to.
    open_minigame_from_world(p, a ? a->get_global_position() : Vector3(),
                             a ? a->get_rotation().y : 0.0);
}

void WorldMap::on_action_requested(const std::string& action_id) {
    // The villager whose dialogue is on screen acts, not one that became current while the
    // child was reading.
    DialoguePanel* d = dialogue_.get();
    engine::Node* npc = current_npc_.get();
    // Falls back to the current villager when the panel is closed or the one who opened it has
    // gone.
    if (d && d->is_visible_in_tree() && dialogue_npc_.get()) npc = dialogue_npc_.get();
    if (!npc) return;
    auto* c = dynamic_cast<InteractableCharacter*>(npc);
    if (!c || c->execute_dialogue_action(action_id) == Offer::NotOffered)
        engine::log_warning("WorldMap: NPC sans execute_dialogue_action: " + npc->get_name());
}

// --- Leaving ---------------------------------------------------------------------------------

void WorldMap::open_minigame_from_world(const std::string& path, Vector3 position, double yaw) {
    save_clock();
    if (auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME)) {
        // The navigation service receives position and yaw; place_avatar reads its return point
        // when the world is entered again.
        nav->open_minigame_from_worldmap(path, position, yaw);
        return;
    }
    // Without that service only the position is kept, through the save, so the avatar comes back
    // facing the way the scene set it.
    SaveGame::set_player_position(position);
    change_scene_direct(path);
}

bool WorldMap::change_scene_direct(const std::string& path) {
    // Saved here as well, because go_home comes this way without passing through
    // open_minigame_from_world.
    save_clock();
    engine::SceneTree* tree = get_tree();
    if (!tree) {
        engine::log_error("WorldMap: changement de scene impossible sans arbre: " + path);
        return false;
    }
    return tree->change_scene_to_file(path);
}

void WorldMap::go_home() {
    bag_.hide_window();
    // Clears the navigation state before the title screen loads, so that nothing remembered from
    // this visit is carried along.
    if (auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME)) nav->clear();
    change_scene_direct(TITLE_SCREEN_PATH);
}

void WorldMap::save_current_player_position() {
    if (engine::Node3D* a = avatar_.get()) SaveGame::set_player_position(a->get_global_position());
}

// --- Touch steering ----------------------------------------------------------------------------

void WorldMap::stop_touch_move() {
    touch_finger_ = -1;
    touch_active_ = false;
    auto* a = dynamic_cast<AvatarControl*>(avatar_.get());
    if (!a) return;
    // An avatar that lacks the clear operation is stopped with a zero direction instead.
    if (a->clear_touch_direction() == Offer::NotOffered) a->set_touch_direction(Vector2());
}

void WorldMap::send_touch_direction(Vector2 direction) {
    auto* a = dynamic_cast<AvatarControl*>(avatar_.get());
    if (!a || a->set_touch_direction(direction) == Offer::NotOffered)
        engine::log_warning(
            "WorldMap: le poulet n'a pas de methode set_touch_direction(direction)");
}

// Steers by where the pointer lies relative to the middle of the screen and returns true when the
// event was used up. One finger steers at a time: touch_finger_ holds its index, and -1 means
// none.
bool WorldMap::handle_directional_touch(const engine::InputEvent& event) {
    using K = engine::InputEvent::Kind;
    const Vector2 screen = screen_size();
    // Appended piece by piece: GCC 12 warns (-Wrestrict) about a literal joined first.
    auto pair = [](Vector2 v) {
        std::string s = "(";
        s.append(std::to_string(v.x)).append(", ").append(std::to_string(v.y)).append(")");
        return s;
    };
    // On a 1280 x 720 screen a touch at (640, 160) lies 200 px above the centre and gives (0, 1),
    // straight ahead. The length is always 1 or 0, so distance from the centre does not change the
    // speed.
    auto dir = [&](Vector2 p) {
        const Vector2 d = screen_centre_direction(p, screen, settings.touch_deadzone_px);
        if (settings.debug_touch)
            engine::log_info("TOUCH DIR screen=" + pair(p) + " dir=" + pair(d) +
                             " mode=directional");
        return d;
    };
    auto note = [&](const char* label, Vector2 p) {
        if (settings.debug_touch)
            engine::log_info(std::string("TOUCH ") + label + " screen=" + pair(p) +
                             " mode=directional");
    };
    switch (event.kind()) {
        case K::ScreenTouch: {
            const auto& t = static_cast<const engine::InputEventScreenTouch&>(event);
            // A second finger fails this test and its press is passed on, so it cannot take the
            // steering from the first.
            if (t.pressed && touch_finger_ < 0) {
                touch_finger_ = t.index;
                touch_active_ = true;
                note("pressed", t.pos);
                send_touch_direction(dir(t.pos));
                return true;
            }
            // Only the steering finger's release stops the avatar; lifting another one is left to
            // other handlers.
            if (!t.pressed && t.index == touch_finger_) {
                note("released", t.pos);
                stop_touch_move();
                return true;
            }
            return false;
        }
        case K::ScreenDrag: {
            const auto& d = static_cast<const engine::InputEventScreenDrag&>(event);
            if (d.index != touch_finger_) return false;
            send_touch_direction(dir(d.pos));
            return true;
        }
        case K::MouseButton: {
            // In click-to-move mode the left button sets a target, so mouse events are declined
            // here and go on to handle_click_to_move.
            if (settings.use_click_to_move) return false;
            const auto& m = static_cast<const engine::InputEventMouseButton&>(event);
            if (m.button != engine::MouseButton::Left) return false;
            if (m.pressed) {
                touch_active_ = true;
                note("mouse pressed", m.pos);
                send_touch_direction(dir(m.pos));
            } else {
                note("mouse released", m.pos);
                stop_touch_move();
            }
            return true;
        }
        case K::MouseMotion: {
            if (settings.use_click_to_move) return false;
            const auto& m = static_cast<const engine::InputEventMouseMotion&>(event);
            // Motion steers only after a press taken by this method and while the left button is
            // still down, so a drag that began on a control does not move the avatar.
            if (!touch_active_ || !(m.button_mask & engine::MouseMaskLeft)) return false;
            send_touch_direction(dir(m.pos));
            return true;
        }
        default:
            return false;
    }
}

// Sends a ray from the camera through the clicked point and gives the avatar the first place it
// hits. The ray is 1000 units long; a click that hits nothing within that leaves the avatar's
// target as it was.
void WorldMap::handle_click_to_move(Vector2 screen_point) {
    engine::Camera3D* cam = camera_.get();
    if (!cam) {
        engine::log_error("WorldMap: camera_path invalide, impossible de faire le raycast");
        return;
    }
    if (settings.debug_click)
        engine::log_info("CLICK / TOUCH: (" + std::to_string(screen_point.x) + ", " +
                         std::to_string(screen_point.y) + ")");
    const Vector3 from = cam->project_ray_origin(screen_point);
    const Vector3 to = from + cam->project_ray_normal(screen_point) * 1000.0;
    std::vector<engine::BodyId3D> exclude;
    // The avatar's own body is left out, or a click on it would make it the target.
    if (auto* body = dynamic_cast<engine::CollisionObject3D*>(avatar_.get()))
        exclude.push_back(body->get_body_id());
    const engine::RayHit3D hit = get_world().physics.intersect_ray(from, to, exclude);
    if (!hit.hit) {
        if (settings.debug_click) engine::log_info("AUCUN HIT : le rayon ne touche aucun collider");
        return;
    }
    if (settings.debug_click) {
        engine::CollisionObject3D* hit_node = get_world().object_for(hit.body);
        engine::log_info("HIT NODE: " + (hit_node ? hit_node->get_path() : std::string("?")));
    }
    if (settings.debug_click)
        engine::log_info("HIT POSITION: (" + std::to_string(hit.position.x) + ", " +
                         std::to_string(hit.position.y) + ", " + std::to_string(hit.position.z) +
                         ")");
    auto* a = dynamic_cast<AvatarControl*>(avatar_.get());
    // An avatar that takes no target is only warned about, and no save is left pending for it.
    if (!a || a->set_target_position(hit.position) == Offer::NotOffered) {
        engine::log_warning(
            "WorldMap: use_click_to_move actif, mais le poulet n'a pas set_target_position(pos)");
        return;
    }
    // The avatar's place is stored where it stops, not the clicked point on a wall.
    click_target_pending_ = true;
}

void WorldMap::_unhandled_input(const engine::InputEvent& event) {
    if (!avatar_) return;
    engine::Viewport* vp = get_viewport_of_tree();
    // An open dialogue uses up every event that gets this far, so the world behind it cannot be
    // steered or clicked.
    if (is_dialogue_open()) {
        stop_touch_move();
        if (vp) vp->set_input_as_handled();
        return;
    }
    // Touch comes before click-to-move. With both enabled, fingers still steer directly, while
    // mouse presses are declined there and reach the branch below.
    if (settings.touch_controls_enabled && handle_directional_touch(event)) {
        if (vp) vp->set_input_as_handled();
        return;
    }
    if (settings.use_click_to_move && event.kind() == engine::InputEvent::Kind::MouseButton) {
        const auto& m = static_cast<const engine::InputEventMouseButton&>(event);
        if (m.pressed && m.button == engine::MouseButton::Left) handle_click_to_move(m.pos);
    }
}

void WorldMap::layout_touch_controls() {
    std::optional<double> bar_top;
    // A hidden bar passes no top, and the controls then move down to the screen's own bottom
    // margin.
    if (bag_.is_bar_shown()) bar_top = bag_.bar_rect().position.y;
    const TouchControlsLayout l = compute_touch_layout(screen_size(), bar_top);
    if (!l.valid) return;
    if (TouchJoystick* j = joystick_.get()) {
        j->set_visible(settings.touch_controls_enabled);
        world_ui::place(j, l.stick);
        // The layout's sizes replace whatever the stick was configured with. A 1280 x 720 screen
        // without a bar gives a 187.2 px square, a radius of 74.88 and a deadzone of 14.04.
        j->settings.radius = l.radius;
        j->settings.knob_radius = l.knob_radius;
        j->settings.deadzone = l.deadzone;
        j->settings.draw_debug_shape = true;
        j->queue_redraw();
    }
    // Only the place is set: whether the button is shown depends on a villager being in reach, so
    // a resize must not change it.
    if (engine::Button* b = talk_button_.get()) {
        world_ui::place(b, l.talk_button);
    }
}

}  // namespace pelko
