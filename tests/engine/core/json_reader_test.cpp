// The token reader against the tree parser: the same verdict and the same values on the
// independent corpus and on damaged copies of an index, strings read in place, skipping.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/core/json.h"
#include "engine/core/json_reader.h"

using namespace engine;
using Token = JsonReader::Token;

namespace {

// The value the tokens describe, put together as json_parse does; nothing for a refused text.
std::optional<Variant> from_tokens(std::string_view text) {
    JsonReader r(text);
    // One container still being filled. The key is the last one read and matters only when the
    // value is a dictionary.
    struct Frame {
        Variant value;
        std::string key;
    };
    // The innermost open container is last. This explicit stack takes the place of recursion.
    std::vector<Frame> open;
    Variant root;
    // Attaches a finished value to the innermost open container, or makes it the root when none is
    // open. A repeated key goes through set, so the later value wins.
    const auto put = [&](Variant v) {
        if (open.empty())
            root = std::move(v);
        else if (open.back().value.is_array())
            open.back().value.array_mut().push_back(std::move(v));
        else
            open.back().value.dictionary_mut().set(open.back().key, std::move(v));
    };
    for (;;) {
        switch (r.next()) {
            case Token::ObjectStart:
                open.push_back({Variant(Dictionary()), {}});
                break;
            case Token::ArrayStart:
                open.push_back({Variant(Array()), {}});
                break;
            case Token::ObjectEnd:
            case Token::ArrayEnd: {
                // The value is moved out before the pop destroys its frame, and put runs after the
                // pop so that it sees the parent. For [[1]] the inner array is popped and appended
                // to the outer one, which then closes with nothing open and becomes the root.
                Variant v = std::move(open.back().value);
                open.pop_back();
                put(std::move(v));
                break;
            }
            case Token::Key:
                // Stored as a string of its own, since the value that belongs to the key may be a
                // whole container spanning many later tokens.
                open.back().key = std::string(r.string());
                break;
            case Token::String:
                put(Variant(std::string(r.string())));
                break;
            case Token::Number:
                put(Variant(r.number()));
                break;
            case Token::True:
                put(Variant(true));
                break;
            case Token::False:
                put(Variant(false));
                break;
            case Token::Null:
                put(Variant());
                break;
            case Token::End:
                return root;
            case Token::Error:
                // A refusal has to come with a message. Whatever was built so far is dropped, so a
                // caller never sees half a tree.
                EXPECT_FALSE(r.error().empty());
                return std::nullopt;
        }
    }
}

// Compares verdict, value and the object check for one text. The function returns void because
// ASSERT needs that, and a failed ASSERT leaves only this helper, so the calling loop goes on to
// its next text.
void expect_same_as_tree(const std::string& text, const std::string& label) {
    const JsonParseResult tree = json_parse(text);
    const std::optional<Variant> read = from_tokens(text);
    // Must come before the comparison below: once the verdicts agree, an accepted tree guarantees
    // that the optional holds a value.
    ASSERT_EQ(read.has_value(), tree.ok) << label << ": " << tree.error;
    if (tree.ok) {
        EXPECT_EQ(*read, tree.value) << label;
    }
    // True only for a text that is accepted as a whole, so a damaged text that merely starts with
    // a brace must give false.
    EXPECT_EQ(json_is_object(text), tree.ok && tree.value.is_dictionary()) << label;
}

}  // namespace

