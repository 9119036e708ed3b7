#include "game/data/key_display_form.h"

#include <vector>

#include "engine/core/strings.h"

namespace pelko {

std::string key_display_form(std::string_view key) {
    using namespace engine;
    std::u32string u = utf8_decode(key);
    std::vector<std::u32string> words;
    std::u32string cur;
    auto flush = [&] {
        if (!cur.empty()) words.push_back(cur);
        cur.clear();
    };
    for (size_t i = 0; i < u.size(); ++i) {
        char32_t c = u[i];
        if (c == U'_' || c == U' ' || c == U'\t') {
            flush();
            continue;
        }
        if (!cur.empty()) {
            char32_t prev = u[i - 1];
            bool next_lower = i + 1 < u.size() && is_lower_cp(u[i + 1]);
            bool split =
                (is_lower_cp(prev) && is_upper_cp(c)) ||
                (is_upper_cp(c) && (is_upper_cp(prev) || is_digit_cp(prev)) && next_lower) ||
                (is_lower_cp(c) && is_digit_cp(prev) && next_lower) ||
                (is_letter_cp(prev) && is_digit_cp(c));
            if (split) flush();
        }
        cur.push_back(c);
    }
    flush();
    std::string out;
    for (auto& w : words) {
        for (auto& c : w) c = to_lower_cp(c);
        w[0] = to_upper_cp(w[0]);
        if (!out.empty()) out.push_back(' ');
        out += utf8_encode(w);
    }
    return out;
}

}  // namespace pelko
