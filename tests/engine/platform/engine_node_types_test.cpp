// The engine's own node types can be named in a scene file, each giving its own class.
#include <gtest/gtest.h>

#include <functional>

#include "engine/canvas/canvas_layer.h"
#include "engine/canvas/curve2d.h"
#include "engine/canvas/node2d.h"
#include "engine/core/log.h"
#include "engine/gui/containers.h"
#include "engine/gui/controls.h"
#include "engine/platform/engine_node_types.h"
#include "engine/scene/scene_file.h"
#include "engine/world3d/nodes/node3d.h"

namespace {

using engine::Node;

// Builds a check that a node is a T or a class derived from T, since dynamic_cast accepts both. It
// catches a name registered with an unrelated or too general class, such as "Label" giving a plain
// Control, but not one registered with a subclass.
template <class T>
std::function<bool(Node*)> is_a() {
    return [](Node* n) { return dynamic_cast<T*>(n) != nullptr; };
}

TEST(EngineNodeTypes, EveryNameGivesItsClass) {
    // The test fills its own registry, so the result does not depend on registrations made
    // elsewhere in the program.
    engine::NodeRegistry registry;
    engine::register_engine_node_types(registry);
    // Each scene file name is paired with the check for its class. A new engine node type needs a
    // row here to be covered, because the loop walks this table and not the registry.
    const std::vector<std::pair<const char*, std::function<bool(Node*)>>> cases = {
        {"Node2D", is_a<engine::Node2D>()},
        {"Sprite2D", is_a<engine::Sprite2D>()},
        {"Polygon2D", is_a<engine::Polygon2D>()},
        {"Marker2D", is_a<engine::Marker2D>()},
        {"Camera2D", is_a<engine::Camera2D>()},
        {"Path2D", is_a<engine::Path2D>()},
        {"CanvasLayer", is_a<engine::CanvasLayer>()},
        {"Control", is_a<engine::Control>()},
        {"Label", is_a<engine::Label>()},
        {"Button", is_a<engine::Button>()},
        {"Panel", is_a<engine::Panel>()},
        {"ColorRect", is_a<engine::ColorRect>()},
        {"TextureRect", is_a<engine::TextureRect>()},
        {"ProgressBar", is_a<engine::ProgressBar>()},
        {"HSlider", is_a<engine::HSlider>()},
        {"RichTextLabel", is_a<engine::RichTextLabel>()},
        {"MarginContainer", is_a<engine::MarginContainer>()},
        {"HBoxContainer", is_a<engine::HBoxContainer>()},
        {"VBoxContainer", is_a<engine::VBoxContainer>()},
        {"GridContainer", is_a<engine::GridContainer>()},
        {"CenterContainer", is_a<engine::CenterContainer>()},
        {"PanelContainer", is_a<engine::PanelContainer>()},
        {"ScrollContainer", is_a<engine::ScrollContainer>()},
        {"Node3D", is_a<engine::Node3D>()},
    };
    for (const auto& [name, check] : cases) {
        // Adds the name to any failure message in the loop, which would otherwise not say which
        // row failed.
        SCOPED_TRACE(name);
        std::unique_ptr<Node> node = registry.create(name);
        // An unknown name must end the test here: the cast in the check gives false for null,
        // which would look like a wrong class.
        ASSERT_TRUE(node);
        EXPECT_TRUE(check(node.get()));
    }
}

TEST(EngineNodeTypes, A2DSceneFileBuildsWithoutWarnings) {
    engine::NodeRegistry registry;
    engine::register_engine_node_types(registry);
    const char* text = R"({
      "type": "Node2D", "name": "Board",
      "children": [
        {"type": "Sprite2D", "name": "Fish", "values": {"rotation": 0.5}},
        {"type": "Polygon2D", "name": "Rock"},
        {"type": "Marker2D", "name": "Start"},
        {"type": "Path2D", "name": "Route", "values": {"points": [[0, 0], [100, 0]]}},
        {"type": "Camera2D", "name": "Camera"}
      ]
    })";
    // Capturing starts before parsing, so the final count covers warnings from both reading the
    // text and building the nodes.
    engine::LogCapture log;
    engine::SceneParseResult parsed = engine::parse_scene_text(text, "scenes/test/Board");
    // On failure the test stops and shows the parser's message, before the root is moved out of
    // the result.
    ASSERT_TRUE(parsed.ok) << parsed.error;
    engine::PackedScene packed("scenes/test/Board", std::move(parsed.root));
    std::unique_ptr<Node> root = packed.instantiate(registry);
    ASSERT_TRUE(root);
    // Children are looked up by the "name" given in the file, relative to the root, and the typed
    // lookup also confirms the class.
    auto* fish = root->get_node_as<engine::Sprite2D>("Fish");
    ASSERT_TRUE(fish);
    EXPECT_DOUBLE_EQ(fish->get_rotation(), 0.5);
    EXPECT_TRUE(root->get_node_as<engine::Polygon2D>("Rock"));
    EXPECT_TRUE(root->get_node_as<engine::Marker2D>("Start"));
    auto* route = root->get_node_as<engine::Path2D>("Route");
    ASSERT_TRUE(route);
    // The two [x, y] pairs under "points" must have become two curve points.
    EXPECT_EQ(route->get_curve()->get_point_count(), 2);
    EXPECT_TRUE(root->get_node_as<engine::Camera2D>("Camera"));
    // Pointers alone would not show a value that was skipped with a warning, so the log has to be
    // free of them as well.
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 0u);
}

}  // namespace
