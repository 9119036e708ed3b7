/*
 * Decodes a key to code points, splits it into words and joins them with single spaces, each
 * capitalised; a key without words gives an empty string.
 */
#include "game/data/key_display_form.h"

#include "engine/core/strings.h"

namespace pelko {

std::string key_display_form(std::string_view key) {
    const auto separator = [](char32_t c) { return c == U'_' || c == U' ' || c == U'\t'; };
    std::string out;
    for (std::u32string& w :
         engine::split_identifier_words(engine::utf8_decode(key), separator, true)) {
        // Works on code points, not bytes, so an accented letter changes case whole.
        for (char32_t& c : w) c = engine::to_lower_cp(c);
        w[0] = engine::to_upper_cp(w[0]);
        if (!out.empty()) out.push_back(' ');
        out += engine::utf8_encode(w);
    }
    return out;
}

}  // namespace pelko
