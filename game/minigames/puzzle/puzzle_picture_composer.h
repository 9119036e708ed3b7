#pragma once
// Makes the picture a puzzle is cut from: a collage of theme objects on the theme background,
// a loading-screen picture framed on sky blue, a lightweight picture (the item alone on the
// background) or the item's picture by itself, always sized so that every piece is a whole
// number of pixels. Recent results are kept in two first-in-first-out caches.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/image/image.h"
#include "game/minigames/puzzle/puzzle_fifo_cache.h"
#include "game/minigames/puzzle/puzzle_picture_sizes.h"

namespace pelko::puzzle {

/// Finished pictures kept.
inline constexpr size_t PREPARED_TEXTURE_CACHE_LIMIT = 6;
/// Prepared object pictures kept.
inline constexpr size_t PREPARED_OBJECT_CACHE_LIMIT = 48;
/// Opacity at or below which a pixel counts as transparent when trimming (0..1).
inline constexpr double PUZZLE_OBJECT_TRIM_ALPHA_THRESHOLD = 0.005;
/// Safe padding as a share of the trimmed object's longest side.
inline constexpr double PUZZLE_OBJECT_SAFE_PADDING_RATIO = 0.055;
/// Smallest and largest safe padding (pixels).
inline constexpr int PUZZLE_OBJECT_SAFE_PADDING_MIN = 8;
inline constexpr int PUZZLE_OBJECT_SAFE_PADDING_MAX = 28;
/// Smallest prepared object side (pixels).
inline constexpr int PUZZLE_OBJECT_MIN_SIDE = 32;
/// The puzzle screen's own background colour, on which loading-screen pictures are framed.
inline constexpr engine::Color PUZZLE_SKY_BLUE{0.6, 0.84, 0.92};
/// Colour of object shadows, and their opacity as a share of the object's.
inline constexpr engine::Color PUZZLE_SHADOW_COLOR{0.08, 0.05, 0.03};
inline constexpr double PUZZLE_SHADOW_ALPHA = 0.18;
/// Shadow offset from the object (pixels, right and down).
inline constexpr int PUZZLE_SHADOW_OFFSET_X = 6;
inline constexpr int PUZZLE_SHADOW_OFFSET_Y = 7;
/// The background that gets the sea-floor details.
inline constexpr std::string_view PUZZLE_AQUARIUM_BACKGROUND_PATH =
    "assets/Background_aquarium/background_fond_marin.png";
/// Folder of the sea-floor details.
inline constexpr std::string_view PUZZLE_AQUARIUM_DETAIL_FOLDER = "assets/Background_aquarium/";

/// One slot of a collage, in fractions of the scene.
struct PuzzleObjectLayout {
    engine::Vector2 center;  ///< x from the left, y from the top
    double max_side;         ///< longest side of the placed object, share of the scene side
};

/// A sea-floor detail: whole file name and its slot.
struct PuzzleAquariumDetail {
    std::string_view file;
    PuzzleObjectLayout layout;
};

extern const std::vector<PuzzleAquariumDetail> PUZZLE_AQUARIUM_DETAIL_PATHS;
extern const std::vector<PuzzleObjectLayout> PUZZLE_AQUARIUM_OBJECT_LAYOUTS;
extern const std::vector<PuzzleObjectLayout> PUZZLE_FAIR_OBJECT_LAYOUTS;
extern const std::vector<PuzzleObjectLayout> PUZZLE_MAGIC_OBJECT_LAYOUTS;

/// The collage slots of a theme (the magic slots for any other id).
const std::vector<PuzzleObjectLayout>& object_layouts_for_theme(std::string_view theme_id);
/// Where the lightweight picture puts the item, by theme.
PuzzleObjectLayout lightweight_layout_for_theme(std::string_view theme_id);

/// Tuning of the composer (the "Lisibilite" values of the puzzle screen).
struct PuzzleComposerSettings {
    PuzzleSizeSettings sizes;                     ///< largest sides and the heavy-effect threshold
    bool puzzle_background_enabled = true;        ///< compose around the item; false: plain picture
    bool puzzle_board_reference_enabled = false;  ///< also make the board's reference picture
    bool mobile_runtime_scene_collage_enabled =
        true;                                  ///< allow the collage under the mobile profile
    bool puzzle_scene_collage_enabled = true;  ///< collage; false: lightweight picture
    bool puzzle_extra_objects_enabled = true;  ///< further theme objects beside the item
    bool puzzle_object_shadows_enabled =
        true;                     ///< shadow under objects (never under heavy effects)
    bool mobile_profile = false;  ///< the mobile puzzle profile is on
};

/// What one picture is made of.
struct PuzzlePictureRequest {
    std::string image_path;            ///< the item's picture path (cache key and main object)
    std::string theme_id;              ///< current_puzzle_theme_id
    std::string background_path;       ///< current_background_path
    int columns = 2;                   ///< puzzle_grid columns
    int rows = 2;                      ///< puzzle_grid rows
    bool loading_screen_item = false;  ///< the item is a loading-screen picture
    std::vector<std::string> theme_object_paths;  ///< the theme's existing object pictures
};

/// The composer's result: the puzzle picture and the optional reference picture.
struct PuzzlePictures {
    std::shared_ptr<const engine::Image> source;     ///< never null; empty when nothing loaded
    std::shared_ptr<const engine::Image> reference;  ///< null when not made
};

/// Reads a picture by path; empty on failure.
using PuzzleImageLoader = std::function<engine::Image(const std::string&)>;

class PuzzlePictureComposer {
  public:
    /// `random` is the screen's generator; the loader defaults to packaged resources.
    PuzzlePictureComposer(PuzzleComposerSettings settings, engine::Random& random,
                          PuzzleImageLoader loader = {});

