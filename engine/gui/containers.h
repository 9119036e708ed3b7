#pragma once
// Containers place their child controls: margins, rows, columns, grids, centring, panels and
// scrolling. Children that are hidden take no room.
#include "engine/gui/control.h"

namespace engine {

class Container : public Control {
  public:
    /// Containers let pointer events through to what is behind them by default.
    Container() { set_mouse_filter(MouseFilter::Pass); }
    explicit Container(std::string name) : Control(std::move(name)) {
        set_mouse_filter(MouseFilter::Pass);
    }
    void layout_children() override;
    /// Puts a child in `rect` according to its size flags (fill, shrink begin/centre/end).
    void fit_child_in_rect(Control* child, const Rect2& rect);
    /// Visible child controls, in order.
    std::vector<Control*> sorted_children() const;
    /// Asks for the children to be placed again.
    void queue_sort();
    Signal<> sort_children;

  protected:
    /// Places the children; called by layout_children before they lay out theirs.
    virtual void sort() {}
};

class MarginContainer : public Container {
  public:
    using Container::Container;
    std::string theme_type() const override { return "MarginContainer"; }
    Vector2 get_minimum_size() const override;

  protected:
    void sort() override;

  private:
    StyleMargins margins() const;
};

enum class BoxAlignment { Begin, Center, End };

class BoxContainer : public Container {
  public:
    BoxContainer(bool vertical, std::string name = {});
    bool is_vertical() const { return vertical_; }
    /// Turns a row into a column or back (a row that no longer fits stacks its children).
    void set_vertical(bool vertical);
    BoxAlignment get_alignment() const { return alignment_; }
    void set_alignment(BoxAlignment a);
    /// Space between children ("separation" constant, pixels).
    int get_separation() const { return get_theme_constant("separation"); }
    Vector2 get_minimum_size() const override;
    bool set_value(const std::string& key, const Variant& value) override;
    std::string theme_type() const override {
        return vertical_ ? "VBoxContainer" : "HBoxContainer";
    }

  protected:
    void sort() override;

  private:
    bool vertical_;
    BoxAlignment alignment_ = BoxAlignment::Begin;
};

class HBoxContainer : public BoxContainer {
  public:
    HBoxContainer() : BoxContainer(false) {}
    explicit HBoxContainer(std::string name) : BoxContainer(false, std::move(name)) {}
};

class VBoxContainer : public BoxContainer {
  public:
    VBoxContainer() : BoxContainer(true) {}
    explicit VBoxContainer(std::string name) : BoxContainer(true, std::move(name)) {}
};

class GridContainer : public Container {
  public:
    using Container::Container;
    int get_columns() const { return columns_; }
    void set_columns(int c);
    Vector2 get_minimum_size() const override;
    bool set_value(const std::string& key, const Variant& value) override;
    std::string theme_type() const override { return "GridContainer"; }

  protected:
    void sort() override;

  private:
    void measure(std::vector<double>& col_w, std::vector<double>& row_h) const;
    int columns_ = 1;
};

class CenterContainer : public Container {
  public:
    using Container::Container;
    Vector2 get_minimum_size() const override;
    std::string theme_type() const override { return "CenterContainer"; }

  protected:
    void sort() override;
};

/// A container that draws a panel box behind its children and insets them by its margins.
class PanelContainer : public Container {
  public:
    using Container::Container;
    Vector2 get_minimum_size() const override;
    std::string theme_type() const override { return "PanelContainer"; }

  protected:
    void sort() override;
    void _draw() override;
};

enum class ScrollMode { Disabled, Auto, AlwaysShow, NeverShow };

class ScrollContainer : public Container {
  public:
    ScrollContainer();
    explicit ScrollContainer(std::string name);

    ScrollMode get_horizontal_scroll_mode() const { return h_mode_; }
    void set_horizontal_scroll_mode(ScrollMode m);
    ScrollMode get_vertical_scroll_mode() const { return v_mode_; }
    void set_vertical_scroll_mode(ScrollMode m);
    Vector2 get_scroll() const { return scroll_; }
    void set_scroll(Vector2 s);
    int get_h_scroll() const { return int(scroll_.x); }
    int get_v_scroll() const { return int(scroll_.y); }
    void set_h_scroll(double v) { set_scroll({v, scroll_.y}); }
    void set_v_scroll(double v) { set_scroll({scroll_.x, v}); }
    /// Largest scroll offsets for the current content.
    Vector2 get_max_scroll() const;
    /// Pixels a finger must travel before the container scrolls instead of pressing.
    double scroll_deadzone = 12.0;
    /// Pixels per wheel notch.
    double wheel_step = 60.0;
    Vector2 get_minimum_size() const override;
    bool set_value(const std::string& key, const Variant& value) override;
    std::string theme_type() const override { return "ScrollContainer"; }
    Signal<> scroll_started;
    Signal<> scroll_ended;

  protected:
    void sort() override;
    void _gui_input(const InputEvent& event) override;
    bool _intercept_pointer(const InputEvent& event, Vector2 press_local) override;
    /// The scroll bars, over the content.
    void _draw_over_children() override;

  private:
    Vector2 content_size() const;
    bool can_scroll_x() const;
    bool can_scroll_y() const;
    ScrollMode h_mode_ = ScrollMode::Auto;
    ScrollMode v_mode_ = ScrollMode::Auto;
    Vector2 scroll_;
    Vector2 drawn_max_;
    bool dragging_ = false;
    bool press_tracking_ = false;
    Vector2 drag_last_;
    Vector2 press_origin_;
};

ScrollMode scroll_mode_from(const Variant& v, ScrollMode fallback);

}  // namespace engine
