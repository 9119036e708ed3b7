/*
 * Drives a node tree frame by frame. Each step runs the owed fixed-rate ticks, then per-frame
 * processing, timers, tweens, waiters, deferred calls, the pending scene change and deletions, in
 * that order. Node code can therefore ask for structural work at any point and have it done after
 * the processing passes. Those passes walk a shared snapshot of the tree in depth-first order,
 * held as weak references and checked again before each call, because a callback may free or move
 * nodes. The main lists are copied or moved out before their callbacks run, so callbacks may add
 * to them.
 */
#include "engine/scene/scene_tree.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/tween.h"

namespace engine {

namespace {
// Fixed-rate ticks owed within this margin still run, so that steps of exactly 1/60 s give
// exactly one tick each despite rounding.
constexpr double TICK_EPSILON = 1e-9;
// Rounds of deferred calls or deletions run in one frame before the rest waits for the next;
// a deferred call that always defers itself again must not hang the frame.
constexpr int MAX_FLUSH_ROUNDS = 64;
}  // namespace

SceneTree::SceneTree(SceneTreeSettings settings) : settings_(settings) {
    // At least one tick per second keeps physics_delta finite, and at least one step per frame
    // lets the accumulator drain.
    settings_.physics_ticks_per_second = clamp_safe(settings_.physics_ticks_per_second, 1, 1000);
    settings_.max_physics_steps_per_frame =
        clamp_safe(settings_.max_physics_steps_per_frame, 1, 1000);
    root_ = std::make_unique<Node>("root");
    root_->propagate_enter(this);
    root_->propagate_ready();
}

SceneTree::~SceneTree() {
    // From here on, new deferred calls, timers, tweens and waiters are refused, so exit callbacks
    // cannot refill the lists being cleared.
    tearing_down_ = true;
    // Suspended sequences go first: their locals must not outlive the nodes they watch.
    waiters_.clear();
    pending_scene_.reset();
    root_->propagate_exit();
    root_->propagate_exited();
    waiters_.clear();
    timers_.clear();
    tweens_.clear();
    deferred_.clear();
    delete_queue_.clear();
    root_.reset();
    waiters_.clear();
}

double SceneTree::physics_delta() const {
    return 1.0 / settings_.physics_ticks_per_second;
}

// --- Current scene -----------------------------------------------------------------------

void SceneTree::set_current_scene(Node* scene) {
    if (scene && scene->get_parent() != root_.get()) {
        log_error("SceneTree: la scene courante doit etre un enfant de la racine");
        return;
    }
    // A weak reference: the root owns the scene, and the pointer reads as null once the scene is
    // freed.
    current_scene_ = WeakRef<Node>(scene);
}

// Only stores the request. The swap waits for run_scene_change, so a scene can ask for its own
// replacement without being freed while its code runs. On failure the scene passed in is destroyed
// with the parameter.
bool SceneTree::change_scene_to_node(std::unique_ptr<Node> scene) {
    if (!scene) {
        log_error("SceneTree: changement de scene sans scene");
        return false;
    }
    if (scene->get_parent()) {
        log_error("SceneTree: la nouvelle scene a deja un parent");
        return false;
    }
    // A later request in the same frame wins; the earlier scene never enters the tree.
    pending_scene_ = std::move(scene);
    scene_change_pending_ = true;
    return true;
}

bool SceneTree::change_scene_to_packed(const std::shared_ptr<const PackedScene>& scene) {
    if (!scene) {
        log_error("SceneTree: changement de scene sans scene");
        return false;
    }
    return change_scene_to_node(scene->instantiate());
}

bool SceneTree::change_scene_to_file(std::string_view path) {
    auto packed = SceneLoader::load(path);
    if (!packed) return false;
    return change_scene_to_packed(packed);
}

bool SceneTree::reload_current_scene() {
    Node* scene = current_scene_.get();
    if (!scene || scene->get_scene_file_path().empty()) {
        log_error("SceneTree: aucune scene courante a recharger");
        return false;
    }
    return change_scene_to_file(scene->get_scene_file_path());
}

void SceneTree::run_scene_change() {
    if (!scene_change_pending_) return;
    // Cleared before any node code runs, so a request made while scenes are swapped stays set and
    // is served by the next step.
    scene_change_pending_ = false;
    std::unique_ptr<Node> next = std::move(pending_scene_);
    if (!next) return;
    if (Node* old = current_scene_.get()) {
        // Reset before the removal, so exit code of the old scene no longer finds it as current.
        // The old tree is destroyed before the new one enters; the two are not in the tree
        // together.
        current_scene_.reset();
        if (old->get_parent()) {
            std::unique_ptr<Node> gone = old->get_parent()->remove_child(old);
            gone.reset();
        }
    }
    Node* added = root_->add_child(std::move(next));
    // The new scene's _ready may already have asked for another change; that one is pending.
    if (added && added->get_parent() == root_.get()) current_scene_ = WeakRef<Node>(added);
    ++change_counter_;
}

// --- Groups ------------------------------------------------------------------------------

void SceneTree::node_entered(Node* node) {
    for (const auto& g : node->groups_) group_added(node, g);
    structure_changed();
    node_added.emit(node);
}

void SceneTree::node_exiting(Node* node) {
    WeakRef<Node> weak(node);
    node_removed.emit(node);
    // A node_removed handler may have freed the node, and its groups could then no longer be read.
    if (!weak) return;
    for (const auto& g : node->groups_) group_removed(node, g);
    if (current_scene_.get() == node) current_scene_.reset();
    structure_changed();
}

void SceneTree::group_added(Node* node, const std::string& group) {
    auto& members = groups_[group];
    // Keeps a node listed once even if it is added to the same group again; otherwise call_group
    // would visit it twice.
    if (std::find(members.begin(), members.end(), node) == members.end()) members.push_back(node);
}

void SceneTree::group_removed(Node* node, const std::string& group) {
    auto it = groups_.find(group);
    if (it == groups_.end()) return;
    std::erase(it->second, node);
    // Empty groups are dropped, because has_group only tests whether the key exists.
    if (it->second.empty()) groups_.erase(it);
}

// Returns every node with parents before children and siblings in order, and numbers them on the
// way. Root with children A (holding A1) and B gives root 0, A 1, A1 2, B 3. A rebuild makes a new
// list, so a caller walking the old one can finish with it.
std::shared_ptr<const std::vector<WeakRef<Node>>> SceneTree::tree_order() {
    if (!order_dirty_ && order_) return order_;
    auto order = std::make_shared<std::vector<WeakRef<Node>>>();
    std::vector<Node*> stack{root_.get()};
    uint64_t index = 0;
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        n->tree_order_ = index++;
        order->emplace_back(n);
        // Pushed in reverse because the stack hands back the last entry first.
        for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it)
            stack.push_back(it->get());
    }
    order_ = std::move(order);
    order_dirty_ = false;
    return order_;
}

