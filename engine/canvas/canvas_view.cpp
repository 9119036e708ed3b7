/*
 * Maps each scene tree to its attached view through one process-wide table; a later view for the
 * same tree takes over the entry.
 */
#include "engine/canvas/canvas_view.h"

#include <unordered_map>

namespace engine {

namespace {
std::unordered_map<const SceneTree*, CanvasView*>& registry() {
    static std::unordered_map<const SceneTree*, CanvasView*> r;
    return r;
}
}  // namespace

CanvasView::CanvasView(const SceneTree& tree) : tree_(&tree) {
    registry()[tree_] = this;
}

CanvasView::~CanvasView() {
    detach_view();
}

void CanvasView::detach_view() {
    if (!tree_) return;
    auto it = registry().find(tree_);
    // A view that was already replaced must leave its successor's entry alone, hence the pointer
    // check.
    if (it != registry().end() && it->second == this) registry().erase(it);
    tree_ = nullptr;
}

CanvasView* CanvasView::for_tree(const SceneTree* tree) {
    if (!tree) return nullptr;
    auto it = registry().find(tree);
    return it == registry().end() ? nullptr : it->second;
}

}  // namespace engine
