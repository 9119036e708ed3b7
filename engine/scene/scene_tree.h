#pragma once
// SceneTree: the root node, the current scene and the main-loop step that drives physics
// ticks, per-frame updates, timers, tweens, sequences, deferred calls and deletions.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_tree_timer.h"

namespace engine {

class Tween;
class PackedScene;

/// Tuning of the main loop.
struct SceneTreeSettings {
    /// Fixed-rate updates per second (Hz).
    int physics_ticks_per_second = 60;
    /// Most fixed-rate ticks run in one step; the rest of a long frame is dropped so that a
    /// stall does not snowball into ever longer frames.
    int max_physics_steps_per_frame = 8;
};

/// Something that waits on the main loop (a suspended sequence). Polled each frame after
/// tweens; destroyed when it reports that it is finished or when the tree goes away.
class SceneWaiter {
  public:
    virtual ~SceneWaiter() = default;
    /// Called once per frame with the frame time; true when the waiter is done.
    virtual bool poll(double delta) = 0;
};

class SceneTree : public Object {
  public:
    explicit SceneTree(SceneTreeSettings settings = {});
    ~SceneTree() override;
    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    /// The root node, named "root"; lives as long as the tree.
    Node* get_root() const { return root_.get(); }
    /// A service: the direct child of the root with that name when it is a T, else null.
    /// Nodes ask through Node::service, which starts from their own tree.
    template <class T>
    T* service(std::string_view name) const {
        return dynamic_cast<T*>(service_node(name));
    }
    Node* service_node(std::string_view name) const { return root_->find_child(name, false); }

    // --- Current scene -----------------------------------------------------------------

    /// The current scene (a child of the root), or null.
    Node* get_current_scene() const { return current_scene_.get(); }
    /// Marks an existing child of the root as the current scene.
    void set_current_scene(Node* scene);
    /// Replaces the current scene at the end of the frame; the old one is freed.
    bool change_scene_to_node(std::unique_ptr<Node> scene);
    /// Builds the packed scene now and switches to it at the end of the frame.
    bool change_scene_to_packed(const std::shared_ptr<const PackedScene>& scene);
    /// Loads the scene file at the extension-less resource path ("scenes/app/TitleScreen")
    /// now and switches at the end of the frame; false (the loader logs why) when it fails.
    bool change_scene_to_file(std::string_view path);
    /// Builds the current scene again from its file; false when it has none.
    bool reload_current_scene();

    // --- Named values that survive scene changes ------------------------------------------

    void set_meta(std::string_view key, Variant value) { meta_.set(key, std::move(value)); }
    Variant get_meta(std::string_view key, const Variant& fallback = Variant()) const {
        return meta_.get(key, fallback);
    }
    bool has_meta(std::string_view key) const { return meta_.has(key); }
    void remove_meta(std::string_view key) { meta_.erase(key); }

    // --- Groups ------------------------------------------------------------------------

    /// Nodes of the group inside this tree, in tree order.
    std::vector<Node*> get_nodes_in_group(std::string_view group);
    Node* get_first_node_in_group(std::string_view group);
    bool has_group(std::string_view group) const;
    /// Calls `fn` for each node of the group (a snapshot; nodes freed meanwhile are skipped).
    void call_group(std::string_view group, const std::function<void(Node*)>& fn);

    // --- Deferred work, timers, tweens ------------------------------------------------------

    /// Runs `fn` at the end of the current frame (after tweens, before deletions).
    void call_deferred(std::function<void()> fn);
    /// A one-shot timer; the tree keeps it until it fires.
    std::shared_ptr<SceneTreeTimer> create_timer(double seconds);
    /// A tween not bound to any node.
    std::shared_ptr<Tween> create_tween();
    /// Registers a tween made elsewhere (Node::create_tween).
    void add_tween(std::shared_ptr<Tween> tween);
    /// Registers a waiter polled once per frame.
    void add_waiter(std::unique_ptr<SceneWaiter> waiter);

