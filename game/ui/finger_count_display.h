#pragma once
// Finger pictures for counting: FingerCountDisplay shows a number from 1 to 10 as one or two
// hands (the part above five on a mirrored left hand, the full hand on the right) and writes
// it as a finger sum; CountingHand shows 0 to 5 raised fingers above their digit.
#include <string>
#include <vector>

#include "engine/gui/containers.h"
#include "engine/gui/controls.h"

namespace engine {
class SceneTree;
}

namespace pelko {

class FingerCountDisplay : public engine::HBoxContainer {
  public:
    /// Picture of one to five raised fingers (index 1..5; index 0 is the empty hand, which only
    /// the counting hand shows).
    static const char* hand_texture_path(int fingers);
    static constexpr engine::Vector2 DEFAULT_HAND_SIZE{58.0, 48.0};

    FingerCountDisplay();
    explicit FingerCountDisplay(std::string name);

    /// Clamps the number to 1..10, keeps the hand size and rebuilds the hands.
    void setup(int number, engine::Vector2 hand_size = DEFAULT_HAND_SIZE);
    int number() const { return number_; }
    engine::Vector2 hand_size() const { return hand_size_; }

    /// The number clamped to 1..10 as finger counts: up to 5 alone, else (n - 5, 5).
    static std::vector<int> composition_parts(int value);
    /// "4 doigts", or "3 + 5 = 8" for two hands; texts from the running tree's text service.
    static std::string composition_text(int value, const engine::SceneTree* tree);

  protected:
    void _enter_tree() override;

  private:
    void rebuild();
    int number_ = 1;
    engine::Vector2 hand_size_ = DEFAULT_HAND_SIZE;
};

class CountingHand : public engine::VBoxContainer {
  public:
    CountingHand();
    explicit CountingHand(std::string name);

    /// Mirrors the picture for the left hand and shows no finger.
    void setup(bool is_left);
    /// Shows the value clamped to 0..5, as picture and digit.
    void set_fingers(int value);
    /// The picture becomes width x width and the hand at least that wide.
    void set_hand_width(double width);
    /// The colour behind the digit: the cream digit stands on a dark plate wherever it would
    /// not show against it.
    void set_backdrop_color(const engine::Color& behind);
    bool digit_on_plate() const { return on_plate_; }

    static constexpr engine::Color DIGIT_COLOR{1.0, 0.97, 0.88, 1.0};
    static constexpr engine::Color DIGIT_SHADOW_COLOR{0.27, 0.17, 0.1, 1.0};
    static constexpr engine::Color DIGIT_PLATE_COLOR{0.36, 0.23, 0.13, 1.0};
    static constexpr double MIN_DIGIT_CONTRAST = 3.0;

    int fingers() const { return fingers_; }
    bool mirrored() const { return mirrored_; }
    engine::TextureRect* picture() const { return picture_; }
    engine::Label* digit() const { return digit_; }

  private:
    int fingers_ = 0;
    bool mirrored_ = false;
    bool on_plate_ = false;
    void show_plate(bool on);
    // Children this hand made itself and never frees separately.
    engine::TextureRect* picture_ = nullptr;
    engine::Label* digit_ = nullptr;
};

}  // namespace pelko
