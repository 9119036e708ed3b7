#pragma once
// The loader's process-wide store of pictures and sounds, keyed by the cleaned path.
//
// Entries are weak: a resource stays cached while something uses it (a node, the game's own
// texture cache) and its memory goes when the last user lets go, so the game's least-recently
// used trimming really bounds picture memory. Resources that a background scene load decoded
// ahead of time are held strongly ("preload holds") until the main thread first asks for
// them, since nothing else owns them in between. Failed paths are remembered for the run.
// Every member is safe to call from any thread.
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/scene/loaded_resource.h"

namespace engine {

class ResourceCache {
  public:
    /// The live entry for `key`, or an empty result.
    LoadedResource find(const std::string& key) const;
    /// Keeps `r` under `key` unless a live entry is already there; returns the entry that is
    /// kept, so two threads loading one path at once hand out the same object.
    LoadedResource store(const std::string& key, const LoadedResource& r);
    /// Puts `r` under `key` in place of any live entry.
    void replace(const std::string& key, const LoadedResource& r);

    /// True when a load of `key` failed during this run.
    bool is_failed(const std::string& key) const;
    /// Remembers a failure; true the first time (the caller logs only then).
    bool mark_failed(const std::string& key);
    /// Forgets a failure (a fresh read that succeeded and replaced the entry).
    void clear_failed(const std::string& key);

    /// Holds `r` strongly until taken or released.
    void hold(const std::string& key, const LoadedResource& r);
    /// Drops the hold on `key` (its user now owns it); true when there was one.
    bool take_hold(const std::string& key);
    /// Drops every hold.
    void release_holds();
    /// Number of held resources.
    size_t held_count() const;

    /// Forgets entries, failures and holds.
    void clear();

  private:
    struct Entry {
        ResourceKind kind = ResourceKind::Unknown;
        std::weak_ptr<Texture> texture;
        std::weak_ptr<AudioStreamFile> audio;
    };
    static LoadedResource lock(const Entry& e);

    // Dead entries are swept every this many stores, so the map tracks live resources.
    static constexpr size_t SWEEP_EVERY = 256;

    mutable std::mutex mutex_;
    size_t stores_since_sweep_ = 0;
    std::unordered_map<std::string, Entry> entries_;
    std::unordered_set<std::string> failed_;
    std::unordered_map<std::string, LoadedResource> holds_;
};

}  // namespace engine
