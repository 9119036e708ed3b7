#pragma once
// What a resource load gives: a picture, a sound or a scene, by the path's kind.
#include <memory>

#include "engine/audio/audio_stream_file.h"
#include "engine/image/texture.h"
#include "engine/scene/resource_path.h"
#include "engine/scene/scene_file.h"

namespace engine {

struct LoadedResource {
    /// The path's kind; Unknown when nothing was loaded and the kind is not known.
    ResourceKind kind = ResourceKind::Unknown;
    /// Set for a loaded picture; null otherwise.
    std::shared_ptr<Texture> texture;
    /// Set for a loaded sound; null otherwise.
    std::shared_ptr<AudioStreamFile> audio;
    /// Set for a loaded scene; null otherwise.
    std::shared_ptr<const PackedScene> scene;

    /// True when one of the three is set.
    bool loaded() const { return texture || audio || scene; }
    explicit operator bool() const { return loaded(); }
};

}  // namespace engine
