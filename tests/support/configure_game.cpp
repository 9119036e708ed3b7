// Linked into every game test program: the engine is told about Pelko (fonts, licence list)
// before any test runs, as the app does at start.
#include "game/app/engine_setup.h"

namespace {
[[maybe_unused]] const bool configured = (pelko::configure_engine_for_pelko(), true);
}  // namespace
