#pragma once
// Small helpers shared by the aquarium tests.
#include <string>

#include "engine/core/json.h"
#include "engine/core/math.h"

namespace aquarium_test {

/// The default play area of a 1280 x 720 screen.
inline const engine::Rect2 AREA(42, 76, 1196, 572);

/// A JSON text as a value (nil when it does not parse).
inline engine::Variant jv(const std::string& text) {
    return engine::json_parse(text).value;
}
/// A JSON object text as a dictionary.
inline engine::Dictionary parse(const std::string& text) {
    return jv(text).dictionary();
}

}  // namespace aquarium_test
