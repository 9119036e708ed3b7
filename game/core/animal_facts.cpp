#include "game/core/animal_facts.h"

#include <atomic>

namespace pelko::animal_facts {

namespace {
// Constant-initialised, so an installer running during static initialisation finds them.
std::atomic<bool (*)(std::string_view)> g_is_aquatic{nullptr};
std::atomic<void (*)(int)> g_trim_pictures{nullptr};
}  // namespace

void install(Answers answers) {
    g_is_aquatic.store(answers.is_aquatic);
    g_trim_pictures.store(answers.trim_pictures);
}

bool is_aquatic(std::string_view id) {
    auto* check = g_is_aquatic.load();
    return check && check(id);
}

void trim_pictures(int limit) {
    if (auto* trim = g_trim_pictures.load()) trim(limit);
}

}  // namespace pelko::animal_facts
