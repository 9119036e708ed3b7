#pragma once
// BiomeScene: a small 2D screen showing the animals of one biome over its landscape (the
// content pipeline's picture of the biome's sky and ground: water for the ocean, snow for the
// ice, and so on; a plain sky with a green ground band for a biome without one), the biome's
// name across the bottom and a back button to wherever the screen was opened from (the world
// by default).
// The biome is scene data: each scene under scenes/biomes sets `biome_id` on its root.
#include <string>
#include <vector>

#include "engine/canvas/canvas_layer.h"
#include "engine/canvas/node2d.h"
#include "engine/core/random.h"
#include "engine/gui/controls.h"
#include "engine/scene/node.h"
#include "game/data/animal_gameplay_database.h"

namespace pelko {

/// What a scene sets on the screen's root.
struct BiomeSceneSettings {
    /// The biome shown: selects the animals, the sky colour and the title.
    std::string biome_id = "forest";
    /// Largest number of animal pictures placed.
    int max_animals = 6;
};

/// Sky colour of a biome, compared exactly (case and blanks count); the default green else.
engine::Color biome_background_color(const std::string& biome_id);
/// The packaged landscape of a biome for a screen of `size` (its portrait copy when the screen
/// is taller than wide), "" for a biome the pipeline draws none for (compared exactly).
std::string biome_backdrop_path(const std::string& biome_id, engine::Vector2 size);
/// Colour of the plain landscape's ground band, the same for every biome.
inline constexpr engine::Color BIOME_GROUND_COLOR{0.34, 0.58, 0.34, 1.0};
/// The name plate's paper: opaque, so no flower or leaf of the ground shows through it.
inline constexpr engine::Color BIOME_TITLE_PLATE{1.0, 0.96, 0.86, 1.0};

/// The range of x at which an animal's centre may fall on a screen `width` wide: 80 px in from
/// each side, closing in on the middle when the screen is narrower than 160 px.
struct BiomeSpan {
    double from = 0.0;
    double to = 0.0;
};
BiomeSpan biome_animal_x_span(double width);

class BiomeScene : public engine::Node2D {
  public:
    static constexpr const char* UI_LAYER_NAME = "BiomeUI";
    static constexpr const char* ANIMAL_PREFIX = "BiomeAnimal_";
    /// Longer side of every placed picture (pixels).
    static constexpr double ANIMAL_SIDE = 130.0;
    /// Largest side asked of the animal database.
    static constexpr int TEXTURE_MAX_SIDE = 384;

    BiomeScene() = default;
    explicit BiomeScene(std::string name) : engine::Node2D(std::move(name)) {}

    BiomeSceneSettings settings;

    /// `biome_id`, `max_animals`, and `random_seed` for a repeatable layout.
    bool set_value(const std::string& key, const engine::Variant& value) override;

    /// One animal of the biome that has a picture.
    struct Animal {
        engine::Dictionary record;
        TextureRef texture;
    };
    /// The animals that have a picture, in data-file order.
    const std::vector<Animal>& animals() const { return animals_; }
    /// The placed pictures, in placing order.
    std::vector<engine::Sprite2D*> placed_animals() const;
    engine::Button* back_button() const { return back_; }
    engine::Label* title_label() const { return title_; }
    /// The title as the text service gives it (the id's display form without it).
    std::string title_text() const;

    /// The back button: the navigation service's origin (the world by default), else the
    /// world directly.
    void go_back();

  protected:
    void _ready() override;
    void _process(double delta) override;
    void _draw() override;

  private:
    void load_animals();
    void build_ui();
    void apply_texts();
    void layout_ui();
    void place_animals();
    void draw_plain_landscape(double w, double h);
    /// The biome's own landscape for a screen of `size`; null when it has none or it cannot be
    /// read, and the plain landscape is drawn instead.
    TextureRef landscape(engine::Vector2 size) const;
    engine::Vector2 screen_size() const;

    AnimalGameplayDatabase database_;
    engine::Random rng_;
    bool seeded_ = false;
    std::vector<Animal> animals_;
    // Children this screen made itself and never frees separately.
    engine::CanvasLayer* ui_ = nullptr;
    engine::Button* back_ = nullptr;
    engine::Label* title_ = nullptr;
    std::vector<engine::Sprite2D*> placed_;
    engine::Vector2 drawn_size_;
};

}  // namespace pelko
