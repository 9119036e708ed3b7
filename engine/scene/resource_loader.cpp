#include "engine/scene/resource_loader.h"

#include <span>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/image/image_codec.h"
#include "engine/image/image_file.h"
#include "engine/io/file_system.h"
#include "engine/scene/resource_cache.h"
#include "engine/scene/resource_worker.h"

namespace engine {

namespace {

// Largest sound file read whole (bytes): a long music track is a few MiB.
constexpr size_t MAX_AUDIO_FILE_BYTES = size_t(256) << 20;

// The whole file of a picture or sound; nothing, with one log line, when it is missing,
// unreadable or too big.
std::optional<std::vector<uint8_t>> read_file(FileSystem& fs, const std::string& key,
                                              ResourceKind kind) {
    const std::string address = resource_address(key);
    if (!fs.exists(address) || fs.is_dir(address)) {
        log_error("ResourceLoader: ressource introuvable: " + key);
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> bytes = fs.read_bytes(address);
    if (!bytes) {
        log_error("ResourceLoader: lecture impossible: " + key);
        return std::nullopt;
    }
    const size_t cap = kind == ResourceKind::Texture ? MAX_IMAGE_FILE_BYTES : MAX_AUDIO_FILE_BYTES;
    if (bytes->size() > cap) {
        log_error("ResourceLoader: fichier trop gros: " + key);
        return std::nullopt;
    }
    return bytes;
}

// PNG and JPEG by their content, SVG by the extension (it has no signature to go by).
Image decode_picture(const std::vector<uint8_t>& bytes, const std::string& key) {
    const std::span<const uint8_t> data(bytes.data(), bytes.size());
    return to_lower(path_extension(key)) == "svg" ? decode_svg(data, 0, 0, key)
                                                  : decode_image(data, key);
}

// Reads and decodes one picture or sound; empty with one log line on failure (the decoder
// words the line for damaged data).
LoadedResource read_resource(FileSystem& fs, const std::string& key, ResourceKind kind,
                             std::atomic<double>* progress) {
    std::optional<std::vector<uint8_t>> bytes = read_file(fs, key, kind);
    if (!bytes) return {};
    if (progress) progress->store(0.5);
    LoadedResource r;
    r.kind = kind;
    if (kind == ResourceKind::Texture) {
        Image image = decode_picture(*bytes, key);
        if (image.is_empty()) return {};
        r.texture = Texture::create(std::move(image));
    } else {
        r.audio = AudioStreamFile::load_from_bytes(std::move(*bytes), key);
    }
    if (!r.loaded()) return {};
    if (progress) progress->store(1.0);
    return r;
}

// A picture or sound through the cache, by mode.
LoadedResource load_through_cache(ResourceCache& cache, FileSystem& fs, const std::string& key,
                                  ResourceKind kind, ResourceLoader::CacheMode mode,
                                  std::atomic<double>* progress) {
    using Mode = ResourceLoader::CacheMode;
    if (mode == Mode::Reuse) {
        if (LoadedResource hit = cache.find(key)) return hit;
        if (cache.is_failed(key)) return {};
    }
    LoadedResource r = read_resource(fs, key, kind, progress);
    if (mode == Mode::Ignore) return r;
    if (!r) {
        if (mode == Mode::Reuse) cache.mark_failed(key);
        return {};
    }
    if (mode == Mode::Replace) {
        cache.replace(key, r);
        cache.clear_failed(key);
        return r;
    }
    return cache.store(key, r);
}

struct Request {
    ResourceKind kind = ResourceKind::Unknown;
    /// Null when SceneLoader runs it (a scene).
    std::shared_ptr<ResourceJob> job;
};

struct LoaderState {
    LoaderState() {
        // The worker reads through the default file system: make sure it exists before this
        // state, so that it is destroyed after the worker has been joined.
        FileSystem& current = files();
        set_files(nullptr);
        FileSystem& fallback = files();
        if (&current != &fallback) set_files(&current);
    }

    ResourceCache cache;
    std::mutex requests_mutex;
    std::unordered_map<std::string, Request> requests;
    std::mutex exists_mutex;
    std::unordered_map<std::string, bool> exists_known;
    // Declared last: destroyed first, joining its thread while the cache still exists.
    ResourceWorker worker{[this](ResourceJob& job) {
        job.result = load_through_cache(cache, *job.fs, job.key, job.kind,
                                        ResourceLoader::CacheMode::Reuse, &job.progress);
    }};
};

LoaderState& state() {
    static LoaderState s;
    return s;
}

// Cleans the path and checks its kind; logs once per wrong path.
bool prepare(std::string_view path, ResourceKind wanted, std::string& key, ResourceKind& kind) {
    LoaderState& s = state();
    if (!clean_resource_path(path, key)) {
        if (s.cache.mark_failed(std::string(1, '\n').append(path)))
            log_error("ResourceLoader: chemin invalide: \"" + std::string(path) + "\"");
        return false;
    }
    kind = resource_kind_of(key);
    if (kind == ResourceKind::Unknown) {
        if (s.cache.mark_failed(std::string(1, '\n').append(key)))
            log_error("ResourceLoader: type de ressource inconnu: " + key);
        return false;
    }
    if (wanted != ResourceKind::Unknown && kind != wanted) {
        const char* what = wanted == ResourceKind::Texture ? "une image"
                           : wanted == ResourceKind::Audio ? "un son"
                                                           : "une scene";
        if (s.cache.mark_failed(
                std::string(1, '\n').append(std::to_string(int(wanted))).append(key)))
            log_error(std::string("ResourceLoader: pas ") + what + ": " + key);
        return false;
    }
    return true;
}

std::shared_ptr<const PackedScene> load_scene_key(const std::string& key,
                                                  ResourceLoader::CacheMode mode) {
    using Mode = ResourceLoader::CacheMode;
    ResourceCache& cache = state().cache;
    if (mode == Mode::Reuse) {
        if (cache.is_failed(key)) return nullptr;
        auto scene = SceneLoader::load(key, SceneLoader::CacheMode::Reuse);
        if (!scene) cache.mark_failed(key);
        return scene;
    }
    auto scene = SceneLoader::load(key, SceneLoader::CacheMode::Ignore);
    if (scene && mode == Mode::Replace) cache.clear_failed(key);
    return scene;
}

// The worker's job for `key` when a background load of it was asked for and not yet taken.
std::shared_ptr<ResourceJob> requested_job(const std::string& key) {
    LoaderState& s = state();
    std::lock_guard lock(s.requests_mutex);
    auto it = s.requests.find(key);
    return it == s.requests.end() ? nullptr : it->second.job;
}

LoadedResource load_key(const std::string& key, ResourceKind kind, ResourceLoader::CacheMode mode) {
    LoaderState& s = state();
    LoadedResource r;
    if (kind == ResourceKind::Scene) {
        r.scene = load_scene_key(key, mode);
    } else {
        // Already on its way in the background: wait for it rather than decode it twice. The
        // request stays for whoever asked for it.
        if (mode == ResourceLoader::CacheMode::Reuse)
            if (auto job = requested_job(key); job && !job->cancelled.load()) s.worker.wait(*job);
        r = load_through_cache(s.cache, files(), key, kind, mode, nullptr);
        // The caller owns it now; a preload hold has done its work.
        if (mode == ResourceLoader::CacheMode::Reuse) s.cache.take_hold(key);
    }
    r.kind = kind;
    return r;
}

// Runs on the scene worker: decodes into the cache and holds the result for the main thread.
void preload(const std::string& path) {
    std::string key;
    if (!clean_resource_path(path, key)) return;
    const ResourceKind kind = resource_kind_of(key);
    if (kind != ResourceKind::Texture && kind != ResourceKind::Audio) return;
    LoaderState& s = state();
    s.cache.hold(key, load_through_cache(s.cache, files(), key, kind,
                                         ResourceLoader::CacheMode::Reuse, nullptr));
}

}  // namespace

bool ResourceLoader::exists(std::string_view path) {
    std::string key;
    if (!clean_resource_path(path, key)) return false;
    const std::string address = resource_address(key);
    FileSystem& fs = files();
    // Keyed by the native name, so that two resource folders never share an answer.
    const std::string native = fs.resolve(address);
    if (native.empty()) return false;
    LoaderState& s = state();
    {
        std::lock_guard lock(s.exists_mutex);
        auto it = s.exists_known.find(native);
        if (it != s.exists_known.end()) return it->second;
    }
    const bool found = fs.exists(address) && !fs.is_dir(address);
    std::lock_guard lock(s.exists_mutex);
    s.exists_known[native] = found;
    return found;
}

void ResourceLoader::clear_exists_cache() {
    LoaderState& s = state();
    std::lock_guard lock(s.exists_mutex);
    s.exists_known.clear();
}

LoadedResource ResourceLoader::load(std::string_view path, CacheMode mode) {
    std::string key;
    ResourceKind kind = ResourceKind::Unknown;
    if (!prepare(path, ResourceKind::Unknown, key, kind)) return {};
    return load_key(key, kind, mode);
}

std::shared_ptr<Texture> ResourceLoader::load_texture(std::string_view path, CacheMode mode) {
    std::string key;
    ResourceKind kind = ResourceKind::Unknown;
    if (!prepare(path, ResourceKind::Texture, key, kind)) return nullptr;
    return load_key(key, kind, mode).texture;
}

std::shared_ptr<AudioStreamFile> ResourceLoader::load_audio(std::string_view path, CacheMode mode) {
    std::string key;
    ResourceKind kind = ResourceKind::Unknown;
    if (!prepare(path, ResourceKind::Audio, key, kind)) return nullptr;
    return load_key(key, kind, mode).audio;
}

std::shared_ptr<const PackedScene> ResourceLoader::load_scene(std::string_view path,
                                                              CacheMode mode) {
    std::string key;
    ResourceKind kind = ResourceKind::Unknown;
    if (!prepare(path, ResourceKind::Scene, key, kind)) return nullptr;
    return load_key(key, kind, mode).scene;
}

Image ResourceLoader::load_image(std::string_view path) {
    std::string key;
    ResourceKind kind = ResourceKind::Unknown;
    if (!prepare(path, ResourceKind::Texture, key, kind)) return {};
    std::optional<std::vector<uint8_t>> bytes = read_file(files(), key, kind);
    return bytes ? decode_picture(*bytes, key) : Image{};
}

Image ResourceLoader::take_preloaded_image(std::string_view path) {
    std::string key;
    if (!clean_resource_path(path, key) || resource_kind_of(key) != ResourceKind::Texture)
        return {};
    LoaderState& s = state();
    const LoadedResource held = s.cache.find(key);
    if (!held.texture || !s.cache.take_hold(key)) return {};
    return held.texture->pixels_for_upload();
}

bool ResourceLoader::has_cached(std::string_view path) {
    std::string key;
    if (!clean_resource_path(path, key)) return false;
    return state().cache.find(key).loaded();
}

bool ResourceLoader::load_threaded_request(std::string_view path) {
    std::string key;
    ResourceKind kind = ResourceKind::Unknown;
    if (!prepare(path, ResourceKind::Unknown, key, kind)) return false;
    LoaderState& s = state();
    std::lock_guard lock(s.requests_mutex);
    if (s.requests.count(key)) return true;
    auto job = std::make_shared<ResourceJob>();
    job->key = key;
    job->kind = kind;
    // Taken here, on the caller's thread: tests swap it between requests.
    job->fs = &files();
    if (s.cache.is_failed(key)) {
        // Remembered: fails at once, without another attempt or log line.
        job->done.store(true, std::memory_order_release);
    } else if (kind == ResourceKind::Scene) {
        bool other_scene = false;
        for (const auto& [k, r] : s.requests) other_scene = other_scene || r.kind == kind;
        // What earlier scene loads preloaded was used by now, or never will be.
        if (!other_scene) s.cache.release_holds();
        if (!SceneLoader::load_threaded_request(key)) {
            s.cache.mark_failed(key);
            return false;
        }
        job = nullptr;  // SceneLoader runs it
    } else if (LoadedResource hit = s.cache.find(key)) {
        job->result = hit;
        job->progress.store(1.0);
        job->done.store(true, std::memory_order_release);
    } else {
        const std::string address = resource_address(key);
        if (!job->fs->exists(address) || job->fs->is_dir(address)) {
            if (s.cache.mark_failed(key))
                log_error("ResourceLoader: ressource introuvable: " + key);
            return false;
        }
        if (!s.worker.submit(job)) return false;
    }
    s.requests[key] = Request{kind, std::move(job)};
    return true;
}

namespace {
// The request for `path`; `take` also forgets it.
bool find_request(std::string_view path, bool take, std::string& key, Request& out) {
    if (!clean_resource_path(path, key)) return false;
    LoaderState& s = state();
    std::lock_guard lock(s.requests_mutex);
    auto it = s.requests.find(key);
    if (it == s.requests.end()) return false;
    out = it->second;
    if (take) s.requests.erase(it);
    return true;
}
}  // namespace

ThreadLoadStatus ResourceLoader::load_threaded_get_status(std::string_view path, double* progress) {
    std::string key;
    Request r;
    if (!find_request(path, false, key, r)) return ThreadLoadStatus::InvalidResource;
    if (!r.job) return SceneLoader::load_threaded_get_status(key, progress);
    if (progress) *progress = r.job->progress.load();
    if (!r.job->done.load(std::memory_order_acquire)) return ThreadLoadStatus::InProgress;
    return r.job->result ? ThreadLoadStatus::Loaded : ThreadLoadStatus::Failed;
}

LoadedResource ResourceLoader::load_threaded_get(std::string_view path) {
    std::string key;
    Request r;
    if (!find_request(path, true, key, r)) {
        log_error("ResourceLoader: aucun chargement demande pour " + std::string(path));
        return {};
    }
    LoaderState& s = state();
    LoadedResource out;
    if (!r.job) {
        out.scene = SceneLoader::load_threaded_get(key);
        if (!out.scene) s.cache.mark_failed(key);
    } else {
        s.worker.wait(*r.job);
        out = r.job->result;
    }
    out.kind = r.kind;
    return out;
}

void ResourceLoader::load_threaded_cancel(std::string_view path) {
    std::string key;
    Request r;
    if (!find_request(path, true, key, r)) return;
    if (r.job) r.job->cancelled.store(true);
}

void ResourceLoader::install_preloaders() {
    state();  // before any scene worker can call into it
    for (const char* ext : {"png", "jpg", "jpeg", "svg", "wav", "ogg", "mp3"})
        SceneLoader::add_preloader(ext, preload);
}

void ResourceLoader::release_preloaded() {
    state().cache.release_holds();
}

size_t ResourceLoader::preloaded_count() {
    return state().cache.held_count();
}

void ResourceLoader::clear_cache() {
    LoaderState& s = state();
    std::unordered_map<std::string, Request> pending;
    {
        std::lock_guard lock(s.requests_mutex);
        pending.swap(s.requests);
    }
    for (auto& [key, r] : pending)
        if (r.job) r.job->cancelled.store(true);
    s.worker.wait_idle();
    SceneLoader::clear_cache();
    s.cache.clear();
    clear_exists_cache();
}

}  // namespace engine
