/*
 * Runs one tappable animal: its picture, touch radius, tap signal and the reactions to a right or
 * wrong pick. _ready finds the child nodes, connects the touch area and resets the spot to empty
 * and disabled; setup_choice then fills and enables it, so a setup made before _ready is wiped. A
 * tap emits animal_selected with the stored id. Both reactions share one tween, which is stopped
 * before a new reaction, a setup or a reset. Child nodes are checked before use, so a missing one
 * skips just its part.
 */
#include "game/minigames/find_animal/find_animal_choice_spot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/strings.h"
#include "engine/image/texture.h"

namespace pelko::find_animal {

using engine::Color;
using engine::EaseType;
using engine::TransitionType;
using engine::Vector2;

namespace {
constexpr Color HALO_COLOR{0.96, 0.94, 0.48, 0.65};
constexpr Color HALO_SUCCESS_COLOR{0.96, 0.94, 0.48, 0.72};
constexpr Color SUCCESS_TINT{1.0, 1.0, 0.88, 1.0};
constexpr Color TRY_AGAIN_TINT{1.0, 0.92, 0.78, 1.0};
}  // namespace

// The new values are only stored here: the radius reaches the touch area at the next clear or
// setup, and the branch follows in _ready. A radius that isn't finite is ignored, and one below 1
// becomes 1.
bool FindAnimalChoiceSpot::set_value(const std::string& key, const engine::Variant& value) {
    if (key == "minimum_touch_radius") {
        const double r = value.as_real(minimum_touch_radius);
        if (std::isfinite(r)) minimum_touch_radius = std::max(r, 1.0);
    } else if (key == "branch_visible") {
        branch_visible = value.as_bool(branch_visible);
    } else {
        return engine::Node2D::set_value(key, value);
    }
    return true;
}

// Looks up only the references that are still empty, so it can be called repeatedly. The sprite is
// the first direct child of that type, whatever its name; the others are found by name.
void FindAnimalChoiceSpot::find_children() {
    if (!sprite_)
        for (engine::Node* c : get_children())
            if (auto* s = dynamic_cast<engine::Sprite2D*>(c)) {
                sprite_ = engine::WeakRef<engine::Sprite2D>(s);
                break;
            }
    if (!area_)
        area_ = engine::WeakRef<engine::TouchArea2D>(get_node_as<engine::TouchArea2D>("TouchArea"));
    if (!halo_) halo_ = engine::WeakRef<engine::Polygon2D>(get_node_as<engine::Polygon2D>("Halo"));
    if (!branch_) branch_ = engine::WeakRef<engine::Node2D>(get_node_as<engine::Node2D>("Branch"));
}

void FindAnimalChoiceSpot::_ready() {
    find_children();
    // The flag keeps a repeated _ready from connecting twice, which would emit the selection twice
    // per tap.
    if (area_ && !connected_) {
        connected_ = true;
        area_->pressed.connect(this,
                               [this](Vector2 p, const engine::InputEvent&) { on_pressed(p); });
    }
    if (branch_) branch_->set_visible(branch_visible);
    clear_choice();
}

void FindAnimalChoiceSpot::stop_feedback() {
    if (feedback_) feedback_->kill();
    feedback_.reset();
}

void FindAnimalChoiceSpot::hide_halo() {
    if (!halo_) return;
    halo_->hide();
    // Undoes the success colour, so the next show starts from the normal one.
    halo_->set_modulate(HALO_COLOR);
}

void FindAnimalChoiceSpot::clear_choice() {
    stop_feedback();
    animal_ = engine::Dictionary();
    animal_id_.clear();
    if (engine::Sprite2D* s = sprite_.get()) {
        s->set_texture(nullptr);
        s->hide();
        s->set_offset({});
        s->set_scale({1.0, 1.0});
        s->set_modulate(Color::white());
    }
    base_scale_ = {1.0, 1.0};
    touch_radius_ = std::max(minimum_touch_radius, 1.0);
    if (area_) area_->set_radius(touch_radius_);
    hide_halo();
    set_choice_enabled(false);
}

void FindAnimalChoiceSpot::setup_choice(const engine::Dictionary& entry,
                                        std::shared_ptr<const engine::Texture> texture,
                                        double display_size) {
    find_children();
    if (!texture) {
        clear_choice();
        return;
    }
    stop_feedback();
    animal_ = entry;
    // The stored record goes without its texture entry; the sprite gets its picture from the
    // texture parameter.
    animal_.erase("texture");
    animal_id_ = engine::trim(entry.get("id").as_string());
    // A display size that isn't finite counts as 0 and is then raised to the minimum.
    const double size =
        std::max(std::isfinite(display_size) ? display_size : 0.0, MIN_SCALED_DISPLAY_SIZE);
    // Scaling by the longer side keeps the proportions: a 400 by 200 texture at size 100 gets
    // scale 0.25 and is drawn 100 by 50. The 1.0 prevents a division by zero.
    const double longer = std::max({double(texture->width()), double(texture->height()), 1.0});
    base_scale_ = Vector2(size / longer, size / longer);
    if (engine::Sprite2D* s = sprite_.get()) {
        s->set_texture(std::move(texture));
        s->set_centered(true);
        s->set_offset({});
        s->set_modulate(Color::white());
        s->set_scale(base_scale_);
        s->show();
    }
    // Half the picture size, but never under the minimum: with a minimum of 60, size 100 gives 60
    // and size 160 gives 80.
    touch_radius_ = std::max({size / 2.0, minimum_touch_radius, 1.0});
    if (area_) area_->set_radius(touch_radius_);
    set_choice_enabled(true);
    hide_halo();
}

void FindAnimalChoiceSpot::set_choice_enabled(bool enabled) {
    if (area_) area_->set_input_enabled(enabled);
}

bool FindAnimalChoiceSpot::is_choice_enabled() const {
    return area_ && area_->is_input_enabled();
}

void FindAnimalChoiceSpot::on_pressed(Vector2 canvas_position) {
    // Stored before the signal goes out, so handlers that ask for the touch position get this
    // tap's.
    last_touch_ = canvas_position;
    animal_selected.emit(animal_id_, this);
}

void FindAnimalChoiceSpot::play_correct_feedback(double d) {
    stop_feedback();
    engine::Sprite2D* s = sprite_.get();
    if (!s) return;
    if (halo_) {
        halo_->set_modulate(HALO_SUCCESS_COLOR);
        halo_->show();
    }
    s->set_modulate(SUCCESS_TINT);
    // Splits the duration into rise, fall and pause: 1 second gives 0.28, 0.3 and 0.42. The lower
    // limits make even a duration of 0 last 0.21 seconds.
    const double up = std::max(0.28 * d, 0.08), down = std::max(0.3 * d, 0.08);
    const double pause = std::max(d - up - down, 0.05);
    // The tween callbacks hold a weak reference, so a sprite freed during the reaction is skipped.
    engine::WeakRef<engine::Sprite2D> ws(s);
    auto set_scale = [ws](Vector2 v) {
        if (auto* sp = ws.get()) sp->set_scale(v);
    };
    auto set_lift = [ws](double y) {
        if (auto* sp = ws.get()) sp->set_offset({sp->get_offset().x, y});
    };
    // Starts from the current scale and lift, so a reaction that interrupts another doesn't jump.
    const Vector2 from = s->get_scale();
    const double lift = s->get_offset().y;
    feedback_ = create_tween();
    feedback_->tween_method(set_scale, from, base_scale_ * 1.18, up)
        .set_trans(TransitionType::Back)
        .set_ease(EaseType::Out);
    feedback_->parallel();
    feedback_->tween_method(set_lift, lift, -18.0, up)
        .set_trans(TransitionType::Sine)
        .set_ease(EaseType::Out);
    feedback_->tween_method(set_scale, base_scale_ * 1.18, base_scale_, down)
        .set_trans(TransitionType::Sine)
        .set_ease(EaseType::InOut);
    feedback_->parallel();
    feedback_->tween_method(set_lift, -18.0, 0.0, down)
        .set_trans(TransitionType::Sine)
        .set_ease(EaseType::In);
    feedback_->tween_interval(pause);
    // White tint and hidden halo return only after the pause, so the success look outlasts the
    // hop.
    feedback_->tween_callback([this, ws] {
        if (auto* sp = ws.get()) sp->set_modulate(Color::white());
        hide_halo();
    });
}

// A sideways shake of 8 pixels each way, then a fade back to white, about 0.29 seconds in all. It
// changes only the horizontal offset and leaves the vertical one alone.
void FindAnimalChoiceSpot::play_try_again_feedback() {
    stop_feedback();
    engine::Sprite2D* s = sprite_.get();
    if (!s) return;
    s->set_modulate(TRY_AGAIN_TINT);
    engine::WeakRef<engine::Sprite2D> ws(s);
    auto shift = [ws](double x) {
        if (auto* sp = ws.get()) sp->set_offset({x, sp->get_offset().y});
    };
    auto tint = [ws](Color c) {
        if (auto* sp = ws.get()) sp->set_modulate(c);
    };
    feedback_ = create_tween();
    feedback_->tween_method(shift, s->get_offset().x, -8.0, 0.05);
    feedback_->tween_method(shift, -8.0, 8.0, 0.05);
    feedback_->tween_method(shift, 8.0, 0.0, 0.05);
    feedback_->tween_method(tint, TRY_AGAIN_TINT, Color::white(), 0.14);
}

}  // namespace pelko::find_animal