    /// Makes (or takes from the cache) the picture for the request from the loaded item
    /// picture.
    PuzzlePictures prepare_puzzle_textures(const engine::Image& loaded,
                                           const PuzzlePictureRequest& request);

    /// The picture as RGBA8, or empty for a blank path, a failed load or a zero side.
    engine::Image load_image(const std::string& path) const;
    /// Sky-blue square of the side with the picture scaled whole into it, centred.
    engine::Image make_loading_screen_puzzle_image(const engine::Image& picture, int side) const;
    /// The background picture covering the square, or the patchwork; sea-floor details on
    /// the aquarium background outside the mobile profile.
    engine::Image make_puzzle_scene_background(int side);
    /// The five sea-floor details placed on the scene.
    void add_aquarium_details(engine::Image& scene);
    /// The collage with the main object in slot 1.
    engine::Image make_puzzle_scene_image(const engine::Image& main, const std::string& main_path);
    /// The main object alone on the background.
    engine::Image make_lightweight_puzzle_scene_image(const engine::Image& main,
                                                      const std::string& main_path);
    /// Patchwork of one tile per grid cell.
    engine::Image make_puzzle_background_image(int width, int height) const;
    /// Places the object by the placing rule; false when it cannot be prepared.
    bool blend_object_into_scene(engine::Image& scene, const engine::Image& object,
                                 engine::Vector2 center, double max_side_fraction,
                                 bool safe_padding, const std::string& cache_path);
    /// The picture an object is prepared from: left empty when its prepared picture is
    /// already cached (nothing is decoded then); false when not cached and unreadable.
    bool object_source(const std::string& path, int target_side, bool safe_padding,
                       engine::Image& out);
    /// Trimmed, padded and scaled object (cached by path); null when it cannot be made.
    std::shared_ptr<const engine::Image> prepare_object_image_for_scene(
        const engine::Image& object, int target_side, bool safe_padding,
        const std::string& cache_path);
    /// The main object sized for the grid: shrunk to the largest side, then each side a
    /// multiple of the columns / rows.
    engine::Image prepare_main_object(const engine::Image& picture) const;

    /// Crops to the opaque box plus the safe padding; unchanged when nothing is opaque.
    static engine::Image trim_transparent_image(const engine::Image& picture, bool safe_padding);
    /// ceil(0.055 x longest side) clamped to 8..28.
    static int object_safe_padding_for_rect(const engine::Rect2i& box);
    /// Flat dark-brown silhouette of the object.
    static engine::Image object_shadow_image(const engine::Image& prepared);
    /// Scaled whole into a square of the side on the fill colour, centred.
    engine::Image contain_image_to_size(const engine::Image& picture, int side,
                                        engine::Color fill) const;
    /// Scaled to cover the square and centre-cropped.
    engine::Image cover_image_to_size(const engine::Image& picture, int side) const;

    int effective_puzzle_texture_max_side() const;
    int puzzle_scene_texture_side() const;
    bool puzzle_heavy_effects_enabled() const;
    engine::Interpolation puzzle_resize_interpolation() const;
    bool runtime_scene_collage_enabled() const;
    /// Object paths of a collage: the theme's shuffled, the main path first.
    std::vector<std::string> puzzle_object_paths(const std::string& main_path);

    std::string prepared_texture_cache_key(const std::string& path) const;
    std::string prepared_object_cache_key(const std::string& path, int target_side,
                                          bool safe_padding) const;

    const FifoCache<PuzzlePictures>& prepared_texture_cache() const { return texture_cache_; }
    const FifoCache<std::shared_ptr<const engine::Image>>& prepared_object_image_cache() const {
        return object_cache_;
    }
    const PuzzleComposerSettings& settings() const { return settings_; }
    /// Objects placed by the last collage (main object included).
    int last_placed_object_count() const { return last_placed_objects_; }

  private:
    engine::Image resize_kept(const engine::Image& picture, double scale,
                              engine::Interpolation interpolation) const;

    PuzzleComposerSettings settings_;
    engine::Random& random_;
    PuzzleImageLoader loader_;
    PuzzlePictureRequest request_;
    FifoCache<PuzzlePictures> texture_cache_{PREPARED_TEXTURE_CACHE_LIMIT};
    FifoCache<std::shared_ptr<const engine::Image>> object_cache_{PREPARED_OBJECT_CACHE_LIMIT};
    int last_placed_objects_ = 0;
    std::string last_background_key_;
    std::shared_ptr<const engine::Image> last_background_;
};

}  // namespace pelko::puzzle
