#pragma once
// The reward of a traced letter: the animals whose name begins with the letter (in Albanian,
// failing that, holds it), the choice that avoids showing the same animal twice in a row, and
// the card's name line with the letter coloured.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/variant.h"

namespace pelko::letters {

/// One animal record with the name that matched.
struct LetterAnimalMatch {
    engine::Dictionary entry;   ///< copy of the catalogue record
    std::string display_title;  ///< the name that matched
    int letter_position = 0;    ///< character index of the letter in the name
    int letter_length = 1;      ///< characters to colour
    std::string id() const;
};

/// The name of an animal in the locale (its title through the text service, say).
using AnimalTitle = std::function<std::string(const engine::Dictionary& entry)>;

/// Candidates, in catalogue order, one per matching name (an alias doubles an animal's chance).
std::vector<LetterAnimalMatch> animals_for_letter(const engine::Array& animals,
                                                  const std::string& letter,
                                                  const std::string& locale,
                                                  const AnimalTitle& title);

/// Order in which to try the candidates: all of them from `start`, wrapping, without the
/// animal last shown for the letter when more than one animal id stands in the list.
std::vector<size_t> reward_try_order(const std::vector<LetterAnimalMatch>& candidates, size_t start,
                                     const std::string& last_shown_id);

/// The card's name line as rich text: the letter, " · ", the name with the letter coloured.
/// Texts from data are escaped, and positions count characters, not bytes.
std::string reward_name_markup(const std::string& letter, const LetterAnimalMatch& match);

inline constexpr const char* REWARD_LETTER_COLOR = "#b75a14";

}  // namespace pelko::letters
