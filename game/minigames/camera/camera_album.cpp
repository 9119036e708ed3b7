#include "game/minigames/camera/camera_album.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/core/variant.h"
#include "engine/io/file_system.h"

namespace pelko::camera {

namespace fs = std::filesystem;

const std::vector<PhotoSlot>& photo_slots() {
    static const std::vector<PhotoSlot> slots = {
        {"colors", {0.42, 0.78, 0.62, 1}}, {"light", {1.0, 0.82, 0.32, 1}},
        {"shape", {0.58, 0.78, 0.94, 1}},  {"close", {0.96, 0.62, 0.72, 1}},
        {"outside", {0.68, 0.8, 0.38, 1}}, {"free", {0.78, 0.66, 0.92, 1}},
    };
    return slots;
}

engine::Color card_color_for(std::string_view id) {
    for (const PhotoSlot& s : photo_slots())
        if (id == s.id) return s.color;
    return engine::Color(0.88, 0.96, 0.76, 1);
}

namespace {

bool write_whole(const std::string& path, const std::string& text) {
    auto w = engine::files().open_write(path);
    if (!w) return false;
    const bool ok = w->write(text) && w->flush() && w->sync();
    return w->close() && ok;
}

bool is_index_text(const std::string& text) {
    const auto parsed = engine::json_parse(text);
    return parsed.ok && parsed.value.is_dictionary();
}

/// The user folder, resolved once: the safe-path rule compares every photo path with it.
std::string user_root() {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(fs::path(engine::files().resolve("user://")), ec);
    if (ec || root.empty()) return {};
    std::string r = root.generic_string();
    if (r.back() != '/') r += '/';
    return r;
}

bool is_safe_under(std::string_view raw, const std::string& root) {
    if (root.empty()) return false;
    std::string p = engine::trim(raw);
    if (p.empty()) return false;
    std::replace(p.begin(), p.end(), '\\', '/');
    const std::string name = engine::path_file_name(p);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string ext = engine::to_lower(name.substr(dot + 1));
    if (ext != "png" && ext != "jpg" && ext != "jpeg") return false;
    std::string native;
    if (p.rfind("user://", 0) == 0) {
        native = engine::files().resolve(p);
    } else if (!p.empty() && p[0] == '/') {
        native = p;
    } else {
        return false;  // relative, or another folder's notation
    }
    std::error_code ec;
    const fs::path full = fs::weakly_canonical(fs::path(native), ec);
    if (ec) return false;
    const std::string f = full.generic_string();
    return f.size() > root.size() && f.compare(0, root.size(), root) == 0;
}

/// `s` itself when trimming would leave it as it is (ASCII without a blank or control at its
/// ends), else its trimmed copy, kept in `store`; either way without the cost of a trim for
/// the plain names of a long index.
std::string_view trimmed(std::string_view s, std::deque<std::string>& store) {
    const auto plain = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    if (std::all_of(s.begin(), s.end(), plain) &&
        (s.empty() || (static_cast<unsigned char>(s.front()) > 0x20 &&
                       static_cast<unsigned char>(s.back()) > 0x20)))
        return s;
    return store.emplace_back(engine::trim(s));
}

/// When a file was last written; the oldest possible time when that cannot be told.
fs::file_time_type written_at(const char* path) {
    std::error_code ec;
    const auto t = fs::last_write_time(fs::path(engine::files().resolve(path)), ec);
    return ec ? fs::file_time_type::min() : t;
}

}  // namespace

bool CameraAlbum::read_file(const std::string& path, int& version, bool& had_order) {
    paths_.clear();
    order_.clear();
    const auto text = engine::files().read_text(path);
    if (!text) return false;
    const auto parsed = engine::json_parse(*text);
    if (!parsed.ok || !parsed.value.is_dictionary()) return false;
    const engine::Dictionary& top = parsed.value.dictionary();
    const engine::Variant* v = top.find("version");
    version = v && v->is_number() ? int(v->as_real(1.0)) : 1;
    const engine::Variant* photos = top.find("photos");
    const engine::Dictionary& source =
        v && photos && photos->is_dictionary() ? photos->dictionary() : top;
    // Every path an id was given, in file order; the last safe one counts. Paths are checked
    // only for the ids the album keeps, since each check asks the file system, and the ids are
    // read in place: a huge index costs little more than its parsing. Only names that trimming
    // would change (a hand-edited file) need a map of the trimmed ids, since two may then meet.
    std::deque<std::string> store;
    bool renamed = false;
    for (const auto& [raw_id, raw_path] : source)
        if (raw_path.is_string() && trimmed(raw_id, store) != raw_id) {
            renamed = true;
            break;
        }
    std::unordered_map<std::string, std::vector<std::string_view>> renamed_paths;
    std::vector<std::string_view> read_order;
    for (const auto& [raw_id, raw_path] : source) {
        if (!raw_path.is_string()) continue;
        if (!renamed) {
            if (!raw_id.empty()) read_order.push_back(raw_id);
            continue;
        }
        std::string id = engine::trim(raw_id);
        if (id.empty()) continue;
        auto [it, fresh] = renamed_paths.try_emplace(std::move(id));
        if (fresh) read_order.push_back(it->first);
        it->second.push_back(raw_path.string());
    }
    auto known = [&](std::string_view id) {
        if (renamed) return renamed_paths.count(std::string(id)) > 0;
        const engine::Variant* p = source.find(id);
        return p && p->is_string();
    };
    const std::string root = user_root();
    auto keep = [&](std::string_view id) {
        auto take = [&](std::string_view raw) {
            std::string p = engine::trim(raw);
            if (!is_safe_under(p, root)) return false;
            paths_[std::string(id)] = std::move(p);
            order_.emplace_back(id);
            return true;
        };
        if (!renamed) {
            take(source.find(id)->string());
            return;
        }
        const std::vector<std::string_view>& given = renamed_paths.find(std::string(id))->second;
        for (auto p = given.rbegin(); p != given.rend(); ++p)
            if (take(*p)) return;
    };
    const engine::Variant* order = top.find("order");
    had_order = order && order->is_array();
    // Older files list the oldest first: their ids are put in order without asking the file
    // system, and their paths then checked from the newest on, until the album is full.
    const bool newest_first = version >= 3 || !had_order;
    std::unordered_set<std::string_view> considered;
    std::vector<std::string_view> oldest_first;
    auto add = [&](std::string_view id) {
        if (newest_first && order_.size() >= MAX_PHOTOS) return;
        if (id.empty() || !known(id) || !considered.insert(id).second) return;
        if (newest_first)
            keep(id);
        else
            oldest_first.push_back(id);
    };
    if (had_order)
        for (const engine::Variant& e : order->array())
            if (e.is_string()) add(trimmed(e.string(), store));
    for (const PhotoSlot& s : photo_slots()) add(s.id);
    for (std::string_view id : read_order) add(id);
    for (auto c = oldest_first.rbegin(); c != oldest_first.rend() && order_.size() < MAX_PHOTOS;
         ++c)
        keep(*c);
    if (read_order.size() > MAX_PHOTOS) {
        engine::log_warning("CameraGame: album photo de " + std::to_string(read_order.size()) +
                            " entrees, seules les " + std::to_string(MAX_PHOTOS) +
                            " plus recentes sont gardees");
        drop_beyond_cap();
    }
    return true;
}

void CameraAlbum::drop_beyond_cap() {
    while (order_.size() > MAX_PHOTOS) {
        paths_.erase(order_.back());
        order_.pop_back();
    }
}

bool CameraAlbum::recover() {
    // The temporary index is whole only when a write stopped before its last rename, so it
    // is then newer than the backup; the times settle the rare case of both being whole.
    const char* best = nullptr;
    for (const char* path : {TEMP_SAVE_PATH, BACKUP_SAVE_PATH}) {
        const auto text = engine::files().read_text(path);
        if (!text || !is_index_text(*text)) continue;
        if (!best || written_at(path) > written_at(best)) best = path;
    }
    if (!best) return false;
    int version = 3;
    bool had_order = false;
    if (!read_file(best, version, had_order)) return false;
    engine::log_warning(std::string("CameraGame: album photo restaure depuis ") + best);
    // Put a whole index back in place; the recovery file stays until that has worked.
    const bool restored = best == std::string(TEMP_SAVE_PATH) && version >= 3
                              ? engine::files().rename(TEMP_SAVE_PATH, PHOTO_SAVE_PATH)
                              : save();
    if (!restored)
        engine::log_warning(
            "CameraGame: restauration de l'album impossible, copie de secours conservee");
    return true;
}

bool CameraAlbum::load() {
    paths_.clear();
    order_.clear();
    auto& files = engine::files();
    bool had_order = false;
    int version = 3;
    bool ok = true;
    if (files.exists(PHOTO_SAVE_PATH)) {
        if (!read_file(PHOTO_SAVE_PATH, version, had_order)) {
            // A damaged index falls back to the copies kept by the last write, so the next
            // photo does not replace a whole album with itself alone. Without a whole copy its
            // bytes are kept aside for a grown-up, out of the way of the next write.
            if (recover()) {
                engine::log_warning("CameraGame: album photo illisible, copie de secours utilisee");
            } else {
                paths_.clear();
                order_.clear();
                if (files.rename(PHOTO_SAVE_PATH, CORRUPT_SAVE_PATH))
                    engine::log_warning(
                        "CameraGame: album photo illisible et sans copie entiere, album vide, "
                        "fichier conserve dans camera_album.corrupt.json");
                else
                    engine::log_warning(
                        "CameraGame: album photo illisible et sans copie entiere, album vide");
            }
        } else if (version < 3) {
            ok = save();
        }
    } else if (files.exists(TEMP_SAVE_PATH) || files.exists(BACKUP_SAVE_PATH)) {
        // No index but copies of one: a write was cut short between its steps.
        engine::log_warning("CameraGame: album photo absent, copie de secours cherchee");
        if (!recover()) {
            paths_.clear();
            order_.clear();
        }
    } else if (files.exists(LEGACY_PHOTO_SAVE_PATH)) {
        if (!read_file(LEGACY_PHOTO_SAVE_PATH, version, had_order)) {
            paths_.clear();
            order_.clear();
            return true;
        }
        return save();
    } else {
        return true;
    }
    // What is left of a write that never reached its rename; the index in place was read.
    if (files.exists(PHOTO_SAVE_PATH) && files.exists(TEMP_SAVE_PATH)) files.remove(TEMP_SAVE_PATH);
    return ok;
}

std::string CameraAlbum::index_text() const {
    engine::Dictionary photos;
    for (const auto& [id, p] : paths_) photos.set(id, p);
    engine::Array order;
    for (const std::string& id : order_) order.push_back(id);
    engine::Dictionary top;
    top.set("version", int64_t(3));
    top.set("photos", photos);
    top.set("order", order);
    return engine::json_write_pretty(engine::Variant(top));
}

bool CameraAlbum::save() const {
    auto& files = engine::files();
    auto fail = [&files] {
        files.remove(TEMP_SAVE_PATH);
        engine::log_warning("CameraGame: impossible de sauvegarder l'album photo.");
        return false;
    };
    const std::string text = index_text();
    if (!write_whole(TEMP_SAVE_PATH, text) || files.read_text(TEMP_SAVE_PATH) != text)
        return fail();
    // The index in place stays whole until one rename replaces it: a kill at any step leaves
    // it, or the new one, readable. Its copy becomes the backup only when it is whole itself.
    const auto previous = files.read_text(PHOTO_SAVE_PATH);
    if (previous && is_index_text(*previous) && !write_whole(BACKUP_SAVE_PATH, *previous))
        return fail();
    if (!files.rename(TEMP_SAVE_PATH, PHOTO_SAVE_PATH)) return fail();
    return true;
}

bool CameraAlbum::accept(std::string_view raw_id, std::string_view raw_path) {
    const std::string id = engine::trim(raw_id);
    const std::string p = engine::trim(raw_path);
    if (id.empty() || !is_safe_photo_path(p)) return false;
    paths_[id] = p;
    order_.erase(std::remove(order_.begin(), order_.end(), id), order_.end());
    order_.insert(order_.begin(), id);
    drop_beyond_cap();
    return true;
}

std::string CameraAlbum::path_of(std::string_view id) const {
    auto it = paths_.find(std::string(id));
    return it == paths_.end() ? "" : it->second;
}

int CameraAlbum::position_of(std::string_view id) const {
    for (size_t i = 0; i < order_.size(); ++i)
        if (order_[i] == id) return int(i) + 1;
    return 0;
}

std::string CameraAlbum::new_photo_id(double unix_seconds, uint64_t ticks_msec) const {
    const long long seconds = std::isfinite(unix_seconds) ? (long long)std::floor(unix_seconds) : 0;
    const std::string base =
        "photo_" + std::to_string(seconds) + "_" + std::to_string(ticks_msec % 1000000u);
    if (!has(base)) return base;
    for (int n = 2;; ++n) {
        const std::string id = base + "_" + std::to_string(n);
        if (!has(id)) return id;
    }
}

bool CameraAlbum::is_safe_photo_path(std::string_view raw) {
    return is_safe_under(raw, user_root());
}

PhotoSize CameraAlbum::display_size(int width, int height) {
    const int w = std::max(1, width), h = std::max(1, height);
    const int longer = std::max(w, h);
    if (longer <= PHOTO_TEXTURE_MAX_SIDE) return {w, h};
    const double factor = double(PHOTO_TEXTURE_MAX_SIDE) / double(longer);
    return {std::max(1, int(std::lround(w * factor))), std::max(1, int(std::lround(h * factor)))};
}

}  // namespace pelko::camera
