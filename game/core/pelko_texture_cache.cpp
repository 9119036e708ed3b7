/*
 * Serves pictures from one process-wide store, keyed by cleaned path and requested side. A request
 * first looks for its key; a miss loads the picture in full or scaled down through the current
 * backend, stores the result even when it is null, then marks the key as most recent and evicts
 * from the old end. Picture sizes are noted during loading, so that a later size query can often
 * be answered without touching the picture again.
 */
#include "game/core/pelko_texture_cache.h"

#include <cmath>
#include <list>
#include <span>
#include <unordered_map>

#include "engine/core/strings.h"
#include "engine/image/image_codec.h"
#include "engine/io/file_system.h"

namespace pelko {

namespace {

// `textures`, `order` and `position` hold the same keys and must change together; a key missing
// from one of them would break eviction.
struct Stores {
    std::unordered_map<std::string, TextureRef> textures;
    /// Least recently used first; holds each key of `textures` exactly once.
    std::list<std::string> order;
    // Points at each key's node in `order`, so a key is moved or dropped without a search. List
    // iterators stay valid while other nodes come and go.
    std::unordered_map<std::string, std::list<std::string>::iterator> position;
    // Keyed by cleaned path without the side suffix. A stored 0 by 0 means that a full load
    // failed.
    std::unordered_map<std::string, engine::ImageSize> sizes;
    // Both answers, yes and no, stay until clear(), so a file that appears after a "no" is not
    // noticed before then.
    std::unordered_map<std::string, bool> resource_answers;
    std::unordered_map<std::string, bool> file_answers;
    TextureBackend* backend = nullptr;
};

Stores& stores() {
    static Stores s;
    return s;
}

TextureBackend& backend() {
    Stores& s = stores();
    return s.backend ? *s.backend : default_texture_backend();
}

bool resource_known(const std::string& path) {
    auto& answers = stores().resource_answers;
    auto it = answers.find(path);
    if (it != answers.end()) return it->second;
    return answers[path] = backend().resource_known(path);
}

bool file_exists(const std::string& path) {
    auto& answers = stores().file_answers;
    auto it = answers.find(path);
    if (it != answers.end()) return it->second;
    return answers[path] = backend().file_exists(path);
}

bool in_resource_folder(const std::string& path) {
    return engine::files().is_resource_path(path);
}

// Needs a non-empty list. The key is copied first because pop_front destroys the string that
// front() refers to.
void evict_first() {
    Stores& s = stores();
    const std::string key = s.order.front();
    s.order.pop_front();
    s.position.erase(key);
    s.textures.erase(key);
}

void drop_key(const std::string& key) {
    Stores& s = stores();
    auto it = s.position.find(key);
    if (it != s.position.end()) {
        s.order.erase(it->second);
        s.position.erase(it);
    }
    s.textures.erase(key);
}

// Makes the key the newest entry, then evicts from the front. As the limit is at least 16, the key
// just added at the back is never evicted here: a cache_limit of 4 with 17 entries drops one, the
// oldest.
void touch(const std::string& key, int cache_limit) {
    Stores& s = stores();
    auto it = s.position.find(key);
    if (it != s.position.end()) s.order.erase(it->second);
    s.order.push_back(key);
    s.position[key] = std::prev(s.order.end());
    size_t limit = size_t(std::max(cache_limit, PelkoTextureCache::MIN_REQUEST_LIMIT));
    while (s.order.size() > limit) evict_first();
}

/// The size in a PNG's header; the engine checks the signature and the IHDR chunk, so a
/// damaged header, or any other file named .png, gives 0 by 0 instead of two stray numbers.
engine::ImageSize header_size(const std::string& path) {
    if (engine::to_lower(engine::path_extension(path)) != "png") return {};
    if (!file_exists(path)) return {};
    // 24 bytes reach just past the height: 8 of signature, 8 of chunk length and type, 4 of width,
    // 4 of height.
    auto bytes = engine::files().read_prefix(path, 24);
    if (!bytes) return {};
    auto data = reinterpret_cast<const uint8_t*>(bytes->data());
    return engine::png_size_from_header(std::span<const uint8_t>(data, bytes->size()));
}

void record_size(const std::string& path, int w, int h) {
    stores().sizes[path] = {w, h};
}

TextureRef load_full(const std::string& path) {
    TextureBackend& b = backend();
    if (resource_known(path)) {
        if (TextureRef t = b.load_resource(path)) {
            record_size(path, t->width(), t->height());
            return t;
        }
    }
    // Inside the resource folder a full load stops here and never decodes the raw file, unlike
    // pixels_for_scaling.
    if (in_resource_folder(path)) return nullptr;
    if (!file_exists(path)) return nullptr;
    engine::Image pixels = b.decode_file(path);
    if (pixels.is_empty()) return nullptr;
    record_size(path, pixels.width(), pixels.height());
    return engine::Texture::create(std::move(pixels));
}

// Resource paths try the imported resource before the file; other paths try the file first and the
// resource last. Empty pixels mean that every source failed.
engine::Image pixels_for_scaling(const std::string& path) {
    TextureBackend& b = backend();
    bool in_res = in_resource_folder(path);
    if (in_res && resource_known(path)) {
        engine::Image p = b.load_resource_image_uncached(path);
        if (!p.is_empty()) return p;
    }
    if (file_exists(path)) {
        engine::Image p = b.decode_file(path);
        if (!p.is_empty()) return p;
    }
    if (in_res) return {};
    if (resource_known(path)) return b.load_resource_image_uncached(path);
    return {};
}

/// Never enlarges; halves round up.
void downscale(engine::Image& p, int side) {
    int longer = std::max(p.width(), p.height());
    if (longer <= 0 || longer <= side) return;
    // For 1000 by 600 and a side of 384 the ratio is 0.384, giving 384 by 230 (230.4 rounded). The
    // floor of 1 keeps a very thin picture from shrinking to zero pixels.
    double ratio = double(side) / double(longer);
    int w = std::max(1, int(std::floor(p.width() * ratio + 0.5)));
    int h = std::max(1, int(std::floor(p.height() * ratio + 0.5)));
    p.resize(w, h, engine::Interpolation::Bilinear);
}

TextureRef load_scaled(const std::string& path, int side) {
    const std::string file = engine::path_file_name(path);
    const std::string miniature =
        std::string(PelkoTextureCache::ANIMAL_MINIATURE_PATH_PREFIX) + file;
    std::string source = path;
    // The miniature folder lies inside the colouring folder, so the third test keeps a request for
    // a miniature from being redirected again. A side of 384 can still switch, 385 cannot.
    if (side <= PelkoTextureCache::ANIMAL_MINIATURE_MAX_SIDE &&
        engine::starts_with(path, PelkoTextureCache::ANIMAL_COLORING_PATH_PREFIX) &&
        !engine::starts_with(path, PelkoTextureCache::ANIMAL_MINIATURE_PATH_PREFIX) &&
        (resource_known(miniature) || file_exists(miniature))) {
        source = miniature;
    }
    Stores& s = stores();
    // Only the miniature will be loaded, so the original's size is taken from its header now and
    // source_size keeps reporting the full picture.
    if (source != path && !s.sizes.count(path)) {
        engine::ImageSize full = header_size(path);
        if (!full.is_empty()) s.sizes[path] = full;
    }
    if (engine::starts_with(source, PelkoTextureCache::ANIMAL_MINIATURE_PATH_PREFIX) &&
        resource_known(source)) {
        if (TextureRef t = backend().load_resource(source)) {
            record_size(source, t->width(), t->height());
            return t;
        }
    }
    engine::Image pixels = pixels_for_scaling(source);
    if (pixels.is_empty()) return nullptr;
    // Must come before downscale, or the reduced size would be remembered as the source size.
    record_size(source, pixels.width(), pixels.height());
    downscale(pixels, side);
    return engine::Texture::create(std::move(pixels));
}

}  // namespace

std::string PelkoTextureCache::clean_path(std::string_view path) {
    return engine::replace_all(engine::trim(path), "\\", "/");
}

std::string PelkoTextureCache::cache_key(std::string_view path, int max_side) {
    std::string key = clean_path(path);
    if (max_side > 0) key += "::max_side=" + std::to_string(max_side);
    return key;
}

TextureRef PelkoTextureCache::texture(std::string_view raw_path, int cache_limit, int max_side) {
    const std::string path = clean_path(raw_path);
    if (path.empty()) return nullptr;
    const int side = std::max(max_side, 0);
    const std::string key = cache_key(path, side);
    Stores& s = stores();
    auto hit = s.textures.find(key);
    if (hit != s.textures.end()) {
        TextureRef t = hit->second;
        touch(key, cache_limit);
        return t;
    }
    TextureRef t = side == 0 ? load_full(path) : load_scaled(path, side);
    // A null result is stored too, so a failing path is not loaded again until its entry is
    // evicted or dropped.
    s.textures[key] = t;
    touch(key, cache_limit);
    return t;
}

// Tries the remembered size, then the PNG header, then a full load, which also puts the texture in
// the cache and may evict others.
engine::ImageSize PelkoTextureCache::source_size(std::string_view raw_path,
                                                 bool allow_texture_load) {
    const std::string path = clean_path(raw_path);
    if (path.empty()) return {};
    Stores& s = stores();
    auto it = s.sizes.find(path);
    if (it != s.sizes.end()) return it->second;
    engine::ImageSize header = header_size(path);
    if (!header.is_empty()) return s.sizes[path] = header;
    // Nothing is remembered here, so a later call that allows loading can still find the size.
    if (!allow_texture_load) return {};
    TextureRef t = texture(path, DEFAULT_CACHE_LIMIT, 0);
    if (!t) return s.sizes[path] = engine::ImageSize{};
    return {t->width(), t->height()};
}

void PelkoTextureCache::forget(std::string_view raw_path) {
    const std::string path = clean_path(raw_path);
    if (path.empty()) return;
    Stores& s = stores();
    const std::string prefix = path + "::max_side=";
    std::vector<std::string> doomed;
    // Keys are collected first because drop_key erases nodes from the list being walked. The
    // prefix includes "::max_side=", so forgetting "a.png" leaves "a.png2" alone.
    for (const auto& key : s.order)
        if (key == path || engine::starts_with(key, prefix)) doomed.push_back(key);
    for (const auto& key : doomed) drop_key(key);
    s.sizes.erase(path);
}

void PelkoTextureCache::trim(int cache_limit) {
    Stores& s = stores();
    size_t limit = size_t(std::max(cache_limit, 0));
    while (s.order.size() > limit) evict_first();
}

void PelkoTextureCache::clear() {
    Stores& s = stores();
    // The backend pointer is carried across the reset; otherwise clearing would silently return to
    // the default backend.
    TextureBackend* b = s.backend;
    s = Stores{};
    s.backend = b;
}

// Swaps the pointer only; existence answers given by the previous backend stay in use until
// clear().
void PelkoTextureCache::set_backend(TextureBackend* b) {
    stores().backend = b;
}

int PelkoTextureCache::cached_count() {
    return int(stores().textures.size());
}

// Expects a finished key such as "a.png::max_side=128", since nothing is cleaned here. Asking does
// not make the entry more recent, and a remembered failure counts as cached.
bool PelkoTextureCache::is_cached(std::string_view key) {
    return stores().textures.count(std::string(key)) > 0;
}

}  // namespace pelko
