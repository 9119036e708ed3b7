/*
 * Converts between UTF-8 bytes and code points and builds text helpers on top of that. Trimming,
 * case mapping, accent folding, composition and word splitting decode first, work on whole code
 * points and encode again, so a multi-byte letter is never cut in half. They share decode_one, and
 * a malformed byte comes out of utf8_decode as U+FFFD. Splitting, joining and replacing work on
 * raw bytes instead and keep them as they are. The number parsers report failure through their
 * return value. The only shared data are constant lookup tables.
 */
#include "engine/core/strings.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

void utf8_append(std::string& out, char32_t cp) {
    // Surrogates and values past the Unicode limit have no valid UTF-8 form, so they become U+FFFD
    // and the output stays well formed.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        // The lead byte carries the high bits and each following byte six more: U+00E9 gives 0xC0
        // | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

namespace {
// Decodes one code point at i; returns false for an invalid sequence (i advances by one).
bool decode_one(std::string_view s, size_t& i, char32_t& cp) {
    // The caller must ensure i < s.size(). The cast matters because char may be signed, and a byte
    // from 0x80 up would then be negative and pass as ASCII.
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        cp = c;
        ++i;
        return true;
    }
    int len;
    // Smallest code point that needs this length. It rejects overlong forms: 0xC0 0x80 decodes to
    // 0, which is below 0x80.
    char32_t min;
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
        min = 0x10000;
    } else {
        ++i;
        return false;
    }
    if (i + size_t(len) > s.size()) {
        ++i;
        return false;
    }
    for (int k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((cc & 0xC0) != 0x80) {
            // Stepping over the lead byte alone lets the byte that broke the sequence be decoded
            // on its own: 0xC3 0x41 yields U+FFFD and then 'A'.
            ++i;
            return false;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += size_t(len);
    return true;
}

bool is_space_cp(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0xA0 ||
           c == 0x202F || c == 0x2007 || c == 0xFEFF;
}
}  // namespace

std::u32string utf8_decode(std::string_view s) {
    std::u32string out;
    // Each code point uses at least one byte, so the byte count is always enough room.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        char32_t cp;
        out.push_back(decode_one(s, i, cp) ? cp : char32_t(0xFFFD));
    }
    return out;
}

std::string utf8_encode(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) utf8_append(out, c);
    return out;
}

size_t utf8_length(std::string_view s) {
    size_t n = 0, i = 0;
    char32_t cp;
    while (i < s.size()) {
        // The result is ignored on purpose: an invalid byte still advances i and counts as one,
        // which matches the size of utf8_decode's result.
        decode_one(s, i, cp);
        ++n;
    }
    return n;
}

bool utf8_valid(std::string_view s) {
    size_t i = 0;
    char32_t cp;
    while (i < s.size())
        if (!decode_one(s, i, cp)) return false;
    return true;
}

std::string trim(std::string_view s) {
    std::u32string u = utf8_decode(s);
    size_t b = 0, e = u.size();
    while (b < e && is_space_cp(u[b])) ++b;
    while (e > b && is_space_cp(u[e - 1])) --e;
    // Valid text with nothing to trim is copied directly. Malformed text takes the path below even
    // when untrimmed, so the result is always valid UTF-8.
    if (b == 0 && e == u.size() && utf8_valid(s)) return std::string(s);
    return utf8_encode(std::u32string_view(u).substr(b, e - b));
}

bool starts_with(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}
bool ends_with(std::string_view s, std::string_view x) {
    // The size test must come first, or the subtraction would wrap and substr would throw.
    return s.size() >= x.size() && s.substr(s.size() - x.size()) == x;
}