std::vector<Node*> SceneTree::get_nodes_in_group(std::string_view group) {
    auto it = groups_.find(std::string(group));
    if (it == groups_.end()) return {};
    // Called for its side effect: it refreshes the tree_order_ numbers the sort below compares.
    tree_order();
    std::vector<Node*> out = it->second;
    std::sort(out.begin(), out.end(),
              [](const Node* a, const Node* b) { return a->tree_order_ < b->tree_order_; });
    return out;
}

Node* SceneTree::get_first_node_in_group(std::string_view group) {
    auto nodes = get_nodes_in_group(group);
    return nodes.empty() ? nullptr : nodes.front();
}

bool SceneTree::has_group(std::string_view group) const {
    return groups_.count(std::string(group)) > 0;
}

void SceneTree::call_group(std::string_view group, const std::function<void(Node*)>& fn) {
    if (!fn) return;
    std::vector<WeakRef<Node>> members;
    for (Node* n : get_nodes_in_group(group)) members.emplace_back(n);
    // fn may free nodes, move them out of the tree or take them out of the group, so each member
    // is checked again just before its call.
    for (auto& w : members) {
        Node* n = w.get();
        if (n && n->tree_ == this && n->is_in_group(group)) fn(n);
    }
}

// --- Deferred work, timers, tweens ---------------------------------------------------------

