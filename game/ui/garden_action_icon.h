#pragma once
// GardenActionIcon: one step of the field work drawn in code (planting a seed, putting the
// soil back, watering, waiting, watering again, harvesting), centred in its rectangle at any
// shape. It takes no pointer input; touches pass through to what lies under it.
#include <string>
#include <string_view>

#include "engine/gui/control.h"
#include "game/ui/shape_painter.h"

namespace pelko {

class GardenActionIcon : public engine::Control {
  public:
    static constexpr const char* SEED = "seed";
    static constexpr const char* SOIL = "soil";
    static constexpr const char* WATER = "water";
    static constexpr const char* WAIT = "wait";
    static constexpr const char* SECOND_WATER = "second_water";
    static constexpr const char* HARVEST = "harvest";
    static constexpr engine::Vector2 MIN_SIZE{128, 128};
    /// From this growth on the stems are ripe (golden); from the second, they carry grains.
    static constexpr double RIPE_GROWTH = 0.82;
    static constexpr double GRAIN_GROWTH = 0.92;

    GardenActionIcon();

    /// Chooses the step and redraws; a text that names no step draws the seed.
    void setup(std::string_view kind);
    const std::string& icon_kind() const { return icon_kind_; }

    /// Draws the icon of `kind` for a rectangle of `size` (origin top left).
    static void paint(ui::ShapePainter& p, engine::Vector2 size, std::string_view kind);
    /// One seedling of three stems standing on `base`, at `size` and `growth` (0 to 1).
    static void paint_seedling(ui::ShapePainter& p, engine::Vector2 base, double size,
                               double growth);

    bool set_value(const std::string& key, const engine::Variant& value) override;

  protected:
    void _draw() override;
    void _size_changed() override { queue_redraw(); }

  private:
    std::string icon_kind_ = SEED;
};

}  // namespace pelko
