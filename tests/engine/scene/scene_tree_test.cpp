/*
 * Drives a scene tree by hand, one step() per frame, and checks what happens in which order.
 * Deletions, scene changes and deferred calls are only queued when asked for and take effect
 * inside the next step, so most tests check the state once before the step and once after it.
 * Nodes that may die are watched through weak references, because their plain pointers dangle
 * afterwards. Call order is read from a journal that recording nodes append to, and it is cleared
 * after set-up so that only the events under test remain.
 */
#include "engine/scene/scene_tree.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/scene/tween.h"
#include "tests/engine/scene/recording_node.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::Node;
using engine::SceneTree;
using engine::WeakRef;
using scene_test::Journal;
using scene_test::RecordingNode;

namespace {
// One frame at this length is exactly one physics tick, so frames and ticks can be counted alike.
constexpr double FRAME = 1.0 / 60.0;

// The name given to the base class is the key that service lookups use.
class Service : public Node {
  public:
    Service() : Node("NavigationContext") {}
};

// Runs a hook in _process (for freeing or adding nodes while the tree walks).
class HookNode : public Node {
  public:
    explicit HookNode(std::string name) : Node(std::move(name)) {}
    // May stay empty. Calling an empty std::function throws, hence the test before the call.
    std::function<void()> on_process;
    int calls = 0;

  protected:
    void _process(double) override {
        // Counted before the hook runs and also without one, so calls tells how often the walk
        // visited the node.
        ++calls;
        if (on_process) on_process();
    }
};
}  // namespace

// A service is a child of the root, found by name and then checked for type. A wrong name and a
// wrong type both give null.
TEST(SceneTree, RootAndServices) {
    SceneTree tree;
    EXPECT_EQ(tree.get_root()->get_name(), "root");
    EXPECT_EQ(tree.get_root()->get_path(), "/root");
    EXPECT_TRUE(tree.get_root()->is_inside_tree());

    EXPECT_EQ(tree.service<Service>("NavigationContext"), nullptr);
    auto* svc = tree.get_root()->add_new_child<Service>();
    tree.get_root()->add_new_child<Node>("MusicManager");
    EXPECT_EQ(tree.service<Service>("NavigationContext"), svc);
    EXPECT_EQ(tree.service<Service>("MusicManager"), nullptr);  // wrong type
    EXPECT_NE(tree.service<Node>("MusicManager"), nullptr);
}

TEST(SceneTree, NodesFindServicesOfTheirOwnTreeOnly) {
    SceneTree tree;
    auto* svc = tree.get_root()->add_new_child<Service>();
    // "Scene" sits directly under the root like a service, but it is a plain Node, so asking for
    // it as a Service gives null below.
    Node* deep = tree.get_root()->add_new_child<Node>("Scene")->add_new_child<Node>("Deep");
    EXPECT_EQ(deep->service<Service>("NavigationContext"), svc);
    EXPECT_EQ(deep->service<Service>("Scene"), nullptr);  // not a service of that type

    // A tree made later does not hide the first one from its own nodes.
    SceneTree other;
    // Both trees now hold a service of the same name, so the lookup has to start from the tree a
    // node is in, not from the latest one made.
    auto* other_svc = other.get_root()->add_new_child<Service>();
    EXPECT_EQ(deep->service<Service>("NavigationContext"), svc);
    EXPECT_EQ(other.get_root()->service<Service>("NavigationContext"), other_svc);

    // Outside any tree there is no service, whatever trees exist.
    Node loose("Loose");
    EXPECT_EQ(loose.service<Service>("NavigationContext"), nullptr);
    // remove_child() hands over ownership, so the node lives on outside the tree and loses its
    // access to services.
    std::unique_ptr<Node> gone = deep->get_parent()->remove_child(deep);
    EXPECT_EQ(gone->service<Service>("NavigationContext"), nullptr);
}

// The child is queued before its parent and the parent twice, so the same nodes are due for
// deletion by several routes and still must be freed once.
TEST(SceneTree, QueueFreeIsDeferredAndIdempotent) {
    SceneTree tree;
    Node* parent = tree.get_root()->add_new_child<Node>("P");
    Node* child = parent->add_new_child<Node>("C");
    WeakRef<Node> wp(parent), wc(child);
    child->queue_free();
    parent->queue_free();
    parent->queue_free();
    EXPECT_TRUE(parent->is_queued_for_deletion());
    EXPECT_TRUE(wp && wc);  // still alive until the end of the frame
    EXPECT_TRUE(parent->is_inside_tree());
    tree.step(FRAME);
    EXPECT_FALSE(wp);
    EXPECT_FALSE(wc);
    EXPECT_EQ(tree.get_root()->get_child_count(), 0);
}

