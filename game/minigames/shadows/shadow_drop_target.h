#pragma once
// ShadowDropTarget: the transparent area over the silhouette that receives an animal card
// dropped by the interface's own drag and drop, and reports the card's animal.
#include <string>

#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/gui/control.h"

namespace pelko::shadows {

class ShadowDropTarget : public engine::Control {
  public:
    ShadowDropTarget();
    /// The trimmed animal id of an accepted drop.
    engine::Signal<const std::string&> animal_dropped;

    /// The animal id a drop of this data would report, or "" when it is refused.
    static std::string accepted_animal_id(const engine::Variant& data);

    bool _can_drop_data(engine::Vector2 at, const engine::Variant& data) override;
    void _drop_data(engine::Vector2 at, const engine::Variant& data) override;

  protected:
    void _enter_tree() override;
};

}  // namespace pelko::shadows
