/*
 * Lists the letters offered per locale and finds a letter in a name. Matching decodes UTF-8 to
 * code points, upper-cases them, and then either folds an accented initial to its base letter or,
 * for "sq", splits the text into Albanian letters that may be two characters long. Both initial()
 * and letter_position() rest on the same helpers, so they agree on what counts as one letter.
 */
#include "game/minigames/letters/letter_alphabet.h"

#include "engine/core/strings.h"

namespace pelko::letters {

namespace {

bool is_blank(char32_t c) {
    // Covers the space and the control characters below it; a no-break space (160) counts as a
    // letter.
    return c <= 32;
}

std::u32string trim_blanks(std::u32string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && is_blank(s[b])) ++b;
    while (e > b && is_blank(s[e - 1])) --e;
    return std::u32string(s.substr(b, e - b));
}

std::u32string upper(std::u32string_view s) {
    std::u32string out(s);
    for (char32_t& c : out) c = engine::to_upper_cp(c);
    return out;
}

// Only these first characters fold outside Albanian; others (Ñ, Ý, Œ ...) stay as written.
char32_t fold_initial(char32_t c) {
    // Expects upper-cased input: a lower-case accented letter would fall through to the default
    // and stay accented.
    switch (c) {
        case U'À':
        case U'Â':
        case U'Ä':
        case U'Á':
        case U'Ã':
        case U'Å':
            return U'A';
        case U'É':
        case U'È':
        case U'Ê':
        case U'Ë':
            return U'E';
        case U'Î':
        case U'Ï':
        case U'Í':
        case U'Ì':
            return U'I';
        case U'Ô':
        case U'Ö':
        case U'Ó':
        case U'Ò':
        case U'Õ':
            return U'O';
        case U'Û':
        case U'Ü':
        case U'Ú':
        case U'Ù':
            return U'U';
        case U'Ç':
            return U'C';
        default:
            return c;
    }
}

// The Albanian letter at the start of an upper-cased, trimmed text: a digraph first.
std::u32string albanian_token(std::u32string_view s) {
    if (s.empty()) return {};
    for (const std::string& d : LetterAlphabet::digraphs()) {
        std::u32string d32 = engine::utf8_decode(d);
        // substr() shortens itself at the end of the text, so a lone "D" compares as "D" against
        // "DH" and does not match.
        if (s.substr(0, d32.size()) == d32) return d32;
    }
    return std::u32string(1, s[0]);
}

std::u32string initial32(std::u32string_view name, bool albanian) {
    std::u32string s = upper(trim_blanks(name));
    if (s.empty()) return {};
    // Returns before the folding, because Ç and Ë are letters of their own in Albanian: "Çelik"
    // starts with "Ç" here but with "C" in other locales.
    if (albanian) return albanian_token(s);
    return std::u32string(1, fold_initial(s[0]));
}

}  // namespace

const std::vector<std::string>& LetterAlphabet::french() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::string> letters = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                                     "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                                     "S", "T", "U", "V", "W", "X", "Y", "Z"};
    return letters;
}

const std::vector<std::string>& LetterAlphabet::albanian() {
    static const std::vector<std::string> letters = {
        "A",  "B", "C",  "Ç", "D",  "DH", "E", "Ë",  "F",  "G", "GJ", "H",
        "I",  "J", "K",  "L", "LL", "M",  "N", "NJ", "O",  "P", "Q",  "R",
        "RR", "S", "SH", "T", "TH", "U",  "V", "X",  "XH", "Y", "Z",  "ZH"};
    return letters;
}

const std::vector<std::string>& LetterAlphabet::digraphs() {
    static const std::vector<std::string> letters = {"DH", "GJ", "LL", "NJ", "RR",
                                                     "SH", "TH", "XH", "ZH"};
    return letters;
}

std::vector<std::string> LetterAlphabet::letters_for_locale(std::string_view locale) {
    return locale == "sq" ? albanian() : french();
}

std::string LetterAlphabet::initial(std::string_view name, std::string_view locale) {
    return engine::utf8_encode(initial32(engine::utf8_decode(name), locale == "sq"));
}

int LetterAlphabet::letter_position(std::string_view name, std::string_view letter,
                                    std::string_view locale) {
    std::u32string wanted = upper(engine::utf8_decode(letter));
    std::u32string written = engine::utf8_decode(name);
    // Outside Albanian the initial alone counts: for "Anna", "A" gives 0 and "N" gives -1.
    if (locale != "sq") return initial32(written, false) == wanted ? 0 : -1;
    // Upper-casing maps one character to one, so indices carry over to the name as written.
    std::u32string s = upper(written);
    size_t cursor = 0;
    while (cursor < s.size()) {
        if (is_blank(s[cursor])) {
            ++cursor;
            continue;
        }
        // The name is read letter by letter, not searched as text. In "Shpresa" the first token is
        // "SH", so "H" is not found, while "P" is found at index 2. In "Besa Shala" the blank is
        // skipped and "SH" gives 5.
        std::u32string token = albanian_token(std::u32string_view(s).substr(cursor));
        if (token == wanted) return int(cursor);
        // A token here has at least one character, so the cursor moves on each pass and the loop
        // ends.
        cursor += token.size();
    }
    return -1;
}

}  // namespace pelko::letters