std::vector<std::string> split(std::string_view s, std::string_view sep, bool allow_empty) {
    std::vector<std::string> out;
    // An empty separator would match at every start without moving forward, so the loop would
    // never end. The whole input becomes the one part, even when it is empty.
    if (sep.empty()) {
        out.emplace_back(s);
        return out;
    }
    size_t start = 0;
    while (true) {
        size_t p = s.find(sep, start);
        std::string_view part = s.substr(start, p == std::string_view::npos ? s.npos : p - start);
        // "a,,b" split on "," gives "a", "", "b", or just "a", "b" without allow_empty. Empty
        // input gives one empty part or none.
        if (allow_empty || !part.empty()) out.emplace_back(part);
        if (p == std::string_view::npos) break;
        start = p + sep.size();
    }
    return out;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

std::string replace_all(std::string_view s, std::string_view from, std::string_view to) {
    // An empty pattern would match forever at the same position, so the text is returned
    // unchanged.
    if (from.empty()) return std::string(s);
    std::string out;
    size_t start = 0;
    while (true) {
        size_t p = s.find(from, start);
        if (p == s.npos) {
            out += s.substr(start);
            break;
        }
        out += s.substr(start, p - start);
        out += to;
        // The search resumes in the source after the match, so inserted text is never scanned
        // again and replacing "a" with "aa" ends. Matches do not overlap: "aaa" with "aa" to "b"
        // gives "ba".
        start = p + from.size();
    }
    return out;
}

// Maps one code point to one code point, so a string keeps its code point count; a character
// without a rule here is returned unchanged.
char32_t to_lower_cp(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    // 0xD7 is the multiplication sign, which sits among the capitals but has no case.
    if ((c >= 0xC0 && c <= 0xDE) && c != 0xD7) return c + 32;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs upper/lower on even/odd, except the ranges shifted by one.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c % 2 == 1) ? c + 1 : c;
        // These exceptions must come before the even/odd rule: the partner of 0x178 lies outside
        // the block, and 0x130 becomes a plain 'i', which to_upper_cp turns into 'I' rather than
        // back.
        if (c == 0x178) return 0xFF;
        if (c == 0x130) return 'i';
        if (c == 0x149 || c == 0x138 || c == 0x17F) return c;
        return (c % 2 == 0) ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;  // Greek
    if (c >= 0x410 && c <= 0x42F) return c + 32;                // Cyrillic
    return c;
}

char32_t to_upper_cp(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if ((c >= 0xE0 && c <= 0xFE) && c != 0xF7) return c - 32;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c % 2 == 0) ? c - 1 : c;
        if (c == 0x131) return 'I';
        if (c == 0x149 || c == 0x138 || c == 0x17F || c == 0x130) return c;
        return (c % 2 == 1) ? c - 1 : c;
    }
    // 0x3C2 is the final sigma; subtracting 32 would land on 0x3A2, which is unassigned, so it
    // stays as it is.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    return c;
}

bool is_upper_cp(char32_t c) {
    // Upper case means that lowering changes the character, so digits, symbols and scripts without
    // case are neither upper nor lower.
    return to_lower_cp(c) != c;
}
bool is_lower_cp(char32_t c) {
    // 0xDF is named separately because to_upper_cp leaves it unchanged.
    return to_upper_cp(c) != c || c == 0xDF;
}
bool is_digit_cp(char32_t c) {
    return c >= '0' && c <= '9';
}
bool is_letter_cp(char32_t c) {
    return is_upper_cp(c) || is_lower_cp(c) || (c >= 0x370 && c <= 0x1FFF) ||
           (c >= 0x3040 && c <= 0x9FFF);
}

std::string to_lower(std::string_view s) {
    std::u32string u = utf8_decode(s);
    for (auto& c : u) c = to_lower_cp(c);
    return utf8_encode(u);
}

std::string to_upper(std::string_view s) {
    std::u32string u = utf8_decode(s);
    for (auto& c : u) c = to_upper_cp(c);
    return utf8_encode(u);
}

