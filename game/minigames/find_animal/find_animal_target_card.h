#pragma once
// The card under the crowd that shows the animal to find (its picture alone) and pulses
// green when it was found. It stops presses so a tap on it never reaches an animal below.
#include <memory>
#include <string>

#include "engine/gui/containers.h"
#include "engine/gui/controls.h"
#include "engine/scene/tween.h"

namespace pelko::find_animal {

class FindAnimalTargetCard : public engine::PanelContainer {
  public:
    FindAnimalTargetCard() = default;
    explicit FindAnimalTargetCard(std::string name) : engine::PanelContainer(std::move(name)) {}

    /// Shows the entry's picture; without a picture the card hides.
    void setup(const engine::Dictionary& entry, std::shared_ptr<const engine::Texture> texture);
    void play_success_feedback(double duration = 0.6);
    const std::string& animal_id() const { return animal_id_; }
    bool showing_success_style() const { return success_style_; }
    engine::TextureRect* picture();

  protected:
    void _ready() override;

  private:
    void apply_style(bool success);
    void apply_picture();

    std::string animal_id_;
    std::shared_ptr<const engine::Texture> pending_texture_;
    engine::WeakRef<engine::TextureRect> picture_;
    std::shared_ptr<engine::Tween> pulse_;
    bool success_style_ = false;
};

}  // namespace pelko::find_animal
