#pragma once
// The one vertex format of the 2D renderer.
#include <cstdint>

#include "engine/core/math.h"

namespace engine {

struct Vertex2D {
    float x = 0.0f, y = 0.0f;
    float u = 0.0f, v = 0.0f;
    /// Straight-alpha colour bytes in memory order r, g, b, a.
    uint8_t r = 255, g = 255, b = 255, a = 255;
};
static_assert(sizeof(Vertex2D) == 20);

}  // namespace engine
