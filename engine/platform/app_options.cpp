/*
 * Reads a command line into an AppOptions and writes the matching usage text, both by walking the
 * static table below. Each row pairs an option's name with a function that checks the value and
 * stores it, and that function answers with an empty string or an error text. The parser keeps
 * going after a problem, so one run reports the faults of the whole line, and the caller must look
 * at the ok field before using the rest.
 */
#include "engine/platform/app_options.h"

#include <algorithm>
#include <charconv>
#include <functional>

namespace engine {

namespace {

// Whole numbers only; "12abc", "-3" and "1e9" are refused.
bool parse_whole(std::string_view text, int64_t& out, int64_t lo, int64_t hi) {
    // from_chars skips no blanks and stops at the first character that does not fit, so "12abc"
    // ends early and fails the end test. A minus sign does parse, and it is the lower bound that
    // turns "-3" away. On failure out keeps its old value.
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool parse_size(const std::string& text, int& w, int& h) {
    // The first x splits the text: "800x1280" gives 800 and 1280, while "800x600x2" leaves "600x2"
    // as the height, which parse_whole refuses.
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    int64_t a = 0, b = 0;
    // The upper bound also makes the casts to int below lossless. w and h are written only once
    // every test has passed, so a refused size leaves both as they were.
    if (!parse_whole(std::string_view(text).substr(0, x), a, 1, MAX_WINDOW_SIDE) ||
        !parse_whole(std::string_view(text).substr(x + 1), b, 1, MAX_WINDOW_SIDE) ||
        !window_size_accepted(a, b))
        return false;
    w = int(a);
    h = int(b);
    return true;
}

/// Stores an option's value (or sets the flag); a returned text is the error.
using Apply = std::function<std::string(AppOptions&, const std::string&)>;

struct Option {
    const char* name;
    /// Name of the value in the usage text; null for a flag.
    const char* value;
    const char* help;
    Apply apply;
};

// Builds the action of an option without a value: it captures which bool to set, ignores the text
// it is given and cannot fail.
Apply flag(bool AppOptions::*member) {
    return [member](AppOptions& o, const std::string&) {
        o.*member = true;
        return std::string();
    };
}

const std::vector<Option>& option_table() {
    // Built on the first call and constant afterwards, so the parser may keep a pointer to a row.
    static const std::vector<Option> table = {
        {"--help", nullptr, "affiche cette aide", flag(&AppOptions::show_help)},
        {"--version", nullptr, "affiche la version", flag(&AppOptions::show_version)},
        {"--list-scenes", nullptr, "liste les ecrans que --scene ouvre",
         flag(&AppOptions::list_scenes)},
        {"--all", nullptr, "avec --list-scenes: toutes les scenes, elements compris",
         flag(&AppOptions::all_scenes)},
        {"--scene", "CHEMIN", "premiere scene (chemin sans extension)",
         [](AppOptions& o, const std::string& v) {
             if (v.empty()) return std::string("chemin de scene vide");
             o.scene = v;
             return std::string();
         }},
        {"--headless", nullptr, "sans fenetre ni son (tests)", flag(&AppOptions::headless)},
        {"--window-size", "LxH",
         "taille de la fenetre, au moins 360x480 ou 480x360 (ex. 800x1280, 640x360)",
         [](AppOptions& o, const std::string& v) {
             if (parse_size(v, o.window_width, o.window_height)) return std::string();
             return "taille de fenetre invalide: " + v + " (LxH, au moins 360x480 ou 480x360)";
         }},
        {"--fullscreen", nullptr, "plein ecran (F11 bascule aussi)", flag(&AppOptions::fullscreen)},
        {"--frames", "N", "nombre d'images a executer avant de quitter",
         [](AppOptions& o, const std::string& v) {
             // Zero passes here, and -1 cannot be typed, so it keeps meaning that the option was
             // absent.
             if (parse_whole(v, o.frames, 0, INT64_MAX)) return std::string();
             return "nombre d'images invalide: " + v;
         }},
        {"--screenshot", "FICHIER.png",
         "ecrit la derniere image (apres --frames, 1 par defaut) dans ce fichier",
         [](AppOptions& o, const std::string& v) {
             if (v.empty()) return std::string("fichier de capture vide");
             o.screenshot = v;
             return std::string();
         }},
        {"--demo", nullptr, "image de demonstration du rendu", flag(&AppOptions::demo)},
    };
    return table;
}

}  // namespace

bool window_size_accepted(int64_t width, int64_t height) {
    // Sorting the sides makes the test blind to orientation: 640x360 passes with 360 and 640,
    // while 400x400 fails because its long side is under 480.
    const int64_t short_side = std::min(width, height), long_side = std::max(width, height);
    return short_side >= MIN_WINDOW_SHORT_SIDE && long_side >= MIN_WINDOW_LONG_SIDE &&
           long_side <= MAX_WINDOW_SIDE;
}

AppOptions parse_app_options(const std::vector<std::string>& args, const AppIdentity& app) {
    AppOptions o;
    auto fail = [&](const std::string& line) {
        o.ok = false;
        o.errors.push_back(app.command + ": " + line);
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool has_inline = false;
        // Only the first equals sign splits, so "--scene=a=b" gives the value "a=b". With
        // "--scene=" the value is empty yet has_inline is set, so the next argument is not taken
        // in its place.
        if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
            has_inline = true;
        }
        if (name == "-h") name = "--help";
        const Option* option = nullptr;
        for (const Option& candidate : option_table())
            if (name == candidate.name) option = &candidate;
        if (!option) {
            fail("option inconnue: " + args[i]);
            continue;
        }
        if (option->value && !has_inline) {
            if (i + 1 >= args.size()) {
                fail("valeur manquante pour " + name);
                continue;
            }
            // The next argument is taken as it stands, even when it begins with dashes, and
            // advancing i keeps the loop from reading it again as an option.
            value = args[++i];
        } else if (!option->value && has_inline) {
            fail("l'option " + name + " ne prend pas de valeur");
            continue;
        }
        if (std::string error = option->apply(o, value); !error.empty()) fail(error);
    }
    // Checked after the loop so that the two options may come in either order.
    if (o.all_scenes && !o.list_scenes) fail("--all ne va qu'avec --list-scenes");
    if (o.scene.empty()) o.scene = app.default_scene;
    return o;
}

AppOptions parse_app_options(int argc, char** argv, const AppIdentity& app) {
    std::vector<std::string> args;
    // argv[0] is the program's own name. A null entry becomes an empty argument, which matches no
    // option and is reported.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    return parse_app_options(args, app);
}

std::string app_usage(const AppIdentity& app) {
    std::string out = "usage: " + app.command + " [OPTION...]\n";
    for (const Option& o : option_table()) {
        std::string left = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "");
        // Help texts start at column 28. A longer left part is not cut but gets a single space
        // instead.
        if (left.size() < 28)
            left.resize(28, ' ');
        else
            left += ' ';
        out += left + o.help + "\n";
    }
    if (!app.default_scene.empty()) out += "Scene par defaut: " + app.default_scene + "\n";
    return out;
}

}  // namespace engine
