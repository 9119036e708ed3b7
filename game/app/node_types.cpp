/*
 * Ties the type names written in scene files to the C++ classes that stand for them. Start-up
 * calls the single function here with the global registry before it creates services or opens a
 * scene, so names resolve from the first screen on. Engine types go in first and the game's
 * classes after them, because one game class takes over an engine name. The strings are the link
 * to the scene files, while the classes behind them can be renamed or moved freely.
 */
#include "game/app/node_types.h"

#include "engine/platform/engine_node_types.h"
#include "engine/scene/node_registry.h"
#include "game/actors/poulet.h"
#include "game/app/legacy_menu.h"
#include "game/app/loading_screen.h"
#include "game/app/title_screen.h"
#include "game/data/animal_gameplay_database.h"
#include "game/drawing/dessiner.h"
#include "game/drawing/draw_area.h"
#include "game/minigames/aquarium/aquarium_backdrop.h"
#include "game/minigames/aquarium/aquarium_game.h"
#include "game/minigames/camera/camera_game.h"
#include "game/minigames/cooking/cooking_oven.h"
#include "game/minigames/counting/counting_game.h"
#include "game/minigames/decouvrir/decouvrir.h"
#include "game/minigames/find_animal/find_animal_choice_spot.h"
#include "game/minigames/find_animal/find_animal_game.h"
#include "game/minigames/find_animal/find_animal_target_card.h"
#include "game/minigames/find_animal/route_authoring.h"
#include "game/minigames/fun_dictaphone/fun_dictaphone_game.h"
#include "game/minigames/globe/globe_game.h"
#include "game/minigames/letters/letter_trace_shape_node.h"
#include "game/minigames/letters/letters_game.h"
#include "game/minigames/maze/maze_endpoint.h"
#include "game/minigames/maze/maze_game.h"
#include "game/minigames/puzzle/puzzle_game.h"
#include "game/minigames/shadows/shadow_drop_target.h"
#include "game/minigames/shadows/shadow_game.h"
#include "game/ui/animal_choice_card.h"
#include "game/ui/cooking_drag_card.h"
#include "game/ui/cooking_drop_slot.h"
#include "game/ui/counting_widgets.h"
#include "game/ui/finger_count_display.h"
#include "game/ui/garden_action_icon.h"
#include "game/ui/home_backdrop.h"
#include "game/ui/icon_button_art.h"
#include "game/ui/minigame_timing_bar.h"
#include "game/ui/picture_rect.h"
#include "game/world/biome_scene.h"
#include "game/world/dialogue_panel.h"
#include "game/world/economy/resource_areas.h"
#include "game/world/economy/villagers.h"
#include "game/world/follow_cam.h"
#include "game/world/loupiotte.h"
#include "game/world/mouton.h"
#include "game/world/portal_prompt.h"
#include "game/world/touch_joystick.h"
#include "game/world/world_map.h"
#include "game/world/world_portal.h"

