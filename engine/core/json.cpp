/*
 * Converts between JSON text and Variant trees. Parsing feeds nlohmann's SAX events to VariantSax,
 * which assembles nested containers on its own stack and leaves the finished tree in root, or a
 * message in error. Writing goes the other way: Writer walks a Variant recursively and appends to
 * one output string, with layout and key order set by the options. Numbers come back as reals, and
 * vectors, which JSON lacks, are written as plain arrays.
 */
#include "engine/core/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/json_reader.h"

namespace engine {

namespace {

// Builds Variants straight from the parser's events, with an explicit stack so that deeply
// nested input cannot overflow the call stack.
class VariantSax : public nlohmann::json_sax<nlohmann::json> {
  public:
    // Complete only once the outermost value has closed; until then the partial tree lives in
    // stack_.
    Variant root;
    std::string error;

    bool null() override { return put(Variant()); }
    bool boolean(bool v) override { return put(Variant(v)); }
    // Integers become doubles like any other number, so they are exact only up to 2^53:
    // 9007199254740993 is read as 9007199254740992.
    bool number_integer(number_integer_t v) override { return put(Variant(double(v))); }
    bool number_unsigned(number_unsigned_t v) override { return put(Variant(double(v))); }
    bool number_float(number_float_t v, const string_t&) override {
        return put(Variant(double(v)));
    }
    bool string(string_t& v) override { return put(Variant(std::move(v))); }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override {
        // Returning false from a handler stops the parser without a parse_error call, so the
        // message set by deeper is the one reported.
        if (!deeper()) return false;
        stack_.push_back({Variant(Dictionary()), {}});
        return true;
    }
    bool key(string_t& k) override {
        // The key waits in the object's own frame while its value is built, so nested objects
        // can't overwrite it. For {"a":[1,2]}, "a" stays in the outer frame until the array closes
        // and is stored under it.
        stack_.back().pending_key = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override {
        if (!deeper()) return false;
        stack_.push_back({Variant(Array()), {}});
        return true;
    }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        error = "JSON invalide a l'octet " + std::to_string(position) + ": " + ex.what();
        return false;
    }

  private:
    bool deeper() {
        // Tested before the push, so exactly JSON_MAX_DEPTH open containers are allowed and the
        // next one is refused.
        if (stack_.size() < JSON_MAX_DEPTH) return true;
        error = "JSON invalide: imbrication trop profonde (plus de " +
                std::to_string(JSON_MAX_DEPTH) + " niveaux)";
        return false;
    }
    struct Frame {
        Variant value;
        // Used only when value is a dictionary; array frames leave it empty.
        std::string pending_key;
    };
    std::vector<Frame> stack_;

    // Places a finished value where it belongs: into root if no container is open, otherwise
    // appended to the innermost array or set under the pending key of the innermost object.
    bool put(Variant v) {
        if (stack_.empty()) {
            root = std::move(v);
            return true;
        }
        Frame& top = stack_.back();
        if (top.value.is_array()) {
            top.value.array_mut().push_back(std::move(v));
        } else {
            // A repeated key keeps its first position and takes the last value.
            top.value.dictionary_mut().set(top.pending_key, std::move(v));
        }
        return true;
    }
    bool close() {
        // The value is moved out and its frame popped before put runs, because put treats the top
        // of the stack as the parent. Without the pop, the container would be inserted into its
        // own frame.
        Variant v = std::move(stack_.back().value);
        stack_.pop_back();
        return put(std::move(v));
    }
};

void write_string(std::string& out, std::string_view s) {
    out.push_back('"');
    // Runs that need no escape are copied whole: saves are mostly plain ids and paths.
    size_t plain = 0;
    // plain marks the start of the run not yet copied. For a"b, the quote at index 1 flushes a,
    // sets plain to 2 and emits the escape; the append after the loop then copies b.
    for (size_t i = 0; i < s.size(); ++i) {
        // The unsigned cast matters for UTF-8: where char is signed, bytes from 0x80 up would be
        // negative and be taken for control characters.
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                }
        }
    }
    out.append(s.data() + plain, s.size() - plain);
    out.push_back('"');
}

void write_real(std::string& out, double d) {
    // JSON has no NaN or infinity, so these become null and read back as Nil, not as a number.
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    if (d == 0.0 && std::signbit(d)) {
        out += "-0.0";  // "-0" would read back as the integer 0 and lose the sign
        return;
    }
    char buf[64];
    // Without a precision, to_chars gives the shortest text that parses back to the same double,
    // independent of locale: 0.1 stays "0.1".
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    std::string_view text(buf, size_t(res.ptr - buf));
    // Whole reals print like integers ("3", not "3.0"): every number reads back as a real
    // anyway, and this keeps a read-then-write round trip byte-for-byte stable.
    out += text;
}

class Writer {
  public:
    explicit Writer(const JsonWriteOptions& o) : opt_(o) {}
    std::string out;

