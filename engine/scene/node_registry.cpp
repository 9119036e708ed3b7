/*
 * Maps type names to factories, so that a name read as text becomes a new Node owned by the
 * caller.
 */
#include "engine/scene/node_registry.h"

namespace engine {

NodeRegistry::NodeRegistry() {
    add("Node", [] { return std::make_unique<Node>(); });
}

NodeRegistry& NodeRegistry::global() {
    static NodeRegistry registry;
    return registry;
}

void NodeRegistry::add(std::string type, Factory factory) {
    // An empty name or factory is dropped silently and any earlier registration stays, so create()
    // never calls an empty std::function.
    if (type.empty() || !factory) return;
    factories_[std::move(type)] = std::move(factory);
}

void NodeRegistry::remove(std::string_view type) {
    factories_.erase(std::string(type));
}

bool NodeRegistry::has(std::string_view type) const {
    return factories_.count(std::string(type)) > 0;
}

std::unique_ptr<Node> NodeRegistry::create(std::string_view type) const {
    auto it = factories_.find(std::string(type));
    if (it == factories_.end()) return nullptr;
    return it->second();
}

}  // namespace engine
