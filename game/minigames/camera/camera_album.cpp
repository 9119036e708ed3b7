#include "game/minigames/camera/camera_album.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "engine/core/json.h"
#include "engine/core/json_reader.h"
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

/// The user folder, resolved once: the safe-path rule compares every photo path with it.
std::string user_root() {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(fs::path(engine::files().resolve("user://")), ec);
    if (ec || root.empty()) return {};
    std::string r = root.generic_string();
    if (r.back() != '/') r += '/';
    return r;
}

/// The safe-path rule, for one path or for the thousands of an index: each folder is resolved
/// once, and a file name again only when it is a symbolic link itself.
class SafePathRule {
  public:
    SafePathRule() : root_(user_root()) {}

    bool safe(std::string_view raw) {
        if (root_.empty()) return false;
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
        } else if (p[0] == '/') {
            native = p;
        } else {
            return false;  // relative, or another folder's notation
        }
        const size_t slash = native.rfind('/');
        if (slash == std::string::npos) return false;
        std::string full;
        std::error_code ec;
        if (fs::symlink_status(fs::path(native), ec).type() == fs::file_type::symlink) {
            full = resolved(native);
        } else {
            const std::string folder = slash == 0 ? "/" : native.substr(0, slash);
            auto it = folders_.find(folder);
            if (it == folders_.end()) it = folders_.emplace(folder, resolved(folder)).first;
            if (it->second.empty()) return false;
            full = it->second;
            if (full.back() != '/') full += '/';
            full += native.substr(slash + 1);
        }
        return full.size() > root_.size() && full.compare(0, root_.size(), root_) == 0;
    }

  private:
    /// Symbolic links and "." and ".." resolved; "" when that fails.
    static std::string resolved(const std::string& native) {
        std::error_code ec;
        const fs::path full = fs::weakly_canonical(fs::path(native), ec);
        return ec ? std::string() : full.generic_string();
    }
    std::string root_;
    std::unordered_map<std::string, std::string> folders_;
};

/// `s` itself when trimming would leave it as it is, else its trimmed copy, kept in `store`.
/// The reader hands over well-formed UTF-8 only, so ends that are ASCII and no blank tell
/// it without the cost of a trim for each of the plain names of a long index.
std::string_view trimmed(std::string_view s, std::deque<std::string>& store) {
    const auto plain_end = [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b > 0x20 && b < 0x80;
    };
    if (s.empty() || (plain_end(s.front()) && plain_end(s.back()))) return s;
    return store.emplace_back(engine::trim(s));
}

/// A member of the index whose value is a text: views into the file's text, or into the store
/// for the few names and paths that held escapes.
struct Member {
    std::string_view name, value;
};

/// What an index file holds, read token by token: a huge index is kept as views into its
/// text, without a tree of its million entries. A repeated member counts with its last value.
struct IndexText {
    bool has_version = false;
    double version = 1.0;
    bool photos_object = false;
    bool order_array = false;
    /// Top-level members whose value is a text: the map itself in the first form.
    std::vector<Member> top;
    std::vector<Member> photos;
    std::vector<std::string_view> order;
};

std::string_view kept(const engine::JsonReader& r, std::deque<std::string>& store) {
    return r.string_in_text() ? r.string() : std::string_view(store.emplace_back(r.string()));
}

using Token = engine::JsonReader::Token;

/// The text members of the object just opened; false when the text is damaged.
bool read_members(engine::JsonReader& r, std::vector<Member>& out, std::deque<std::string>& store) {
    for (Token t = r.next(); t != Token::ObjectEnd; t = r.next()) {
        if (t != Token::Key) return false;
        const std::string_view name = kept(r, store);
        if (r.next() == Token::String)
            out.push_back({name, kept(r, store)});
        else if (!r.skip_value())
            return false;
    }
    return true;
}

/// The texts of the array just opened; false when the text is damaged.
bool read_texts(engine::JsonReader& r, std::vector<std::string_view>& out,
                std::deque<std::string>& store) {
    for (Token t = r.next(); t != Token::ArrayEnd; t = r.next()) {
        if (t == Token::String)
            out.push_back(kept(r, store));
        else if (t == Token::End || !r.skip_value())
            return false;
    }
    return true;
}

