#pragma once
// The counting game's tappable parts: the animal tile that takes a numbered badge when the
// child counts it, the answer button that shows its number as digits and fingers, and the
// result panel. None keeps state beyond its own display; the game decides everything.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/signal.h"
#include "engine/gui/containers.h"
#include "engine/gui/controls.h"

namespace pelko {

class CountingAnimal : public engine::Control {
  public:
    static constexpr engine::Vector2 DEFAULT_DISPLAY_SIZE{220.0, 180.0};

    CountingAnimal();
    explicit CountingAnimal(std::string name);

    /// Keeps the texts trimmed and the picture; shows it, or the placeholder without one.
    void setup(std::string_view animal_id, std::string_view animal_name,
               std::string_view image_path, std::shared_ptr<const engine::Texture> texture);
    void set_display_size(engine::Vector2 size);
    /// Scale and rotation (degrees) of the picture and the box, about their centres.
    void set_visual_variation(double scale, double rotation_degrees);
    /// Numbers the tile once; a counted tile keeps its number.
    void mark_counted(int order);

    bool counting_enabled = false;
    int counted_order() const { return counted_order_; }
    engine::Label* count_badge() const { return count_badge_.get(); }
    const std::string& animal_id() const { return animal_id_; }
    const std::string& animal_name() const { return animal_name_; }
    const std::string& image_path() const { return image_path_; }
    const std::shared_ptr<const engine::Texture>& animal_texture() const { return texture_; }
    engine::Vector2 display_size() const { return display_size_; }

    /// The child pressed the tile while it could be counted.
    engine::Signal<CountingAnimal*> count_requested;

  protected:
    void _enter_tree() override;
    void _gui_input(const engine::InputEvent& event) override;

  private:
    engine::TextureRect* picture() const;
    engine::ColorRect* placeholder() const;
    void apply_look();
    void centre_pivots();

    std::string animal_id_, animal_name_, image_path_;
    std::shared_ptr<const engine::Texture> texture_;
    engine::Vector2 display_size_ = DEFAULT_DISPLAY_SIZE;
    double visual_scale_ = 1.0;
    double visual_rotation_degrees_ = 0.0;
    int counted_order_ = 0;
    engine::WeakRef<engine::Label> count_badge_;
};

class NumberButton : public engine::Button {
  public:
    NumberButton();
    explicit NumberButton(std::string name);

    /// Keeps the number and rebuilds the content.
    void setup(int number);
    int number() const { return number_; }
    /// Narrows the button below its usual 132 px (a row of three on a small phone), with its
    /// finger pictures in step; 132 or more gives the usual button.
    void set_button_width(double width);
    /// On a short screen (a phone held sideways) the button is lower, its fingers beside the
    /// digit instead of over it; `FULL_HEIGHT` or more gives the usual button.
    void set_button_height(double height);
    static constexpr double FULL_WIDTH = 132.0;
    static constexpr double FULL_HEIGHT = 136.0;

    /// Pressed while enabled.
    engine::Signal<int> number_pressed;

  protected:
    void _enter_tree() override;
    void _pressed() override;

  private:
    void rebuild();
    int number_ = 1;
    double width_ = FULL_WIDTH;
    double height_ = FULL_HEIGHT;
};

class CountingResultPopup : public engine::Control {
  public:
    CountingResultPopup();
    explicit CountingResultPopup(std::string name);

    /// Fills the panel for `number` and shows it growing in.
    void show_success(int number);

  protected:
    void _enter_tree() override;
};

}  // namespace pelko
