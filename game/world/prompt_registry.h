#pragma once
// The world map's lists of registered guests and the choice of the one a floating prompt
// belongs to. Guests are held weakly: one freed while registered is dropped at the next
// update without being unregistered, and nothing is ever called on it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/world3d/nodes/node3d.h"

namespace pelko {

class PromptGuest;

class PromptRegistry {
  public:
    /// Appends unless already listed; false when it was.
    bool add(engine::Node3D* node);
    /// Removes; clears the active one when it was that node. False when it was not listed.
    bool remove(engine::Node3D* node);
    /// Drops freed nodes, from the end.
    void prune();
    /// The live nodes in registration order.
    std::vector<engine::Node3D*> nodes() const;
    bool contains(const engine::Node3D* node) const;
    size_t size() const { return nodes_.size(); }

    engine::Node3D* active() const { return active_.get(); }
    void set_active(engine::Node3D* node) { active_ = node; }
    void clear_active() { active_.reset(); }

    /// The nearest by `distance`, the first registered winning ties; with `margin` >= 0 the
    /// active one stays while it is within `margin` of the nearest. Null for an empty list.
    engine::Node3D* select(const std::function<double(engine::Node3D*)>& distance,
                           double margin) const;

  private:
    std::vector<engine::WeakRef<engine::Node3D>> nodes_;
    engine::WeakRef<engine::Node3D> active_;
};

/// The interaction candidate's anchor: its own `get_prompt_anchor`, else its child
/// `PromptAnchor`, `ReturnPoint`, collision shape, else the candidate itself.
engine::Node3D* portal_prompt_anchor(engine::Node3D* candidate);
/// A bed's anchor: its own `get_prompt_anchor`, else its child `PromptAnchor`, else the bed.
engine::Node3D* sleep_prompt_anchor(engine::Node3D* bed);

/// The caption made from a node's name: "Portal" removed, then the words of the name
/// ("MillPortal2" gives "Mill 2", "Portal" gives "").
std::string portal_caption_from_name(std::string_view node_name);
/// The interaction prompt's caption: the guest's label trimmed, else the name's caption.
std::string portal_prompt_caption(engine::Node3D* candidate);
/// The sleep prompt's caption: the guest's label trimmed, else "Dormir" in every language.
std::string sleep_prompt_caption(engine::Node3D* bed);

}  // namespace pelko
