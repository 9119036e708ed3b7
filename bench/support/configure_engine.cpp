// Linked into every benchmark: the engine draws with Pelko's fonts, as in the game.
#include "game/app/engine_setup.h"

namespace {
[[maybe_unused]] const bool configured = (pelko::configure_engine_for_pelko(), true);
}  // namespace
