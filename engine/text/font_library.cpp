/*
 * Keeps the process-wide choice of font files, the two fonts built from it and a table of opened
 * faces, all guarded by one mutex. The mutex is not recursive, and font_files, system_paths,
 * system_file and face lock it themselves, so none of them may be called while it is held. That is
 * why default_font and bold_font check under the lock, build without it, then lock again to store
 * the result. Opened faces stay in their table when the choice changes.
 */
#include "engine/text/font_library.h"

#include <filesystem>
#include <map>
#include <mutex>

#include "engine/core/log.h"
#include "engine/io/file_system.h"

namespace engine {

namespace {

std::mutex& mutex() {
    static std::mutex m;
    return m;
}

// The chosen files and the fonts made from them (made again after a new choice).
struct Chosen {
    FontFiles files;
    std::shared_ptr<Font> regular;
    std::shared_ptr<Font> bold;
};

// Callers must hold mutex() for as long as they use the returned reference.
Chosen& chosen() {
    static Chosen c;
    return c;
}

}  // namespace

void FontLibrary::set_font_files(FontFiles files) {
    std::lock_guard lock(mutex());
    if (chosen().files == files) return;
    // Clears both fonts together with the old file names. Fonts already handed out live on through
    // their shared pointers.
    chosen() = Chosen{std::move(files), nullptr, nullptr};
}

FontFiles FontLibrary::font_files() {
    std::lock_guard lock(mutex());
    return chosen().files;
}

std::vector<std::string> FontLibrary::system_paths() {
    return font_files().system_folders;
}

namespace {
std::string system_file(const std::string& file_name) {
    std::error_code ec;
    for (const std::string& dir : FontLibrary::system_paths()) {
        std::filesystem::path p = std::filesystem::path(dir) / file_name;
        // The first folder with a regular file of that name wins. Passing ec keeps an inaccessible
        // folder from throwing; it simply counts as no match.
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return {};
}
}  // namespace

bool FontLibrary::exists(const std::string& file_name) {
    return files().exists("res://fonts/" + file_name) || !system_file(file_name).empty();
}

std::shared_ptr<FontFace> FontLibrary::face(const std::string& file_name) {
    static std::map<std::string, std::shared_ptr<FontFace>> faces;
    {
        // Held for the lookup only, since system_file locks again and reading a font from disk can
        // be slow.
        std::lock_guard lock(mutex());
        auto it = faces.find(file_name);
        if (it != faces.end()) return it->second;
    }
    std::shared_ptr<FontFace> f;
    const std::string address = "res://fonts/" + file_name;
    if (auto bytes = files().read_bytes(address)) {
        f = FontFace::from_bytes(std::move(*bytes), address);
        if (!f) log_warning("Font: police illisible: " + address);
    }
    // Reached both when the resource is absent and when its bytes are not a usable font, so either
    // case falls back to the system folders.
    if (!f) {
        std::string path = system_file(file_name);
        if (path.empty()) {
            log_warning("Font: police introuvable: " + file_name);
        } else {
            // A build that forgot to package a font must show it, even though text still draws.
            log_warning("Font: police absente des ressources, copie du systeme: " + path);
            f = FontFace::load(path);
        }
    }
    std::lock_guard lock(mutex());
    // A failed lookup is remembered too: no repeated disk searches for a missing font.
    return faces.emplace(file_name, f).first->second;
}

std::shared_ptr<Font> FontLibrary::make_font(const std::vector<std::string>& file_names,
                                             bool embolden) {
    std::vector<std::shared_ptr<FontFace>> chain;
    // Missing faces go in as null and are dropped by the Font constructor. Each call builds a new
    // Font with its own glyph caches, while the faces are shared.
    for (const std::string& n : file_names) chain.push_back(face(n));
    return std::make_shared<Font>(std::move(chain), embolden);
}

std::shared_ptr<Font> FontLibrary::default_font() {
    {
        std::lock_guard lock(mutex());
        if (chosen().regular) return chosen().regular;
    }
    const FontFiles files = font_files();
    if (files.regular.empty()) log_warning("Font: aucune police choisie");
    std::shared_ptr<Font> font = make_font(files.regular);
    std::lock_guard lock(mutex());
    // Two first calls at once keep the font stored first; set_font_files in between wins.
    if (!chosen().regular && chosen().files.regular == files.regular) chosen().regular = font;
    // If the choice changed while building and nothing is stored yet, the caller still gets the
    // font it built, but it is not kept.
    return chosen().regular ? chosen().regular : font;
}

std::shared_ptr<Font> FontLibrary::bold_font() {
    {
        std::lock_guard lock(mutex());
        if (chosen().bold) return chosen().bold;
    }
    const FontFiles files = font_files();
    // Only the first bold file decides: if it is missing, the whole regular chain is used with
    // synthetic weight, while a missing later file merely shortens the bold chain.
    std::shared_ptr<Font> font = !files.bold.empty() && exists(files.bold.front())
                                     ? make_font(files.bold)
                                     : make_font(files.regular, true);
    std::lock_guard lock(mutex());
    if (!chosen().bold && chosen().files.bold == files.bold) chosen().bold = font;
    return chosen().bold ? chosen().bold : font;
}

}  // namespace engine
