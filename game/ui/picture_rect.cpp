/*
 * Loads pictures by path from the shared texture cache into picture controls, both from code and
 * from the "texture" key of a scene file.
 */
#include "game/ui/picture_rect.h"

#include "engine/core/strings.h"
#include "engine/image/texture.h"
#include "game/core/pelko_texture_cache.h"

namespace pelko {

PictureRect::PictureRect() : PictureRect("PictureRect") {}

PictureRect::PictureRect(std::string name) : engine::TextureRect(std::move(name)) {}

bool load_picture_into(engine::TextureRect& rect, const std::string& path) {
    const std::string clean = engine::trim(path);
    TextureRef texture = clean.empty() ? nullptr : PelkoTextureCache::texture(clean);
    // Set even when null, so a blank or failing path clears the previous picture.
    rect.set_texture(texture);
    return texture != nullptr;
}

bool PictureRect::load_picture(const std::string& path) {
    // The path is remembered even if loading fails.
    picture_path_ = engine::trim(path);
    return load_picture_into(*this, picture_path_);
}

bool PictureRect::set_value(const std::string& key, const engine::Variant& value) {
    if (key == "texture") {
        load_picture(value.as_string());
        return true;
    }
    return engine::TextureRect::set_value(key, value);
}

}  // namespace pelko
