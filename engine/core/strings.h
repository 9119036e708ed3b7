#pragma once
// UTF-8 text helpers for identifiers, keys and display texts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Decodes UTF-8 into code points; invalid bytes become U+FFFD (never reads past the end).
std::u32string utf8_decode(std::string_view s);
std::string utf8_encode(std::u32string_view s);
void utf8_append(std::string& out, char32_t cp);
/// Number of code points.
size_t utf8_length(std::string_view s);
bool utf8_valid(std::string_view s);

/// Removes white space (ASCII blanks, tabs, line breaks, no-break space) at both ends.
std::string trim(std::string_view s);
bool starts_with(std::string_view s, std::string_view prefix);
bool ends_with(std::string_view s, std::string_view suffix);
std::vector<std::string> split(std::string_view s, std::string_view sep, bool allow_empty = true);
std::string join(const std::vector<std::string>& parts, std::string_view sep);
std::string replace_all(std::string_view s, std::string_view from, std::string_view to);

/// Lower / upper case for ASCII, Latin-1 and Latin Extended-A (French and Albanian letters).
char32_t to_lower_cp(char32_t c);
char32_t to_upper_cp(char32_t c);
std::string to_lower(std::string_view s);
std::string to_upper(std::string_view s);
bool is_letter_cp(char32_t c);
bool is_upper_cp(char32_t c);
bool is_lower_cp(char32_t c);
bool is_digit_cp(char32_t c);

/// Removes diacritics from Latin letters (é→e, Ç→C, œ→oe, æ→ae, ß→ss); other text unchanged.
std::string fold_accents(std::string_view s);

/// Cuts an identifier into words: at the characters `is_separator` accepts (dropped), at a
/// change from a lower-case letter to a capital ("petitChat"), and before the last capital of
/// a run followed by a lower-case letter ("HTTPServer" → "HTTP", "Server"). With
/// `digits_apart` numbers stand apart too: a cut between a letter and a digit ("hand1"), and
/// after a digit before a word of two or more letters ("2Box", "2ab"); without it a digit ends
/// a word only before a capital ("item2Box" → "item2", "Box"). Letters keep their case.
std::vector<std::u32string> split_identifier_words(std::u32string_view text,
                                                   bool (*is_separator)(char32_t),
                                                   bool digits_apart);

/// The engine's snake case: words split at blanks, underscores and hyphens, at a change from a
/// lower-case letter or digit to an upper-case letter, and before the last capital of a run
/// of capitals followed by a lower-case letter; lower-cased and joined by single underscores.
/// "YogurtHoney" → "yogurt_honey"; "yogurt_honey" stays.
std::string to_snake_case(std::string_view s);

/// Canonical composition for Latin text (e + U+0301 → é), for names from directory listings.
std::string nfc_compose(std::string_view s);

/// Parses a whole decimal number; false on anything else.
bool parse_int(std::string_view s, int64_t& out);
bool parse_real(std::string_view s, double& out);
/// Fixed number of decimals ("%.*f").
std::string format_real(double v, int decimals);

}  // namespace engine
