#pragma once
// What the tracing control draws on each pass, from the checker's state: the reference path,
// the guides (faint path, next numbered bubble, hint hand), the child's strokes with glow and
// sparkles, the success melt, the hand demonstration and the sparkle bursts.
#include <memory>

#include "engine/image/texture.h"
#include "game/minigames/letters/letter_trace_checker.h"
#include "game/ui/shape_painter.h"

namespace pelko::letters {

inline constexpr engine::Color TRACE_COLOR{0.16, 0.38, 0.86, 0.98};
inline constexpr engine::Color TRACE_GLOW_COLOR{0.88, 0.94, 1.0, 0.56};
inline constexpr engine::Color TRACE_VALID_COLOR{0.96, 0.98, 1.0, 0.98};
inline constexpr engine::Color GUIDE_FILL_COLOR{1.0, 0.86, 0.24, 0.94};
inline constexpr engine::Color GUIDE_BORDER_COLOR{0.2, 0.12, 0.04, 0.72};
inline constexpr engine::Color GUIDE_LINE_COLOR{0.2, 0.12, 0.04, 0.3};

/// What one pass draws: the hand demonstration moves alone, so the control draws it on a layer
/// of its own over everything else.
enum class TraceLayers { All, AllButDemonstration, Demonstration };

/// Draws one pass; `hand` may be null (no hand is drawn), `clock_seconds` is monotonic.
void draw_letter_trace(ui::ShapePainter& p, LetterTraceChecker& c,
                       const std::shared_ptr<const engine::Texture>& hand, double clock_seconds,
                       TraceLayers layers = TraceLayers::All);

/// Sparkles a stroke segment of this length carries.
int sparkle_count_for_segment(double length);

}  // namespace pelko::letters
