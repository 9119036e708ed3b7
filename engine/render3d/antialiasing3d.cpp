#include "engine/render3d/antialiasing3d.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// How the log names each mode.
const char* said(AntiAliasing mode) {
    switch (mode) {
        case AntiAliasing::Multisample:
            return "multi-echantillonnage 4x";
        case AntiAliasing::EdgeFilter:
            return "filtre d'image";
        case AntiAliasing::Off:
            return "aucun";
    }
    return "aucun";
}

}  // namespace

bool is_software_gl(std::string_view gl_renderer) {
    const std::string r = lower(gl_renderer);
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "swr ", "software rasterizer",
                             "gdi generic", "swiftshader", "lavapipe"})
        if (r.find(name) != std::string::npos) return true;
    return false;
}

const char* antialiasing_name(AntiAliasing mode) {
    switch (mode) {
        case AntiAliasing::Multisample:
            return "multisample";
        case AntiAliasing::EdgeFilter:
            return "filter";
        case AntiAliasing::Off:
            return "off";
    }
    return "off";
}

AntiAliasingChoice choose_antialiasing(std::string_view forced, std::string_view gl_renderer,
                                       int max_samples) {
    const std::string asked = lower(forced);
    std::string note;
    for (AntiAliasing mode :
         {AntiAliasing::Multisample, AntiAliasing::EdgeFilter, AntiAliasing::Off}) {
        if (asked != antialiasing_name(mode)) continue;
        // Forcing samples on a driver without them still gets the filter, never jagged edges.
        if (mode == AntiAliasing::Multisample && max_samples < 2) break;
        return {mode,
                std::string("Renderer3D: lissage: ") + said(mode) + " (" + ANTIALIASING_ENV + ")"};
    }
    if (!asked.empty()) note = std::string(", ") + ANTIALIASING_ENV + "=" + asked + " ignore";
    const std::string driver = gl_renderer.empty() ? "pilote inconnu" : std::string(gl_renderer);
    if (!is_software_gl(gl_renderer) && max_samples >= 2)
        return {AntiAliasing::Multisample, std::string("Renderer3D: lissage: ") +
                                               said(AntiAliasing::Multisample) + " (" + driver +
                                               ")" + note};
    const char* why = max_samples < 2 ? "pilote sans echantillons" : "rendu logiciel";
    return {AntiAliasing::EdgeFilter, std::string("Renderer3D: lissage: ") +
                                          said(AntiAliasing::EdgeFilter) + " (" + why + ", " +
                                          driver + ")" + note};
}

}  // namespace engine
