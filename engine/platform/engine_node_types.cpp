/*
 * Fills a node registry with the engine's 2D, interface and 3D node classes, pairing each class
 * listed here with a type string and leaving the 3D ones to their own module.
 */
#include "engine/platform/engine_node_types.h"

#include "engine/canvas/canvas_layer.h"
#include "engine/canvas/curve2d.h"
#include "engine/canvas/node2d.h"
#include "engine/canvas/touch_area2d.h"
#include "engine/gui/containers.h"
#include "engine/gui/controls.h"
#include "engine/world3d/nodes/world3d_node_types.h"

namespace engine {

// The strings are what scene files refer to, so renaming a C++ class must leave its string as it
// is, or scenes that use the old name no longer match.
void register_engine_node_types(NodeRegistry& r) {
    r.add<Node2D>("Node2D");
    r.add<Sprite2D>("Sprite2D");
    r.add<Polygon2D>("Polygon2D");
    r.add<Marker2D>("Marker2D");
    r.add<Camera2D>("Camera2D");
    r.add<Path2D>("Path2D");
    r.add<TouchArea2D>("TouchArea2D");
    r.add<CanvasLayer>("CanvasLayer");
    r.add<Control>("Control");
    r.add<Label>("Label");
    r.add<Button>("Button");
    r.add<Panel>("Panel");
    r.add<ColorRect>("ColorRect");
    r.add<TextureRect>("TextureRect");
    r.add<ProgressBar>("ProgressBar");
    r.add<HSlider>("HSlider");
    r.add<RichTextLabel>("RichTextLabel");
    r.add<MarginContainer>("MarginContainer");
    r.add<HBoxContainer>("HBoxContainer");
    r.add<VBoxContainer>("VBoxContainer");
    r.add<GridContainer>("GridContainer");
    r.add<CenterContainer>("CenterContainer");
    r.add<PanelContainer>("PanelContainer");
    r.add<ScrollContainer>("ScrollContainer");
    register_world3d_node_types(r);
}

}  // namespace engine