void SceneTree::call_deferred(std::function<void()> fn) {
    if (fn && !tearing_down_) deferred_.push_back(std::move(fn));
}

std::shared_ptr<SceneTreeTimer> SceneTree::create_timer(double seconds) {
    // A negative, infinite or NaN time becomes 0, which fires at the next run_timers.
    if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
    auto timer = std::make_shared<SceneTreeTimer>(seconds);
    // During teardown the caller still gets a timer, but nothing advances it.
    if (!tearing_down_) timers_.push_back(timer);
    return timer;
}

std::shared_ptr<Tween> SceneTree::create_tween() {
    auto tween = std::make_shared<Tween>();
    add_tween(tween);
    return tween;
}

void SceneTree::add_tween(std::shared_ptr<Tween> tween) {
    if (tween && !tearing_down_) tweens_.push_back(std::move(tween));
}

void SceneTree::add_waiter(std::unique_ptr<SceneWaiter> waiter) {
    if (waiter && !tearing_down_) waiters_.push_back(std::move(waiter));
}

void SceneTree::queue_delete(Node* node) {
    delete_queue_.emplace_back(node);
}

void SceneTree::propagate_notification(Notification what) {
    auto order = tree_order();
    for (const auto& w : *order) {
        Node* n = w.get();
        if (n && n->tree_ == this) n->_notification(what);
    }
    notified.emit(what);
}

void SceneTree::quit(int exit_code) {
    quit_requested_ = true;
    exit_code_ = exit_code;
}

void SceneTree::request_step_in(double seconds) {
    if (!std::isfinite(seconds)) return;
    seconds = std::max(0.0, seconds);
    // The earliest request wins: after 0.5 and then 0.1, a request for 0.3 changes nothing. A
    // negative value means none is waiting, which is what take_step_request leaves behind.
    if (step_request_ < 0.0 || seconds < step_request_) step_request_ = seconds;
}

double SceneTree::take_step_request() {
    const double s = step_request_;
    step_request_ = -1.0;
    return s;
}

bool SceneTree::has_running_animations() const {
    for (const auto& t : tweens_)
        if (t->is_running()) return true;
    for (const auto& t : timers_)
        if (!t->is_done()) return true;
    return false;
}

// --- Main loop ---------------------------------------------------------------------------

void SceneTree::step(double frame_delta) {
    if (!std::isfinite(frame_delta) || frame_delta < 0.0) frame_delta = 0.0;
    stepping_ = true;
    const double dt = physics_delta();
    physics_accumulator_ += frame_delta;
    int ticks = 0;
    // At 60 ticks per second a 0.04 s frame runs two ticks and carries about 0.0067 s into the
    // next frame.
    while (physics_accumulator_ + TICK_EPSILON >= dt &&
           ticks < settings_.max_physics_steps_per_frame) {
        physics_accumulator_ -= dt;
        ++ticks;
        run_physics_tick(dt);
    }
    // Reached when the step limit left whole ticks unpaid. They are dropped and only the fraction
    // kept, so one long frame does not burden the following ones.
    if (physics_accumulator_ >= dt) physics_accumulator_ = std::fmod(physics_accumulator_, dt);
    // The margin can let a tick run slightly early, leaving a tiny negative remainder.
    if (physics_accumulator_ < 0.0) physics_accumulator_ = 0.0;

    process_frame.emit();
    run_process(frame_delta);
    run_timers(frame_delta);
    run_tweens(frame_delta);
    run_waiters(frame_delta);
    // Deferred calls come before the scene change and deletions, so what they request of either
    // still happens in this frame.
    run_deferred();
    run_scene_change();
    run_deletions();
    ++frame_;
    stepping_ = false;
}

