#pragma once
// AquariumBackdrop: the sea floor picture, the sand along the bottom and a few kelps and rocks,
// fitted to any window shape. It sits far behind the animals (the scene gives its draw order).
#include <memory>
#include <string>

#include "engine/canvas/node2d.h"

namespace engine {
class Texture;
}

namespace pelko::aquarium {

class AquariumBackdrop : public engine::Node2D {
  public:
    AquariumBackdrop();

    std::string backdrop_path = "assets/Background_aquarium/background_fond_marin.png";
    std::string sand_path = "assets/Background_aquarium/sol_marin_rgba.png";
    std::string kelp_tall_path = "assets/Background_aquarium/kelp_grand_rgba.png";
    std::string kelp_medium_path = "assets/Background_aquarium/kelp_moyen_rgba.png";
    std::string rocks_path = "assets/Background_aquarium/rocher_etage_rgba.png";
    std::string rock_round_path = "assets/Background_aquarium/rocher_arrondi_rgba.png";

    bool set_value(const std::string& key, const engine::Variant& value) override;
    /// True once the sea floor picture loaded.
    bool has_backdrop() const { return backdrop_ != nullptr; }

  protected:
    void _ready() override;
    void _draw() override;

  private:
    using Tex = std::shared_ptr<const engine::Texture>;
    Tex backdrop_, sand_, kelp_tall_, kelp_medium_, rocks_, rock_round_;
};

}  // namespace pelko::aquarium
