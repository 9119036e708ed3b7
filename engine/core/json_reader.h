#pragma once
// JSON text read one token at a time, for files too large to become a Variant tree: a caller
// keeps only what it needs. It accepts and refuses exactly the texts json_parse does.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Arrays and objects nested deeper than this are refused (copying, comparing and destroying
/// a Variant recurse).
inline constexpr size_t JSON_MAX_DEPTH = 512;

class JsonReader {
  public:
    enum class Token {
        ObjectStart,
        ObjectEnd,
        ArrayStart,
        ArrayEnd,
        /// A member name; its value's tokens follow.
        Key,
        String,
        Number,
        True,
        False,
        Null,
        /// The whole text was one valid value; every later call gives End again.
        End,
        /// The text is not valid JSON; every later call gives Error again.
        Error,
    };

    /// The reader keeps a view of `text`, which must outlive it.
    explicit JsonReader(std::string_view text);

    Token next();
    /// The last Key or String, escapes decoded: a view into the text itself when it held no
    /// escape (it then lives as long as the text), else into the reader's own buffer, which the
    /// next call replaces.
    std::string_view string() const { return string_; }
    bool string_in_text() const { return string_in_text_; }
    /// The last Number.
    double number() const { return number_; }
    /// Arrays and objects open at this point of the text.
    size_t depth() const { return stack_.size(); }
    /// Reads past the rest of the value whose first token was the last one returned (all of
    /// an array or object). False when the text is damaged there.
    bool skip_value();
    /// Empty until an Error; then what was wrong and at which byte.
    const std::string& error() const { return error_; }

  private:
    enum class Expect { Value, FirstValueOrEnd, FirstKeyOrEnd, CommaOrEnd, Done };
    Token step();
    Token fail(const char* what);
    bool refuse(const char* what);
    Token key();
    Token value();
    Token literal(std::string_view word, Token token);
    Token close();
    Token after_value(Token token);
    bool read_string();
    bool read_escaped(size_t start);
    Token read_number();
    void skip_blanks();

    std::string_view text_;
    size_t pos_ = 0;
    Expect expect_ = Expect::Value;
    /// 'o' for an open object, 'a' for an open array.
    std::vector<char> stack_;
    std::string_view string_;
    bool string_in_text_ = false;
    std::string buffer_;
    double number_ = 0.0;
    Token last_ = Token::End;
    bool failed_ = false;
    std::string error_;
};

/// True when the text is exactly one JSON object; nothing is built.
bool json_is_object(std::string_view text);

}  // namespace engine
