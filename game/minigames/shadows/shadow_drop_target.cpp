/*
 * Accepts dragged dictionaries of type "animal_choice" and emits their trimmed animal id. The
 * hover test goes through accepted_animal_id(), while the drop reads the id itself and emits
 * nothing when it is blank.
 */
#include "game/minigames/shadows/shadow_drop_target.h"

#include "engine/core/strings.h"

namespace pelko::shadows {

ShadowDropTarget::ShadowDropTarget() : engine::Control("ShadowDropTarget") {}

void ShadowDropTarget::_enter_tree() {
    engine::Control::_enter_tree();
    set_mouse_filter(engine::MouseFilter::Stop);
}

std::string ShadowDropTarget::accepted_animal_id(const engine::Variant& data) {
    if (!data.is_dictionary()) return {};
    const engine::Dictionary& d = data.dictionary();
    if (engine::trim(d.get("type").as_string()) != "animal_choice") return {};
    // A blank id comes back as "", which _can_drop_data() reads as a refusal, just like a wrong
    // type.
    return engine::trim(d.get("animal_id").as_string());
}

bool ShadowDropTarget::_can_drop_data(engine::Vector2, const engine::Variant& data) {
    return !accepted_animal_id(data).empty();
}

void ShadowDropTarget::_drop_data(engine::Vector2, const engine::Variant& data) {
    // A drop reports any dictionary with an animal id; the type is checked by the hover test.
    if (!data.is_dictionary()) return;
    const std::string id = engine::trim(data.dictionary().get("animal_id").as_string());
    if (!id.empty()) animal_dropped.emit(id);
}

}  // namespace pelko::shadows