/// False when the text is not one whole JSON object.
bool scan_index(std::string_view text, IndexText& out, std::deque<std::string>& store) {
    // Room for an index as the album writes it, about a hundred bytes a photo, so a huge one
    // is read without copying its lists as they grow; room left unused is never touched.
    out.photos.reserve(text.size() / 96);
    out.order.reserve(text.size() / 96);
    engine::JsonReader r(text);
    if (r.next() != Token::ObjectStart) return false;
    for (Token t = r.next(); t != Token::ObjectEnd; t = r.next()) {
        if (t != Token::Key) return false;
        const std::string_view name = kept(r, store);
        const Token v = r.next();
        if (name == "version") {
            out.has_version = true;
            out.version = v == Token::Number ? r.number() : 1.0;
        } else if (name == "photos") {
            out.photos.clear();
            out.photos_object = v == Token::ObjectStart;
            if (out.photos_object && !read_members(r, out.photos, store)) return false;
        } else if (name == "order") {
            out.order.clear();
            out.order_array = v == Token::ArrayStart;
            if (out.order_array && !read_texts(r, out.order, store)) return false;
        }
        if (v == Token::String) out.top.push_back({name, kept(r, store)});
        if (!r.skip_value()) return false;
    }
    return r.next() == Token::End;
}

/// How many ids ahead a run of lookups asks for its slots.
constexpr size_t kLookAhead = 16;

/// The distinct ids of an index in the order they first came, found again by hashing into one
/// flat table: a million ids cost two allocations instead of a million.
class DistinctIds {
  public:
    static constexpr uint32_t NONE = UINT32_MAX;
    explicit DistinctIds(size_t most) {
        size_t slots = 16;
        while (slots < 2 * most) slots *= 2;
        slots_.assign(slots, Slot{});
        ids_.reserve(most);
    }
    static size_t hash(std::string_view id) { return std::hash<std::string_view>()(id); }
    /// The place of `id` (of hash `h`), and whether it was added now. At most `most` ids are
    /// ever added.
    std::pair<uint32_t, bool> add(std::string_view id, size_t h) {
        Slot& s = slots_[probe(id, h)];
        if (s.place != NONE) return {s.place, false};
        s = {uint32_t(ids_.size()), uint32_t(h)};
        ids_.push_back(id);
        return {s.place, true};
    }
    uint32_t find(std::string_view id, size_t h) const { return slots_[probe(id, h)].place; }
    uint32_t find(std::string_view id) const { return find(id, hash(id)); }
    /// Brings the slot of hash `h` into the cache ahead of its use: ids are looked up in long
    /// runs, and each lookup would otherwise wait for memory.
    void prefetch(size_t h) const { __builtin_prefetch(&slots_[h & (slots_.size() - 1)]); }
    std::string_view operator[](uint32_t place) const { return ids_[place]; }
    uint32_t size() const { return uint32_t(ids_.size()); }

  private:
    struct Slot {
        uint32_t place = NONE;
        uint32_t hash = 0;
    };
    size_t probe(std::string_view id, size_t h) const {
        const size_t mask = slots_.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.place == NONE || (s.hash == uint32_t(h) && ids_[s.place] == id)) return i;
        }
    }
    std::vector<Slot> slots_;
    std::vector<std::string_view> ids_;
};

