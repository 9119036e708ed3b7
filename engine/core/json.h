#pragma once
// JSON text to and from Variant. Every number reads back as a real; object member order is
// kept on reading; the compact writer sorts object members by key (the save file's form).
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/variant.h"

namespace engine {

struct JsonParseResult {
    bool ok = false;
    Variant value;
    /// Empty on success; otherwise a short description with the byte offset.
    std::string error;
};

/// Parses one JSON value (with optional surrounding white space). Never throws. Nesting deeper
/// than 512 arrays/objects is refused.
JsonParseResult json_parse(std::string_view text);

struct JsonWriteOptions {
    /// Empty for compact output; otherwise the indent of each level (e.g. "\t" or "  ").
    std::string indent;
    /// Members sorted by key; when false they keep insertion order.
    bool sort_keys = true;
};

/// Serialises a value. Non-finite reals become null; Vector2/Vector3 become arrays; a Color
/// becomes "#rrggbbaa".
std::string json_write(const Variant& value, const JsonWriteOptions& options = {});
/// The same for an object, without copying it into a Variant first.
std::string json_write(const Dictionary& object, const JsonWriteOptions& options = {});
/// Shorthand for the indented form with a tab and sorted keys.
std::string json_write_pretty(const Variant& value);

}  // namespace engine
