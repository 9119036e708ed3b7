/*
 * Checks Node on its own first (path lookup, child order, naming, ownership, metadata) and then
 * inside a SceneTree, where callbacks, signals and groups come into play. Ownership runs through
 * the whole suite: add_child takes a unique_ptr and returns a raw pointer for the test to keep,
 * while remove_child hands the unique_ptr back. A raw pointer is therefore good just as long as
 * the parent, or the variable holding the removed node, lives. The tree tests build or attach
 * nodes, clear what was recorded so far, and compare the events of the next step as one exact
 * sequence.
 */
#include "engine/scene/node.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"
#include "tests/engine/scene/recording_node.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::Node;
using engine::SceneTree;
using engine::WeakRef;
using scene_test::Journal;
using scene_test::RecordingNode;

namespace {

// root-less hierarchy:  Top / A / A1, A2 ; Top / B
struct Hierarchy {
    // Members are initialised in declaration order, and each initialiser uses an earlier one, so
    // top must stay first and a must come before a1 and a2. Only top owns; the other four pointers
    // dangle once it is destroyed or given away.
    std::unique_ptr<Node> top = std::make_unique<Node>("Top");
    Node* a = top->add_child(std::make_unique<Node>("A"));
    Node* a1 = a->add_child(std::make_unique<Node>("A1"));
    Node* a2 = a->add_child(std::make_unique<Node>("A2"));
    Node* b = top->add_child(std::make_unique<Node>("B"));
};

}  // namespace

TEST(Node, PathLookupTable) {
    Hierarchy h;
    struct Case {
        Node* from;
        const char* path;
        // A null value means the lookup has to fail and has_node has to say false.
        Node* expected;
    };
    // Relative paths step from the starting node: "../../B" from A1 climbs to A, then to Top, then
    // goes down to B. Absolute paths name the topmost node first, even without a tree, so
    // "/Other/B" fails on its first part. Empty parts inside a path are skipped, as in "A//A1/",
    // but a wholly empty path finds nothing.
    const Case cases[] = {
        {h.top.get(), "A", h.a},
        {h.top.get(), "A/A2", h.a2},
        {h.a1, "..", h.a},
        {h.a1, "../A2", h.a2},
        {h.a1, "../../B", h.b},
        {h.a2, ".", h.a2},
        {h.a2, "/Top/B", h.b},
        {h.b, "/Top", h.top.get()},
        {h.top.get(), "A//A1/", h.a1},
        {h.top.get(), "Missing", nullptr},
        {h.top.get(), "..", nullptr},
        {h.b, "/Other/B", nullptr},
        {h.top.get(), "", nullptr},
        {h.top.get(), "A/A1/A2", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.from->get_node(c.path), c.expected) << c.from->get_name() << " " << c.path;
        EXPECT_EQ(c.from->has_node(c.path), c.expected != nullptr) << c.path;
    }
    EXPECT_EQ(h.a2->get_path(), "/Top/A/A2");
    // A path from get_path must lead back to the same node when given to get_node.
    EXPECT_EQ(h.top->get_node(h.a2->get_path()), h.a2);
}

TEST(Node, ChildrenOrderIndexAndUniqueNames) {
    Hierarchy h;
    // Negative indexes count from the end. With two children, -1 is index 1 and -2 is index 0, so
    // -3 falls outside and gives null just as 2 does.
    EXPECT_EQ(h.a->get_child(0), h.a1);
    EXPECT_EQ(h.a->get_child(-1), h.a2);
    EXPECT_EQ(h.a->get_child(2), nullptr);
    EXPECT_EQ(h.a->get_child(-3), nullptr);
    EXPECT_EQ(h.a2->get_index(), 1);

    // A taken name gets a number appended, starting at 2: "A1" becomes "A12", and the next one
    // "A13" because "A12" is now taken too.
    Node* dup = h.a->add_child(std::make_unique<Node>("A1"));
    Node* dup2 = h.a->add_child(std::make_unique<Node>("A1"));
    EXPECT_EQ(dup->get_name(), "A12");
    EXPECT_EQ(dup2->get_name(), "A13");
    // Slashes separate the parts of a path, so a name that kept one could not be looked up; both
    // the slash and the colon turn into underscores.
    Node* slashed = h.a->add_child(std::make_unique<Node>("x/y:z"));
    EXPECT_EQ(slashed->get_name(), "x_y_z");
    dup->set_name("A2");
    EXPECT_NE(dup->get_name(), "A2");  // the sibling keeps the name
    EXPECT_EQ(h.a->get_node("A2"), h.a2);

    // The parent has five children by now, so -1 means index 4, and 99 is brought down to that
    // same last place.
    h.a->move_child(h.a2, 0);
    EXPECT_EQ(h.a->get_child(0), h.a2);
    h.a->move_child(h.a2, -1);
    EXPECT_EQ(h.a->get_child(-1), h.a2);
    h.a->move_child(h.a2, 99);  // clamped
    EXPECT_EQ(h.a->get_child(-1), h.a2);
}

