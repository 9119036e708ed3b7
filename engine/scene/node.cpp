/*
 * Maintains a tree in which children_ owns the nodes below, while parent_ and tree_ are plain back
 * pointers. Adding a child links it first, then walks its subtree twice, once to enter the tree
 * and once for _ready. Removing one runs the exit walk while the child is still linked, then
 * unlinks it and announces that it is out. These walks call virtual methods and signal handlers
 * that may add, move or destroy nodes, this one included, so they hold weak references and test
 * them again before touching a member.
 */
#include "engine/scene/node.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"

namespace engine {

namespace {

// "a/b:c" becomes "a_b_c" and an empty name becomes "Node". Uniqueness among siblings is settled
// separately, in unique_child_name.
std::string sanitize_name(std::string_view name) {
    std::string out(name);
    // Path separators inside a name would make the node unreachable by path.
    for (char& c : out)
        if (c == '/' || c == ':') c = '_';
    return out.empty() ? std::string("Node") : out;
}

// A snapshot for the propagate walks: a handler that adds or removes children would invalidate
// iterators into children_. A child destroyed meanwhile reads as null, and callers still check
// parent_ because one may have been moved elsewhere.
std::vector<WeakRef<Node>> weak_children(const std::vector<std::unique_ptr<Node>>& children) {
    std::vector<WeakRef<Node>> out;
    out.reserve(children.size());
    for (const auto& c : children) out.emplace_back(c.get());
    return out;
}

}  // namespace

Node::Node() : name_("Node") {}

Node::Node(std::string name) : name_(sanitize_name(name)) {}

Node::~Node() {
    // Normally a node leaves its tree before it dies; if not (a subclass destroying its own
    // children in place), at least keep the tree's group index free of dangling pointers.
    if (tree_) {
        for (const auto& g : groups_) tree_->group_removed(this, g);
        tree_->structure_changed();
    }
}

void Node::set_name(std::string_view name) {
    std::string wanted = sanitize_name(name);
    // Passing this as the exception keeps a node's own name from counting as a clash.
    if (parent_) wanted = parent_->unique_child_name(wanted, this);
    if (wanted == name_) return;
    name_ = std::move(wanted);
    mark_tree_changed();
    // Emitted last, since a handler may destroy this node.
    renamed.emit();
}

// Returns `wanted` when it is free, else the first free numbered form from the stored hint up.
// With "Card" and "Card2" present and no hint yet, "Card" tries 2, finds it taken and gives
// "Card3"; the hint stays at 3 for the next clash. Lower numbers freed later are therefore not
// reused.
std::string Node::unique_child_name(std::string_view wanted, const Node* except) const {
    auto taken = [&](std::string_view n) {
        for (const auto& c : children_)
            if (c.get() != except && c->name_ == n) return true;
        return false;
    };
    if (!taken(wanted)) return std::string(wanted);
    // Start where the last clash of this name ended: a hundred "Card" siblings would
    // otherwise probe 2, 3, 4... again for each new one.
    size_t& next = name_hints_[std::string(wanted)];
    // A new map entry starts at 0, and numbering begins at 2 because the plain name counts as the
    // first.
    if (next < 2) next = 2;
    for (;; ++next) {
        std::string candidate = std::string(wanted) + std::to_string(next);
        if (!taken(candidate)) return candidate;
    }
}

void Node::mark_tree_changed() {
    if (tree_) tree_->structure_changed();
}

Node* Node::add_child(std::unique_ptr<Node> child) {
    if (!child) {
        log_error("Node: add_child sans noeud dans \"" + name_ + "\"");
        return nullptr;
    }
    if (child->parent_) {
        log_error("Node: \"" + child->name_ + "\" a deja un parent");
        return nullptr;
    }
    // Either case would make a cycle of nodes owning each other, with no owner outside it.
    if (child.get() == this || child->is_ancestor_of(this)) {
        log_error("Node: \"" + child->name_ + "\" ne peut pas etre son propre descendant");
        return nullptr;
    }
    // The child is not in children_ yet, so there is no sibling to leave out of the comparison.
    child->name_ = unique_child_name(child->name_, nullptr);
    Node* raw = child.get();
    WeakRef<Node> weak(raw);
    WeakRef<Node> self(this);
    raw->parent_ = this;
    children_.push_back(std::move(child));
    if (tree_) {
        tree_->structure_changed();
        raw->propagate_enter(tree_);
        // Ready waits until the whole subtree has entered. The weak reference is tested before raw
        // is read, because an enter handler may have destroyed the child or taken it out again.
        if (weak && raw->tree_) raw->propagate_ready();
    }
    if (self) child_order_changed.emit();
    // Null here means the child was added but a handler destroyed it since.
    return weak.get();
}

std::unique_ptr<Node> Node::remove_child(Node* child) {
    auto find = [&]() {
        return std::find_if(children_.begin(), children_.end(),
                            [&](const std::unique_ptr<Node>& c) { return c.get() == child; });
    };
    if (!child || find() == children_.end()) {
        log_error("Node: remove_child: noeud absent de \"" + name_ + "\"");
        return nullptr;
    }
    // Stops an exit handler from removing the same child a second time; the outer call relies on
    // it still being in children_ once the walk ends.
    if (child->exiting_) {
        log_error("Node: \"" + child->name_ + "\" est deja en train de sortir de l'arbre");
        return nullptr;
    }
    WeakRef<Node> self(this);
    child->exiting_ = true;
    if (child->tree_) {
        child->propagate_exit();
        // A handler that destroyed this parent destroyed the child too.
        if (!self) return nullptr;
    }
    // Searched again because handlers may have added, removed or reordered siblings during the
    // exit walk.
    auto it = find();
    std::unique_ptr<Node> owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    owned->exiting_ = false;
    if (tree_) tree_->structure_changed();
    // Runs after unlinking, so tree_exited handlers see this node with neither parent nor tree;
    // `owned` keeps it alive meanwhile.
    owned->propagate_exited();
    if (self) child_order_changed.emit();
    return owned;
}

// The index is the final position, counted after the child is taken out: in A B C D, moving A to 2
// gives B C A D. With four children, -1 means 3 and -9 clamps to 0. The child does not leave the
// tree, so no enter or exit runs.
void Node::move_child(Node* child, int index) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const std::unique_ptr<Node>& c) { return c.get() == child; });
    if (it == children_.end()) {
        log_error("Node: move_child: noeud absent de \"" + name_ + "\"");
        return;
    }
    const int n = get_child_count();
    if (index < 0) index += n;
    index = clamp_safe(index, 0, n - 1);
    const int from = static_cast<int>(it - children_.begin());
    if (from == index) return;
    auto owned = std::move(*it);
    children_.erase(it);
    children_.insert(children_.begin() + index, std::move(owned));
    mark_tree_changed();
    child_order_changed.emit();
}

