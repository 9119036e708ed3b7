#include "game/app/node_types.h"

#include "engine/canvas/canvas_layer.h"
#include "engine/canvas/node2d.h"
#include "engine/gui/containers.h"
#include "engine/gui/controls.h"
#include "engine/scene/node_registry.h"
#include "engine/world3d/nodes/world3d_node_types.h"
#include "game/app/legacy_menu.h"
#include "game/app/loading_screen.h"
#include "game/app/title_screen.h"
#include "game/minigames/aquarium/aquarium_backdrop.h"
#include "game/minigames/aquarium/aquarium_game.h"
#include "game/ui/home_backdrop.h"
#include "game/ui/icon_button_art.h"
#include "game/ui/minigame_timing_bar.h"
#include "game/ui/picture_rect.h"

namespace pelko {

void register_pelko_node_types(engine::NodeRegistry& r) {
    engine::register_world3d_node_types(r);
    r.add<engine::Node2D>("Node2D");
    r.add<engine::CanvasLayer>("CanvasLayer");
    r.add<engine::Control>("Control");
    r.add<engine::Label>("Label");
    r.add<engine::Button>("Button");
    r.add<engine::Panel>("Panel");
    r.add<engine::ColorRect>("ColorRect");
    // Scene files name pictures by path; the game's picture control loads them.
    r.add<PictureRect>("TextureRect");
    r.add<PictureRect>("PictureRect");
    r.add<engine::ProgressBar>("ProgressBar");
    r.add<engine::HSlider>("HSlider");
    r.add<engine::RichTextLabel>("RichTextLabel");
    r.add<engine::MarginContainer>("MarginContainer");
    r.add<engine::HBoxContainer>("HBoxContainer");
    r.add<engine::VBoxContainer>("VBoxContainer");
    r.add<engine::GridContainer>("GridContainer");
    r.add<engine::CenterContainer>("CenterContainer");
    r.add<engine::PanelContainer>("PanelContainer");
    r.add<engine::ScrollContainer>("ScrollContainer");
    r.add<TitleScreen>("TitleScreen");
    r.add<LoadingScreen>("LoadingScreen");
    r.add<LegacyMenu>("menu");
    r.add<IconButtonArt>("IconButtonArt");
    r.add<MinigameTimingBar>("MinigameTimingBar");
    r.add<HomeBackdrop>("HomeBackdrop");
    r.add<aquarium::AquariumGame>("AquariumGame");
    r.add<aquarium::AquariumBackdrop>("AquariumBackdrop");
}

}  // namespace pelko