TEST(Node, FindChildRecursiveOrDirect) {
    Hierarchy h;
    // A2 is a grandchild of Top, so it is found by the default deep search and missed when only
    // direct children are considered.
    EXPECT_EQ(h.top->find_child("A2"), h.a2);
    EXPECT_EQ(h.top->find_child("A2", false), nullptr);
    EXPECT_EQ(h.top->find_child("B", false), h.b);
    EXPECT_EQ(h.top->find_child("Nope"), nullptr);
}

TEST(Node, AddAndRemoveRefuseBadRequests) {
    LogCapture log;
    {
        Hierarchy h;
        EXPECT_EQ(h.a->add_child(nullptr), nullptr);
        // Below its own descendant: refused, and the rejected subtree is freed cleanly.
        Node* b = h.b;
        // The call takes over the whole hierarchy, b included. Once it is refused, b and the
        // pointers in h refer to freed nodes and must not be used again.
        EXPECT_EQ(b->add_child(std::move(h.top)), nullptr);
        EXPECT_GE(log.count(LogLevel::Error), 2u);
    }

    Hierarchy h2;
    // This node lives on the stack and has no parent here; handing it out in a unique_ptr would
    // end in deleting a stack object.
    Node stranger("Stranger");
    EXPECT_EQ(h2.a->remove_child(&stranger), nullptr);
    EXPECT_EQ(h2.a->remove_child(nullptr), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error, "remove_child"));

    auto removed = h2.a->remove_child(h2.a1);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->get_parent(), nullptr);
    EXPECT_EQ(h2.a->get_child_count(), 1);
}

TEST(Node, ReparentRules) {
    LogCapture log;
    Hierarchy h;
    EXPECT_FALSE(h.a->reparent(h.a1));   // into own descendant
    // Top is not held by any parent, so there is no owner to move it from.
    EXPECT_FALSE(h.top->reparent(h.b));  // no parent
    EXPECT_FALSE(h.a->reparent(nullptr));
    // The weak reference notices if the move destroyed the node, and the ASSERT stops the test
    // before h.a1 is dereferenced.
    WeakRef<Node> a1(h.a1);
    EXPECT_TRUE(h.a1->reparent(h.b));
    ASSERT_TRUE(a1);
    EXPECT_EQ(h.a1->get_parent(), h.b);
    EXPECT_EQ(h.top->get_node("B/A1"), h.a1);
}

TEST(Node, MetaValues) {
    Node n;
    EXPECT_FALSE(n.has_meta("k"));
    EXPECT_EQ(n.get_meta("k", 7).as_int(), 7);
    n.set_meta("k", "v");
    EXPECT_EQ(n.get_meta("k").as_string(), "v");
    n.remove_meta("k");
    EXPECT_FALSE(n.has_meta("k"));
}

TEST(Node, BaseValuesFromSceneFiles) {
    Node n;
    EXPECT_TRUE(n.set_value("process", false));
    EXPECT_FALSE(n.is_processing());
    EXPECT_TRUE(n.set_value("physics_process", false));
    EXPECT_FALSE(n.is_physics_processing());
    // The dictionary is spread into single metadata entries, and the number 3.0 reads back as the
    // integer 3.
    EXPECT_TRUE(n.set_value("meta", engine::Dictionary{{"level", 3.0}}));
    EXPECT_EQ(n.get_meta("level").as_int(), 3);
    EXPECT_FALSE(n.set_value("process", 1.0));  // wrong type is not taken
    EXPECT_FALSE(n.set_value("colour", "red"));
}

TEST(NodeTree, EnterReadyExitOrder) {
    SceneTree tree;
    auto journal = std::make_shared<Journal>();
    auto parent = std::make_unique<RecordingNode>("P", journal);
    parent->add_child(std::make_unique<RecordingNode>("C1", journal));
    auto* c2 = parent->add_child(std::make_unique<RecordingNode>("C2", journal));
    c2->add_child(std::make_unique<RecordingNode>("G", journal));
    EXPECT_TRUE(journal->empty());  // nothing happens outside a tree

    Node* p = tree.get_root()->add_child(std::move(parent));
    // Entering runs from parent to children over the whole branch before the first ready. Ready
    // then runs children first, so G comes before C2 and P is last.
    EXPECT_EQ(*journal, (Journal{"P:enter", "C1:enter", "C2:enter", "G:enter", "C1:ready",
                                 "G:ready", "C2:ready", "P:ready"}));
    EXPECT_TRUE(p->is_inside_tree());
    EXPECT_TRUE(p->is_node_ready());
    EXPECT_EQ(p->get_path(), "/root/P");

    journal->clear();
    auto detached = tree.get_root()->remove_child(p);
    // Leaving is the exact reverse of entering: last child first, parent last.
    EXPECT_EQ(*journal, (Journal{"G:exit", "C2:exit", "C1:exit", "P:exit"}));
    EXPECT_FALSE(detached->is_inside_tree());
    EXPECT_FALSE(detached->get_child(1)->get_child(0)->is_inside_tree());

    // Coming back: enter again, but _ready only ran once.
    journal->clear();
    tree.get_root()->add_child(std::move(detached));
    EXPECT_EQ(*journal, (Journal{"P:enter", "C1:enter", "C2:enter", "G:enter"}));
}

