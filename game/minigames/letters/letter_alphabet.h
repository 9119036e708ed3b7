#pragma once
// The letters offered per locale, and how a name is matched against a letter.
#include <string>
#include <string_view>
#include <vector>

namespace pelko::letters {

class LetterAlphabet {
  public:
    /// The 26 letters "A" to "Z".
    static const std::vector<std::string>& french();
    /// The 36 Albanian letters, digraphs and Ç, Ë included, in alphabetical order.
    static const std::vector<std::string>& albanian();
    /// The nine two-character Albanian letters, in the order they are tested.
    static const std::vector<std::string>& digraphs();

    /// A fresh copy of the Albanian letters for exactly "sq", else of the French ones.
    static std::vector<std::string> letters_for_locale(std::string_view locale);
    /// The first letter of `name` (upper case; a digraph in "sq"); empty for a blank name.
    static std::string initial(std::string_view name, std::string_view locale);
    /// Index (in characters of the name as written) where `letter` stands, or -1.
    static int letter_position(std::string_view name, std::string_view letter,
                               std::string_view locale);
};

}  // namespace pelko::letters