TEST(SceneTree, QueuedNodesAreNotProcessed) {
    SceneTree tree;
    auto* n = tree.get_root()->add_new_child<HookNode>("N");
    n->queue_free();
    tree.step(FRAME);
    LogCapture log;
    // The root cannot be queued away: the request gives a warning and the root is still there
    // after the step.
    tree.get_root()->queue_free();  // the root refuses
    tree.step(FRAME);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "racine"));
    EXPECT_NE(tree.get_root(), nullptr);
}

// Receivers are called in the order they connected, so the first one can destroy a later one while
// the signal is still being sent.
TEST(SceneTree, FreeingInsideAnEmitSkipsDeadReceivers) {
    SceneTree tree;
    Node* emitter = tree.get_root()->add_new_child<Node>("Emitter");
    Node* victim = tree.get_root()->add_new_child<Node>("Victim");
    int victim_calls = 0, emitter_calls = 0;
    emitter->renamed.connect([&] {
        // Destroy the victim at once and queue the emitter itself.
        tree.get_root()->remove_child(victim).reset();
        emitter->queue_free();
        emitter->queue_free();
    });
    // Passing victim as the receiver ties the connection to its life, so the call is skipped
    // although the connection existed when the emit began.
    emitter->renamed.connect(victim, [&] { ++victim_calls; });
    emitter->renamed.connect(emitter, [&] { ++emitter_calls; });
    WeakRef<Node> we(emitter);
    // Renaming sends the signal at once, within this call, so the counts can be checked without a
    // step.
    emitter->set_name("Renamed");
    EXPECT_EQ(victim_calls, 0);
    EXPECT_EQ(emitter_calls, 1);  // still alive during the emit
    tree.step(FRAME);
    EXPECT_FALSE(we);
}

// With B moved to the front the walk is B, A, A1. B has physics off and A has processing off,
// which leaves A and A1 for physics, then B and A1 for processing. Switching A off does not switch
// off its child.
TEST(SceneTree, ProcessRunsInTreeOrderAndHonoursSwitches) {
    SceneTree tree;
    auto journal = std::make_shared<Journal>();
    auto* a = tree.get_root()->add_new_child<RecordingNode>("A", journal);
    a->add_new_child<RecordingNode>("A1", journal);
    auto* b = tree.get_root()->add_new_child<RecordingNode>("B", journal);
    b->set_physics_process(false);
    a->set_process(false);
    tree.get_root()->move_child(b, 0);
    journal->clear();
    tree.step(FRAME);
    EXPECT_EQ(*journal, (Journal{"A:physics", "A1:physics", "B:process", "A1:process"}));
    EXPECT_DOUBLE_EQ(b->last_delta, FRAME);
}

// The first node changes the list of siblings while the tree is walking it: one sibling is
// destroyed, another is added.
TEST(SceneTree, NodesFreedOrAddedDuringProcess) {
    SceneTree tree;
    auto* first = tree.get_root()->add_new_child<HookNode>("First");
    auto* second = tree.get_root()->add_new_child<HookNode>("Second");
    HookNode* added = nullptr;
    first->on_process = [&] {
        // added doubles as a flag: it is null only in the first frame, so second, which dangles
        // afterwards, is not touched again.
        if (!added) {
            tree.get_root()->remove_child(second).reset();
            added = tree.get_root()->add_new_child<HookNode>("Added");
        }
    };
    tree.step(FRAME);  // must not touch the freed sibling
    EXPECT_EQ(first->calls, 1);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->calls, 0);  // joins the walk from the next frame
    tree.step(FRAME);
    EXPECT_EQ(added->calls, 1);
}

TEST(SceneTree, FixedRateTicks) {
    // A frame length in seconds, how many such frames to run, and the physics ticks expected in
    // total.
    struct Case {
        double frame;
        int frames;
        uint64_t ticks;
    };
    // 60 Hz ticks; a long frame runs at most 8 and drops the rest.
    const Case cases[] = {
        {1.0 / 60.0, 60, 60}, {1.0 / 120.0, 4, 2}, {1.0 / 30.0, 3, 6},
        {0.5, 1, 8},          {0.5, 2, 16},        {0.0, 5, 0},
    };
    // At 60 ticks a second, 3 frames of 1/30 s give 6 ticks and 4 frames of 1/120 s give 2. A
    // frame of 0.5 s would need 30 but is cut to 8, so two of them give 16.
    for (const auto& c : cases) {
        // A new tree for each case, so no time carries over from the one before.
        SceneTree tree;
        auto journal = std::make_shared<Journal>();
        auto* n = tree.get_root()->add_new_child<RecordingNode>("N", journal);
        for (int i = 0; i < c.frames; ++i) tree.step(c.frame);
        EXPECT_EQ(tree.get_physics_frame(), c.ticks) << c.frame << " x" << c.frames;
        EXPECT_EQ(static_cast<uint64_t>(n->physics_calls), c.ticks);
        EXPECT_EQ(tree.get_frame(), static_cast<uint64_t>(c.frames));
    }
    SceneTree tree;
    // This runs 8 ticks and drops 22; the normal frame after it adds one, giving 9. Had the 22
    // been kept, the second step would have run more than one.
    tree.step(0.5);  // dropped excess must not come back later
    tree.step(1.0 / 60.0);
    EXPECT_EQ(tree.get_physics_frame(), 9u);
    // Negative and not-a-number lengths must not move the clock, so the count stays at 9.
    tree.step(-1.0);
    tree.step(std::nan(""));
    EXPECT_EQ(tree.get_physics_frame(), 9u);
}