    // --- Main loop ---------------------------------------------------------------------------

    /// One frame: fixed-rate ticks, per-frame updates, timers, tweens, sequences, deferred
    /// calls, the pending scene change, then deletions. `frame_delta` in seconds.
    void step(double frame_delta);
    /// Frames stepped so far (during a step: the index of the frame being run).
    uint64_t get_frame() const { return frame_; }
    /// True while step() runs.
    bool is_stepping() const { return stepping_; }
    /// Fixed-rate ticks run so far.
    uint64_t get_physics_frame() const { return physics_frame_; }
    /// Seconds per fixed-rate tick.
    double physics_delta() const;

    /// Hands an application event to every node in tree order, then emits `notified`.
    void propagate_notification(Notification what);

    /// Asks the main loop to stop after this frame.
    void quit(int exit_code = 0);
    bool is_quit_requested() const { return quit_requested_; }
    int get_exit_code() const { return exit_code_; }

    /// Something visible may have changed: a renderer redraws while this counter moves
    /// (tween steps, timer firings, tree changes, explicit requests).
    uint64_t get_change_counter() const { return change_counter_; }
    void request_redraw() { ++change_counter_; }
    /// Asks the main loop to step again within `seconds` even when nothing changed, without
    /// drawing a frame for it: an animation paced below the display's rate waits for its turn.
    void request_step_in(double seconds);
    /// The soonest such wish since the last call, in seconds; negative for none.
    double take_step_request();
    /// Running tweens or pending timers; a renderer keeps drawing while any is there. (A
    /// sequence waiting on a signal draws nothing by itself, so waiters do not count.)
    bool has_running_animations() const;

    /// Emitted at the start of each frame's per-frame update and each fixed-rate tick.
    Signal<> process_frame;
    Signal<> physics_frame;
    /// After an application event reached the nodes.
    Signal<Notification> notified;
    /// A node entered or is leaving the tree.
    Signal<Node*> node_added;
    Signal<Node*> node_removed;

  private:
    friend class Node;

    void node_entered(Node* node);
    void node_exiting(Node* node);
    void group_added(Node* node, const std::string& group);
    void group_removed(Node* node, const std::string& group);
    void structure_changed() {
        order_dirty_ = true;
        ++change_counter_;
    }
    void queue_delete(Node* node);
    /// The nodes in tree order (rebuilt when the structure changed).
    std::shared_ptr<const std::vector<WeakRef<Node>>> tree_order();
    void run_physics_tick(double delta);
    void run_process(double delta);
    void run_timers(double delta);
    void run_tweens(double delta);
    void run_waiters(double delta);
    void run_deferred();
    void run_scene_change();
    void run_deletions();

    SceneTreeSettings settings_;
    std::unique_ptr<Node> root_;
    WeakRef<Node> current_scene_;
    Dictionary meta_;
    std::unordered_map<std::string, std::vector<Node*>> groups_;
    std::shared_ptr<const std::vector<WeakRef<Node>>> order_;
    bool order_dirty_ = true;
    std::vector<std::shared_ptr<SceneTreeTimer>> timers_;
    std::vector<std::shared_ptr<Tween>> tweens_;
    std::vector<std::unique_ptr<SceneWaiter>> waiters_;
    std::vector<std::function<void()>> deferred_;
    std::vector<WeakRef<Node>> delete_queue_;
    std::unique_ptr<Node> pending_scene_;
    bool scene_change_pending_ = false;
    double physics_accumulator_ = 0.0;
    uint64_t frame_ = 0;
    uint64_t physics_frame_ = 0;
    uint64_t change_counter_ = 0;
    double step_request_ = -1.0;
    bool quit_requested_ = false;
    int exit_code_ = 0;
    bool tearing_down_ = false;
    bool stepping_ = false;
};

}  // namespace engine
