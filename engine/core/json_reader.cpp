/*
 * Walks JSON text with a small state machine. next() calls step(), which skips blanks and uses
 * expect_ to decide what may come now; value(), key() and close() then consume text at pos_ and
 * set expect_ for the following call. stack_ remembers the open containers, so nesting needs no
 * recursion and the caller can stop between tokens. Errors stick: fail() records the first one and
 * step() returns Token::Error from then on. The free helpers check UTF-8, hex digits and number
 * range without touching the reader's state.
 */
#include "engine/core/json_reader.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "engine/core/strings.h"

namespace engine {

namespace {

// Bytes a plain run of string text stops at: the quote, the backslash, control characters and
// every byte of a multi-byte character. Files are mostly plain ids and paths.
constexpr std::array<bool, 256> kStringStop = [] {
    std::array<bool, 256> stop{};
    for (int c = 0; c < 256; ++c) stop[size_t(c)] = c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
    return stop;
}();

// The first byte at or after `i` where a plain run of string text stops; eight bytes at a
// time while none of them does.
size_t plain_run_end(std::string_view s, size_t i) {
    // ones * n puts the value n in all eight bytes of a word; highs keeps the top bit of each.
    constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    // A high bit for each byte below n (n at most 0x80), or one of 0x80 and above itself.
    const auto below = [](uint64_t v, uint64_t n) { return (v - ones * n) & ~v; };
    while (i + 8 <= s.size()) {
        uint64_t v;
        std::memcpy(&v, s.data() + i, 8);
        // The XOR turns a matching byte into zero, which below(..., 1) then finds; the last OR
        // with v catches bytes of 0x80 and above. A borrow may also mark the byte after a real
        // stop, but never without one, so the test for non-zero is exact.
        const uint64_t stop =
            (below(v, 0x20) | below(v ^ (ones * '"'), 1) | below(v ^ (ones * '\\'), 1) | v) & highs;
        // Which bit is set depends on the machine's byte order, so the byte loop finds the exact
        // place. It also handles a tail shorter than eight bytes.
        if (stop) break;
        i += 8;
    }
    while (i < s.size() && !kStringStop[static_cast<unsigned char>(s[i])]) ++i;
    return i;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Length of the well-formed UTF-8 character starting at s[i] (a byte of 0x80 or above), 0 when
// it is not one: no overlong forms, no surrogates, nothing above U+10FFFF.
size_t well_formed_length(std::string_view s, size_t i) {
    const auto at = [&](size_t k) -> unsigned {
        // Past the end reads as 0, which no range below accepts, so a character cut off by the end
        // of the text is refused.
        return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u;
    };
    const auto follows = [&](size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) {
        const unsigned b = at(k);
        return b >= lo && b <= hi;
    };
    const unsigned c = at(0);
    // 0xC0 and 0xC1 could only start overlong forms and 0x80 to 0xBF are continuation bytes; they
    // fall through to 0.
    if (c >= 0xC2 && c <= 0xDF) return follows(1) ? 2 : 0;
    // The raised lower bound refuses overlong forms: E0 80 80 would spell U+0000 in three bytes.
    if (c == 0xE0) return follows(1, 0xA0) && follows(2) ? 3 : 0;
    // ED A0 80 would be U+D800, the first surrogate, so the second byte stops at 0x9F.
    if (c == 0xED) return follows(1, 0x80, 0x9F) && follows(2) ? 3 : 0;
    if (c >= 0xE1 && c <= 0xEF) return follows(1) && follows(2) ? 3 : 0;
    if (c == 0xF0) return follows(1, 0x90) && follows(2) && follows(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return follows(1) && follows(2) && follows(3) ? 4 : 0;
    // F4 8F BF BF is U+10FFFF; a larger second byte would go beyond it.
    if (c == 0xF4) return follows(1, 0x80, 0x8F) && follows(2) && follows(3) ? 4 : 0;
    return 0;
}

// Four hex digits at s[i]; -1 when they are not.
int32_t hex4(std::string_view s, size_t i) {
    // Digits cut short by the end of the text are refused before s[i + k] is read.
    if (i + 4 > s.size()) return -1;
    int32_t v = 0;
    for (size_t k = 0; k < 4; ++k) {
        const char c = s[i + k];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return -1;
        v = v * 16 + d;
    }
    return v;
}

// For a number too large or too small for a double: true when it is too large. The power of
// ten of its first non-zero digit tells which.
bool beyond_largest(std::string_view number) {
    size_t i = number.front() == '-' ? 1 : 0;
    long long place = 0;  // power of ten of the first non-zero digit, before the exponent
    bool found = false;
    long long int_digits = 0;
    for (size_t k = i; k < number.size() && is_digit(number[k]); ++k) ++int_digits;
    long long index = 0;
    for (size_t k = i; k < number.size() && number[k] != 'e' && number[k] != 'E'; ++k) {
        if (number[k] == '.') continue;
        if (number[k] != '0') {
            // index counts the digits passed, without the point: in 0.001 the 1 has index 3 after
            // one integer digit, so place is 1 - 1 - 3 = -3.
            place = int_digits - 1 - index;
            found = true;
            break;
        }
        ++index;
    }
    if (!found) return false;
    long long exponent = 0;
    const size_t e = number.find_first_of("eE");
    if (e != std::string_view::npos) {
        size_t k = e + 1;
        const bool negative = k < number.size() && number[k] == '-';
        if (k < number.size() && (number[k] == '-' || number[k] == '+')) ++k;
        // Stopping at this bound keeps a very long exponent from overflowing.
        for (; k < number.size() && exponent < 1000000000; ++k)
            exponent = exponent * 10 + (number[k] - '0');
        if (negative) exponent = -exponent;
    }
    // 1e400 gives 0 + 400, too large; 0.001e-400 gives -3 - 400, too small.
    return place + exponent > 0;
}

}  // namespace

// Moving pos_ instead of trimming text_ keeps error offsets counted from the true start, mark
// included.
JsonReader::JsonReader(std::string_view text) : text_(text) {
    // A byte-order mark may open the text.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
}

bool JsonReader::refuse(const char* what) {
    fail(what);
    return false;
}

JsonReader::Token JsonReader::fail(const char* what) {
    // The offset is wherever pos_ stands at the call, so callers must place pos_ before they fail.
    if (!failed_) {
        failed_ = true;
        error_ = "JSON invalide a l'octet " + std::to_string(pos_) + ": " + what;
    }
    return Token::Error;
}

void JsonReader::skip_blanks() {
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return;
        ++pos_;
    }
}

JsonReader::Token JsonReader::next() {
    last_ = step();
    return last_;
}

// Blanks are skipped here for every token, so value() and key() start on a meaningful byte or at
// the end.
JsonReader::Token JsonReader::step() {
    if (failed_) return Token::Error;
    skip_blanks();
    const bool at_end = pos_ >= text_.size();
    const char c = at_end ? '\0' : text_[pos_];
    switch (expect_) {
        case Expect::Done:
            return at_end ? Token::End : fail("texte apres la valeur");
        case Expect::Value:
            return value();
        case Expect::FirstValueOrEnd:
            return c == ']' ? close() : value();
        case Expect::FirstKeyOrEnd:
            return c == '}' ? close() : key();
        case Expect::CommaOrEnd: {
            // stack_ cannot be empty here: after_value() picks CommaOrEnd only while something is
            // open.
            const bool object = stack_.back() == 'o';
            if (c == (object ? '}' : ']')) return close();
            if (c != ',') return fail(object ? "',' ou '}' attendu" : "',' ou ']' attendu");
            ++pos_;
            skip_blanks();
            // After a comma a closing bracket is no longer accepted: in [1,] value() passes the
            // ']' to read_number(), which refuses it.
            return object ? key() : value();
        }
    }
    return fail("etat inconnu");
}

// Takes the name and its colon together, so a name without a colon gives Error and not Key.
JsonReader::Token JsonReader::key() {
    if (pos_ >= text_.size() || text_[pos_] != '"') return fail("nom de membre attendu");
    if (!read_string()) return Token::Error;
    skip_blanks();
    if (pos_ >= text_.size() || text_[pos_] != ':') return fail("':' attendu");
    ++pos_;
    expect_ = Expect::Value;
    return Token::Key;
}

JsonReader::Token JsonReader::value() {
    if (pos_ >= text_.size()) return fail("valeur attendue");
    switch (text_[pos_]) {
        case '{':
        case '[': {
            // Tested before the push: with 512 open, the 513th opening bracket is refused.
            if (stack_.size() >= JSON_MAX_DEPTH) return fail("imbrication trop profonde");
            const bool object = text_[pos_] == '{';
            stack_.push_back(object ? 'o' : 'a');
            ++pos_;
            expect_ = object ? Expect::FirstKeyOrEnd : Expect::FirstValueOrEnd;
            return object ? Token::ObjectStart : Token::ArrayStart;
        }
        case '"':
            if (!read_string()) return Token::Error;
            return after_value(Token::String);
        case 't':
            return literal("true", Token::True);
        case 'f':
            return literal("false", Token::False);
        case 'n':
            return literal("null", Token::Null);
        default:
            return read_number();
    }
}

JsonReader::Token JsonReader::literal(std::string_view word, Token token) {
    // Only the word itself is compared. For trueX this returns True, and the X fails at the
    // following call.
    if (text_.substr(pos_, word.size()) != word) return fail("valeur invalide");
    pos_ += word.size();
    return after_value(token);
}

// The pop must come before after_value(), which looks at what is still open: closing the outermost
// container leads to Done.
JsonReader::Token JsonReader::close() {
    const bool object = stack_.back() == 'o';
    stack_.pop_back();
    ++pos_;
    return after_value(object ? Token::ObjectEnd : Token::ArrayEnd);
}

JsonReader::Token JsonReader::after_value(Token token) {
    expect_ = stack_.empty() ? Expect::Done : Expect::CommaOrEnd;
    return token;
}

bool JsonReader::read_string() {
    const size_t start = ++pos_;
    const size_t n = text_.size();
    for (;;) {
        pos_ = plain_run_end(text_, pos_);
        if (pos_ >= n) return refuse("chaine non terminee");
        const unsigned char c = static_cast<unsigned char>(text_[pos_]);
        if (c == '"') {
            // No escape was met, so the string is a slice of text_ and nothing is copied.
            string_ = text_.substr(start, pos_ - start);
            string_in_text_ = true;
            ++pos_;
            return true;
        }
        if (c == '\\') return read_escaped(start);
        if (c < 0x20) return refuse("caractere de controle dans une chaine");
        const size_t len = well_formed_length(text_, pos_);
        if (len == 0) return refuse("UTF-8 invalide");
        pos_ += len;
    }
}

bool JsonReader::read_escaped(size_t start) {
    // Carries over the part read_string() has already checked, up to the first backslash.
    buffer_.assign(text_.substr(start, pos_ - start));
    const size_t n = text_.size();
    for (;;) {
        if (pos_ >= n) return refuse("chaine non terminee");
        const unsigned char c = static_cast<unsigned char>(text_[pos_]);
        if (c == '"') {
            ++pos_;
            // Set only once the string is complete, since appending can move buffer_'s storage and
            // leave an earlier view dangling.
            string_ = buffer_;
            string_in_text_ = false;
            return true;
        }
        if (c < 0x20) return refuse("caractere de controle dans une chaine");
        if (c >= 0x80) {
            const size_t len = well_formed_length(text_, pos_);
            if (len == 0) return refuse("UTF-8 invalide");
            buffer_.append(text_.substr(pos_, len));
            pos_ += len;
            continue;
        }
        if (c != '\\') {
            buffer_.push_back(char(c));
            ++pos_;
            continue;
        }
        // A backslash as the last byte gives '\0', which ends in the default case.
        const char e = pos_ + 1 < n ? text_[pos_ + 1] : '\0';
        pos_ += 2;
        switch (e) {
            case '"':
            case '\\':
            case '/':
                buffer_.push_back(e);
                break;
            case 'b':
                buffer_.push_back('\b');
                break;
            case 'f':
                buffer_.push_back('\f');
                break;
            case 'n':
                buffer_.push_back('\n');
                break;
            case 'r':
                buffer_.push_back('\r');
                break;
            case 't':
                buffer_.push_back('\t');
                break;
            case 'u': {
                int32_t cp = hex4(text_, pos_);
                if (cp < 0) return refuse("echappement \\u invalide");
                pos_ += 4;
                if (cp >= 0xDC00 && cp <= 0xDFFF) return refuse("demi-paire UTF-16 seule");
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    const int32_t low = text_.substr(pos_, 2) == "\\u" ? hex4(text_, pos_ + 2) : -1;
                    if (low < 0xDC00 || low > 0xDFFF) return refuse("demi-paire UTF-16 seule");
                    pos_ += 6;
                    // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) +
                    // 0x200 = 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                utf8_append(buffer_, char32_t(cp));
                break;
            }
            default:
                // Steps back so that the error gives the offset of the backslash.
                pos_ -= 2;
                return refuse("echappement invalide");
        }
    }
}

JsonReader::Token JsonReader::read_number() {
    const size_t start = pos_;
    const size_t n = text_.size();
    const auto digits = [&] {
        const size_t from = pos_;
        while (pos_ < n && is_digit(text_[pos_])) ++pos_;
        return pos_ > from;
    };
    if (text_[pos_] == '-') ++pos_;
    if (pos_ >= n || !is_digit(text_[pos_])) return fail("valeur invalide");
    // A leading zero stands alone: 01 yields the number 0, then the 1 is refused at the next call.
    if (text_[pos_] == '0')
        ++pos_;
    else
        digits();
    if (pos_ < n && text_[pos_] == '.') {
        ++pos_;
        if (!digits()) return fail("nombre invalide");
    }
    if (pos_ < n && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        ++pos_;
        if (pos_ < n && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
        if (!digits()) return fail("nombre invalide");
    }
    const std::string_view number = text_.substr(start, pos_ - start);
    // The grammar is checked first because from_chars also takes forms JSON does not allow, such
    // as "1." and "inf".
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), number_);
    // from_chars leaves number_ unchanged here, so a value too small is set by hand: -1e-400 reads
    // as -0.0, while 1e400 is an error.
    if (ec == std::errc::result_out_of_range) {
        if (beyond_largest(number)) return fail("nombre trop grand");
        number_ = number.front() == '-' ? -0.0 : 0.0;
    } else if (ec != std::errc() || end != number.data() + number.size()) {
        return fail("nombre invalide");
    }
    return after_value(Token::Number);
}

bool JsonReader::skip_value() {
    // A scalar is one token, so nothing is left to read. A Key skips nothing either; its value's
    // first token must be taken with next() before this call.
    if (last_ != Token::ObjectStart && last_ != Token::ArrayStart) return !failed_;
    // inside counts the container just opened, so the loop ends at its own closing bracket: for
    // [1,[2]] the inner one returns to depth 1 and the outer one to 0.
    const size_t inside = depth();
    while (depth() >= inside)
        if (const Token t = next(); t == Token::Error || t == Token::End) return false;
    return true;
}

bool json_is_object(std::string_view text) {
    JsonReader reader(text);
    if (reader.next() != JsonReader::Token::ObjectStart) return false;
    // The first token proves only the opening; damage or trailing text shows on the way to End.
    for (;;) {
        const JsonReader::Token t = reader.next();
        if (t == JsonReader::Token::End) return true;
        if (t == JsonReader::Token::Error) return false;
    }
}

}  // namespace engine
