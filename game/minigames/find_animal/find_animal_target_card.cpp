/*
 * Shows one animal's picture on a card and flashes a success look for it. setup() stores the id
 * and texture, and apply_picture() pushes that texture to the picture node. _ready() applies style
 * and picture again, so a setup() made before the node could be found still takes effect.
 * play_success_feedback() changes the style and starts a tween whose last step changes it back.
 */
#include "game/minigames/find_animal/find_animal_target_card.h"

#include <algorithm>

#include "engine/core/strings.h"
#include "engine/image/texture.h"
#include "game/ui/ui_style.h"

namespace pelko::find_animal {

using engine::Color;
using engine::Vector2;

void FindAnimalTargetCard::_ready() {
    set_mouse_filter(engine::MouseFilter::Stop);
    apply_style(false);
    apply_picture();
}

engine::TextureRect* FindAnimalTargetCard::picture() {
    // The node is held without being owned, and while the reference is empty the search runs
    // again, first by path and then by name.
    if (!picture_) {
        engine::TextureRect* found = get_node_as<engine::TextureRect>("Margin/Picture");
        if (!found)
            if (Node* n = find_child("Picture")) found = dynamic_cast<engine::TextureRect*>(n);
        picture_ = engine::WeakRef<engine::TextureRect>(found);
    }
    return picture_.get();
}

void FindAnimalTargetCard::apply_style(bool success) {
    success_style_ = success;
    auto box = success ? ui::flat_box(Color(0.9, 1.0, 0.7), Color(0.2, 0.46, 0.12), 4.0, 8.0)
                       : ui::flat_box(Color(1.0, 0.96, 0.82), Color(0.42, 0.28, 0.12), 3.0, 8.0);
    box->content_margin_left = box->content_margin_right = 12.0;
    box->content_margin_top = box->content_margin_bottom = 10.0;
    add_theme_stylebox_override("panel", box);
    queue_redraw();
}

void FindAnimalTargetCard::apply_picture() {
    const bool shown = pending_texture_ != nullptr;
    if (engine::TextureRect* p = picture()) {
        p->set_texture(pending_texture_);
        p->set_visible(shown);
    }
    set_visible(shown);
}

void FindAnimalTargetCard::setup(const engine::Dictionary& entry,
                                 std::shared_ptr<const engine::Texture> texture) {
    // A pulse left running would go on scaling the card for the new animal, and killing it midway
    // can leave a scale above 1, hence the reset below.
    if (pulse_) pulse_->kill();
    pulse_.reset();
    animal_id_ = engine::trim(entry.get("id").as_string());
    pending_texture_ = std::move(texture);
    set_scale({1.0, 1.0});
    apply_style(false);
    apply_picture();
}

void FindAnimalTargetCard::play_success_feedback(double d) {
    if (pulse_) pulse_->kill();
    apply_style(true);
    set_pivot_offset(get_size() * 0.5);
    engine::WeakRef<FindAnimalTargetCard> self(this);
    auto scale = [self](double s) {
        if (auto* c = self.get()) c->set_scale({s, s});
    };
    pulse_ = create_tween();
    // Starting at the current scale avoids a jump when a pulse is restarted. With d = 0.6 the card
    // grows for 0.168 s and shrinks for 0.192 s; neither part gets shorter than 0.08 s.
    pulse_->tween_method(scale, get_scale().x, 1.035, std::max(0.28 * d, 0.08));
    pulse_->tween_method(scale, 1.035, 1.0, std::max(0.32 * d, 0.08));
    pulse_->tween_callback([self] {
        if (auto* c = self.get()) c->apply_style(false);
    });
}

}  // namespace pelko::find_animal
