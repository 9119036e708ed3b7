#pragma once
// How the 3D view smooths its edges. A real GPU draws four samples a pixel almost for free;
// a software rasteriser pays for each sample, so there one pass over the finished picture
// blends the pixels along its edges instead. PELKO_ANTIALIASING forces a mode.
#include <string>
#include <string_view>

namespace engine {

enum class AntiAliasing {
    /// Four samples a pixel, resolved before the 2D layers.
    Multisample,
    /// One pass over the finished view that blends pixels across the edges it finds.
    EdgeFilter,
    Off,
};

/// Environment variable that forces a mode: "multisample", "filter" or "off".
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
/// it, the edge filter otherwise. An unknown value is said in the line and then ignored.
AntiAliasingChoice choose_antialiasing(std::string_view forced, std::string_view gl_renderer,
                                       int max_samples);

/// "multisample", "filter" or "off".
const char* antialiasing_name(AntiAliasing mode);

}  // namespace engine
