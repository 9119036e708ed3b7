/*
 * Checks the 2D canvas by placing nodes in a scene tree and comparing where they land, first in
 * the world and then on screen. A view attaches itself to the tree when it is constructed; nodes
 * look it up through the tree, and cameras register with it. The tree therefore has to exist
 * before its view. Time moves through explicit steps, which keeps the camera shake test
 * independent of real time. Curves are tested alone, since they need neither tree nor view.
 */
#include <gtest/gtest.h>

#include "engine/canvas/canvas_layer.h"
#include "engine/canvas/canvas_view.h"
#include "engine/canvas/curve2d.h"
#include "engine/canvas/node2d.h"
#include "engine/core/clock.h"
#include "engine/gui/viewport.h"
#include "engine/scene/scene_tree.h"

using namespace engine;

TEST(Node2D, GlobalTransformsAndReparentKeepingThePlace) {
    SceneTree tree;
    Viewport vp(tree, {800, 600});
    auto* a = tree.get_root()->add_new_child<Node2D>("A");
    a->set_position({100, 50});
    a->set_scale({2, 2});
    auto* b = a->add_new_child<Node2D>("B");
    b->set_position({10, 0});
    // The parent's scale applies to the child's offset: 100 + 2 * 10 = 120. Setting the global
    // position runs this backwards: (300 - 100) / 2 = 100 and (300 - 50) / 2 = 125.
    EXPECT_TRUE(b->get_global_position().is_equal_approx({120, 50}));
    b->set_global_position({300, 300});
    EXPECT_TRUE(b->get_position().is_equal_approx({100, 125}));
    auto* c = tree.get_root()->add_new_child<Node2D>("C");
    c->set_position({-50, 0});
    c->set_rotation(PI / 2);
    // The new parent is moved and turned, so the local position has to be recomputed for the node
    // to stay at (300, 300).
    ASSERT_TRUE(b->reparent_keep_global(c));
    EXPECT_TRUE(b->get_global_position().is_equal_approx({300, 300}));
    EXPECT_TRUE(c->to_global(b->get_position()).is_equal_approx({300, 300}));
}

TEST(Camera2D, CentresItsPositionZoomsAndShakesThenSettles) {
    ManualClock clock;
    // Installed before the tree and its nodes exist, so they run under the manual clock from the
    // start.
    ScopedClock scope(clock);
    SceneTree tree;
    Viewport vp(tree, {800, 600});
    auto* world = tree.get_root()->add_new_child<Node2D>("World");
    auto* sprite = world->add_new_child<Node2D>("Thing");
    sprite->set_position({1000, 1000});
    auto* cam = world->add_new_child<Camera2D>("Cam");
    cam->set_position({1000, 1000});
    EXPECT_TRUE(cam->is_current()) << "the first enabled camera becomes current";
    EXPECT_TRUE(sprite->get_global_transform_with_canvas().origin.is_equal_approx({400, 300}));
    cam->set_zoom({2, 2});
    sprite->set_position({1010, 1000});
    // Screen position is the offset from the camera times the zoom, plus half the view: (1010 -
    // 1000) * 2 + 400 = 420.
    EXPECT_TRUE(sprite->get_global_transform_with_canvas().origin.is_equal_approx({420, 300}));
    cam->set_zoom({0, 0});  // refused as singular: falls back to 1
    EXPECT_EQ(cam->get_zoom(), Vector2(1, 1));
    // A layer above the world stays put whatever the camera does.
    auto* hud_layer = tree.get_root()->add_new_child<CanvasLayer>("Hud");
    auto* hud = hud_layer->add_new_child<Node2D>("Score");
    hud->set_position({20, 20});
    EXPECT_EQ(hud->get_global_transform_with_canvas().origin, Vector2(20, 20));
    cam->shake(8, 0.5);
    bool moved = false;
    for (int i = 0; i < 10; ++i) {
        tree.step(0.02);
        Vector2 o = sprite->get_global_transform_with_canvas().origin;
        // Collected over the steps, because a single shake offset may happen to be close to zero.
        moved |= !o.is_equal_approx({410, 300});
        // The shake moves up to 8 on either axis, so the diagonal limit is 8 times the root of 2,
        // about 11.3.
        EXPECT_LE(o.distance_to({410, 300}), 8 * std::sqrt(2.0) + 1e-9);
    }
    EXPECT_TRUE(moved) << "the shake moves the view";
    // With the 0.2 s already stepped this makes 1.0 s, well past the shake's 0.5 s.
    for (int i = 0; i < 40; ++i) tree.step(0.02);
    EXPECT_TRUE(sprite->get_global_transform_with_canvas().origin.is_equal_approx({410, 300}))
        << "and settles";
    tree.get_root()->remove_child(world);
    // The camera left the tree along with its parent, so the view must drop its pointer to it.
    EXPECT_EQ(vp.get_camera_2d(), nullptr);
}