void SceneTree::run_physics_tick(double delta) {
    physics_frame.emit();
    // Taken after physics_frame has been emitted, so nodes its handlers add are in this tick's
    // list; nodes added by _physics_process wait for the next one.
    auto order = tree_order();
    for (const auto& w : *order) {
        Node* n = w.get();
        if (n && n->tree_ == this && n->physics_process_ && !n->queued_for_deletion_)
            n->_physics_process(delta);
    }
    ++physics_frame_;
}

void SceneTree::run_process(double delta) {
    auto order = tree_order();
    for (const auto& w : *order) {
        Node* n = w.get();
        if (n && n->tree_ == this && n->process_ && !n->queued_for_deletion_) n->_process(delta);
    }
}

void SceneTree::run_timers(double delta) {
    if (timers_.empty()) return;
    // A timeout handler may create timers, which would invalidate iteration over the member list.
    // New timers are not in the copy and start counting next frame.
    auto snapshot = timers_;
    for (auto& t : snapshot) {
        if (t->done_) continue;
        t->time_left_ -= delta;
        if (t->time_left_ > TICK_EPSILON) continue;
        t->time_left_ = 0.0;
        // Marked before the signal, so handlers already see the timer as done; the sweep below
        // then removes it.
        t->done_ = true;
        ++change_counter_;
        t->timeout.emit();
    }
    std::erase_if(timers_, [](const std::shared_ptr<SceneTreeTimer>& t) { return t->done_; });
}

void SceneTree::run_tweens(double delta) {
    if (tweens_.empty()) return;
    auto snapshot = tweens_;
    for (auto& t : snapshot) {
        // Checked before the step, so the frame in which a tween finishes still counts as a
        // change.
        if (t->is_running()) ++change_counter_;
        t->custom_step(delta);
    }
    std::erase_if(tweens_, [](const std::shared_ptr<Tween>& t) { return !t->is_valid(); });
}

void SceneTree::run_waiters(double delta) {
    if (waiters_.empty()) return;
    // Waiters added while polling (a sequence that waits again) start with the next frame.
    std::vector<std::unique_ptr<SceneWaiter>> polling = std::move(waiters_);
    waiters_.clear();
    std::vector<std::unique_ptr<SceneWaiter>> kept;
    for (auto& w : polling) {
        if (w->poll(delta)) {
            w.reset();
        } else {
            kept.push_back(std::move(w));
        }
    }
    // Waiters still pending go first and those added during polling follow, which preserves the
    // order of arrival.
    for (auto& w : waiters_) kept.push_back(std::move(w));
    waiters_ = std::move(kept);
}

void SceneTree::run_deferred() {
    for (int round = 0; round < MAX_FLUSH_ROUNDS && !deferred_.empty(); ++round) {
        // Calls deferred by this batch land in the emptied list and run in the next round of the
        // same frame. After 64 rounds, what is left waits for the next step.
        auto calls = std::move(deferred_);
        deferred_.clear();
        for (auto& fn : calls) fn();
    }
}

void SceneTree::run_deletions() {
    for (int round = 0; round < MAX_FLUSH_ROUNDS && !delete_queue_.empty(); ++round) {
        auto queue = std::move(delete_queue_);
        delete_queue_.clear();
        for (auto& w : queue) {
            Node* n = w.get();
            if (!n) continue;  // already gone with an ancestor
            if (n == root_.get()) {
                log_warning("SceneTree: la racine ne peut pas etre liberee");
                // The processing passes skip queued nodes, so the root must lose the mark to go on
                // being processed.
                n->queued_for_deletion_ = false;
                continue;
            }
            Node* parent = n->get_parent();
            if (!parent) {
                // Held by someone outside the tree: that owner decides when it dies.
                log_warning("SceneTree: noeud sans parent non libere: \"" + n->get_name() + "\"");
                continue;
            }
            std::unique_ptr<Node> owned = parent->remove_child(n);
            // Destroying the node frees its subtree, so a descendant queued in the same batch
            // reads as null when its turn comes. Nodes queued by the destruction itself go to the
            // next round.
            owned.reset();
        }
    }
}

}  // namespace engine