TEST(NodeTree, SignalsAroundMembership) {
    SceneTree tree;
    Journal seen;
    auto n = std::make_unique<Node>("N");
    Node* raw = n.get();
    raw->tree_entered.connect([&] { seen.push_back("entered"); });
    raw->ready_signal.connect([&] { seen.push_back("ready"); });
    // The "x" marks a wrong state: tree_exiting must fire while the node is still inside,
    // tree_exited once it is out.
    raw->tree_exiting.connect([&] { seen.push_back(raw->is_inside_tree() ? "exiting-in" : "x"); });
    raw->tree_exited.connect([&] { seen.push_back(raw->is_inside_tree() ? "x" : "exited-out"); });
    tree.get_root()->child_entered_tree.connect(
        [&](Node* c) { seen.push_back("child+" + c->get_name()); });
    tree.get_root()->child_exiting_tree.connect(
        [&](Node* c) { seen.push_back("child-" + c->get_name()); });
    tree.get_root()->add_child(std::move(n));
    auto back = tree.get_root()->remove_child(raw);
    EXPECT_EQ(seen,
              (Journal{"entered", "child+N", "ready", "exiting-in", "child-N", "exited-out"}));
}

TEST(NodeTree, ChildAddedDuringExitDoesNotStayInTree) {
    SceneTree tree;
    Node* p = tree.get_root()->add_new_child<Node>("P");
    Node* late = nullptr;
    // The handler adds a child to P while P is already leaving. Late then belongs to P, which gone
    // keeps alive, so it can still be examined below.
    p->tree_exiting.connect([&] { late = p->add_new_child<Node>("Late"); });
    auto gone = tree.get_root()->remove_child(p);
    ASSERT_NE(late, nullptr);
    EXPECT_FALSE(late->is_inside_tree());
    EXPECT_FALSE(tree.has_group("anything"));
}

TEST(NodeTree, ReparentInsideTreeKeepsReadyOnce) {
    SceneTree tree;
    auto journal = std::make_shared<Journal>();
    Node* a = tree.get_root()->add_new_child<Node>("A");
    Node* b = tree.get_root()->add_new_child<Node>("B");
    auto* r = a->add_new_child<RecordingNode>("R", journal);
    journal->clear();
    ASSERT_TRUE(r->reparent(b));
    // Moving between parents counts as leaving and entering again, but brings no second ready.
    EXPECT_EQ(*journal, (Journal{"R:exit", "R:enter"}));
    EXPECT_EQ(r->get_path(), "/root/B/R");
}

TEST(NodeTree, GroupsFollowTreeMembershipAndOrder) {
    SceneTree tree;
    Node* root = tree.get_root();
    Node* a = root->add_new_child<Node>("A");
    Node* b = root->add_new_child<Node>("B");
    Node* a1 = a->add_new_child<Node>("A1");
    b->add_to_group("enemies");  // joined first, but later in tree order
    a1->add_to_group("enemies");
    a1->add_to_group("enemies");  // twice is once
    // Members are listed in tree order, not in order of joining: A1 sits under A, which precedes
    // B.
    EXPECT_EQ(tree.get_nodes_in_group("enemies"), (std::vector<Node*>{a1, b}));
    EXPECT_EQ(tree.get_first_node_in_group("enemies"), a1);
    EXPECT_TRUE(a1->is_in_group("enemies"));

    auto detached = root->remove_child(a);
    EXPECT_EQ(tree.get_nodes_in_group("enemies"), (std::vector<Node*>{b}));
    EXPECT_TRUE(detached->get_child(0)->is_in_group("enemies"));  // membership is kept
    root->add_child(std::move(detached));
    EXPECT_EQ(tree.get_nodes_in_group("enemies").size(), 2u);

    // A group exists only while it has members in the tree, so it vanishes with the last one.
    b->remove_from_group("enemies");
    a1->remove_from_group("enemies");
    EXPECT_FALSE(tree.has_group("enemies"));
    EXPECT_EQ(tree.get_first_node_in_group("enemies"), nullptr);

    // A group joined outside the tree counts once the node enters.
    auto outside = std::make_unique<Node>("Late");
    outside->add_to_group("late");
    EXPECT_FALSE(tree.has_group("late"));
    root->add_child(std::move(outside));
    EXPECT_TRUE(tree.has_group("late"));
}

TEST(NodeTree, CallGroupSkipsNodesFreedDuringTheCall) {
    SceneTree tree;
    Node* root = tree.get_root();
    std::vector<Node*> members;
    for (int i = 0; i < 3; ++i) {
        Node* n = root->add_new_child<Node>(std::string("M").append(std::to_string(i)));
        n->add_to_group("g");
        members.push_back(n);
    }
    std::vector<std::string> called;
    tree.call_group("g", [&](Node* n) {
        called.push_back(n->get_name());
        // The condition holds once, during the M0 call, so the pointer to M2 is not used after the
        // node is freed. The running call must skip M2 and still reach M1.
        if (n == members[0]) root->remove_child(members[2]).reset();  // freed at once
    });
    EXPECT_EQ(called, (std::vector<std::string>{"M0", "M1"}));
}