namespace pelko {

// Adds one entry per type, pairing a class with the string a scene file uses for it. Renaming a
// string here means renaming it in the scene files that use it too. A new node class needs its
// header included above, since the registry template is instantiated with the class itself.
void register_pelko_node_types(engine::NodeRegistry& r) {
    // Every screen built from these nodes may touch the inventory, which asks the animal data.
    AnimalGameplayDatabase::install_animal_facts();
    // Must stay ahead of the game's own entries: the engine list brings its own TextureRect, and
    // registering it later would compete with the picture control put under that name just below.
    engine::register_engine_node_types(r);
    // Scene files name pictures by path; the game's picture control loads them (it replaces
    // the engine's TextureRect).
    r.add<PictureRect>("TextureRect");
    // The same class also goes by its own name, so a scene may write either TextureRect or
    // PictureRect and get a control that loads pictures by path.
    r.add<PictureRect>("PictureRect");
    r.add<TitleScreen>("TitleScreen");
    r.add<LoadingScreen>("LoadingScreen");
    // The scene name is the lower-case "menu", not the class name, so searching the scene files
    // for LegacyMenu will not find its uses.
    r.add<LegacyMenu>("menu");
    r.add<IconButtonArt>("IconButtonArt");
    r.add<MinigameTimingBar>("MinigameTimingBar");
    r.add<HomeBackdrop>("HomeBackdrop");
    // Namespaces are not part of the scene name: counting::CountingGame is plain CountingGame
    // here. Two classes with the same short name in different namespaces would therefore need
    // different strings.
    r.add<counting::CountingGame>("CountingGame");
    r.add<CountingAnimal>("CountingAnimal");
    r.add<NumberButton>("NumberButton");
    r.add<CountingResultPopup>("CountingResultPopup");
    r.add<FingerCountDisplay>("FingerCountDisplay");
    r.add<CountingHand>("CountingHand");
    r.add<globe::GlobeGame>("GlobeGame");
    r.add<aquarium::AquariumGame>("AquariumGame");
    r.add<aquarium::AquariumBackdrop>("AquariumBackdrop");
    r.add<decouvrir::Decouvrir>("Decouvrir");
    r.add<DrawArea>("DrawArea");
    r.add<Dessiner>("Dessiner");
    r.add<maze::MazeGame>("MazeGame");
    r.add<maze::MazeEndpoint>("MazeEndpoint");
    r.add<letters::LettersGame>("LettersGame");
    r.add<letters::LetterTraceCanvas>("LetterTraceCanvas");
    // Registered without the "Node" ending of its class: scene files say LetterTraceShape.
    r.add<letters::LetterTraceShapeNode>("LetterTraceShape");
    r.add<AnimalChoiceCard>("AnimalChoiceCard");
    r.add<shadows::ShadowDropTarget>("ShadowDropTarget");
    r.add<shadows::ShadowGame>("ShadowGame");
    r.add<puzzle::PuzzleGame>("PuzzleGame");
    r.add<WorldMap>("WorldMap");
    r.add<AquariumPortal>("AquariumPortal");
    r.add<ChampsPortal>("ChampsPortal");
    r.add<DiscoverPortal>("DiscoverPortal");
    r.add<DrawingPortal>("DrawingPortal");
    r.add<PlacePortal>("PlacePortal");
    r.add<BedInteraction>("BedInteraction");
    r.add<BerryBushInteraction>("BerryBushInteraction");
    r.add<CollectibleItemInteraction>("CollectibleItemInteraction");
    r.add<WellInteraction>("WellInteraction");
    r.add<FarmerInteraction>("FarmerInteraction");
    r.add<CraftingTradeInteraction>("CraftingTradeInteraction");
    r.add<FishermanInteraction>("FishermanInteraction");
    r.add<Loupiotte>("Loupiotte");
    r.add<Poulet>("Poulet");
    r.add<FollowCam>("FollowCam");
    r.add<TouchJoystick>("TouchJoystick");
    r.add<DialoguePanel>("DialoguePanel");
    r.add<PortalPrompt>("PortalPrompt");
    r.add<BiomeScene>("BiomeScene");
    r.add<Mouton>("Mouton");
    r.add<find_animal::FindAnimalGame>("FindAnimalGame");
    r.add<find_animal::FindAnimalChoiceSpot>("FindAnimalChoiceSpot");
    r.add<find_animal::FindAnimalTargetCard>("FindAnimalTargetCard");
    r.add<find_animal::RouteMarkerPath>("RouteMarkerPath");
    r.add<find_animal::StaticSpotGroup>("StaticSpotGroup");
    r.add<fun_dictaphone::FunDictaphoneGame>("FunDictaphoneGame");
    r.add<camera::CameraGame>("CameraGame");
    r.add<cooking::CookingOven>("CookingOven");
    r.add<CookingDragCard>("CookingDragCard");
    r.add<CookingDropSlot>("CookingDropSlot");
    r.add<GardenActionIcon>("GardenActionIcon");
}

}  // namespace pelko
