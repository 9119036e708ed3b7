/*
 * Fixed track lists, filled during static initialisation with full paths made by track_path, so
 * another file's static initialiser must not count on finding them filled.
 */
#include "game/core/music_catalog.h"

namespace pelko {

std::string MusicCatalog::track_path(const std::string& title) {
    return "SoundTracks/" + title + ".wav";
}

const std::vector<std::string> MusicCatalog::WORLD_DAY_PLAYLIST = {
    track_path("Garden Path Vandrel"),  track_path("Vandrel Field Moles"),
    track_path("Vandrel Little World"), track_path("Vandrel The Drawing Workshop"),
    track_path("Maple Pocket Waltz"),   track_path("Maple Pocket Waltz(1)"),
    track_path("Marble Garden Waltz"),  track_path("Marble Garden Waltz(1)"),
    track_path("Puzzle Parade"),        track_path("Tiny Toe Cast"),
    track_path("Tiny Toe Cast(1)"),
};

const std::string MusicCatalog::WORLD_NIGHT_TRACK = track_path("Moonlit Fox Path");

const std::vector<std::string> MusicCatalog::CHILD_GAME_PLAYLIST = {
    track_path("Puzzle Parade"),          track_path("Garden Path Vandrel"),
    track_path("Vandrel Little World"),   track_path("Marble Garden Waltz"),
    track_path("Marble Garden Waltz(1)"), track_path("Vandrel Field Moles"),
};

std::vector<std::string> MusicCatalog::world_playlist(bool night) {
    // Works on a copy, so the shared day list stays at eleven entries; at night the result has
    // twelve, with the night track last.
    std::vector<std::string> list = WORLD_DAY_PLAYLIST;
    if (night) list.push_back(WORLD_NIGHT_TRACK);
    return list;
}

}  // namespace pelko
