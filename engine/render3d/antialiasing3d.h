#pragma once
// How the 3D view smooths its edges. A real GPU draws four samples a pixel almost for free;
// a software rasteriser pays for each sample and for each shaded pixel, so there the view is
// drawn at a share of the window's pixels and stretched onto it with filtering, which also
// softens its edges; its small sharp details are drawn again at the window's own pixels.
// PELKO_ANTIALIASING forces a mode.
#include <string>
#include <string_view>

namespace engine {

enum class AntiAliasing {
    /// Four samples a pixel, resolved before the 2D layers.
    Multisample,
    /// One pass over the finished view that blends pixels across the edges it finds.
    EdgeFilter,
    Off,
    /// The view drawn at view_scale of the window and stretched onto it with filtering, the
    /// area round its `keep_sharp` details at the window's pixels; where the scale is 1 (a
    /// small window), the edge filter instead.
    Stretch,
};

/// Environment variable that forces a mode: "multisample", "filter", "off" or "stretch".
inline constexpr const char* ANTIALIASING_ENV = "PELKO_ANTIALIASING";

struct AntiAliasingChoice {
    AntiAliasing mode = AntiAliasing::Multisample;
    /// The log line that says it.
    std::string log_line;
};

/// True for the renderer strings of GL drivers that rasterise on the CPU.
bool is_software_gl(std::string_view gl_renderer);

/// The mode for a driver of that renderer string with `max_samples` samples: `forced` (the
/// variable's value, empty when unset) when it names a mode, multisampling on a GPU that has
/// it, the stretched view on a software rasteriser, the edge filter on a GPU without samples.
/// An unknown value is said in the line and then ignored.
AntiAliasingChoice choose_antialiasing(std::string_view forced, std::string_view gl_renderer,
                                       int max_samples);

/// "multisample", "filter", "off" or "stretch".
const char* antialiasing_name(AntiAliasing mode);

/// Pixels a software rasteriser shades in time for 60 frames a second, per raster thread,
/// with the rest of the frame (the game, the interface, the copy to the window).
inline constexpr double STRETCH_PIXELS_PER_THREAD = 40000.0;
/// The stretched view never gets fewer than this share of the window's width and height.
inline constexpr double STRETCH_MIN_SCALE = 0.5;
/// A stretched view below this share of the window's width has its edges filtered before the
/// stretch, whose steps would show on slanted edges otherwise.
inline constexpr double STRETCH_FILTER_BELOW = 0.7;
/// Above this share the few pixels saved are not worth the softer picture: full size.
inline constexpr double STRETCH_MAX_SCALE = 0.9;

/// Share of the window's width and height the 3D view of `width` x `height` pixels is drawn
/// at: 1 except when stretched, where it holds about STRETCH_PIXELS_PER_THREAD pixels per
/// thread of the rasteriser (`raster_threads`, at least 1), between STRETCH_MIN_SCALE and
/// STRETCH_MAX_SCALE, or 1 above that.
double view_scale(AntiAliasing mode, int width, int height, int raster_threads);

}  // namespace engine
