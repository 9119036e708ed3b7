#pragma once
// Display form of a key or id: title words for default item, animal and category names.
#include <string>
#include <string_view>

namespace pelko {

/// "poisson_clown" → "Poisson Clown", "hand1" → "Hand 1", "petitChat" → "Petit Chat".
std::string key_display_form(std::string_view key);

}  // namespace pelko
