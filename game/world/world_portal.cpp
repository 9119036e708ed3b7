/*
 * Turns the avatar's presence in an area into a scene change. Entering the area either opens the
 * target at once, registers the portal with the prompt host found from this node, or, without a
 * host, shows a button of the scene. The prompt, the button, the "interact" action and automatic
 * entry all end in open(), which checks the target, works out the pose to come back in and hands
 * both to the navigation service, or switches the scene itself when there is none. The flag
 * opening_ joins these routes: once one has started a hand-off, the others do nothing until it is
 * refused.
 */
#include "game/world/world_portal.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_tree.h"
#include "engine/world3d/nodes/mesh_instance3d.h"
#include "game/core/loc_text.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"
#include "game/core/save_game.h"
#include "game/core/scene_paths.h"

namespace pelko {

namespace {

using engine::Node3D;
using engine::Vector3;

// Rows stand in the order of PortalKind, because portal_kind_info() uses the enum value as the
// index: Drawing is 3 and so reads the fourth row. A new kind needs its row at the same place.
const PortalKindInfo KINDS[] = {
    {"AquariumPortal", scene_paths::AQUARIUM, "menu.aquarium", "Aquarium",
     PortalActivation::OpenMinigame, "AquariumPortal: joueur entre dans la zone aquarium.",
     "AquariumPortal: joueur sort de la zone aquarium.",
     "AquariumPortal: ouverture du mini-jeu aquarium -> ", "AquaButton"},
    {"ChampsPortal", scene_paths::CHAMPS, "menu.farm", "La plante",
     PortalActivation::OpenChampsGame, "ChampsPortal: joueur entre dans la zone du champ.",
     "ChampsPortal: joueur sort de la zone du champ.",
     "ChampsPortal: ouverture du jeu des champs -> ", "ChampsButton"},
    {"DiscoverPortal", scene_paths::DISCOVER, "menu.discover", "Découvrir",
     PortalActivation::OpenDiscover, "DiscoverPortal: joueur entre dans la zone Decouvrir.",
     "DiscoverPortal: joueur sort de la zone Decouvrir.",
     "DiscoverPortal: ouverture de Decouvrir -> ", "DiscoverButton"},
    {"DrawingPortal", scene_paths::DRAW, "menu.draw", "Dessiner", PortalActivation::OpenMinigame,
     "DrawingPortal: joueur entre dans la zone dessin.",
     "DrawingPortal: joueur sort de la zone dessin.",
     "DrawingPortal: ouverture du mini-jeu dessin -> ", "DrawButton"},
    {"PlacePortal", "", "", "", PortalActivation::OpenPlace, "PlacePortal: joueur entre dans ",
     nullptr, nullptr, nullptr},
};

const engine::FieldTable<PortalSettings> PORTAL_FIELDS{
    "WorldPortal",
    {{"target_scene_path", &PortalSettings::target_scene_path},
     {"prompt_label", &PortalSettings::prompt_label},
     {"localization_key", &PortalSettings::localization_key},
     {"auto_start", &PortalSettings::auto_start},
     {"debug_portal", &PortalSettings::debug_portal},
     {"button_label", &PortalSettings::button_label},
     {"button_name", &PortalSettings::button_name}}};

double yaw_of(const engine::Transform3D& t) {
    return t.basis.get_euler().y;
}

// Text in UTF-8 read as Latin-1 holds U+00C3 or U+00C2 where an accented letter was.
bool looks_misdecoded(const std::string& s) {
    // Example: "é" is the bytes C3 A9; read as Latin-1 they become U+00C3 and U+00A9, and U+00C3
    // written again in UTF-8 is C3 83, the first pair searched for. C3 82 is U+00C2 in the same
    // way.
    return s.find("\xC3\x83") != std::string::npos || s.find("\xC3\x82") != std::string::npos;
}

}  // namespace

const PortalKindInfo& portal_kind_info(PortalKind kind) {
    return KINDS[static_cast<int>(kind)];
}

WorldPortal::WorldPortal(PortalKind kind, std::string name)
    : engine::Area3D(std::move(name)), kind_(kind) {
    // The row's values are starting values that set_value() may replace. Place has an empty target
    // and label in its row, so until the scene names a target, open() stops with an error.
    const PortalKindInfo& k = portal_kind_info(kind);
    settings.target_scene_path = k.default_target;
    settings.prompt_label = k.default_label;
    settings.localization_key = k.label_key;
}

bool WorldPortal::set_value(const std::string& key, const engine::Variant& value) {
    // The portal's own fields are tried first; a key the table does not take goes on to the area.
    if (PORTAL_FIELDS.apply(settings, key, value)) return true;
    return engine::Area3D::set_value(key, value);
}

void WorldPortal::_ready() {
    engine::Area3D::_ready();
    // Comes before find_fallback_button(), which may already use the label as the button's
    // caption.
    if (kind_ == PortalKind::Discover && looks_misdecoded(settings.prompt_label))
        settings.prompt_label = "Découvrir";
    body_entered.connect(this, [this](Node3D* b) { on_body_entered(b); });
    body_exited.connect(this, [this](Node3D* b) { on_body_exited(b); });
    find_fallback_button();
    if (get_child_count() == 0)
        engine::log_warning(prefix() + ": aucune forme de collision, ajoute un CollisionShape3D.");
    // The button's caption is written once when found, so it has to be written again when the
    // language changes. The connection test keeps a second run from adding a second handler.
    if (PelkoLocalization* loc = localization_service(get_tree());
        loc && !loc->locale_changed.is_connected_to(this))
        loc->locale_changed.connect(this,
                                    [this](const std::string&) { caption_fallback_button(); });
}

void WorldPortal::find_fallback_button() {
    const char* kind_name = portal_kind_info(kind_).fallback_button;
    const std::string name = kind_name ? kind_name : engine::trim(settings.button_name);
    engine::Button* button = nullptr;
    if (!name.empty()) {
        // The whole scene, once: a button added later is never found.
        engine::Node* top = this;
        // Climbs until the parent is the tree's root or there is no parent, so the search covers
        // the scene this portal belongs to, wherever the portal sits in it.
        engine::SceneTree* tree = get_tree();
        while (top->get_parent() && !(tree && top->get_parent() == tree->get_root()))
            top = top->get_parent();
        button = dynamic_cast<engine::Button*>(top->find_child(name));
    }
    if (button) {
        fallback_button_ = button;
        // Pressing the button calls open() without asking whether the avatar is inside; being
        // hidden outside the area is what ties it to the avatar's presence.
        button->hide();
        button->set_mouse_filter(engine::MouseFilter::Stop);
        if (kind_ == PortalKind::Champs) button->set_custom_minimum_size({193, 90});
        caption_fallback_button();
        button->pressed.connect(this, [this] { open(); });
        return;
    }
    // With a host the prompt does the button's work, so a missing button deserves a warning only
    // without one.
    if (find_prompt_host(this)) return;
    if (kind_ == PortalKind::Place)
        engine::log_warning("PlacePortal: bouton introuvable: " + settings.button_name);
    else
        engine::log_warning(prefix() + ": " + name + " introuvable dans la scene.");
}

void WorldPortal::caption_fallback_button() {
    engine::Button* button = fallback_button_.get();
    if (!button) return;
    const std::string fallback =
        kind_ == PortalKind::Place ? settings.button_label : settings.prompt_label;
    const std::string key = engine::trim(settings.localization_key);
    button->set_text(key.empty() ? fallback : loc_text(get_tree(), key, fallback));
}

void WorldPortal::_exit_tree() {
    // The portal can leave the tree with the avatar still inside, without an exit being reported
    // first; the host must not keep it as a candidate.
    if (PromptHost* host = find_prompt_host(this)) host->unregister_portal_candidate(this);
    engine::Area3D::_exit_tree();
}

void WorldPortal::_physics_process(double delta) {
    engine::Area3D::_physics_process(delta);
    // Stops at 2, the value on_body_entered() waits for, so the counter cannot overflow in a long
    // session.
    if (ticks_ < 2) ++ticks_;
}

void WorldPortal::on_body_entered(Node3D* body) {
    if (!is_player_body(body)) return;
    // Set before the automatic cases return, so "interact" still opens an automatic portal whose
    // first entry was ignored.
    player_inside_ = true;
    player_body_ = body;
    const PortalKindInfo& k = portal_kind_info(kind_);
    if (settings.debug_portal && k.entry_line) {
        std::string line = k.entry_line;
        if (kind_ == PortalKind::Place) line += settings.button_label;
        engine::log_info(line);
    }
    if (settings.auto_start && ticks_ >= 2) {
        open();
        return;
    }
    if (settings.auto_start) return;  // placed inside at start: waits for an entry from outside
    // The host has priority: where one exists, the fallback button stays hidden even if it was
    // found.
    if (PromptHost* host = find_prompt_host(this))
        host->register_portal_candidate(this, body);
    else if (engine::Button* button = fallback_button_.get())
        button->show();
}

void WorldPortal::on_body_exited(Node3D* body) {
    if (!is_player_body(body)) return;
    player_inside_ = false;
    // The remembered body is forgotten only if it is the one leaving; return_pose() and
    // open_direct() rely on it.
    if (player_body_.get() == body) player_body_.reset();
    const PortalKindInfo& k = portal_kind_info(kind_);
    if (settings.debug_portal && k.exit_line) engine::log_info(k.exit_line);
    if (PromptHost* host = find_prompt_host(this)) host->unregister_portal_candidate(this);
    if (engine::Button* button = fallback_button_.get()) button->hide();
}

void WorldPortal::_unhandled_input(const engine::InputEvent& event) {
    if (player_inside_ && event.is_action_pressed("interact")) open();
}

Offer WorldPortal::activate(PortalActivation way) {
    // ActivatePortal suits every kind; the other ways must match the row's opener. OpenDiscover
    // sent to an aquarium portal gives NotOffered and opens nothing. Done means the portal answers
    // to this way, even if open() then refuses the target.
    if (way != PortalActivation::ActivatePortal && way != portal_kind_info(kind_).opener)
        return Offer::NotOffered;
    open();
    return Offer::Done;
}

std::optional<std::string> WorldPortal::get_prompt_label() {
    std::string fallback;
    // Place falls back from a blank label to the button's label, "Entrer" unless set; the other
    // kinds fall back to the label in their row. A localization key, if present, takes precedence
    // and the chosen text serves as its fallback.
    if (kind_ == PortalKind::Place) {
        fallback = engine::trim(settings.prompt_label);
        if (fallback.empty()) fallback = settings.button_label;
    } else {
        fallback = engine::trim(settings.prompt_label).empty()
                       ? portal_kind_info(kind_).default_label
                       : settings.prompt_label;
    }
    const std::string key = engine::trim(settings.localization_key);
    if (key.empty()) return fallback;
    return loc_text(get_tree(), key, fallback);
}

// Tries three sources in order: the ReturnPoint marker, the avatar's body, then the portal itself.
// The last one also covers a button pressed with no avatar inside.
ReturnPose WorldPortal::return_pose() const {
    ReturnPose pose;
    auto* marker = dynamic_cast<engine::Marker3D*>(find_child("ReturnPoint", false));
    Node3D* body = player_body_.get();
    if (marker) {
        // The heading in the world, so a turned portal sends the avatar back facing the way
        // the scene shows.
        pose.position = marker->get_global_position();
        pose.yaw = yaw_of(marker->get_global_transform());
    } else if (body) {
        pose.position = body->get_global_position();
        pose.yaw = yaw_of(body->get_global_transform());
    } else {
        pose.position = get_global_position();
        pose.yaw = yaw_of(get_global_transform());
    }
    return pose;
}

void WorldPortal::open() {
    if (opening_) return;
    const std::string& target = settings.target_scene_path;
    // Both target checks come before opening_ is set, so a portal with a bad target can be asked
    // again.
    if (target.empty()) {
        engine::log_error(prefix() + ": target_scene_path est vide.");
        return;
    }
    if (!engine::ResourceLoader::exists(target)) {
        engine::log_error(prefix() + ": scene introuvable: " + target);
        return;
    }
    opening_ = true;
    const PortalKindInfo& k = portal_kind_info(kind_);
    if (settings.debug_portal && k.opening_line) engine::log_info(k.opening_line + target);
    engine::SceneTree* tree = get_tree();
    // Left on the tree before the hand-off, since the scene may be replaced during it.
    if (kind_ == PortalKind::Champs && tree) tree->set_meta(CHAMPS_LAUNCH_CONTEXT, "WORLD");
    const ReturnPose pose = return_pose();
    if (auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME)) {
        // A refused hand-off leaves the world on screen: the portal must stay usable.
        if (!nav->open_minigame_from_worldmap(target, pose.position, pose.yaw)) {
            engine::log_warning(prefix() +
                                ": ouverture refusee, portail de nouveau disponible: " + target);
            opening_ = false;
        }
        return;
    }
    open_direct(target, pose);
}

void WorldPortal::open_direct(const std::string& target, const ReturnPose& pose) {
    engine::SceneTree* tree = get_tree();
    if (!tree) {
        engine::log_error(prefix() +
                          ": changement de scene impossible sans arbre de scene: " + target);
        opening_ = false;
        return;
    }
    // This route keeps just the position, not the yaw, and stores it only while an avatar is known
    // to be inside; otherwise the pose could be the portal's own place.
    if (player_body_.get()) SaveGame::set_player_position(pose.position);
    if (kind_ == PortalKind::Discover)
        tree->set_meta(DISCOVER_BACK_SCENE_PATH, std::string(scene_paths::WORLD_MAP));
    // On success opening_ stays true, so no second request can start another change while this
    // scene is going away.
    if (!tree->change_scene_to_file(target)) opening_ = false;
}

}  // namespace pelko
