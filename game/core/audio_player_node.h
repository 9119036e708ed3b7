#pragma once
// AudioPlayerNode: a plain (non-positional) audio player as a scene node. The node owns its
// player, so freeing the node stops its sound.
#include <string>

#include "engine/audio/audio_stream_player.h"
#include "engine/scene/node.h"

namespace pelko {

class AudioPlayerNode : public engine::Node {
  public:
    explicit AudioPlayerNode(std::string name = "AudioStreamPlayer") : Node(std::move(name)) {}

    /// The player itself.
    engine::AudioStreamPlayer& player() { return player_; }
    const engine::AudioStreamPlayer& player() const { return player_; }
    /// False: the sound does not depend on a place in the world. Positional players override.
    virtual bool is_positional() const { return false; }

  private:
    engine::AudioStreamPlayer player_;
};

}  // namespace pelko
