#include "game/minigames/camera/camera_album.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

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

}  // namespace

bool CameraAlbum::read_file(const std::string& path, bool& parsed_object, int& version,
                            bool& had_order) {
    parsed_object = false;
    paths_.clear();
    order_.clear();
    const auto text = engine::files().read_text(path);
    if (!text) return false;
    const auto parsed = engine::json_parse(*text);
    if (!parsed.ok || !parsed.value.is_dictionary()) return false;
    parsed_object = true;
    const engine::Dictionary& top = parsed.value.dictionary();
    const engine::Variant* v = top.find("version");
    version = v && v->is_number() ? int(v->as_real(1.0)) : 1;
    const engine::Variant* photos = top.find("photos");
    const engine::Dictionary& source =
        v && photos && photos->is_dictionary() ? photos->dictionary() : top;
    std::vector<std::string> read_order;
    for (const auto& [raw_id, raw_path] : source) {
        const std::string id = engine::trim(raw_id);
        if (id.empty() || !raw_path.is_string()) continue;
        const std::string p = engine::trim(raw_path.as_string());
        if (!is_safe_photo_path(p)) continue;
        if (!paths_.count(id)) read_order.push_back(id);
        paths_[id] = p;
    }
    auto add = [this](const std::string& id) {
        if (paths_.count(id) && std::find(order_.begin(), order_.end(), id) == order_.end())
            order_.push_back(id);
    };
    const engine::Variant* order = top.find("order");
    had_order = order && order->is_array();
    if (had_order)
        for (const engine::Variant& e : order->array())
            if (e.is_string()) add(engine::trim(e.as_string()));
    for (const PhotoSlot& s : photo_slots()) add(s.id);
    for (const std::string& id : read_order) add(id);
    if (version < 3 && had_order) std::reverse(order_.begin(), order_.end());
    return true;
}

bool CameraAlbum::load() {
    paths_.clear();
    order_.clear();
    bool object = false, had_order = false;
    int version = 3;
    std::string path;
    if (engine::files().exists(PHOTO_SAVE_PATH)) {
        path = PHOTO_SAVE_PATH;
        if (!read_file(path, object, version, had_order)) {
            // A damaged index falls back to the copy kept by the last write, so the next photo
            // does not replace a whole album with itself alone.
            engine::log_warning("CameraGame: album photo illisible, copie de secours utilisee");
            if (!engine::files().exists(BACKUP_SAVE_PATH) ||
                !read_file(BACKUP_SAVE_PATH, object, version, had_order)) {
                paths_.clear();
                order_.clear();
                return true;
            }
            return true;
        }
    } else if (engine::files().exists(LEGACY_PHOTO_SAVE_PATH)) {
        path = LEGACY_PHOTO_SAVE_PATH;
        if (!read_file(path, object, version, had_order)) {
            paths_.clear();
            order_.clear();
            return true;
        }
    } else {
        return true;
    }
    if (path == LEGACY_PHOTO_SAVE_PATH || version < 3) return save();
    return true;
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
    if (!write_whole(TEMP_SAVE_PATH, index_text())) {
        files.remove(TEMP_SAVE_PATH);
        engine::log_warning("CameraGame: impossible de sauvegarder l'album photo.");
        return false;
    }
    const bool had_index = files.exists(PHOTO_SAVE_PATH);
    if (had_index) {
        files.remove(BACKUP_SAVE_PATH);
        if (!files.rename(PHOTO_SAVE_PATH, BACKUP_SAVE_PATH)) {
            files.remove(TEMP_SAVE_PATH);
            engine::log_warning("CameraGame: impossible de sauvegarder l'album photo.");
            return false;
        }
    }
    if (!files.rename(TEMP_SAVE_PATH, PHOTO_SAVE_PATH)) {
        // Put the previous index back where the next visit looks for it.
        if (had_index) files.rename(BACKUP_SAVE_PATH, PHOTO_SAVE_PATH);
        files.remove(TEMP_SAVE_PATH);
        engine::log_warning("CameraGame: impossible de sauvegarder l'album photo.");
        return false;
    }
    return true;
}

bool CameraAlbum::accept(std::string_view raw_id, std::string_view raw_path) {
    const std::string id = engine::trim(raw_id);
    const std::string p = engine::trim(raw_path);
    if (id.empty() || !is_safe_photo_path(p)) return false;
    paths_[id] = p;
    order_.erase(std::remove(order_.begin(), order_.end(), id), order_.end());
    order_.insert(order_.begin(), id);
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
    const fs::path root = fs::weakly_canonical(fs::path(engine::files().resolve("user://")), ec);
    if (ec || root.empty()) return false;
    const fs::path full = fs::weakly_canonical(fs::path(native), ec);
    if (ec) return false;
    std::string r = root.generic_string();
    if (r.empty() || r.back() != '/') r += '/';
    const std::string f = full.generic_string();
    return f.size() > r.size() && f.compare(0, r.size(), r) == 0;
}

PhotoSize CameraAlbum::display_size(int width, int height) {
    const int w = std::max(1, width), h = std::max(1, height);
    const int longer = std::max(w, h);
    if (longer <= PHOTO_TEXTURE_MAX_SIDE) return {w, h};
    const double factor = double(PHOTO_TEXTURE_MAX_SIDE) / double(longer);
    return {std::max(1, int(std::lround(w * factor))), std::max(1, int(std::lround(h * factor)))};
}

}  // namespace pelko::camera
