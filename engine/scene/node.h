#pragma once
// Node: one element of the scene tree. A parent owns its children; a node learns that it
// entered or left a tree through virtual notifications and signals.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"

namespace engine {

class SceneTree;
class Tween;

/// Application events that the tree hands to every node (from the platform layer).
enum class Notification {
    /// The window is asked to close.
    WmCloseRequest,
    /// The application goes to the background (mobile) or is suspended.
    ApplicationPaused,
    ApplicationResumed,
    ApplicationFocusIn,
    ApplicationFocusOut,
};

class Node : public Object {
  public:
    Node();
    explicit Node(std::string name);
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // --- Name and hierarchy -------------------------------------------------------------

    /// Name, unique among siblings ("/" and ":" are replaced by "_").
    const std::string& get_name() const { return name_; }
    /// Renames; a clash with a sibling gets a number appended ("Card2").
    void set_name(std::string_view name);
    /// May be null (a top-level node or the tree's root).
    Node* get_parent() const { return parent_; }

    /// Takes ownership and appends the child; gives back the raw pointer, or null (with an
    /// error line) when the child is null, already has a parent or is an ancestor of this.
    Node* add_child(std::unique_ptr<Node> child);
    /// Creates a node of type T, appends it and returns it.
    template <class T, class... A>
    T* add_new_child(A&&... args) {
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = owned.get();
        return add_child(std::move(owned)) ? raw : nullptr;
    }
    /// Detaches a direct child (leaving the tree first) and hands over its ownership; null
    /// when `child` is not a child of this node.
    std::unique_ptr<Node> remove_child(Node* child);
    /// Moves a child to `index` among its siblings (negative counts from the end, clamped).
    void move_child(Node* child, int index);
    /// Moves this node under `new_parent`, keeping it alive; false when it has no parent,
    /// or `new_parent` is null, this node or one of its descendants.
    bool reparent(Node* new_parent);

    /// Child at `index` (negative counts from the end), or null.
    Node* get_child(int index) const;
    int get_child_count() const { return static_cast<int>(children_.size()); }
    std::vector<Node*> get_children() const;
    /// Position among the siblings; -1 without a parent.
    int get_index() const;
    /// First child with that name; with `recursive`, searches the subtree depth-first.
    Node* find_child(std::string_view name, bool recursive = true) const;
    /// Relative ("A/B", "..", "../C", ".") or absolute ("/root/A") path; null when absent.
    Node* get_node(std::string_view path) const;
    bool has_node(std::string_view path) const { return get_node(path) != nullptr; }
    /// The node at `path` when it is a T, else null.
    template <class T>
    T* get_node_as(std::string_view path) const {
        return dynamic_cast<T*>(get_node(path));
    }
    /// Absolute path from the topmost ancestor ("/root/Scene/Button").
    std::string get_path() const;
    /// True when `node` is below this one.
    bool is_ancestor_of(const Node* node) const;

    // --- Groups and named values ----------------------------------------------------------

    void add_to_group(std::string_view group);
    void remove_from_group(std::string_view group);
    bool is_in_group(std::string_view group) const;
    /// Groups in the order they were joined.
    const std::vector<std::string>& get_groups() const { return groups_; }

    void set_meta(std::string_view key, Variant value);
    /// The value, or `fallback` when absent.
    Variant get_meta(std::string_view key, const Variant& fallback = Variant()) const;
    bool has_meta(std::string_view key) const { return meta_.has(key); }
    void remove_meta(std::string_view key) { meta_.erase(key); }
    const Dictionary& get_meta_list() const { return meta_; }

    // --- Tree membership and updates ------------------------------------------------------

    /// The tree this node is in, or null.
    SceneTree* get_tree() const { return tree_; }
    bool is_inside_tree() const { return tree_ != nullptr; }
    /// The service of this node's tree under that name when it is a T (SceneTree::service);
    /// null for a node outside any tree.
    template <class T>
    T* service(std::string_view name) const {
        return dynamic_cast<T*>(service_node(name));
    }
    /// True once `_ready` has run.
    bool is_node_ready() const { return ready_done_; }

    /// Per-frame update switch (on by default).
    void set_process(bool enable) { process_ = enable; }
    bool is_processing() const { return process_; }
    /// Fixed-rate update switch (on by default).
    void set_physics_process(bool enable) { physics_process_ = enable; }
    bool is_physics_processing() const { return physics_process_; }

    /// Deletes the node (and its subtree) at the end of the frame; safe to call repeatedly
    /// and from inside signal handlers.
    void queue_free();
    bool is_queued_for_deletion() const { return queued_for_deletion_; }

    /// A tween that stops when this node is freed. Never null; without a tree it never runs.
    std::shared_ptr<Tween> create_tween();

    // --- Scene files -----------------------------------------------------------------------

    /// Applies one value from a scene file; false for a key the class does not know.
    /// Base keys: "process" and "physics_process" (bool), "meta" (dictionary of named values).
    virtual bool set_value(const std::string& key, const Variant& value);
    /// The scene file this node was built from ("scenes/ui/PortalPrompt"), or empty.
    const std::string& get_scene_file_path() const { return scene_file_path_; }
    void set_scene_file_path(std::string path) { scene_file_path_ = std::move(path); }

    // --- Signals ---------------------------------------------------------------------------

    /// After `_enter_tree`.
    Signal<> tree_entered;
    /// After `_ready`, once.
    Signal<> ready_signal;
    /// Before leaving the tree (after `_exit_tree`); the node is still inside.
    Signal<> tree_exiting;
    /// Once the node is out of the tree.
    Signal<> tree_exited;
    Signal<> renamed;
    /// A child (direct) entered the tree.
    Signal<Node*> child_entered_tree;
    /// A child (direct) is about to leave the tree.
    Signal<Node*> child_exiting_tree;
    /// Children were added, removed or moved.
    Signal<> child_order_changed;

  protected:
    /// On entering a tree; parents before children.
    virtual void _enter_tree() {}
    /// Once, after the first entry; children before parents.
    virtual void _ready() {}
    /// On leaving a tree; children before parents.
    virtual void _exit_tree() {}
    /// Each frame, in tree order; `delta` in seconds.
    virtual void _process(double delta) { (void)delta; }
    /// Each fixed-rate tick (60 Hz), in tree order; `delta` in seconds.
    virtual void _physics_process(double delta) { (void)delta; }
    /// An application event, in tree order (SceneTree::propagate_notification).
    virtual void _notification(Notification what) { (void)what; }

  private:
    Node* service_node(std::string_view name) const;
    friend class SceneTree;

    void propagate_enter(SceneTree* tree);
    void propagate_ready();
    void propagate_exit();
    void propagate_exited();
    std::string unique_child_name(std::string_view wanted, const Node* except) const;
    void mark_tree_changed();

    std::string name_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    SceneTree* tree_ = nullptr;
    std::vector<std::string> groups_;
    Dictionary meta_;
    std::string scene_file_path_;
    bool process_ = true;
    bool physics_process_ = true;
    bool ready_done_ = false;
    bool queued_for_deletion_ = false;
    bool exiting_ = false;
    // Position in the tree's last walk; orders group queries without walking again.
    uint64_t tree_order_ = 0;
    // Next number to try when a child's name clashes (see unique_child_name).
    mutable std::unordered_map<std::string, size_t> name_hints_;
};

}  // namespace engine
