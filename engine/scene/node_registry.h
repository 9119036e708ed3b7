#pragma once
// NodeRegistry: the node classes that scene files may name in "type", filled by game code.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/scene/node.h"

namespace engine {

class NodeRegistry {
  public:
    using Factory = std::function<std::unique_ptr<Node>()>;

    /// Knows "Node" from the start.
    NodeRegistry();

    /// The registry the scene tree uses for scene files.
    static NodeRegistry& global();

    /// Registers (or replaces) a type name.
    void add(std::string type, Factory factory);
    template <class T>
    void add(std::string type) {
        add(std::move(type), [] { return std::unique_ptr<Node>(std::make_unique<T>()); });
    }
    void remove(std::string_view type);
    bool has(std::string_view type) const;
    /// A new node of the type, or null when the type is unknown or its factory gave none.
    std::unique_ptr<Node> create(std::string_view type) const;

  private:
    std::unordered_map<std::string, Factory> factories_;
};

}  // namespace engine
