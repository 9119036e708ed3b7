#pragma once
// Typed, synchronous signals. Handlers run in connection order, before emit() returns.
// Re-entrancy: a handler may connect, disconnect (itself or others) or destroy receivers
// during an emit; handlers disconnected or whose receiver died are not called afterwards,
// handlers connected during an emit are first called by the next emit, and when a handler
// destroys the signal's owner the emit stops there.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"

namespace engine {

enum ConnectFlags : uint32_t {
    ConnectDefault = 0,
    /// Disconnect after the first call.
    ConnectOneShot = 1,
};

namespace detail {
struct SlotState {
    bool connected = true;
    bool has_receiver = false;
    std::weak_ptr<void> receiver_life;
    bool alive() const { return connected && (!has_receiver || !receiver_life.expired()); }
};
}  // namespace detail

/// Handle of one connection; disconnecting through it is safe after the signal is gone.
class Connection {
  public:
    Connection() = default;
    explicit Connection(std::weak_ptr<detail::SlotState> s) : state_(std::move(s)) {}
    void disconnect() {
        if (auto s = state_.lock()) s->connected = false;
    }
    bool connected() const {
        auto s = state_.lock();
        return s && s->alive();
    }

  private:
    std::weak_ptr<detail::SlotState> state_;
};

template <class... Args>
class Signal {
  public:
    using Handler = std::function<void(Args...)>;

    Signal() = default;
    // A signal belongs to its owner; copying an owner does not copy its connections.
    Signal(const Signal&) {}
    Signal& operator=(const Signal&) { return *this; }
    ~Signal() { *alive_ = false; }

    /// Connects a free handler; it lives until disconnected or the signal dies.
    Connection connect(Handler fn, uint32_t flags = ConnectDefault) {
        return add(std::move(fn), nullptr, flags);
    }
    /// Connects a handler bound to a receiver; dropped automatically when the receiver dies.
    Connection connect(const Object* receiver, Handler fn, uint32_t flags = ConnectDefault) {
        return add(std::move(fn), receiver, flags);
    }
    /// Connects a member function of the receiver.
    template <class R>
    Connection connect(R* receiver, void (R::*method)(Args...), uint32_t flags = ConnectDefault) {
        return add([receiver, method](Args... a) { (receiver->*method)(a...); }, receiver, flags);
    }

    /// True when a live connection to `receiver` exists (for "connect once" checks).
    bool is_connected_to(const Object* receiver) const {
        for (const auto& s : slots_)
            if (s->state->alive() && s->receiver == receiver) return true;
        return false;
    }
    /// Disconnects every handler bound to `receiver`.
    void disconnect_receiver(const Object* receiver) {
        for (auto& s : slots_)
            if (s->receiver == receiver) s->state->connected = false;
    }
    void disconnect_all() {
        for (auto& s : slots_) s->state->connected = false;
    }
    size_t connection_count() const {
        size_t n = 0;
        for (const auto& s : slots_) n += s->state->alive();
        return n;
    }

    void emit(Args... args) {
        // Work on a snapshot: changes to the list during the emit don't disturb the loop.
        auto snapshot = slots_;
        // A handler may destroy the object that owns this signal; then stop touching it.
        auto alive = alive_;
        for (auto& slot : snapshot) {
            // Once the owner is gone the rest of its handlers would act for a dead object.
            if (!*alive) return;
            if (!slot->state->alive()) continue;
            if (slot->flags & ConnectOneShot) slot->state->connected = false;
            auto fn = slot->fn;  // keep the handler alive even if it disconnects itself
            fn(args...);
        }
        if (*alive) compact();
    }

  private:
    struct Slot {
        Handler fn;
        const Object* receiver = nullptr;
        uint32_t flags = 0;
        std::shared_ptr<detail::SlotState> state;
    };
    std::vector<std::shared_ptr<Slot>> slots_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    Connection add(Handler fn, const Object* receiver, uint32_t flags) {
        compact();
        auto slot = std::make_shared<Slot>();
        slot->fn = std::move(fn);
        slot->receiver = receiver;
        slot->flags = flags;
        slot->state = std::make_shared<detail::SlotState>();
        if (receiver) {
            slot->state->has_receiver = true;
            slot->state->receiver_life = receiver->life_token();
        }
        slots_.push_back(slot);
        return Connection(slot->state);
    }
    void compact() {
        std::erase_if(slots_, [](const std::shared_ptr<Slot>& s) { return !s->state->alive(); });
    }
};

}  // namespace engine
