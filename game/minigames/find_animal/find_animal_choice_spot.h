#pragma once
// One animal of the crowd: its picture at a given size, a generous round touch area that
// remembers where the finger landed, and the two short feedback animations.
#include <limits>
#include <memory>
#include <string>

#include "engine/canvas/node2d.h"
#include "engine/canvas/touch_area2d.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/scene/tween.h"

namespace pelko::find_animal {

class FindAnimalChoiceSpot : public engine::Node2D {
  public:
    static constexpr double MIN_SCALED_DISPLAY_SIZE = 24.0;

    FindAnimalChoiceSpot() = default;
    explicit FindAnimalChoiceSpot(std::string name) : engine::Node2D(std::move(name)) {}

    double minimum_touch_radius = 58.0;
    bool branch_visible = true;

    /// Shows the animal at `display_size` pixels on its picture's longer side.
    void setup_choice(const engine::Dictionary& entry,
                      std::shared_ptr<const engine::Texture> texture, double display_size);
    void clear_choice();
    bool has_choice() const { return !animal_id_.empty(); }
    const std::string& animal_id() const { return animal_id_; }
    const engine::Dictionary& animal() const { return animal_; }
    double get_touch_radius() const { return touch_radius_; }
    /// Infinite until the first tap.
    engine::Vector2 get_last_touch_global_position() const { return last_touch_; }
    void set_choice_enabled(bool enabled);
    bool is_choice_enabled() const;
    engine::Vector2 base_sprite_scale() const { return base_scale_; }
    engine::Sprite2D* sprite() const { return sprite_.get(); }
    engine::TouchArea2D* touch_area() const { return area_.get(); }
    engine::Node2D* halo() const { return halo_.get(); }

    void play_correct_feedback(double duration = 0.6);
    void play_try_again_feedback();

    /// The shown animal's id and the spot, on each tap.
    engine::Signal<std::string, FindAnimalChoiceSpot*> animal_selected;

    bool set_value(const std::string& key, const engine::Variant& value) override;

  protected:
    void _ready() override;

  private:
    void find_children();
    void stop_feedback();
    void hide_halo();
    void on_pressed(engine::Vector2 canvas_position);

    engine::WeakRef<engine::Sprite2D> sprite_;
    engine::WeakRef<engine::TouchArea2D> area_;
    engine::WeakRef<engine::Polygon2D> halo_;
    engine::WeakRef<engine::Node2D> branch_;
    engine::Dictionary animal_;
    std::string animal_id_;
    engine::Vector2 base_scale_{1.0, 1.0};
    double touch_radius_ = 58.0;
    engine::Vector2 last_touch_{std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::infinity()};
    std::shared_ptr<engine::Tween> feedback_;
    bool connected_ = false;
};

}  // namespace pelko::find_animal
