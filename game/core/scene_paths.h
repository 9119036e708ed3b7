#pragma once
// Every scene the game opens, by resource path without scheme and extension. Screens and the
// navigation service compare these exact strings, so each is written here once and named
// everywhere else.
namespace pelko::scene_paths {

inline constexpr const char* TITLE_SCREEN = "scenes/app/TitleScreen";
inline constexpr const char* LOADING_SCREEN = "scenes/app/LoadingScreen";
inline constexpr const char* LEGACY_MENU = "scenes/app/menu/menu";
inline constexpr const char* WORLD_MAP = "scenes/world/WorldMap";
inline constexpr const char* PORTAL_PROMPT = "scenes/ui/PortalPrompt";
// The sheep of the farm, instanced by the farm's scene.
inline constexpr const char* MOUTON = "scenes/world/Mouton";
inline constexpr const char* ANIMAL_CHOICE_CARD = "scenes/farm/AnimalChoiceCard";
inline constexpr const char* MILL = "scenes/legacy/screens/Moulin";

// The mini-games, as the home cards and the older menu open them.
inline constexpr const char* AQUARIUM = "MiniGames/Aquarium/Aquarium";
inline constexpr const char* CAMERA = "MiniGames/Camera/CameraGame";
// The field game lies outside Pelko; its portal exists, but no world places one.
inline constexpr const char* CHAMPS = "MiniGames/Champs/Champs";
inline constexpr const char* COOKING_OVEN = "MiniGames/CookingOven/CookingOven";
inline constexpr const char* COUNTING = "MiniGames/Counting/CountingGame";
inline constexpr const char* COUNTING_ANIMAL = "MiniGames/Counting/CountingAnimal";
inline constexpr const char* COUNTING_NUMBER_BUTTON = "MiniGames/Counting/NumberButton";
inline constexpr const char* DISCOVER = "MiniGames/Decouvrir/Decouvrir";
inline constexpr const char* DRAW = "MiniGames/Dessiner/Dessiner";
inline constexpr const char* FIND_ANIMAL = "MiniGames/TrouveAnimal/TrouveAnimal";
// One animal of the find-the-animal crowd, instanced by that screen.
inline constexpr const char* FIND_ANIMAL_CHOICE_SPOT =
    "MiniGames/TrouveAnimal/FindAnimalChoiceSpot";
inline constexpr const char* FUN_DICTAPHONE = "MiniGames/FunDictaphone/FunDictaphone";
inline constexpr const char* GLOBE = "MiniGames/Globe/GlobeGame";
inline constexpr const char* LETTERS = "MiniGames/Letters/LettersGame";
inline constexpr const char* MAZE = "MiniGames/Maze/MazeGame";
inline constexpr const char* PUZZLE = "MiniGames/Puzzle/PuzzleGame";
inline constexpr const char* SHADOWS = "MiniGames/Shadows/ShadowGame";

// The biome picture screens, each the target of a place portal in the world.
inline constexpr const char* BIOME_FOREST = "scenes/biomes/Forest";
inline constexpr const char* BIOME_SAVANNA = "scenes/biomes/Savanna";
inline constexpr const char* BIOME_ICE = "scenes/biomes/Ice";
inline constexpr const char* BIOME_OCEAN = "scenes/biomes/Ocean";
inline constexpr const char* BIOME_FARM = "scenes/biomes/Farm";
inline constexpr const char* BIOME_JUNGLE = "scenes/biomes/Jungle";
inline constexpr const char* BIOMES[] = {BIOME_FOREST, BIOME_SAVANNA, BIOME_ICE,
                                         BIOME_OCEAN,  BIOME_FARM,    BIOME_JUNGLE};

/// The screens a child or a parent opens: the home screen, the world, the biomes and every
/// mini-game; the rest are parts of screens or stand-ins.
inline constexpr const char* USER_SCREENS[] = {
    TITLE_SCREEN, WORLD_MAP,      BIOME_FOREST, BIOME_SAVANNA, BIOME_ICE, BIOME_OCEAN, BIOME_FARM,
    BIOME_JUNGLE, AQUARIUM,       CAMERA,       COOKING_OVEN,  COUNTING,  DISCOVER,    DRAW,
    FIND_ANIMAL,  FUN_DICTAPHONE, GLOBE,        LETTERS,       MAZE,      PUZZLE,      SHADOWS,
};

inline constexpr const char* ALL[] = {
    TITLE_SCREEN,
    LOADING_SCREEN,
    LEGACY_MENU,
    WORLD_MAP,
    PORTAL_PROMPT,
    ANIMAL_CHOICE_CARD,
    MILL,
    AQUARIUM,
    CAMERA,
    COOKING_OVEN,
    COUNTING,
    DISCOVER,
    DRAW,
    FIND_ANIMAL,
    FUN_DICTAPHONE,
    GLOBE,
    LETTERS,
    MAZE,
    PUZZLE,
    SHADOWS,
    COUNTING_ANIMAL,
    COUNTING_NUMBER_BUTTON,
    FIND_ANIMAL_CHOICE_SPOT,
    CHAMPS,
    BIOME_FOREST,
    BIOME_SAVANNA,
    BIOME_ICE,
    BIOME_OCEAN,
    BIOME_FARM,
    BIOME_JUNGLE,
    MOUTON,
};

/// Scenes above that no resource holds yet. Opening one logs and stays put; each screen that
/// lands takes its line out (a test fails while a built scene is still listed here).
inline constexpr const char* NOT_BUILT_YET[] = {
    MILL,
    CHAMPS,
};

}  // namespace pelko::scene_paths
