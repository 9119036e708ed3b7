#pragma once
// The interface's default look: flat boxes with corner radius 8, the game's fonts and colours.
// Controls ask for a value by name and their type; a control's own override wins.
#include <map>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/style_box.h"
#include "engine/text/font.h"

namespace engine {

/// Space kept inside a box around its content.
struct StyleMargins {
    double left = 0, top = 0, right = 0, bottom = 0;
    Vector2 size() const { return {left + right, top + bottom}; }
    Vector2 top_left() const { return {left, top}; }
};

/// A flat box with content margins: a negative margin means "the border width on that side".
struct StyleBoxFlat : StyleBox {
    double content_margin_left = -1.0;
    double content_margin_top = -1.0;
    double content_margin_right = -1.0;
    double content_margin_bottom = -1.0;
    void set_content_margin_all(double m) {
        content_margin_left = content_margin_top = content_margin_right = content_margin_bottom = m;
    }
    StyleMargins content_margins() const {
        return {content_margin_left >= 0 ? content_margin_left : border_width_left,
                content_margin_top >= 0 ? content_margin_top : border_width_top,
                content_margin_right >= 0 ? content_margin_right : border_width_right,
                content_margin_bottom >= 0 ? content_margin_bottom : border_width_bottom};
    }
};

class Theme {
  public:
    /// The process-wide default theme.
    static Theme& default_theme();

    std::shared_ptr<const StyleBoxFlat> get_stylebox(const std::string& type,
                                                     const std::string& name) const;
    Color get_color(const std::string& type, const std::string& name) const;
    int get_font_size(const std::string& type, const std::string& name) const;
    int get_constant(const std::string& type, const std::string& name) const;
    std::shared_ptr<Font> get_font(const std::string& type, const std::string& name) const;

    void set_stylebox(const std::string& type, const std::string& name,
                      std::shared_ptr<const StyleBoxFlat> s);
    void set_color(const std::string& type, const std::string& name, const Color& c);
    void set_font_size(const std::string& type, const std::string& name, int size);
    void set_constant(const std::string& type, const std::string& name, int v);
    void set_font(const std::string& type, const std::string& name, std::shared_ptr<Font> f);

    /// A flat box: fill, border width and colour, corner radius, content margin.
    static std::shared_ptr<StyleBoxFlat> flat_box(const Color& fill,
                                                  const Color& border = Color(0, 0, 0, 0),
                                                  double border_width = 0.0, double radius = 8.0);

  private:
    Theme();
    std::map<std::string, std::shared_ptr<const StyleBoxFlat>> styles_;
    std::map<std::string, Color> colors_;
    std::map<std::string, int> font_sizes_;
    std::map<std::string, int> constants_;
    std::map<std::string, std::shared_ptr<Font>> fonts_;
};

}  // namespace engine
