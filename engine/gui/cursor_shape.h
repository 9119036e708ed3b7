#pragma once
// The pointer's look over a control; the window shows the hovered control's.

namespace engine {

enum class CursorShape { Arrow, PointingHand };

}  // namespace engine