TEST(Curve2D, BakedLengthAndPointsAtADistance) {
    Curve2D line;
    line.add_point({0, 0});
    line.add_point({100, 0});
    line.add_point({100, 50});
    EXPECT_NEAR(line.get_baked_length(), 150.0, 1e-6);
    // The first 100 units use up the first segment, and the other 20 go down the second. With
    // looping, 160 wraps to 160 - 150 = 10.
    EXPECT_TRUE(line.sample_baked(120).is_equal_approx({100, 20}));
    EXPECT_TRUE(line.sample_baked(-5).is_equal_approx({0, 0})) << "clamped to the start";
    EXPECT_TRUE(line.sample_baked(1e9).is_equal_approx({100, 50})) << "clamped to the end";
    EXPECT_TRUE(line.sample_baked(160, true).is_equal_approx({10, 0})) << "wrapped when looping";
    EXPECT_NEAR(line.get_closest_offset({60, 10}), 60.0, 1e-6);
    // A half circle as one Bézier segment: length close to pi * r.
    Curve2D arc;
    const double k = 0.5522847498 * 100;
    // The handles are offsets from their own point, the incoming one first. Three points give two
    // segments, each a quarter circle of radius 100, so half the length lies at the top, (0,
    // -100).
    arc.add_point({-100, 0}, {}, {0, -k});
    arc.add_point({0, -100}, {-k, 0}, {k, 0});
    arc.add_point({100, 0}, {0, -k}, {});
    EXPECT_NEAR(arc.get_baked_length(), PI * 100, 0.5);
    EXPECT_NEAR(arc.sample_baked(arc.get_baked_length() / 2).y, -100, 0.5);
    Curve2D empty;
    EXPECT_EQ(empty.get_baked_length(), 0.0);
    EXPECT_EQ(empty.sample_baked(10), Vector2());
    // An empty curve gives the zero vector even for a distance that is not a number.
    EXPECT_EQ(empty.sample_baked(std::nan("")), Vector2());
}

// The canvas needs only a CanvasView: any screen that implements it serves the 2D nodes.
class FixedView : public CanvasView {
  public:
    explicit FixedView(SceneTree& tree) : CanvasView(tree) {}
    Rect2 get_visible_rect() const override { return {Vector2(), {200, 100}}; }
    Vector2 get_mouse_position() const override { return {20, 10}; }
    Transform2D get_canvas_transform() const override {
        // Shifts the canvas only while a camera is set, so a test can see from the result whether
        // the camera registered.
        return camera_ ? Transform2D::translation({5, 0}) : Transform2D();
    }
    Camera2D* get_camera_2d() const override { return camera_; }
    void set_camera_2d(Camera2D* cam) override { camera_ = cam; }

  private:
    Camera2D* camera_ = nullptr;
};

TEST(CanvasView, TwoDNodesUseTheTreesViewAndNoneWithoutIt) {
    SceneTree tree;
    auto* item = tree.get_root()->add_new_child<Node2D>("Item");
    EXPECT_EQ(item->get_canvas_view(), nullptr);
    EXPECT_EQ(item->get_viewport_rect(), Rect2());
    {
        FixedView view(tree);
        EXPECT_EQ(CanvasView::for_tree(&tree), &view);
        EXPECT_EQ(item->get_viewport_rect(), Rect2(Vector2(), {200, 100}));
        auto* cam = tree.get_root()->add_new_child<Camera2D>("Cam");
        EXPECT_TRUE(cam->is_current());
        // The canvas is shifted by 5, so the mouse at (20, 10) on screen is at 20 - 5 = 15 for a
        // node at the origin.
        EXPECT_TRUE(item->get_local_mouse_position().is_equal_approx({15, 10}));
        tree.get_root()->remove_child(cam);
        EXPECT_EQ(view.get_camera_2d(), nullptr);
    }
    // The view detached itself from the tree at the end of its scope, so nodes find none and fall
    // back to an empty rectangle.
    EXPECT_EQ(CanvasView::for_tree(&tree), nullptr);
    EXPECT_EQ(item->get_viewport_rect(), Rect2());
}
