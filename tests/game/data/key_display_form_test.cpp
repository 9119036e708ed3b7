// Display names made from keys: title words, numbers apart, accents kept.
#include <gtest/gtest.h>

#include "game/data/key_display_form.h"

namespace {

TEST(KeyDisplayForm, TitleWordsFromKeys) {
    struct {
        const char* key;
        const char* shown;
    } cases[] = {
        {"poisson_clown", "Poisson Clown"},
        {"petitChat", "Petit Chat"},
        {"hand1", "Hand 1"},
        {"level10Boss", "Level 10 Boss"},
        {"x2ab", "X 2 Ab"},
        {"x2a", "X 2a"},
        {"HTTPServer", "Http Server"},
        {"éléphant_rose", "Éléphant Rose"},
        {"  double  space ", "Double Space"},
        {"tab\tkey", "Tab Key"},
        {"ours-brun", "Ours-brun"},  // a hyphen stays inside the word
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(pelko::key_display_form(c.key), c.shown) << c.key;
}

}  // namespace