TEST(JsonReader, AcceptsRefusesAndReadsWhatTheTreeParserDoes) {
    namespace fs = std::filesystem;
    const fs::path dir = PELKO_JSON_SUITE_DIR;
    ASSERT_TRUE(fs::exists(dir)) << "corpus not exported: " << dir;
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        // Case files have an underscore as the second character of their name; other entries in
        // the folder are passed over.
        if (name.size() < 2 || name[1] != '_') continue;
        // Binary mode keeps line ends and malformed bytes as they are on disk.
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        expect_same_as_tree(ss.str(), name);
        ++files;
    }
    // Keeps an empty or half-filled folder from passing without testing anything.
    EXPECT_GT(files, 200);

    // Nesting at the limit and one level past it shows a difference of one between the two
    // parsers.
    for (size_t depth : {JSON_MAX_DEPTH, JSON_MAX_DEPTH + 1})
        expect_same_as_tree(std::string(depth, '[') + std::string(depth, ']'),
                            std::to_string(depth) + " nested");

    // Characters at the edges of well-formed UTF-8 (the corpus file holds them decoded).
    for (const char* bytes :
         {"\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xED\x9F\xBF", "\xF4\x8F\xBF\xBF", "\xC0\x80",
          "\xC1\xBF", "\xE0\x80\x80", "\xF0\x80\x80\x80", "\xED\xA0\x80", "\xED\xBF\xBF",
          "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xE2\x82", "\x80"})
        expect_same_as_tree(std::string("[\"") + bytes + "\"]", bytes);

    // Every byte of a small index replaced, dropped or cut after.
    const std::string index =
        "\xEF\xBB\xBF{\"order\": [\"a\", \"b\\u00e9\\ud83d\\ude00\"], \"photos\": {\"a\": "
        "\"user:\\/\\/a.png\", \"b\xC3\xA9\": \"user://b.png\"}, \"version\": 3, \"x\": [true, "
        "false, null, -1.5e2, 0, 1e-400]}";
    // An array of char rather than a C string, because the zero byte is one of the replacements
    // and would end a string early.
    const char replacements[] = {'"', '\\', ',', ':',  '{',    '}',    '[',    ']',    ' ',   '0',
                                 'e', '-',  'u', '\0', '\x01', '\x7f', '\xC3', '\xED', '\xFF'};
    // Each position gives 19 replaced texts, one with the byte dropped and one cut short. A
    // replacement may equal the original byte, so the intact index is compared as well, and the
    // cut at 0 is the empty text.
    for (size_t i = 0; i < index.size(); ++i) {
        for (char c : replacements) {
            std::string changed = index;
            changed[i] = c;
            expect_same_as_tree(changed, "byte " + std::to_string(i) + " = " + std::to_string(c));
        }
        expect_same_as_tree(index.substr(0, i) + index.substr(i + 1),
                            "without byte " + std::to_string(i));
        expect_same_as_tree(index.substr(0, i), "cut at " + std::to_string(i));
    }
}

TEST(JsonReader, StringsStayInTheTextUnlessEscapedAndValuesCanBeSkipped) {
    const std::string text =
        R"({"plain": "user://a.png", "esc\naped": "caf\u00e9", "skip": [1, {"x": [2]}], "n": -2.5})";
    JsonReader r(text);
    // Compares addresses rather than contents: the view must lie inside the buffer of text, which
    // proves that nothing was copied.
    const auto in_text = [&](std::string_view s) {
        return s.data() >= text.data() && s.data() + s.size() <= text.data() + text.size();
    };
    ASSERT_EQ(r.next(), Token::ObjectStart);
    ASSERT_EQ(r.next(), Token::Key);
    EXPECT_EQ(r.string(), "plain");
    EXPECT_TRUE(r.string_in_text() && in_text(r.string()));
    ASSERT_EQ(r.next(), Token::String);
    EXPECT_EQ(r.string(), "user://a.png");
    EXPECT_TRUE(r.string_in_text() && in_text(r.string()));
    ASSERT_EQ(r.next(), Token::Key);
    EXPECT_EQ(r.string(), "esc\naped");
    // The escape in the source is two characters and the decoded key holds one newline, so the
    // result can't be a slice of the text.
    EXPECT_FALSE(r.string_in_text());
    ASSERT_EQ(r.next(), Token::String);
    EXPECT_EQ(r.string(), "caf\xC3\xA9");
    EXPECT_FALSE(r.string_in_text());
    ASSERT_EQ(r.next(), Token::Key);
    ASSERT_EQ(r.next(), Token::ArrayStart);
    // Depth counts the open containers, here the object and the array just entered.
    EXPECT_EQ(r.depth(), 2u);
    // Called right after ArrayStart, it consumes the rest of that array, the nested object and the
    // closing bracket included. The next token is then the key "n".
    ASSERT_TRUE(r.skip_value());
    EXPECT_EQ(r.depth(), 1u);
    ASSERT_EQ(r.next(), Token::Key);
    EXPECT_EQ(r.string(), "n");
    ASSERT_EQ(r.next(), Token::Number);
    EXPECT_TRUE(r.skip_value()) << "a plain value has nothing left to skip";
    // Skipping after a plain value consumes nothing, so the number just read is still available.
    EXPECT_EQ(r.number(), -2.5);
    EXPECT_EQ(r.next(), Token::ObjectEnd);
    EXPECT_EQ(r.next(), Token::End);
    // Asking again after the end is allowed and gives End once more.
    EXPECT_EQ(r.next(), Token::End);

    JsonReader damaged(R"({"skip": [1, {"x": ]}, "n": 1})");
    ASSERT_EQ(damaged.next(), Token::ObjectStart);
    ASSERT_EQ(damaged.next(), Token::Key);
    ASSERT_EQ(damaged.next(), Token::ArrayStart);
    // Skipping still checks the grammar: the object opened inside the array has a bracket where
    // the value of "x" belongs. Counted from 0, that bracket is byte 19, the position named in the
    // message.
    EXPECT_FALSE(damaged.skip_value());
    EXPECT_EQ(damaged.error(), "JSON invalide a l'octet 19: valeur invalide");
    EXPECT_EQ(damaged.next(), Token::Error) << "a refused text stays refused";
}
