/*
 * Picks how the 3D view's edges are smoothed and how large that view is drawn. A forced name is
 * matched first against the strings of antialiasing_name; failing that, the driver's name and its
 * sample count decide. The mode chosen then feeds view_scale, which shrinks the view for Stretch
 * alone. Nothing here calls GL or keeps state between calls.
 */
#include "engine/render3d/antialiasing3d.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace engine {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can give for non-ASCII bytes.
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
        case AntiAliasing::Stretch:
            return "vue reduite puis etiree";
    }
    return "aucun";
}

}  // namespace

bool is_software_gl(std::string_view gl_renderer) {
    const std::string r = lower(gl_renderer);
    // A substring search, so text around the name does not matter. An empty renderer string
    // matches nothing and counts as a GPU.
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
        case AntiAliasing::Stretch:
            return "stretch";
    }
    return "off";
}

AntiAliasingChoice choose_antialiasing(std::string_view forced, std::string_view gl_renderer,
                                       int max_samples) {
    const std::string asked = lower(forced);
    std::string note;
    for (AntiAliasing mode : {AntiAliasing::Multisample, AntiAliasing::EdgeFilter,
                              AntiAliasing::Off, AntiAliasing::Stretch}) {
        if (asked != antialiasing_name(mode)) continue;
        // Forcing samples on a driver without them still gets the filter, never jagged edges.
        if (mode == AntiAliasing::Multisample && max_samples < 2) break;
        return {mode,
                std::string("Renderer3D: lissage: ") + said(mode) + " (" + ANTIALIASING_ENV + ")"};
    }
    // Also reached by a forced "multisample" on a driver with fewer than 2 samples, which the log
    // then reports as ignored.
    if (!asked.empty()) note = std::string(", ") + ANTIALIASING_ENV + "=" + asked + " ignore";
    const std::string driver = gl_renderer.empty() ? "pilote inconnu" : std::string(gl_renderer);
    if (!is_software_gl(gl_renderer) && max_samples >= 2)
        return {AntiAliasing::Multisample, std::string("Renderer3D: lissage: ") +
                                               said(AntiAliasing::Multisample) + " (" + driver +
                                               ")" + note};
    // Software GL pays for every shaded pixel, samples or not: fewer pixels, stretched.
    const bool software = is_software_gl(gl_renderer);
    const AntiAliasing mode = software ? AntiAliasing::Stretch : AntiAliasing::EdgeFilter;
    const char* why = software ? "rendu logiciel" : "pilote sans echantillons";
    return {mode, std::string("Renderer3D: lissage: ") + said(mode) + " (" + why + ", " + driver +
                      ")" + note};
}

double view_scale(AntiAliasing mode, int width, int height, int raster_threads) {
    if (mode != AntiAliasing::Stretch || width <= 0 || height <= 0) return 1.0;
    // The scale applies to both sides, so the pixel count follows its square, hence the root. For
    // 1280x720 (921600 pixels), 16 threads give sqrt(640000 / 921600) = 0.83; 4 threads give 0.42,
    // raised to 0.5; 20 threads give 0.93, above 0.9, so full size.
    const double budget = STRETCH_PIXELS_PER_THREAD * double(std::max(raster_threads, 1));
    const double scale = std::sqrt(budget / (double(width) * double(height)));
    return scale > STRETCH_MAX_SCALE ? 1.0 : std::max(scale, STRETCH_MIN_SCALE);
}

}  // namespace engine