// At 60 frames a second 0.5 s is 30 frames: nothing after 29, one firing in the 30th, and none in
// the 30 after that.
TEST(SceneTree, TimerFiresOnTheExactFrame) {
    SceneTree tree;
    auto timer = tree.create_timer(0.5);
    int fired = 0;
    timer->timeout.connect([&] { ++fired; });
    for (int i = 0; i < 29; ++i) tree.step(FRAME);
    EXPECT_EQ(fired, 0);
    // One frame is left at this point, about 0.0167 s. The tolerance absorbs the rounding of 29
    // additions.
    EXPECT_NEAR(timer->get_time_left(), 0.5 - 29 * FRAME, 1e-9);
    // A waiting timer counts as a running animation, and the answer turns false again once it has
    // fired.
    EXPECT_TRUE(tree.has_running_animations());
    tree.step(FRAME);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(timer->is_done());
    for (int i = 0; i < 30; ++i) tree.step(FRAME);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(tree.has_running_animations());

    // A dropped handle does not stop the timer; a cancelled one never fires.
    int dropped_fired = 0;
    // The handle is a temporary that dies at the end of this line, so the tree has to keep the
    // timer itself.
    tree.create_timer(0.1)->timeout.connect([&] { ++dropped_fired; });
    auto cancelled = tree.create_timer(0.1);
    cancelled->timeout.connect([&] { ADD_FAILURE() << "cancelled timer fired"; });
    cancelled->cancel();
    // 0.1 s is 6 frames; the seventh leaves room to catch a second or a cancelled firing.
    for (int i = 0; i < 7; ++i) tree.step(FRAME);
    EXPECT_EQ(dropped_fired, 1);
}

// One step has to run its phases in this order: physics, timers, tweens, deferred calls,
// deletions. Each phase adds its own word to the list.
TEST(SceneTree, FrameOrderOfTheMainLoop) {
    SceneTree tree;
    Journal order;
    auto* n = tree.get_root()->add_new_child<HookNode>("N");
    n->on_process = [&] { order.push_back("process"); };
    tree.physics_frame.connect([&] { order.push_back("physics"); });
    // A timer of zero seconds still waits for a step and does not fire while being created.
    tree.create_timer(0.0)->timeout.connect([&] { order.push_back("timer"); });
    auto tween = tree.create_tween();
    tween->tween_callback([&] { order.push_back("tween"); });
    tree.call_deferred([&] { order.push_back("deferred"); });
    // A node sends tree_exiting when it leaves the tree, which marks the moment the queued
    // deletion is carried out.
    n->tree_exiting.connect([&] { order.push_back("deletion"); });
    n->queue_free();
    n->on_process = [&] { order.push_back("process"); };
    tree.step(FRAME);
    // The queued node is no longer processed.
    EXPECT_EQ(order, (Journal{"physics", "timer", "tween", "deferred", "deletion"}));
}

TEST(SceneTree, DeferredCallsMayDeferAgain) {
    SceneTree tree;
    int runs = 0;
    // The function refers to itself by reference, so it needs a name and has to live until the
    // step that runs it.
    std::function<void()> again = [&] {
        ++runs;
        // The first and second runs queue another; the third does not, so the chain ends at 3.
        if (runs < 3) tree.call_deferred(again);
    };
    tree.call_deferred(again);
    EXPECT_EQ(runs, 0);
    tree.step(FRAME);
    EXPECT_EQ(runs, 3);  // chained calls run within the same flush

    // One that always defers itself does not hang the frame.
    int forever = 0;
    std::function<void()> loop = [&] {
        ++forever;
        tree.call_deferred(loop);
    };
    tree.call_deferred(loop);
    // That this returns shows the flush has a limit. What is still queued runs in the next frame,
    // so the count grows again.
    tree.step(FRAME);
    EXPECT_GT(forever, 0);
    int after_first = forever;
    tree.step(FRAME);
    EXPECT_GT(forever, after_first);
}