bool Node::reparent(Node* new_parent) {
    if (!parent_ || !new_parent || new_parent == this || is_ancestor_of(new_parent)) {
        log_error("Node: reparent impossible pour \"" + name_ + "\"");
        return false;
    }
    if (new_parent == parent_) return true;
    WeakRef<Node> target(new_parent);
    std::unique_ptr<Node> self = parent_->remove_child(this);
    // The old parent may have been destroyed during the exit walk, taking this node with it, so no
    // member may be read here.
    if (!self) return false;
    if (!target) {
        // The new parent died while this node was leaving; nothing can own it any more.
        log_error("Node: reparent: nouveau parent detruit");
        // The local `self` still owns this node, so returning deletes it; a caller must not use
        // the node after this failure.
        return false;
    }
    return target->add_child(std::move(self)) != nullptr;
}

// With three children, -1 gives the last one and -4 gives null; unlike move_child, nothing is
// clamped.
Node* Node::get_child(int index) const {
    const int n = get_child_count();
    if (index < 0) index += n;
    if (index < 0 || index >= n) return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

std::vector<Node*> Node::get_children() const {
    std::vector<Node*> out;
    out.reserve(children_.size());
    for (const auto& c : children_) out.push_back(c.get());
    return out;
}

int Node::get_index() const {
    if (!parent_) return -1;
    const auto& sib = parent_->children_;
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return static_cast<int>(i);
    return -1;
}

// Each child's subtree is searched before the next sibling, so a deep match under the first child
// wins over a direct second child of that name.
Node* Node::find_child(std::string_view name, bool recursive) const {
    for (const auto& c : children_) {
        if (c->name_ == name) return c.get();
        if (recursive)
            if (Node* found = c->find_child(name, true)) return found;
    }
    return nullptr;
}

// Walks one part at a time through parent_ and direct children, so it also works outside a tree.
// Empty parts are skipped, making "A//B/" equal to "A/B". "/root/A" climbs to the top, checks that
// it is called "root", then looks for "A" below it.
Node* Node::get_node(std::string_view path) const {
    if (path.empty()) return nullptr;
    const Node* cur = this;
    bool need_top_name = false;
    if (path.front() == '/') {
        while (cur->parent_) cur = cur->parent_;
        path.remove_prefix(1);
        need_top_name = true;
    }
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty()) continue;
        if (need_top_name) {
            // The first part of an absolute path names the topmost node itself.
            if (part != cur->name_) return nullptr;
            need_top_name = false;
            continue;
        }
        if (part == ".") continue;
        if (part == "..") {
            cur = cur->parent_;
        } else {
            cur = cur->find_child(part, false);
        }
        if (!cur) return nullptr;
    }
    // Reached by "/" alone, which names no node.
    if (need_top_name) return nullptr;
    return const_cast<Node*>(cur);
}

std::string Node::get_path() const {
    std::vector<const std::string*> names;
    for (const Node* n = this; n; n = n->parent_) names.push_back(&n->name_);
    std::string out;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        out += '/';
        out += **it;
    }
    return out;
}

// Strict: a node is not its own ancestor, which is why add_child and reparent test for that case
// separately.
bool Node::is_ancestor_of(const Node* node) const {
    if (!node) return false;
    for (const Node* p = node->parent_; p; p = p->parent_)
        if (p == this) return true;
    return false;
}

