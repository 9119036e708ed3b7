#pragma once
// Object: the base of everything that can receive signals or be pointed at weakly.
// Each object owns a life token; weak references and signal connections watch it, so a
// dead receiver is skipped and dropped instead of being called.
#include <memory>

namespace engine {

class Object {
  public:
    Object() : life_(std::make_shared<char>(0)) {}
    Object(const Object&) : life_(std::make_shared<char>(0)) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    /// Expires when this object is destroyed.
    std::weak_ptr<void> life_token() const { return life_; }

  private:
    std::shared_ptr<char> life_;
};

/// Weak handle to an Object (or a subclass): `get()` is null once the object is gone.
template <class T>
class WeakRef {
  public:
    WeakRef() = default;
    WeakRef(T* obj) : ptr_(obj) {
        if (obj) life_ = static_cast<const Object*>(obj)->life_token();
    }
    template <class U>
    WeakRef(const WeakRef<U>& o) : ptr_(o.get()) {
        if (ptr_) life_ = static_cast<const Object*>(ptr_)->life_token();
    }

    bool valid() const { return ptr_ && !life_.expired(); }
    explicit operator bool() const { return valid(); }
    /// Null when the object has been destroyed.
    T* get() const { return valid() ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }
    bool operator==(const WeakRef& o) const { return get() == o.get(); }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<void> life_;
};

}  // namespace engine
