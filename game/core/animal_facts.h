#pragma once
// What core code asks of the animal data without including the data module: the animal
// database installs the answers itself (AnimalGameplayDatabase::install_animal_facts), so
// the save and the navigation stay below the data they serve.
#include <string_view>

namespace pelko::animal_facts {

struct Answers {
    /// Whether the id names an animal of the aquatic group.
    bool (*is_aquatic)(std::string_view id) = nullptr;
    /// Shortens the animal picture list to `limit` entries.
    void (*trim_pictures)(int limit) = nullptr;
};

void install(Answers answers);
/// False while no animal data is installed.
bool is_aquatic(std::string_view id);
/// Nothing while no animal data is installed.
void trim_pictures(int limit);

}  // namespace pelko::animal_facts
