#pragma once
// How the renderer sees an engine::Texture: a TextureSource kept in the texture's own
// renderer_data, so its GPU copy lives and dies with the texture.
#include <memory>

#include "engine/image/texture.h"
#include "engine/render/texture_source.h"

namespace engine {

/// The renderer's view of `texture`'s source (the atlas behind a region texture). The returned
/// pointer shares ownership of `texture`, so a draw list holding it keeps the texture alive.
/// Null for a null texture.
std::shared_ptr<const TextureSource> texture_view(const std::shared_ptr<const Texture>& texture);

}  // namespace engine
