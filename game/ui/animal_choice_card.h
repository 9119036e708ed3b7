#pragma once
// AnimalChoiceCard: the picture tile of one animal that the shadow game deals under the
// silhouette. It can be dragged (handing out "animal_choice" drag data with a preview, unless
// its owner drags it by hand) and plays a short right-answer or try-again feedback. Its scene
// holds the picture inside a margin box; the card looks the picture up by path each time, so
// it can be set up before it enters the tree.
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/gui/controls.h"

namespace pelko {

class AnimalChoiceCard : public engine::Button {
  public:
    /// Path of the picture inside the card's scene.
    static constexpr const char* PICTURE_PATH = "Margin/Picture";
    /// Minimum size the card takes when it enters the tree.
    static constexpr engine::Vector2 SOURCE_SIZE{206, 154};
    /// Smallest preview side (pixels).
    static constexpr double MIN_PREVIEW_SIDE = 96.0;

    AnimalChoiceCard();

    std::string animal_id;
    std::string animal_title;
    std::shared_ptr<const engine::Texture> pending_texture;
    engine::Color normal_style_color{1.0, 0.96, 0.82};
    engine::Color normal_border_color{0.42, 0.28, 0.12};
    engine::Color correct_style_color{0.76, 0.96, 0.58};
    engine::Color correct_border_color{0.18, 0.42, 0.1};
    engine::Color retry_style_color{1.0, 0.88, 0.7};
    engine::Color retry_border_color{0.62, 0.32, 0.1};
    engine::Vector2 drag_preview_size{228, 170};
    double drag_preview_lift = 36.0;
    bool manual_drag_mode = false;

    /// Emitted with the id each time the card is pressed as a button.
    engine::Signal<const std::string&> animal_selected;

    /// Takes an animal record ("id", "title") and its picture; hidden and disabled without one.
    void setup(const engine::Dictionary& entry, std::shared_ptr<const engine::Texture> texture);
    void set_card_palette(engine::Color normal, engine::Color normal_border, engine::Color correct,
                          engine::Color correct_border, engine::Color retry,
                          engine::Color retry_border);
    void set_image_flip(bool horizontal, bool vertical);
    bool is_image_flipped_h() const { return flip_h_; }
    bool is_image_flipped_v() const { return flip_v_; }
    /// Each side at least 96 px, the lift at least 0.
    void set_drag_preview_options(engine::Vector2 preview_size, double lift = 36.0);
    void set_manual_drag_mode(bool enabled) { manual_drag_mode = enabled; }
    void play_correct_feedback();
    void play_try_again_feedback();

    /// The look in use: "normal", "correct" or "retry".
    const std::string& look() const { return look_; }
    /// The picture control of the scene, or null.
    engine::TextureRect* picture() const;

    engine::Variant _get_drag_data(engine::Vector2 at) override;

  protected:
    void _enter_tree() override;
    void _pressed() override;

  private:
    void apply_look(const std::string& name, engine::Color fill, engine::Color border,
                    double width);
    void apply_texture();

    bool flip_h_ = false;
    bool flip_v_ = false;
    std::string look_ = "normal";
    std::shared_ptr<engine::Tween> feedback_;
};

}  // namespace pelko