namespace {
// Base letter of a precomposed Latin letter, or 0 when it has none.
const char* fold_cp(char32_t c) {
    // Indexed by c - 0xC0, so the entries must keep their order: 0xE9 is entry 41, "e". Entries
    // are strings because some letters fold to two characters, and the null ones are the
    // multiplication and division signs.
    static const char* latin1[64] = {
        "A", "A", "A", "A", "A", "A", "AE", "C",     "E", "E", "E", "E", "I", "I", "I",  "I",
        "D", "N", "O", "O", "O", "O", "O",  nullptr, "O", "U", "U", "U", "U", "Y", "TH", "ss",
        "a", "a", "a", "a", "a", "a", "ae", "c",     "e", "e", "e", "e", "i", "i", "i",  "i",
        "d", "n", "o", "o", "o", "o", "o",  nullptr, "o", "u", "u", "u", "u", "y", "th", "y"};
    if (c >= 0xC0 && c <= 0xFF) return latin1[c - 0xC0];
    static const char* extA[128] = {
        "A", "a", "A",  "a",  "A", "a", "C", "c", "C", "c", "C", "c", "C", "c", "D", "d",
        "D", "d", "E",  "e",  "E", "e", "E", "e", "E", "e", "E", "e", "G", "g", "G", "g",
        "G", "g", "G",  "g",  "H", "h", "H", "h", "I", "i", "I", "i", "I", "i", "I", "i",
        "I", "i", "IJ", "ij", "J", "j", "K", "k", "k", "L", "l", "L", "l", "L", "l", "L",
        "l", "L", "l",  "N",  "n", "N", "n", "N", "n", "n", "N", "n", "O", "o", "O", "o",
        "O", "o", "OE", "oe", "R", "r", "R", "r", "R", "r", "S", "s", "S", "s", "S", "s",
        "S", "s", "T",  "t",  "T", "t", "T", "t", "U", "u", "U", "u", "U", "u", "U", "u",
        "U", "u", "U",  "u",  "W", "w", "Y", "y", "Y", "Z", "z", "Z", "z", "Z", "z", "s"};
    if (c >= 0x100 && c <= 0x17F) return extA[c - 0x100];
    return nullptr;
}
bool is_combining_mark(char32_t c) {
    return c >= 0x300 && c <= 0x36F;
}
}  // namespace

std::string fold_accents(std::string_view s) {
    std::u32string u = utf8_decode(s);
    std::string out;
    out.reserve(s.size());
    for (char32_t c : u) {
        // Dropping marks makes both spellings of an accented letter agree: 'e' followed by U+0301
        // folds to "e", as U+00E9 does.
        if (is_combining_mark(c)) continue;
        if (const char* f = fold_cp(c))
            out += f;
        else
            utf8_append(out, c);
    }
    return out;
}

// Collects characters into cur and ends the word at a separator, which is dropped, or at a change
// of case or digit, where the new character starts the next word.
std::vector<std::u32string> split_identifier_words(std::u32string_view u,
                                                   bool (*is_separator)(char32_t),
                                                   bool digits_apart) {
    std::vector<std::u32string> words;
    std::u32string cur;
    auto flush = [&] {
        // Skipping an empty word means that leading, trailing or repeated separators add nothing.
        if (!cur.empty()) words.push_back(cur);
        cur.clear();
    };
    for (size_t i = 0; i < u.size(); ++i) {
        const char32_t c = u[i];
        if (is_separator(c)) {
            flush();
            continue;
        }
        if (!cur.empty()) {
            // Reading i - 1 is in range because cur is not empty, which also means the previous
            // character was not a separator.
            const char32_t prev = u[i - 1];
            const bool next_lower = i + 1 < u.size() && is_lower_cp(u[i + 1]);
            // The first case cuts "fooBar" before 'B'. The second keeps a run of capitals together
            // but gives the last one to the following word, so "HTTPServer" becomes "HTTP" and
            // "Server".
            bool cut = (is_lower_cp(prev) && is_upper_cp(c)) ||
                       (is_upper_cp(c) && is_upper_cp(prev) && next_lower);
            // For "Area2D", digits_apart cuts before the 2 and gives "Area", "2D"; without it the
            // cut falls before the D and gives "Area2", "D".
            if (digits_apart)
                cut = cut || (is_upper_cp(c) && is_digit_cp(prev) && next_lower) ||
                      (is_lower_cp(c) && is_digit_cp(prev) && next_lower) ||
                      (is_letter_cp(prev) && is_digit_cp(c));
            else
                cut = cut || (is_upper_cp(c) && is_digit_cp(prev));
            if (cut) flush();
        }
        cur.push_back(c);
    }
    flush();
    return words;
}

std::string to_snake_case(std::string_view s) {
    // Must stay without captures, since only such a lambda converts to the function pointer the
    // splitter takes.
    const auto separator = [](char32_t c) { return c == '_' || c == '-' || is_space_cp(c); };
    std::string out;
    for (std::u32string& w : split_identifier_words(utf8_decode(s), separator, false)) {
        // Lowering waits until after the split, because the capitals mark the word boundaries.
        for (char32_t& c : w) c = to_lower_cp(c);
        if (!out.empty()) out.push_back('_');
        out += utf8_encode(w);
    }
    return out;
}

