/*
 * Looks a service up by name through one process-wide resolver when one is installed, otherwise
 * among the direct children of the current tree's root.
 */
#include "game/core/service_lookup.h"

#include <utility>

#include "engine/scene/scene_tree.h"

namespace pelko {
namespace {
ServiceResolver& resolver() {
    static ServiceResolver r;
    return r;
}
}  // namespace

void set_service_resolver(ServiceResolver r) {
    resolver() = std::move(r);
}

engine::Object* find_service_object(std::string_view name) {
    // An installed resolver has the last word: its null is returned without trying the tree.
    if (const auto& r = resolver()) return r(name);
    const engine::SceneTree* tree = engine::SceneTree::current();
    return tree ? tree->get_root()->find_child(name, false) : nullptr;
}

ScopedServiceResolver::ScopedServiceResolver(ServiceResolver r) : previous_(resolver()) {
    resolver() = std::move(r);
}

ScopedServiceResolver::~ScopedServiceResolver() {
    resolver() = std::move(previous_);
}

}  // namespace pelko
