#include "engine/platform/app_options.h"

#include <charconv>

#include "engine/core/log.h"

namespace engine {

namespace {

// Whole, non-negative frame counts only; "12abc", "-3" and "1e9" are refused.
bool parse_frames(const std::string& text, int64_t& out) {
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < 0) return false;
    out = v;
    return true;
}

}  // namespace

AppOptions parse_app_options(const std::vector<std::string>& args) {
    AppOptions o;
    auto fail = [&](std::string line) {
        o.ok = false;
        o.errors.push_back("pelko: " + std::move(line));
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool has_inline = false;
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            has_inline = true;
        }
        auto take_value = [&]() -> bool {
            if (has_inline) return true;
            if (i + 1 < args.size()) {
                value = args[++i];
                return true;
            }
            fail("valeur manquante pour " + arg);
            return false;
        };
        if (arg == "--version") {
            o.show_version = true;
        } else if (arg == "--help" || arg == "-h") {
            o.show_help = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--scene") {
            if (!take_value()) continue;
            if (value.empty()) {
                fail("chemin de scene vide");
            } else {
                o.scene = value;
            }
        } else if (arg == "--demo") {
            o.demo = true;
        } else if (arg == "--screenshot") {
            if (take_value()) o.screenshot = value;
        } else if (arg == "--frames") {
            if (!take_value()) continue;
            if (!parse_frames(value, o.frames)) fail("nombre d'images invalide: " + value);
        } else {
            log_warning("pelko: option inconnue ignoree: " + args[i]);
        }
    }
    return o;
}

AppOptions parse_app_options(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    return parse_app_options(args);
}

const char* app_usage() {
    return "usage: pelko [--version] [--headless] [--scene CHEMIN] [--frames N]\n"
           "       pelko --demo | --screenshot FICHIER.png [--frames N]\n"
           "  --headless      sans fenetre\n"
           "  --scene CHEMIN  premiere scene (par defaut scenes/app/TitleScreen)\n"
           "  --frames N      nombre d'images a executer avant de quitter\n";
}

}  // namespace engine
