/*
 * Expands the row table once into a constant array and serves it both as raw rows and as one
 * dictionary per language, beside fixed lists of keys and prefixes whose texts come from
 * elsewhere.
 */
#include "game/core/pelko_texts.h"

#include <array>
#include <string>

namespace pelko {
namespace {

// Each PELKO_TEXT entry of the include becomes one initializer, so its arguments must keep the
// field order of BuiltinTextRow; the macro is undefined right after so that it cannot leak.
constexpr BuiltinTextRow kRows[] = {
#define PELKO_TEXT(key, fr, sq) {key, fr, sq},
#include "game/core/pelko_texts_table.inc"
#undef PELKO_TEXT
};

constexpr std::string_view kExternalKeys[] = {
    "app.title",
    "menu.version",
    "menu.fun_dictaphone",
    "common.enter",
    "counting.finger.one",
    "counting.finger.many",
    "counting.result",
    "puzzle.keep_playing",
    "shadows.keep_trying",
    "globe.time.pause",
    "globe.time.previous",
    "globe.time.next",
    "globe.time.accelerate",
    "cooking.recipe_book.title",
    "cooking.recipe_book.open",
    "cooking.recipe_book.empty",
    "cooking.save_failed",
    "letters.trace_tutorial",
    "letters.trace_user_turn",
    "letters.trace_success",
    "maze.keep_going",
};

// The closing dot is part of the prefix: "camera.zoom" would match "camera.", "cameras" would not.
constexpr std::string_view kExternalPrefixes[] = {
    "animal.",  // animal titles: locale files or the content_title fallback
    "globe.month.",
    "dictaphone.",
    "camera.",
};

}  // namespace

std::span<const BuiltinTextRow> builtin_text_rows() {
    return kRows;
}

const engine::Dictionary& builtin_texts() {
    // The lambda runs on the first call only; later calls return a reference to the same table.
    static const engine::Dictionary table = [] {
        engine::Dictionary fr;
        engine::Dictionary sq;
        for (const auto& row : kRows) {
            fr.set(row.key, std::string(row.fr));
            sq.set(row.key, std::string(row.sq));
        }
        engine::Dictionary t;
        t.set("fr", std::move(fr));
        t.set("sq", std::move(sq));
        return t;
    }();
    return table;
}

std::span<const std::string_view> keys_from_locale_files() {
    return kExternalKeys;
}
std::span<const std::string_view> key_prefixes_from_locale_files() {
    return kExternalPrefixes;
}

}  // namespace pelko