/// Calls `fn(i, hash of id i)` for the `n` ids that `id_at` gives, in order, while `fn` returns
/// true: each id is hashed once, and the slot of the id `kLookAhead` further on is asked for
/// ahead of its turn.
template <class IdAt, class Fn>
void in_stream(const DistinctIds& ids, size_t n, IdAt id_at, Fn fn) {
    std::array<size_t, kLookAhead> ahead{};
    for (size_t i = 0; i < std::min(n, kLookAhead); ++i) ahead[i] = DistinctIds::hash(id_at(i));
    for (size_t i = 0; i < n; ++i) {
        const size_t h = ahead[i % kLookAhead];
        if (i + kLookAhead < n) {
            ahead[i % kLookAhead] = DistinctIds::hash(id_at(i + kLookAhead));
            ids.prefetch(ahead[i % kLookAhead]);
        }
        if (!fn(i, h)) return;
    }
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
    std::deque<std::string> store;
    IndexText index;
    if (!scan_index(*text, index, store)) return false;
    version = index.has_version ? int(std::clamp(index.version, -1e9, 1e9)) : 1;
    had_order = index.order_array;
    std::vector<Member>& source =
        index.has_version && index.photos_object ? index.photos : index.top;
    for (Member& m : source) m.name = trimmed(m.name, store);
    // Each id once, at its first place, with every path it was given: the last safe one counts.
    // Paths are checked only for the ids the album keeps, since each check asks the file system.
    DistinctIds ids(source.size());
    std::vector<uint32_t> last_member, earlier_member(source.size(), DistinctIds::NONE);
    last_member.reserve(source.size());
    in_stream(
        ids, source.size(), [&](size_t m) { return source[m].name; },
        [&](size_t m, size_t h) {
            if (source[m].name.empty()) return true;
            const auto [place, fresh] = ids.add(source[m].name, h);
            if (fresh) {
                last_member.push_back(uint32_t(m));
            } else {
                earlier_member[m] = last_member[place];
                last_member[place] = uint32_t(m);
            }
            return true;
        });
    SafePathRule rule;
    auto keep = [&](uint32_t place) {
        for (uint32_t m = last_member[place]; m != DistinctIds::NONE; m = earlier_member[m]) {
            std::string p = engine::trim(source[m].value);
            if (!rule.safe(p)) continue;
            paths_.emplace(ids[place], std::move(p));
            order_.emplace_back(ids[place]);
            return;
        }
    };
    // The ids the order lists come first, then the reserved ids, then the rest as read. Older
    // files list the oldest first: their ids are put in order without asking the file system,
    // and their paths then checked from the newest on, until the album is full.
    const bool newest_first = version >= 3 || !had_order;
    const auto full = [&] { return newest_first && order_.size() >= MAX_PHOTOS; };
    std::vector<char> considered(ids.size(), 0);
    std::vector<uint32_t> oldest_first;
    auto add_place = [&](uint32_t place) {
        if (place == DistinctIds::NONE || considered[place]) return;
        considered[place] = 1;
        if (newest_first)
            keep(place);
        else
            oldest_first.push_back(place);
    };
    std::vector<std::string_view>& listed = index.order;
    in_stream(
        ids, listed.size(), [&](size_t i) { return listed[i] = trimmed(listed[i], store); },
        [&](size_t i, size_t h) {
            if (!listed[i].empty()) add_place(ids.find(listed[i], h));
            return !full();
        });
    for (const PhotoSlot& s : photo_slots())
        if (!full()) add_place(ids.find(s.id));
    for (uint32_t place = 0; place < ids.size() && !full(); ++place) add_place(place);
    for (auto c = oldest_first.rbegin(); c != oldest_first.rend() && order_.size() < MAX_PHOTOS;
         ++c)
        keep(*c);
    if (ids.size() > MAX_PHOTOS)
        engine::log_warning("CameraGame: album photo de " + std::to_string(ids.size()) +
                            " entrees, seules les " + std::to_string(MAX_PHOTOS) +
                            " plus recentes sont gardees");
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
        if (!text || !engine::json_is_object(*text)) continue;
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
            ok = write_index(true);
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
    return write_index(false);
}

bool CameraAlbum::write_index(bool index_known_whole) const {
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
    // it, or the new one, readable. It becomes the backup only when it is whole itself, as a
    // second name of the same file where the system allows, so a huge index is not copied;
    // the index is only ever replaced, never written into, so the two names see no change.
    std::optional<std::string> previous;
    const bool whole = files.exists(PHOTO_SAVE_PATH) &&
                       (index_known_whole || ((previous = files.read_text(PHOTO_SAVE_PATH)) &&
                                              engine::json_is_object(*previous)));
    if (whole) {
        if (!files.remove(BACKUP_SAVE_PATH)) return fail();
        if (!files.link(PHOTO_SAVE_PATH, BACKUP_SAVE_PATH)) {
            if (!previous) previous = files.read_text(PHOTO_SAVE_PATH);
            if (!previous || !write_whole(BACKUP_SAVE_PATH, *previous)) return fail();
        }
    }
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
    return SafePathRule().safe(raw);
}

PhotoSize CameraAlbum::display_size(int width, int height) {
    const int w = std::max(1, width), h = std::max(1, height);
    const int longer = std::max(w, h);
    if (longer <= PHOTO_TEXTURE_MAX_SIDE) return {w, h};
    const double factor = double(PHOTO_TEXTURE_MAX_SIDE) / double(longer);
    return {std::max(1, int(std::lround(w * factor))), std::max(1, int(std::lround(h * factor)))};
}

}  // namespace pelko::camera
