#pragma once
// The built-in French and Albanian text table. The rows live in pelko_texts_table.inc so that a
// translator can review them as data; this header only exposes them.
#include <span>
#include <string_view>

#include "engine/core/variant.h"

namespace pelko {

/// One key of the built-in table with its French and Albanian texts.
struct BuiltinTextRow {
    std::string_view key;
    std::string_view fr;
    std::string_view sq;
};

/// Every row of the built-in table, in table order.
std::span<const BuiltinTextRow> builtin_text_rows();

/// The table as the text service copies it: {"fr": {key: text}, "sq": {key: text}}, each
/// language in table order. Built once; never changed afterwards.
const engine::Dictionary& builtin_texts();

/// Keys that screens ask for although the built-in table lacks them on purpose: they show the
/// caller's French fallback unless a locale file in data/localization supplies them.
std::span<const std::string_view> keys_from_locale_files();
/// Key prefixes of the same kind (keys built from ids, or whole areas kept out of the table).
std::span<const std::string_view> key_prefixes_from_locale_files();

}  // namespace pelko
