/*
 * Checks the letter list of each locale, the first letter of a name and the place of a letter
 * inside a name. In Albanian ("sq") a digraph such as DH counts as one letter in all three, while
 * French reads D and H apart and folds É, Ç and Ë to their base letter.
 */
#include "game/minigames/letters/letter_alphabet.h"

#include <gtest/gtest.h>

using pelko::letters::LetterAlphabet;

TEST(LetterAlphabet, LettersPerLocale) {
    auto sq = LetterAlphabet::letters_for_locale("sq");
    ASSERT_EQ(sq.size(), 36u);
    EXPECT_EQ(sq[0], "A");
    EXPECT_EQ(sq[3], "Ç");
    EXPECT_EQ(sq[7], "Ë");
    EXPECT_EQ(sq[34], "Z");
    EXPECT_EQ(sq[35], "ZH");
    EXPECT_EQ(std::count(sq.begin(), sq.end(), "W"), 0);
    for (const std::string& d : LetterAlphabet::digraphs())
        EXPECT_EQ(std::count(sq.begin(), sq.end(), d), 1) << d;
    // The locale code is matched exactly: even "SQ" in capitals gets the 26 letters from A to Z.
    for (std::string code : {"fr", "en", "", "SQ"}) {
        auto fr = LetterAlphabet::letters_for_locale(code);
        ASSERT_EQ(fr.size(), 26u) << code;
        EXPECT_EQ(fr.front(), "A");
        EXPECT_EQ(fr.back(), "Z");
    }
    sq.clear();
    auto fr = LetterAlphabet::letters_for_locale("fr");
    fr[0] = "changed";
    EXPECT_EQ(LetterAlphabet::letters_for_locale("sq").size(), 36u);
    EXPECT_EQ(LetterAlphabet::letters_for_locale("fr")[0], "A");
}

TEST(LetterAlphabet, Initials) {
    struct Case {
        const char* name;
        const char* locale;
        const char* initial;
    };
    // Leading blanks are skipped and the result is in capitals. French keeps Ñ and Œ as they are,
    // and a blank name has no initial.
    const Case cases[] = {
        {"  éléphant", "fr", "E"}, {"Çafkë", "fr", "C"},   {"Çafkë", "sq", "Ç"},
        {"Dhelpër", "sq", "DH"},   {"Dhelpër", "fr", "D"}, {"Ñandu", "fr", "Ñ"},
        {"\t\n", "fr", ""},        {"", "sq", ""},         {"ëndërr", "sq", "Ë"},
        {"ëndërr", "fr", "E"},     {"shqipe", "sq", "SH"}, {"œuf", "fr", "Œ"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LetterAlphabet::initial(c.name, c.locale), c.initial)
            << c.name << " " << c.locale;
}

TEST(LetterAlphabet, LetterPositions) {
    struct Case {
        const char* name;
        const char* letter;
        const char* locale;
        int position;
    };
    // Positions count characters from 0, leading blanks and inner spaces included: in "Lopë deti"
    // the D is at 5. A single L does not match inside the LL of "Mall", and in French the L inside
    // "Éléphant" is not found.
    const Case cases[] = {
        {"Dhelpër", "DH", "sq", 0},  {"Dhelpër", "dh", "sq", 0},     {"Dhelpër", "D", "sq", -1},
        {"Dhelpër", "E", "sq", 2},   {"Dhelpër", "Ë", "sq", 5},      {"Dhelpër", "R", "sq", 6},
        {"Lopë deti", "D", "sq", 5}, {"  Shqiponjë", "SH", "sq", 2}, {"Mall", "L", "sq", -1},
        {"Mall", "LL", "sq", 2},     {"Éléphant", "E", "fr", 0},     {"Éléphant", "L", "fr", -1},
        {"", "A", "sq", -1},         {"   ", "A", "fr", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LetterAlphabet::letter_position(c.name, c.letter, c.locale), c.position)
            << c.name << " " << c.letter << " " << c.locale;
}
