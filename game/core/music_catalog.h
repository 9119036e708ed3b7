#pragma once
// MusicCatalog: the playlists that several screens share. All tracks are WAV files of the
// packaged SoundTracks folder.
#include <string>
#include <vector>

namespace pelko {

class MusicCatalog {
  public:
    MusicCatalog() = delete;

    /// The world's daytime playlist (eleven tracks); also the colouring game's and the globe's.
    static const std::vector<std::string> WORLD_DAY_PLAYLIST;
    /// Appended to the day playlist at night (one path).
    static const std::string WORLD_NIGHT_TRACK;
    /// The children's mini-games' playlist (six tracks).
    static const std::vector<std::string> CHILD_GAME_PLAYLIST;

    /// "SoundTracks/" + title + ".wav".
    static std::string track_path(const std::string& title);
    /// The world's playlist for a phase: the day list, plus the night track at night.
    static std::vector<std::string> world_playlist(bool night);
};

}  // namespace pelko