namespace {
// Composition of a Latin base letter with one combining mark.
char32_t compose_pair(char32_t base, char32_t mark) {
    // bases[i] pairs with composed[i], so the string and its array must keep the same order and
    // length. For 'e' with U+0301, 'e' is at index 7 of the acute row and gives 0xE9.
    struct Row {
        char32_t mark;
        const char* bases;
        const char32_t* composed;
    };
    static const char32_t grave[] = {0xC0, 0xC8, 0xCC, 0xD2, 0xD9, 0xE0, 0xE8, 0xEC, 0xF2, 0xF9};
    static const char32_t acute[] = {0xC1, 0xC9, 0xCD, 0xD3, 0xDA, 0xDD,
                                     0xE1, 0xE9, 0xED, 0xF3, 0xFA, 0xFD};
    static const char32_t circ[] = {0xC2, 0xCA, 0xCE, 0xD4, 0xDB, 0xE2, 0xEA, 0xEE, 0xF4, 0xFB};
    static const char32_t tilde[] = {0xC3, 0xD1, 0xD5, 0xE3, 0xF1, 0xF5};
    static const char32_t diaer[] = {0xC4, 0xCB, 0xCF, 0xD6, 0xDC, 0xE4,
                                     0xEB, 0xEF, 0xF6, 0xFC, 0xFF, 0x178};
    static const char32_t ring[] = {0xC5, 0xE5};
    static const char32_t cedil[] = {0xC7, 0xE7};
    static const Row rows[] = {
        {0x300, "AEIOUaeiou", grave}, {0x301, "AEIOUYaeiouy", acute}, {0x302, "AEIOUaeiou", circ},
        {0x303, "ANOano", tilde},     {0x308, "AEIOUaeiouyY", diaer}, {0x30A, "Aa", ring},
        {0x327, "Cc", cedil}};
    for (const auto& r : rows) {
        if (r.mark != mark) continue;
        for (size_t i = 0; r.bases[i]; ++i)
            if (char32_t(static_cast<unsigned char>(r.bases[i])) == base) return r.composed[i];
    }
    // Zero means no pair is listed, and the caller then keeps the mark as a separate code point.
    return 0;
}
}  // namespace

std::string nfc_compose(std::string_view s) {
    std::u32string u = utf8_decode(s);
    std::u32string out;
    out.reserve(u.size());
    for (char32_t c : u) {
        if (is_combining_mark(c) && !out.empty()) {
            if (char32_t m = compose_pair(out.back(), c)) {
                // Replaces the letter already written, so a second mark is tried against the
                // composed letter. The tables hold only ASCII bases, so that second mark stays
                // separate.
                out.back() = m;
                continue;
            }
        }
        out.push_back(c);
    }
    return utf8_encode(out);
}

bool parse_int(std::string_view s, int64_t& out) {
    if (s.empty()) return false;
    const char* b = s.data();
    // std::from_chars does not accept a leading plus sign, so it is skipped here.
    if (*b == '+') ++b;
    auto r = std::from_chars(b, s.data() + s.size(), out);
    // The whole text must be used and fit in int64. Read out only on success: "12a" returns false
    // but has already stored 12.
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool parse_real(std::string_view s, double& out) {
    if (s.empty()) return false;
    // strtod needs a terminating zero, which a string_view does not promise.
    std::string tmp(s);
    char* end = nullptr;
    double v = std::strtod(tmp.c_str(), &end);
    // Trailing characters are refused and leave out untouched, but strtod skips leading white
    // space, so " 1.5" parses while "1.5 " does not.
    if (end != tmp.c_str() + tmp.size()) return false;
    out = v;
    return true;
}

std::string format_real(double v, int decimals) {
    char buf[64];
    // A negative count is treated as 0, so 3.7 with -1 gives "4".
    std::snprintf(buf, sizeof buf, "%.*f", decimals < 0 ? 0 : decimals, v);
    return buf;
}

}  // namespace engine
