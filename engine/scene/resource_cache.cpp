/*
 * Keeps three maps under one mutex: weak entries, failed keys and strong holds. An entry alone
 * does not keep its resource alive; a hold does, so that find() can still reach it until the hold
 * is taken or released. Failure marks are independent of entries: storing or replacing a resource
 * leaves them as they are.
 */
#include "engine/scene/resource_cache.h"

namespace engine {

// Callers already hold mutex_. The kind is copied only when the result counts as loaded, so an
// expired entry looks like a missing one.
LoadedResource ResourceCache::lock(const Entry& e) {
    LoadedResource r;
    r.texture = e.texture.lock();
    r.audio = e.audio.lock();
    if (r.loaded()) r.kind = e.kind;
    return r;
}

LoadedResource ResourceCache::find(const std::string& key) const {
    std::lock_guard lock_(mutex_);
    auto it = entries_.find(key);
    return it == entries_.end() ? LoadedResource{} : lock(it->second);
}

LoadedResource ResourceCache::store(const std::string& key, const LoadedResource& r) {
    std::lock_guard lock_(mutex_);
    // The 256th store resets the counter and sweeps before its own entry is added.
    if (++stores_since_sweep_ >= SWEEP_EVERY) {
        stores_since_sweep_ = 0;
        std::erase_if(entries_, [](const auto& kv) { return !lock(kv.second); });
    }
    // A new key gets an empty entry whose weak pointers lock to null, so it is filled just as an
    // expired one is overwritten.
    Entry& e = entries_[key];
    LoadedResource live = lock(e);
    if (live) return live;
    e = Entry{r.kind, r.texture, r.audio};
    return r;
}

void ResourceCache::replace(const std::string& key, const LoadedResource& r) {
    std::lock_guard lock_(mutex_);
    entries_[key] = Entry{r.kind, r.texture, r.audio};
    // A hold on the old object would keep serving it to nobody; follow the new one.
    auto it = holds_.find(key);
    if (it != holds_.end()) it->second = r;
}

bool ResourceCache::is_failed(const std::string& key) const {
    std::lock_guard lock_(mutex_);
    return failed_.count(key) > 0;
}

bool ResourceCache::mark_failed(const std::string& key) {
    std::lock_guard lock_(mutex_);
    return failed_.insert(key).second;
}

void ResourceCache::clear_failed(const std::string& key) {
    std::lock_guard lock_(mutex_);
    failed_.erase(key);
}

void ResourceCache::hold(const std::string& key, const LoadedResource& r) {
    // Empty results, such as a failed preload, would otherwise count in held_count().
    if (!r) return;
    std::lock_guard lock_(mutex_);
    holds_[key] = r;
}

bool ResourceCache::take_hold(const std::string& key) {
    LoadedResource dropped;  // released after the lock, in case it is the last owner
    std::lock_guard lock_(mutex_);
    auto it = holds_.find(key);
    if (it == holds_.end()) return false;
    dropped = std::move(it->second);
    holds_.erase(it);
    return true;
}

void ResourceCache::release_holds() {
    // Declared before the guard, so it is destroyed after the unlock and the last owners go
    // without blocking other threads.
    std::unordered_map<std::string, LoadedResource> dropped;
    std::lock_guard lock_(mutex_);
    dropped.swap(holds_);
}

size_t ResourceCache::held_count() const {
    std::lock_guard lock_(mutex_);
    return holds_.size();
}

void ResourceCache::clear() {
    std::unordered_map<std::string, LoadedResource> dropped;
    std::lock_guard lock_(mutex_);
    entries_.clear();
    failed_.clear();
    dropped.swap(holds_);
}

}  // namespace engine
