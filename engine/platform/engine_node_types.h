#pragma once
// Makes every node class of the engine known to scene files by its type name.
#include "engine/scene/node_registry.h"

namespace engine {

/// Registers "Node2D", "Sprite2D", "Polygon2D", "Marker2D", "Camera2D", "Path2D",
/// "CanvasLayer", every interface control and container ("Control", "Label", "Button",
/// "Panel", "ColorRect", "TextureRect", "ProgressBar", "HSlider", "RichTextLabel",
/// "MarginContainer", "HBoxContainer", "VBoxContainer", "GridContainer", "CenterContainer",
/// "PanelContainer", "ScrollContainer") and the 3D nodes. A game registers its own types
/// after this call; a name it registers again replaces the engine's.
void register_engine_node_types(NodeRegistry& registry = NodeRegistry::global());

}  // namespace engine