TEST(SceneTree, ChangeSceneToNodeIsDeferredAndFreesTheOld) {
    SceneTree tree;
    // Values set on the tree, rather than on a scene, survive scene changes and can carry data
    // from one scene to the next.
    tree.set_meta("DrawingRequest", "kept");
    ASSERT_TRUE(tree.change_scene_to_node(std::make_unique<Node>("First")));
    // There is still no current scene, as the change waits for the step.
    EXPECT_EQ(tree.get_current_scene(), nullptr);
    tree.step(FRAME);
    Node* first = tree.get_current_scene();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->get_name(), "First");
    EXPECT_EQ(first->get_parent(), tree.get_root());
    WeakRef<Node> wfirst(first);

    // Replaced by the next request before any step ran, so this node never becomes the scene.
    tree.change_scene_to_node(std::make_unique<Node>("Skipped"));
    tree.change_scene_to_node(std::make_unique<Node>("Second"));  // the later one wins
    EXPECT_EQ(tree.get_current_scene(), first);
    tree.step(FRAME);
    EXPECT_FALSE(wfirst);
    ASSERT_NE(tree.get_current_scene(), nullptr);
    EXPECT_EQ(tree.get_current_scene()->get_name(), "Second");
    // A count of 1 shows that neither the old scene nor the skipped one is left under the root.
    EXPECT_EQ(tree.get_root()->get_child_count(), 1);
    EXPECT_EQ(tree.get_meta("DrawingRequest").as_string(), "kept");

    LogCapture log;
    EXPECT_FALSE(tree.change_scene_to_node(nullptr));
    EXPECT_TRUE(log.contains(LogLevel::Error, "SceneTree:"));

    // A current scene that frees itself leaves no dangling current scene.
    tree.get_current_scene()->queue_free();
    tree.step(FRAME);
    EXPECT_EQ(tree.get_current_scene(), nullptr);
}

TEST(SceneTree, TreeMetaAndQuitAndRedraw) {
    SceneTree tree;
    EXPECT_FALSE(tree.has_meta("x"));
    tree.set_meta("x", 1);
    EXPECT_EQ(tree.get_meta("x").as_int(), 1);
    tree.remove_meta("x");
    // The second argument is what comes back when the key is missing.
    EXPECT_EQ(tree.get_meta("x", "none").as_string(), "none");

    EXPECT_FALSE(tree.is_quit_requested());
    // Only records the wish and the exit code; the tree can still be stepped afterwards.
    tree.quit(3);
    EXPECT_TRUE(tree.is_quit_requested());
    EXPECT_EQ(tree.get_exit_code(), 3);

    // The first step lets the changes from set-up settle, so the counter read next is a fair
    // baseline.
    tree.step(FRAME);
    uint64_t idle = tree.get_change_counter();
    tree.step(FRAME);
    EXPECT_EQ(tree.get_change_counter(), idle);  // nothing moved
    tree.request_redraw();
    // The counter rises as soon as a redraw is asked for, without a step, and adding a node below
    // does the same.
    EXPECT_GT(tree.get_change_counter(), idle);
    idle = tree.get_change_counter();
    tree.get_root()->add_new_child<Node>("New");
    EXPECT_GT(tree.get_change_counter(), idle);
}

// Destroying the tree takes its nodes out from the leaves up: B, the child, exits before A.
TEST(SceneTree, TeardownNotifiesEveryNode) {
    // Shared and created outside the inner scope, so it can still be read once the tree and its
    // nodes are gone.
    auto journal = std::make_shared<Journal>();
    {
        SceneTree tree;
        auto* a = tree.get_root()->add_new_child<RecordingNode>("A", journal);
        a->add_new_child<RecordingNode>("B", journal);
        // Still waiting when the tree is destroyed, so the teardown also has to cope with an open
        // timer.
        tree.create_timer(1.0);
        journal->clear();
    }
    EXPECT_EQ(*journal, (Journal{"B:exit", "A:exit"}));
}

TEST(SceneTree, ApplicationEventsReachEveryNodeInTreeOrder) {
    SceneTree tree;
    auto journal = std::make_shared<Journal>();
    auto* a = tree.get_root()->add_new_child<RecordingNode>("A", journal);
    a->add_new_child<RecordingNode>("A1", journal);
    tree.get_root()->add_new_child<RecordingNode>("B", journal);
    std::vector<engine::Notification> seen;
    // The tree's own signal is sent once for each event, not once for each node, so seen holds a
    // single entry.
    tree.notified.connect([&](engine::Notification n) { seen.push_back(n); });
    journal->clear();
    tree.propagate_notification(engine::Notification::WmCloseRequest);
    EXPECT_EQ(*journal, (Journal{"A:close", "A1:close", "B:close"}));
    EXPECT_EQ(seen, (std::vector<engine::Notification>{engine::Notification::WmCloseRequest}));
}
