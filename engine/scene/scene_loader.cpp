/*
 * Loads scene files with their instances, on the calling thread or through std::async, and shares
 * the results in a cache. Both ways meet in load_with_preload: load_file reads and parses,
 * resolve_instances calls it again for each instanced scene, then the resources named in the
 * values go to the preloaders. LoaderState holds the cache and preloaders, JobTable the requests
 * not yet collected, each behind its own mutex. Reading, parsing and preloading run with no lock
 * held by the loading thread. A request stays in the table until load_threaded_get or clear_cache
 * removes it.
 */
#include "engine/scene/scene_loader.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/io/file_system.h"

namespace engine {

namespace {

// Instances inside instances: deeper chains are refused, a cycle is caught before that.
constexpr size_t MAX_INSTANCE_DEPTH = 32;

using PreloaderMap = std::unordered_map<std::string, SceneLoader::Preloader>;

struct LoaderState {
    // Guards both maps below, and is held only for lookups, copies and stores.
    std::mutex mutex;
    // Keyed by the native file name, so that two resource folders never share an entry.
    std::unordered_map<std::string, std::shared_ptr<const PackedScene>> cache;
    PreloaderMap preloaders;
};

LoaderState& state() {
    static LoaderState s;
    return s;
}

// What the worker writes; kept apart from the future so that the worker's closure does not
// own the job that owns the closure.
struct JobOutcome {
    std::atomic<double> progress{0.0};
    std::atomic<bool> done{false};
    std::shared_ptr<const PackedScene> result;  // written before `done`
};

struct Job {
    std::shared_ptr<JobOutcome> outcome = std::make_shared<JobOutcome>();
    // A future from std::async blocks in its destructor until the task has ended. That is how
    // destroying the table waits for its workers.
    std::future<void> future;
};

// Declared after state() so that it is destroyed first: running workers are waited for
// while the cache they write to still exists.
struct JobTable {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<Job>> jobs;
};

JobTable& job_table() {
    state();  // constructed first, so destroyed after the table has waited for its workers
    static JobTable t;
    return t;
}

std::string scene_address(const std::string& path) {
    return "res://" + path + ".scene";
}

struct LoadContext {
    FileSystem* fs = nullptr;
    SceneLoader::CacheMode mode = SceneLoader::CacheMode::Reuse;
    // Paths whose instances are being resolved, outermost first; used to detect cycles and to
    // limit depth.
    std::vector<std::string> stack;
};

std::shared_ptr<const PackedScene> load_file(LoadContext& ctx, const std::string& path);

// Stores the cleaned path back into the record and links the loaded scene. A failed instance
// leaves instance_scene null and does not fail the owner: build then creates the node by its own
// type.
void resolve_instances(LoadContext& ctx, SceneNodeData& node, const std::string& owner_path) {
    if (!node.instance.empty()) {
        std::string target;
        if (!SceneLoader::normalize_path(node.instance, target)) {
            log_error("SceneLoader: instance invalide \"" + node.instance + "\" dans " +
                      owner_path);
        } else {
            node.instance = target;
            node.instance_scene = load_file(ctx, target);
        }
    }
    for (auto& c : node.children) resolve_instances(ctx, c, owner_path);
}

// Loads one file and, through resolve_instances, everything it instances. The cache key is the
// resolved file name, while the cycle check compares cleaned paths.
std::shared_ptr<const PackedScene> load_file(LoadContext& ctx, const std::string& path) {
    const std::string address = scene_address(path);
    const std::string key = ctx.fs->resolve(address);
    if (key.empty()) {
        log_error("SceneLoader: chemin de scene invalide: " + path);
        return nullptr;
    }
    // If a instances b and b instances a, the stack is [a, b] when a comes up again. That inner
    // instance gets null, and both files still load.
    if (std::find(ctx.stack.begin(), ctx.stack.end(), path) != ctx.stack.end()) {
        log_error("SceneLoader: instance en boucle: " + path);
        return nullptr;
    }
    // With 32 scenes already open, a 33rd level is refused.
    if (ctx.stack.size() >= MAX_INSTANCE_DEPTH) {
        log_error("SceneLoader: instances trop imbriquees: " + path);
        return nullptr;
    }
    // The lock ends with this block, so other threads are not held up by the read and parse below.
    // Two threads may therefore load the same file at once; the later store replaces the earlier
    // one, and both results stay valid through their shared pointers. Ignore skips the lookup for
    // instances too, since they share this context.
    if (ctx.mode == SceneLoader::CacheMode::Reuse) {
        std::lock_guard lock(state().mutex);
        auto it = state().cache.find(key);
        if (it != state().cache.end()) return it->second;
    }
    std::optional<std::string> text = ctx.fs->read_text(address);
    if (!text) {
        log_error("SceneLoader: scene introuvable: " + path);
        return nullptr;
    }
    SceneParseResult parsed = parse_scene_text(*text, path);
    if (!parsed.ok) {
        log_error("SceneLoader: " + parsed.error + ": " + path);
        return nullptr;
    }
    // On the stack only while its instances are resolved, so two sibling nodes may instance the
    // same scene without counting as a cycle.
    ctx.stack.push_back(path);
    resolve_instances(ctx, parsed.root, path);
    ctx.stack.pop_back();
    auto packed = std::make_shared<const PackedScene>(path, std::move(parsed.root));
    std::lock_guard lock(state().mutex);
    state().cache[key] = packed;
    return packed;
}

// Gathers the strings whose extension has a preloader, each once and in the order found. `seen`
// makes a scene instanced many times count once.
void collect_resources(const PackedScene& scene, const PreloaderMap& preloaders,
                       std::set<const PackedScene*>& seen, std::vector<std::string>& out) {
    if (!seen.insert(&scene).second) return;
    for_each_string_value(scene.root(), [&](const std::string& s) {
        std::string ext = to_lower(path_extension(s));
        if (!ext.empty() && preloaders.count(ext) &&
            std::find(out.begin(), out.end(), s) == out.end())
            out.push_back(s);
    });
    // for_each_string_value stays within one scene, so this second walk over its nodes looks for
    // instanced scenes to enter.
    std::vector<const SceneNodeData*> stack{&scene.root()};
    while (!stack.empty()) {
        const SceneNodeData* n = stack.back();
        stack.pop_back();
        if (n->instance_scene) collect_resources(*n->instance_scene, preloaders, seen, out);
        for (const auto& c : n->children) stack.push_back(&c);
    }
}

// Reads the scene and its instances, then preloads what they name; `progress` gets 0..1.
std::shared_ptr<const PackedScene> load_with_preload(FileSystem* fs, const std::string& path,
                                                     SceneLoader::CacheMode mode,
                                                     const PreloaderMap& preloaders,
                                                     std::atomic<double>* progress) {
    LoadContext ctx;
    ctx.fs = fs;
    ctx.mode = mode;
    auto packed = load_file(ctx, path);
    if (!packed) return nullptr;
    if (progress) progress->store(0.5);
    if (!preloaders.empty()) {
        std::set<const PackedScene*> seen;
        std::vector<std::string> resources;
        collect_resources(*packed, preloaders, seen, resources);
        for (size_t i = 0; i < resources.size(); ++i) {
            // at() finds an entry because the resources were collected against this same map.
            const auto& fn = preloaders.at(to_lower(path_extension(resources[i])));
            fn(resources[i]);
            // Four resources give 0.6225, 0.745, 0.8675 and 0.99. The worker stores 1.0 itself,
            // once the result is set.
            if (progress) progress->store(0.5 + 0.49 * double(i + 1) / double(resources.size()));
        }
    }
    return packed;
}

// Loads work on a copy, so a preloader runs without the lock and may itself call add_preloader.
// Later changes do not reach a load that already has its copy.
PreloaderMap preloaders_copy() {
    std::lock_guard lock(state().mutex);
    return state().preloaders;
}

}  // namespace

bool SceneLoader::normalize_path(std::string_view path, std::string& out) {
    std::string p = trim(path);
    if (starts_with(p, "res://")) p.erase(0, 6);
    size_t lead = p.find_first_not_of('/');
    p.erase(0, lead == std::string::npos ? p.size() : lead);
    if (ends_with(p, ".scene")) p.resize(p.size() - 6);
    if (p.empty()) return false;
    out = std::move(p);
    return true;
}

std::shared_ptr<const PackedScene> SceneLoader::load(std::string_view path, CacheMode mode) {
    std::string clean;
    if (!normalize_path(path, clean)) {
        log_error("SceneLoader: chemin de scene vide");
        return nullptr;
    }
    return load_with_preload(&files(), clean, mode, preloaders_copy(), nullptr);
}

bool SceneLoader::load_threaded_request(std::string_view path) {
    std::string clean;
    if (!normalize_path(path, clean)) {
        log_error("SceneLoader: chemin de scene vide");
        return false;
    }
    // The file system is taken here, on the caller's thread: tests swap it between requests.
    FileSystem* fs = &files();
    if (!fs->exists(scene_address(clean))) {
        log_error("SceneLoader: scene introuvable: " + clean);
        return false;
    }
    auto& table = job_table();
    // Held from the lookup to the insert, so two callers cannot both start the same path.
    // preloaders_copy takes the state mutex inside it; no code here takes the two in the opposite
    // order.
    std::lock_guard lock(table.mutex);
    // A finished request nobody has collected counts as well, and keeps its old result until it is
    // fetched.
    if (table.jobs.count(clean)) return true;
    auto job = std::make_shared<Job>();
    try {
        job->future = std::async(
            std::launch::async, [out = job->outcome, fs, clean, pre = preloaders_copy()] {
                out->result = load_with_preload(fs, clean, CacheMode::Reuse, pre, &out->progress);
                if (out->result) out->progress.store(1.0);
                // The release pairs with the acquire in load_threaded_get_status: whoever sees
                // done also sees the result written before it.
                out->done.store(true, std::memory_order_release);
            });
    } catch (const std::exception& e) {
        log_error(std::string("SceneLoader: chargement en arriere-plan impossible: ") + e.what());
        return false;
    }
    table.jobs.emplace(clean, std::move(job));
    return true;
}

namespace {
// The request for `path`, or null; `take` also forgets it.
std::shared_ptr<Job> find_job(std::string_view path, bool take) {
    std::string clean;
    if (!SceneLoader::normalize_path(path, clean)) return nullptr;
    auto& table = job_table();
    std::lock_guard lock(table.mutex);
    auto it = table.jobs.find(clean);
    if (it == table.jobs.end()) return nullptr;
    // This copy keeps the job alive after it leaves the table and the lock is released.
    std::shared_ptr<Job> job = it->second;
    if (take) table.jobs.erase(it);
    return job;
}
}  // namespace

ThreadLoadStatus SceneLoader::load_threaded_get_status(std::string_view path, double* progress) {
    std::shared_ptr<Job> job = find_job(path, false);
    if (!job) return ThreadLoadStatus::InvalidResource;
    const JobOutcome& out = *job->outcome;
    if (progress) *progress = out.progress.load();
    if (!out.done.load(std::memory_order_acquire)) return ThreadLoadStatus::InProgress;
    return out.result ? ThreadLoadStatus::Loaded : ThreadLoadStatus::Failed;
}

std::shared_ptr<const PackedScene> SceneLoader::load_threaded_get(std::string_view path) {
    std::shared_ptr<Job> job = find_job(path, true);
    if (!job) {
        log_error("SceneLoader: aucun chargement demande pour " + std::string(path));
        return nullptr;
    }
    // Waits without the table lock, so other requests can still be made and polled. Once the
    // future is ready, the result can be read without checking done.
    job->future.wait();
    return job->outcome->result;
}

// ".PNG" and "png" register the same key, matching the lower-case extension looked up during a
// load. Registering an extension again replaces its preloader; an empty extension or function is
// ignored.
void SceneLoader::add_preloader(std::string extension, Preloader fn) {
    std::string ext = to_lower(extension);
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    if (ext.empty() || !fn) return;
    std::lock_guard lock(state().mutex);
    state().preloaders[ext] = std::move(fn);
}

void SceneLoader::clear_preloaders() {
    std::lock_guard lock(state().mutex);
    state().preloaders.clear();
}

void SceneLoader::clear_cache() {
    // Requests nobody collected still read through the file system they were given; wait for
    // them before that file system can go away.
    std::unordered_map<std::string, std::shared_ptr<Job>> pending;
    {
        std::lock_guard lock(job_table().mutex);
        pending.swap(job_table().jobs);
    }
    for (auto& [path, job] : pending) job->future.wait();
    // The cache is emptied only after the waits, since a worker still running would put its scene
    // back into it.
    std::lock_guard lock(state().mutex);
    state().cache.clear();
}

}  // namespace engine
