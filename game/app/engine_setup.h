#pragma once
// What the engine is told about Pelko before anything runs: the fonts it draws with and the
// licence list shown when the packaged one is missing.
#include <string>

#include "engine/text/font_library.h"

namespace pelko {

/// Quicksand for text with DejaVu Sans behind it for symbols, regular and bold.
engine::FontFiles pelko_font_files();
/// The libraries and fonts Pelko ships with, one per line with its licence.
std::string pelko_built_in_licenses();
/// Hands both to the engine; the app and every game test call it first (idempotent).
void configure_engine_for_pelko();

}  // namespace pelko