void Node::add_to_group(std::string_view group) {
    if (group.empty() || is_in_group(group)) return;
    groups_.emplace_back(group);
    if (tree_) tree_->group_added(this, groups_.back());
}

void Node::remove_from_group(std::string_view group) {
    auto it = std::find(groups_.begin(), groups_.end(), group);
    if (it == groups_.end()) return;
    // Taken out before the erase, because `group` may be a view of this very string, for instance
    // one read from get_groups().
    std::string name = std::move(*it);
    groups_.erase(it);
    if (tree_) tree_->group_removed(this, name);
}

bool Node::is_in_group(std::string_view group) const {
    return std::find(groups_.begin(), groups_.end(), group) != groups_.end();
}

void Node::set_meta(std::string_view key, Variant value) {
    meta_.set(key, std::move(value));
}

Variant Node::get_meta(std::string_view key, const Variant& fallback) const {
    return meta_.get(key, fallback);
}

Node* Node::service_node(std::string_view name) const {
    return tree_ ? tree_->service_node(name) : nullptr;
}

void Node::queue_free() {
    if (queued_for_deletion_) return;
    SceneTree* tree = tree_;
    if (!tree) {
        log_warning("Node: queue_free sans arbre pour \"" + name_ + "\"");
        return;
    }
    // Set only once a tree is there to do the deletion, so a call refused outside a tree can be
    // repeated later.
    queued_for_deletion_ = true;
    tree->queue_delete(this);
}

std::shared_ptr<Tween> Node::create_tween() {
    auto tween = std::make_shared<Tween>();
    tween->bind_node(this);
    if (tree_) {
        tree_->add_tween(tween);
    } else {
        log_error("Node: create_tween sans arbre pour \"" + name_ + "\"");
    }
    return tween;
}

// A known key with a value of the wrong type also gives false. "meta" merges into the existing
// values instead of replacing them all.
bool Node::set_value(const std::string& key, const Variant& value) {
    if (key == "process" && value.is_bool()) {
        set_process(value.as_bool());
        return true;
    }
    if (key == "physics_process" && value.is_bool()) {
        set_physics_process(value.as_bool());
        return true;
    }
    if (key == "meta" && value.is_dictionary()) {
        for (const auto& [k, v] : value.dictionary()) set_meta(k, v);
        return true;
    }
    return false;
}

// Parents enter before children. After each callback the walk stops if this node died or is no
// longer in `tree`, as when a handler removed it.
void Node::propagate_enter(SceneTree* tree) {
    WeakRef<Node> self(this);
    tree_ = tree;
    tree->node_entered(this);
    if (!self) return;
    _enter_tree();
    if (!self || tree_ != tree) return;
    tree_entered.emit();
    if (!self || tree_ != tree) return;
    if (parent_) parent_->child_entered_tree.emit(this);
    if (!self || tree_ != tree) return;
    for (auto& weak : weak_children(children_)) {
        Node* c = weak.get();
        // A child added by one of the handlers above has already entered through add_child, and
        // its tree_ shows it.
        if (c && c->parent_ == this && !c->tree_) c->propagate_enter(tree);
        if (!self || tree_ != tree) return;
    }
}

void Node::propagate_ready() {
    WeakRef<Node> self(this);
    for (auto& weak : weak_children(children_)) {
        Node* c = weak.get();
        if (c && c->parent_ == this && c->tree_) c->propagate_ready();
        if (!self || !tree_) return;
    }
    // Tested after the children, so a node that comes back skips its own _ready while children
    // added in the meantime still get theirs.
    if (ready_done_) return;
    ready_done_ = true;
    _ready();
    if (!self) return;
    ready_signal.emit();
}

// Children leave before their parent, last sibling first. tree_ is cleared at the very end, so
// _exit_tree and the exit signals still find the node inside the tree.
void Node::propagate_exit() {
    WeakRef<Node> self(this);
    SceneTree* tree = tree_;
    auto kids = weak_children(children_);
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        Node* c = it->get();
        if (c && c->parent_ == this && c->tree_) c->propagate_exit();
        if (!self) return;
    }
    _exit_tree();
    if (!self) return;
    tree_exiting.emit();
    if (!self) return;
    if (parent_) parent_->child_exiting_tree.emit(this);
    if (!self) return;
    // Children added by the handlers above must not stay behind in the tree.
    for (auto& weak : weak_children(children_)) {
        Node* c = weak.get();
        if (c && c->parent_ == this && c->tree_) c->propagate_exit();
        if (!self) return;
    }
    // Skipped when a handler already changed this node's membership, so the tree is not told
    // twice.
    if (tree_ == tree && tree) tree->node_exiting(this);
    tree_ = nullptr;
}

void Node::propagate_exited() {
    WeakRef<Node> self(this);
    for (auto& weak : weak_children(children_)) {
        Node* c = weak.get();
        if (c && c->parent_ == this && !c->tree_) c->propagate_exited();
        if (!self) return;
    }
    tree_exited.emit();
}

}  // namespace engine
