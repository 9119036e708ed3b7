#pragma once
// PictureRect: a picture control whose scene file names its picture by path ("texture"),
// loaded through the shared texture cache. A picture that cannot be loaded leaves it empty.
#include <string>

#include "engine/gui/controls.h"

namespace pelko {

class PictureRect : public engine::TextureRect {
  public:
    PictureRect();
    explicit PictureRect(std::string name);

    /// Loads the picture at a resource path ("assets/ui/…png"); false (and no picture) when
    /// it cannot be loaded.
    bool load_picture(const std::string& path);
    /// The last path asked for.
    const std::string& picture_path() const { return picture_path_; }

    bool set_value(const std::string& key, const engine::Variant& value) override;

  private:
    std::string picture_path_;
};

/// Loads a picture through the shared texture cache into any picture control.
bool load_picture_into(engine::TextureRect& rect, const std::string& path);

}  // namespace pelko