    // Recurses into arrays and dictionaries; depth is the nesting level of the value itself, so
    // children are laid out at depth + 1 and the closing bracket returns to depth.
    void value(const Variant& v, int depth) {
        using T = Variant::Type;
        switch (v.type()) {
            case T::Nil:
                out += "null";
                break;
            case T::Bool:
                out += v.as_bool() ? "true" : "false";
                break;
            case T::Int:
                out += std::to_string(v.as_int());
                break;
            case T::Real:
                write_real(out, v.as_real());
                break;
            case T::String:
                write_string(out, v.string());
                break;
            case T::Vector2: {
                Vector2 p = v.as_vector2();
                array_of({p.x, p.y}, depth);
                break;
            }
            case T::Vector3: {
                Vector3 p = v.as_vector3();
                array_of({p.x, p.y, p.z}, depth);
                break;
            }
            case T::Color: {
                Color c = v.as_color();
                char b[16];
                // Eight hex digits, alpha last, so opaque red is "#ff0000ff".
                std::snprintf(b, sizeof b, "#%02x%02x%02x%02x", c.r8(), c.g8(), c.b8(), c.a8());
                write_string(out, b);
                break;
            }
            case T::Array: {
                const Array& a = v.array();
                if (a.empty()) {
                    // Empty containers skip the newline calls, so they stay on one line even when
                    // indenting.
                    out += "[]";
                    break;
                }
                out.push_back('[');
                for (size_t i = 0; i < a.size(); ++i) {
                    if (i) out.push_back(',');
                    newline(depth + 1);
                    value(a[i], depth + 1);
                }
                newline(depth);
                out.push_back(']');
                break;
            }
            case T::Dictionary:
                object(v.dictionary(), depth);
                break;
        }
    }

    void object(const Dictionary& d, int depth) {
        if (d.empty()) {
            out += "{}";
            return;
        }
        // Sorting pointers leaves the const dictionary untouched and copies no entries. They stay
        // valid because nothing changes the dictionary during the write. Without sort_keys the
        // dictionary's own iteration order is kept.
        std::vector<const Dictionary::Entry*> entries;
        entries.reserve(d.size());
        for (const auto& e : d) entries.push_back(&e);
        if (opt_.sort_keys)
            std::sort(entries.begin(), entries.end(),
                      [](auto* a, auto* b) { return a->first < b->first; });
        out.push_back('{');
        bool first = true;
        for (const auto* e : entries) {
            if (!first) out.push_back(',');
            first = false;
            newline(depth + 1);
            write_string(out, e->first);
            out.push_back(':');
            if (!opt_.indent.empty()) out.push_back(' ');
            value(e->second, depth + 1);
        }
        newline(depth);
        out.push_back('}');
    }

  private:
    // Held by reference, so the options must outlive the Writer; the functions below use it within
    // a single call.
    const JsonWriteOptions& opt_;
    void newline(int depth) {
        // An empty indent means compact output: no line breaks, and object also drops the space
        // after the colon, giving {"a":[1,2]}.
        if (opt_.indent.empty()) return;
        out.push_back('\n');
        for (int i = 0; i < depth; ++i) out += opt_.indent;
    }
    // Goes back through value as an ordinary array, so components share its layout and the
    // handling of -0.0 and non-finite numbers in write_real.
    void array_of(std::initializer_list<double> xs, int depth) {
        Array a;
        for (double x : xs) a.emplace_back(x);
        value(Variant(std::move(a)), depth);
    }
};

}  // namespace

JsonParseResult json_parse(std::string_view text) {
    JsonParseResult r;
    // A raw NUL is never valid JSON (inside strings it must be escaped), and the underlying
    // lexer would take it for the end of the text.
    if (size_t nul = text.find('\0'); nul != std::string_view::npos) {
        r.error = "JSON invalide a l'octet " + std::to_string(nul) + ": caractere nul";
        return r;
    }
    VariantSax sax;
    bool ok = false;
    try {
        // The last two arguments make the parser consume the whole input, so text after the first
        // value is an error, and reject comments.
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &sax,
                                       nlohmann::json::input_format_t::json, true, false);
    } catch (const std::exception& e) {
        // The SAX path reports through parse_error; this only guards against the unexpected.
        sax.error = std::string("JSON invalide: ") + e.what();
        ok = false;
    }
    if (!ok) {
        // The generic message covers a handler that stopped the parse without setting error, as
        // binary does.
        r.error = sax.error.empty() ? "JSON invalide" : sax.error;
        r.value = Variant();
        return r;
    }
    r.ok = true;
    r.value = std::move(sax.root);
    return r;
}

std::string json_write(const Variant& value, const JsonWriteOptions& options) {
    Writer w(options);
    w.value(value, 0);
    // The explicit move is needed because out is a member of a local, which a return statement
    // would otherwise copy.
    return std::move(w.out);
}

// Starts at object directly, so a caller holding a Dictionary needs no Variant around it; the text
// is the same as for a Variant holding that dictionary.
std::string json_write(const Dictionary& object, const JsonWriteOptions& options) {
    Writer w(options);
    w.object(object, 0);
    return std::move(w.out);
}

std::string json_write_pretty(const Variant& value) {
    JsonWriteOptions o;
    o.indent = "\t";
    return json_write(value, o);
}

}  // namespace engine
