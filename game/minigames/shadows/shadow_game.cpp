/*
 * Runs a matching game in which picture cards are dragged onto a silhouette. _ready() binds or
 * builds the interface, loads the animals and starts a round; start_round() draws the target, its
 * distractors and the cards. _input() carries a card picture along with the pointer, and a release
 * over the silhouette leads to on_choice_selected(), which either locks the round and schedules
 * the next one or counts a miss. current_target_, round_locked_ and round_time_expired_ are the
 * state that drag, timer and answers share, so they are reset together at the start of a round.
 */
#include "game/minigames/shadows/shadow_game.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas/canvas_layer.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/gui/viewport.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sequence.h"
#include "engine/scene/tween.h"
#include "game/core/loc_text.h"
#include "game/core/music_manager.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"
#include "game/core/save_game.h"
#include "game/core/scene_paths.h"
#include "game/data/animal_gameplay_database.h"
#include "game/minigames/coloring_request.h"
#include "game/minigames/shadows/shadow_drop_target.h"
#include "game/ui/animal_choice_card.h"
#include "game/ui/icon_button_art.h"
#include "game/ui/ui_style.h"

namespace pelko::shadows {

using engine::Color;
using engine::Rect2;
using engine::Vector2;

namespace {
const std::vector<std::string> CAVE_PLAYLIST{
    "SoundTracks/Deep Cave Water.wav", "SoundTracks/Echoes Beneath Stone.wav",
    "SoundTracks/Mossfall Cavern.wav", "SoundTracks/Mossfall Cavern(1).wav"};
const Color GOLD{1.0, 0.76, 0.16, 0.76};
// The diagonal offsets are 5 pixels on each axis, about 7.07 in length, so the rim is nearly as
// thick there as the 7 pixels along the axes.
const Vector2 OUTLINE_OFFSETS[8] = {{-7, 0},  {7, 0},  {0, -7}, {0, 7},
                                    {-5, -5}, {5, -5}, {-5, 5}, {5, 5}};
const Color BUTTON_FILL{0.2, 0.27, 0.33, 0.94};
const Color BUTTON_BORDER{0.56, 0.78, 0.86, 0.9};
const Color LIGHT_TEXT{0.95, 0.93, 0.86, 1.0};

/// Paints the picture's shape in its tint alone: multiplying a picture with dark outlines by
/// gold would leave the rim dark, so the rim copies keep only the coverage.
std::shared_ptr<const engine::ShaderMaterial2D> rim_material() {
    static const auto material = std::make_shared<const engine::ShaderMaterial2D>(R"(
void main() { frag_color = vec4(v_color.rgb, v_color.a * texture(u_texture, v_uv).a); }
)");
    return material;
}

/// Places a control by its rectangle in the parent's space (anchors at the top left).
void place(engine::Control& c, const Rect2& r) {
    // With the four anchors at 0 the offsets are plain coordinates in the parent, so the right
    // offset is x plus width and not a distance from the parent's right edge.
    c.set_anchor(engine::SideLeft, 0.0);
    c.set_anchor(engine::SideTop, 0.0);
    c.set_anchor(engine::SideRight, 0.0);
    c.set_anchor(engine::SideBottom, 0.0);
    c.set_offset(engine::SideLeft, r.position.x);
    c.set_offset(engine::SideTop, r.position.y);
    c.set_offset(engine::SideRight, r.position.x + r.size.x);
    c.set_offset(engine::SideBottom, r.position.y + r.size.y);
}

void set_margins(engine::Control& c, double side, double vertical) {
    // Theme constants are whole pixels. Rounding instead of truncating keeps scaled margins
    // closest to their ideal: 12.6 gives 13.
    c.add_theme_constant_override("margin_left", int(std::lround(side)));
    c.add_theme_constant_override("margin_right", int(std::lround(side)));
    c.add_theme_constant_override("margin_top", int(std::lround(vertical)));
    c.add_theme_constant_override("margin_bottom", int(std::lround(vertical)));
}

// A missing texture measures 0 by 0, which shadow_visible_size() takes as a sign to use the whole
// area.
Vector2 texture_size(const engine::Texture* t) {
    return t ? Vector2(t->width(), t->height()) : Vector2();
}
}  // namespace

// Trimmed like the ids in load_animals() and on_choice_selected(), so that comparisons between
// them do not fail on stray spaces.
std::string ShadowChoiceEntry::id() const {
    return engine::trim(entry.get("id").as_string());
}

ShadowGame::ShadowGame() : engine::Control("ShadowGame") {}
ShadowGame::~ShadowGame() = default;

// The settings table gets the first chance at a key; what it does not know goes on to the base
// control.
bool ShadowGame::set_value(const std::string& key, const engine::Variant& value) {
    if (shadow_settings_table().apply(settings, key, value)) return true;
    return engine::Control::set_value(key, value);
}

// --- Start ----------------------------------------------------------------------------------

void ShadowGame::_ready() {
    play_scene_music_playlist();
    // Must come before start_round(), which draws the target, distractors, mirrors and card order
    // from this generator.
    random_.set_seed(engine::clock().ticks_msec() * 2654435761ULL + 1);
    set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    build_ui();
    // Connected after build_ui() so that the labels and buttons exist when the first locale change
    // arrives; the direct call below sets the texts for the current language.
    if (auto* loc = localization_service(get_tree()))
        loc->locale_changed.connect(this, [this](const std::string&) { apply_localized_texts(); });
    apply_localized_texts();
    load_animals();
    start_round();
    if (auto* vp = get_viewport()) vp->size_changed.connect(this, [this] { layout_tablet_ui(); });
    // A second layout runs once the current work is done, as the viewport or the containers may
    // not have their final size yet. The weak reference covers the case where the scene is gone by
    // then.
    if (get_tree())
        get_tree()->call_deferred([self = engine::WeakRef<ShadowGame>(this)] {
            if (self) self->layout_tablet_ui();
        });
    // Without the timer there is nothing to do per frame, since _process() only drives the
    // countdown.
    set_process(settings.timer_enabled);
}

void ShadowGame::play_scene_music_playlist() {
    if (auto* music = service<MusicManager>(MusicManager::SERVICE_NAME))
        music->play_music_playlist(CAVE_PLAYLIST);
}

// --- Interface ------------------------------------------------------------------------------

void ShadowGame::bind_ui_nodes() {
    // Looks up every node again and overwrites the members, so it can run a second time after
    // build_generated_ui() has added nodes. A path that is absent or of another type is left null,
    // and later code tests for that.
    cave_background_ = get_node_as<engine::TextureRect>("CaveBackground");
    cave_darken_ = get_node_as<engine::ColorRect>("CaveDarken");
    stage_ = get_node_as<engine::Control>("ShadowStage");
    shadow_ = get_node_as<engine::TextureRect>("ShadowStage/ShadowTexture");
    // The generated interface puts the silhouette directly under this control, without a stage
    // around it.
    if (!shadow_) shadow_ = get_node_as<engine::TextureRect>("ShadowTexture");
    drop_target_ = shadow_ ? shadow_->get_node_as<ShadowDropTarget>("ShadowDropTarget") : nullptr;
    success_outline_ =
        shadow_ ? shadow_->get_node_as<engine::Control>("ShadowSuccessOutline") : nullptr;
    ui_layer_ = get_node("UI");
    top_bar_ = get_node_as<engine::Control>("UI/TopBar");
    choice_panel_ = get_node_as<engine::Control>("UI/ChoicePanel");
    choice_margin_ = get_node_as<engine::MarginContainer>("UI/ChoicePanel/ChoiceMargin");
    choice_row_ = get_node_as<engine::GridContainer>("UI/ChoicePanel/ChoiceMargin/ChoiceRow");
    feedback_label_ = get_node_as<engine::Label>("UI/FeedbackLabel");
    back_button_ = get_node_as<engine::Button>("UI/TopBar/BackButton");
    draw_button_ = get_node_as<engine::Button>("UI/TopBar/DrawTargetButton");
    timer_bar_ = get_node_as<engine::ProgressBar>("UI/TopBar/TimerBar");
}

void ShadowGame::build_ui() {
    // Binding happens twice on the fallback path: once to learn what is missing, once to pick up
    // what was built. Only the silhouette, the card row and the two buttons are required; without
    // the other nodes the game goes on with null members.
    bind_ui_nodes();
    if (!shadow_ || !choice_row_ || !back_button_ || !draw_button_) {
        engine::log_warning("Ombres: noeuds requis absents, interface construite par defaut");
        build_generated_ui();
        bind_ui_nodes();
    }
    configure_scene_nodes();
}

void ShadowGame::build_generated_ui() {
    // The node names below must match the paths in bind_ui_nodes(), because the new nodes reach
    // the members only through that second lookup.
    generated_ = true;
    // Nodes the scene already holds under a path keep it; only what is missing is added.
    if (!get_node("Background")) {
        auto* bg = add_new_child<engine::ColorRect>("Background", Color(0.03, 0.04, 0.06));
        bg->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
        bg->set_mouse_filter(engine::MouseFilter::Ignore);
    }
    if (!shadow_) {
        auto* shadow = add_new_child<engine::TextureRect>("ShadowTexture");
        shadow->set_mouse_filter(engine::MouseFilter::Ignore);
    }
    engine::Node* ui = get_node("UI");
    if (!ui) {
        auto* layer = add_new_child<engine::CanvasLayer>("UI");
        layer->set_layer(10);
        ui = layer;
    }
    // A node of this name that is not a control counts as missing, since the children below need a
    // control as their parent.
    auto* bar = dynamic_cast<engine::Control*>(ui->get_node("TopBar"));
    if (!bar) {
        auto* row = ui->add_new_child<engine::HBoxContainer>("TopBar");
        row->set_anchors_and_offsets_preset(engine::LayoutPreset::TopWide);
        row->add_theme_constant_override("separation", 12);
        bar = row;
    }
    if (!bar->get_node("BackButton")) {
        auto* back = bar->add_new_child<engine::Button>("BackButton", "Retour");
        back->set_custom_minimum_size({134, 50});
    }
    // The expanding spacer takes the free width, which pushes the timer and the pencil button to
    // the right end of the bar.
    if (!bar->get_node("Spacer")) {
        auto* spacer = bar->add_new_child<engine::Control>("Spacer");
        spacer->set_h_size_flags(engine::SizeExpandFill);
        spacer->set_mouse_filter(engine::MouseFilter::Ignore);
    }
    if (!bar->get_node("TimerBar")) {
        auto* timer = bar->add_new_child<engine::ProgressBar>("TimerBar");
        timer->set_custom_minimum_size({210, 20});
        timer->set_visible(false);
    }
    if (!bar->get_node("DrawTargetButton")) {
        auto* pencil = bar->add_new_child<engine::Button>("DrawTargetButton");
        pencil->set_custom_minimum_size({76, 50});
        pencil->set_disabled(true);
    }
    if (!ui->get_node("FeedbackLabel")) {
        auto* label = ui->add_new_child<engine::Label>("FeedbackLabel");
        label->set_autowrap_mode(engine::TextWrap::Word);
        label->set_horizontal_alignment(engine::HAlign::Center);
        label->set_vertical_alignment(engine::VAlign::Center);
    }
    auto* panel = dynamic_cast<engine::Control*>(ui->get_node("ChoicePanel"));
    if (!panel) panel = ui->add_new_child<engine::PanelContainer>("ChoicePanel");
    auto* margin = dynamic_cast<engine::Control*>(panel->get_node("ChoiceMargin"));
    if (!margin) margin = panel->add_new_child<engine::MarginContainer>("ChoiceMargin");
    if (!margin->get_node("ChoiceRow")) margin->add_new_child<engine::GridContainer>("ChoiceRow");
}

// Called at setup and again from each completed layout pass, so it must stay free of signal
// connections and other effects that add up.
void ShadowGame::apply_button_style(engine::Button& button, Vector2 min_size) {
    ui::FlatButtonLook look;
    look.fill = BUTTON_FILL;
    look.border = BUTTON_BORDER;
    look.text = LIGHT_TEXT;
    look.hover_lighten = 0.10;
    look.pressed_darken = 0.08;
    ui::style_flat_button(button, look, 17);
    button.set_custom_minimum_size(min_size);
    button.set_focus_mode_none();
}

// Applies the same behaviour to scene nodes and generated ones. It connects the button signals, so
// it belongs to build_ui() and not to the layout, which runs many times.
void ShadowGame::configure_scene_nodes() {
    if (cave_background_) {
        cave_background_->set_mouse_filter(engine::MouseFilter::Ignore);
        cave_background_->set_expand_mode(engine::ExpandMode::IgnoreSize);
        cave_background_->set_stretch_mode(engine::StretchMode::KeepAspectCovered);
    }
    if (cave_darken_) {
        cave_darken_->set_mouse_filter(engine::MouseFilter::Ignore);
        // The scene may darken the cave more than this, but not less: an alpha of 0.2 is raised to
        // 0.34, while 0.5 stays.
        const double a = std::max(cave_darken_->get_color().a, 0.34);
        cave_darken_->set_color(Color(0.005, 0.007, 0.013, a));
    }
    if (shadow_) {
        shadow_->set_expand_mode(engine::ExpandMode::IgnoreSize);
        shadow_->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
        shadow_->set_mouse_filter(engine::MouseFilter::Ignore);
        ensure_drop_target();
        ensure_success_outline();
    }
    if (choice_panel_) {
        auto box =
            ui::flat_box(Color(0.04, 0.06, 0.09, 0.82), Color(0.2, 0.6, 0.72, 0.55), 2.0, 8.0, 0.0);
        choice_panel_->add_theme_stylebox_override("panel", box);
    }
    if (feedback_label_) {
        feedback_label_->add_theme_font_size_override("font_size", 26);
        feedback_label_->set_autowrap_mode(engine::TextWrap::Word);
        feedback_label_->add_theme_color_override("font_color", LIGHT_TEXT);
        feedback_label_->set_horizontal_alignment(engine::HAlign::Center);
        feedback_label_->set_vertical_alignment(engine::VAlign::Center);
        feedback_label_->set_mouse_filter(engine::MouseFilter::Ignore);
    }
    if (!timer_bar_ && top_bar_) {
        auto* timer = top_bar_->add_new_child<engine::ProgressBar>("TimerBar");
        timer->set_custom_minimum_size({210, 20});
        // The count already includes the new bar, so last is its own index. With three older
        // children it sits at 3 and moves to 2, just before the child that used to be last.
        const int last = top_bar_->get_child_count() - 1;
        if (last > 0) top_bar_->move_child(timer, last - 1);
        timer_bar_ = timer;
    }
    if (timer_bar_) {
        timer_bar_->set_min(0.0);
        timer_bar_->set_max(1.0);
        timer_bar_->set_step(0.0);
        timer_bar_->set_value_no_signal(1.0);
        timer_bar_->set_show_percentage(false);
        timer_bar_->set_visible(false);
    }
    if (back_button_) {
        // The restyling in layout_tablet_ui() repeats this size; change both together or the first
        // layout undoes the change.
        apply_button_style(*back_button_.get(), {134, 50});
        back_button_->pressed.connect(this, [this] { return_to_origin(); });
    }
    if (draw_button_) {
        apply_button_style(*draw_button_.get(), {76, 50});
        draw_button_->pressed.connect(this, [this] { on_draw_target_pressed(); });
        draw_button_->set_clip_contents(false);
        IconButtonArt::attach(*draw_button_.get(), IconButtonArt::PENCIL);
    }
}

// Works for a target found in the scene as well as for a new one. The drop signal leads to the
// same on_choice_selected() as the manual drag, so both kinds of drop follow the same rules.
void ShadowGame::ensure_drop_target() {
    if (!shadow_) return;
    if (!drop_target_) {
        auto* target = shadow_->add_new_child<ShadowDropTarget>();
        drop_target_ = target;
    }
    drop_target_->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    drop_target_->set_mouse_filter(engine::MouseFilter::Stop);
    drop_target_->animal_dropped.connect(this,
                                         [this](const std::string& id) { on_choice_selected(id); });
}

void ShadowGame::ensure_success_outline() {
    if (!shadow_) return;
    if (!success_outline_) {
        auto* outline = shadow_->add_new_child<engine::Control>("ShadowSuccessOutline");
        success_outline_ = outline;
    }
    success_outline_->set_mouse_filter(engine::MouseFilter::Ignore);
    // The outline covers the silhouette's area as its child, so it follows the silhouette's
    // position and scale without code of its own.
    success_outline_->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    success_outline_->set_visible(false);
    rebuild_success_outline();
}

// Copies the silhouette's texture and flips as they are now. A later change of picture does not
// reach the copies, which is why the success animation calls this again before showing them.
void ShadowGame::rebuild_success_outline() {
    if (!shadow_ || !success_outline_) return;
    for (engine::Node* child : success_outline_->get_children()) {
        success_outline_->remove_child(child);
    }
    auto add_copy = [&](const char* name, Vector2 offset, Color tint) {
        auto* copy = success_outline_->add_new_child<engine::TextureRect>(name);
        copy->set_texture(shadow_->get_texture());
        copy->set_expand_mode(engine::ExpandMode::IgnoreSize);
        copy->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
        copy->set_flip_h(shadow_->is_flipped_h());
        copy->set_flip_v(shadow_->is_flipped_v());
        copy->set_mouse_filter(engine::MouseFilter::Ignore);
        // The preset has to come first: it sets the offsets for a full rectangle, and the four
        // equal offsets below then shift the copy without resizing it.
        copy->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
        copy->set_offset(engine::SideLeft, offset.x);
        copy->set_offset(engine::SideRight, offset.x);
        copy->set_offset(engine::SideTop, offset.y);
        copy->set_offset(engine::SideBottom, offset.y);
        copy->set_modulate(tint);
        return copy;
    };
    // The plain copy is added last and so lies over the gold ones, which leaves only their shifted
    // edges visible as a rim.
    for (int i = 0; i < 8; ++i)
        add_copy("GoldRim", OUTLINE_OFFSETS[i], GOLD)->set_material(rim_material());
    add_copy("CenterAnimal", {0, 0}, Color(1, 1, 1, 1));
}

// Outside a viewport the control's own size stands in.
Vector2 ShadowGame::viewport_size() const {
    if (auto* vp = get_viewport()) return vp->get_size();
    return get_size();
}

void ShadowGame::layout_tablet_ui() {
    const Vector2 view = viewport_size();
    const double w = view.x, h = view.y;
    // A view without a real size would give zero or negative scales and a division by a zero width
    // further down, so the previous layout is kept.
    if (w <= 1.0 || h <= 1.0) return;
    if (top_bar_) {
        top_bar_->set_anchor(engine::SideLeft, 0.0);
        top_bar_->set_anchor(engine::SideRight, 1.0);
        top_bar_->set_anchor(engine::SideTop, 0.0);
        top_bar_->set_anchor(engine::SideBottom, 0.0);
        top_bar_->set_offset(engine::SideLeft, 24);
        top_bar_->set_offset(engine::SideRight, -24);
        top_bar_->set_offset(engine::SideTop, 12);
        top_bar_->set_offset(engine::SideBottom, 74);
        top_bar_->add_theme_constant_override("separation", 12);
    }
    if (back_button_) apply_button_style(*back_button_.get(), {134, 50});
    if (draw_button_) apply_button_style(*draw_button_.get(), {76, 50});
    if (timer_bar_) {
        timer_bar_->set_custom_minimum_size({210, 18});
        timer_bar_->set_visible(false);
    }
    if (feedback_label_) {
        feedback_label_->set_anchor(engine::SideLeft, 0.0);
        feedback_label_->set_anchor(engine::SideRight, 1.0);
        feedback_label_->set_anchor(engine::SideTop, 0.0);
        feedback_label_->set_anchor(engine::SideBottom, 0.0);
        feedback_label_->set_offset(engine::SideLeft, 24);
        feedback_label_->set_offset(engine::SideRight, -24);
        feedback_label_->set_offset(engine::SideTop, 78);
        feedback_label_->set_offset(engine::SideBottom, 122);
        // A phone's narrow line would wrap the prompt past its 44 px: a smaller font keeps it
        // on one or two readable lines.
        feedback_label_->add_theme_font_size_override("font_size", w < 600 || h < 520 ? 19 : 26);
    }
    // The four-card row keeps its full size wherever it fits. A phone held upright sets the
    // cards two by two under the shadow, one held sideways two by two beside it, so that
    // each picture stays large enough for a finger; the panel and its cards scale together.
    const double row_w = 4 * CARD_SIZE.x + 3 * CARD_GAP + 2 * PANEL_SIDE_MARGIN;
    const double row_h = CARD_SIZE.y + 2 * PANEL_VERTICAL_MARGIN;
    const double grid_w = 2 * CARD_SIZE.x + CARD_GAP + 2 * PANEL_SIDE_MARGIN;
    const double grid_h = 2 * CARD_SIZE.y + CARD_GAP + 2 * PANEL_VERTICAL_MARGIN;
    const double room = w - 2 * NARROW_SIDE_MARGIN;
    const double row_k = std::min(1.0, std::max(room, 1.0) / row_w);
    // A view of 800 by 400 puts the cards beside the shadow; 400 by 800 is taller than wide and
    // keeps them below.
    const bool beside = h < 520.0 && w > h;
    // The scale is the tightest of three bounds and at most 1. Beside the shadow the grid may use
    // up to 55 % of the width; below it, up to half of the height, so that the silhouette keeps
    // its share of the screen.
    const double grid_k =
        beside ? std::min({1.0, (h - BESIDE_TOP - NARROW_SIDE_MARGIN) / grid_h, 0.55 * w / grid_w})
               : std::min({1.0, std::max(room, 1.0) / grid_w, 0.5 * h / grid_h});
    // The grid must beat the row by more than 15 %: with row_k at 0.5 a grid_k of 0.6 passes the
    // threshold of 0.575, while 0.55 does not. A row at full size is kept below the shadow,
    // because grid_k cannot exceed 1.
    const bool grid = beside || grid_k > row_k * 1.15;
    panel_scale_ = grid ? grid_k : row_k;
    const double k = panel_scale_;
    const double panel_w = (grid ? grid_w : row_w) * k, panel_h = (grid ? grid_h : row_h) * k;
    // Default place: centred, measured up from the bottom edge. The branch below moves it to the
    // lower right corner.
    Rect2 panel((w - panel_w) / 2.0, h - PANEL_BOTTOM_MARGIN - panel_h, panel_w, panel_h);
    if (beside) {
        panel.position = {w - NARROW_SIDE_MARGIN - panel_w, h - NARROW_SIDE_MARGIN - panel_h};
        // The label's right anchor is the right edge of the view, hence the negative offset. With
        // w = 800 and the panel at x = 420 it is -392, which ends the label at 408, 12 pixels
        // before the panel.
        if (feedback_label_)
            feedback_label_->set_offset(engine::SideRight, panel.position.x - w - 12.0);
    }
    if (choice_panel_) place(*choice_panel_.get(), panel);
    if (choice_margin_)
        set_margins(*choice_margin_.get(), PANEL_SIDE_MARGIN * k, PANEL_VERTICAL_MARGIN * k);
    if (choice_row_) {
        choice_row_->set_columns(grid ? 2 : 4);
        const int gap = int(std::lround(CARD_GAP * k));
        choice_row_->add_theme_constant_override("h_separation", gap);
        choice_row_->add_theme_constant_override("v_separation", gap);
    }
    // Cards are sized here and not where they are made, so a resize rescales the cards of the
    // running round as well.
    for (AnimalChoiceCard* card : choice_cards()) card->set_custom_minimum_size(CARD_SIZE * k);
    if (shadow_) {
        // Beside the cards the shadow takes the left of the screen under the top bar.
        const double top = 136.0;
        // The max keeps the height from turning negative when the panel reaches up near the top
        // bar.
        const double bottom =
            beside ? h - NARROW_SIDE_MARGIN : std::max(top, panel.position.y - 16.0);
        const double left = beside ? NARROW_SIDE_MARGIN / w : 0.22;
        const double right = beside ? (panel.position.x - 12.0) / w : 0.78;
        shadow_->set_anchor(engine::SideLeft, left);
        shadow_->set_anchor(engine::SideRight, right);
        shadow_->set_anchor(engine::SideTop, 0.0);
        shadow_->set_anchor(engine::SideBottom, 0.0);
        shadow_->set_offset(engine::SideLeft, 0);
        shadow_->set_offset(engine::SideRight, 0);
        shadow_->set_offset(engine::SideTop, top);
        shadow_->set_offset(engine::SideBottom, bottom);
        // Computed from the anchors just set instead of read back through get_size(). For w = 1000
        // below the top bar the box is 0.56 * 1000 = 560 wide and the pivot lies at 280, so
        // scaling happens about the middle.
        const double box_w = w * (right - left);
        shadow_->set_pivot_offset({box_w / 2.0, (bottom - top) / 2.0});
    }
    if (stage_) stage_->set_mouse_filter(engine::MouseFilter::Ignore);
}

void ShadowGame::apply_localized_texts() {
    engine::SceneTree* tree = get_tree();
    if (back_button_) back_button_->set_text(loc_text(tree, "common.back", "Retour"));
    if (draw_button_) draw_button_->set_tooltip_text(loc_text(tree, "common.draw", "Dessiner"));
    // Only feedback set by key can be looked up again; an empty key marks plain text, which stays
    // as it was.
    if (!feedback_key_.empty() && feedback_label_)
        feedback_label_->set_text(loc_text(tree, feedback_key_, feedback_fallback_));
}

// Key and fallback are kept besides being shown, so that apply_localized_texts() can translate the
// line again after a change of language.
void ShadowGame::set_feedback_key(const std::string& key, const std::string& fallback) {
    feedback_key_ = key;
    feedback_fallback_ = fallback;
    if (feedback_label_) feedback_label_->set_text(loc_text(get_tree(), key, fallback));
}

void ShadowGame::set_feedback(const std::string& text) {
    // Clearing the key matters: otherwise the next change of language would replace this text with
    // the previous keyed message.
    feedback_key_.clear();
    feedback_fallback_ = text;
    if (feedback_label_) feedback_label_->set_text(text);
}

std::string ShadowGame::feedback_text() const {
    return feedback_label_ ? feedback_label_->get_text() : std::string();
}

std::vector<std::string> ShadowGame::debug_choice_ids() const {
    std::vector<std::string> ids;
    for (const ShadowChoiceEntry& c : current_choices_) ids.push_back(c.id());
    return ids;
}

// The stored references can outlive their cards, so dead ones are dropped here and callers may use
// the returned pointers without a null test. The pointers are meant for immediate use, not for
// keeping across rounds.
std::vector<AnimalChoiceCard*> ShadowGame::choice_cards() const {
    std::vector<AnimalChoiceCard*> cards;
    for (const auto& ref : choice_cards_)
        if (AnimalChoiceCard* c = ref.get()) cards.push_back(c);
    return cards;
}

engine::TextureRect* ShadowGame::drag_preview() const {
    return drag_preview_.get();
}

// --- Animations -----------------------------------------------------------------------------

void ShadowGame::stop_shadow_animations() {
    // Covers the three animations that touch the silhouette or its outline. Resetting each handle
    // after the kill keeps later code from taking a finished animation for a running one.
    for (auto* t : {&shadow_tween_, &outline_tween_, &shake_tween_})
        if (*t) {
            (*t)->kill();
            t->reset();
        }
}

void ShadowGame::play_shadow_success_animation() {
    if (!shadow_) return;
    // Earlier animations must end first, or two of them would write the same scale in one frame.
    stop_shadow_animations();
    // Lifts the dark tint, so the silhouette turns into the coloured picture while it bounces.
    shadow_->set_self_modulate(Color(1, 1, 1, 1));
    shadow_->set_pivot_offset(shadow_->get_size() * 0.5);
    // Set at once so that the first frame already matches the start of the tween. The bounce runs
    // from 0.88 to 1.1 and back to 1.0, 0.36 seconds in all.
    shadow_->set_scale({0.88, 0.88});
    rebuild_success_outline();
    if (success_outline_) {
        success_outline_->set_modulate(Color(1, 1, 1, 0));
        success_outline_->set_visible(true);
    }
    // The animation holds weak references, so a step that runs after the node has gone does
    // nothing.
    engine::WeakRef<engine::TextureRect> shadow = shadow_;
    auto scale = std::function<void(Vector2)>([shadow](Vector2 s) {
        if (shadow) shadow->set_scale(s);
    });
    shadow_tween_ = create_tween();
    shadow_tween_->tween_method(scale, {0.88, 0.88}, {1.1, 1.1}, 0.18)
        .set_trans(engine::TransitionType::Back)
        .set_ease(engine::EaseType::Out);
    shadow_tween_->tween_method(scale, {1.1, 1.1}, {1.0, 1.0}, 0.18)
        .set_trans(engine::TransitionType::Back)
        .set_ease(engine::EaseType::Out);
    if (success_outline_) {
        engine::WeakRef<engine::Control> outline = success_outline_;
        auto fade = std::function<void(double)>([outline](double a) {
            if (outline) outline->set_modulate(Color(1, 1, 1, a));
        });
        outline_tween_ = create_tween();
        outline_tween_->tween_method(fade, 0.0, 1.0, 0.12);
        // The two fades together last as long as the pause before the next round: a delay of 1.0
        // gives 0.12 in and 0.88 out. With a very short delay the 0.18 floor applies, and
        // start_round() cuts off whatever is left.
        outline_tween_->tween_method(fade, 1.0, 0.0,
                                     std::max(settings.next_round_delay - 0.12, 0.18));
    }
}

void ShadowGame::play_shadow_retry_animation() {
    if (!shadow_) return;
    if (shake_tween_) shake_tween_->kill();
    // Shakes about where it stands, from its anchors, so repeated shakes never walk it away.
    const double x = shadow_->get_offset(engine::SideLeft);
    const double right = shadow_->get_offset(engine::SideRight);
    engine::WeakRef<engine::TextureRect> shadow = shadow_;
    auto move = std::function<void(double)>([shadow, right](double dx) {
        if (!shadow) return;
        shadow->set_offset(engine::SideLeft, dx);
        shadow->set_offset(engine::SideRight, right + dx);
    });
    shake_tween_ = create_tween();
    shake_tween_->tween_method(move, x, x - 8.0, 0.05);
    shake_tween_->tween_method(move, x - 8.0, x + 8.0, 0.05);
    shake_tween_->tween_method(move, x + 8.0, x, 0.05);
}

// --- Rounds ---------------------------------------------------------------------------------

void ShadowGame::load_animals() {
    // Keeps records with an id and a picture path. When an id occurs twice the first record wins,
    // so a round cannot offer the same animal on two cards. Whether the picture really loads is
    // found out later, in entry_with_texture().
    available_animals_.clear();
    AnimalGameplayDatabase db;
    std::vector<std::string> seen;
    for (const engine::Variant& v : db.get_all_animals()) {
        if (!v.is_dictionary()) continue;
        const engine::Dictionary& d = v.dictionary();
        const std::string id = engine::trim(d.get("id").as_string());
        if (id.empty() || std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
        if (engine::trim(d.get("image_path").as_string()).empty()) continue;
        seen.push_back(id);
        available_animals_.push_back(d);
    }
    if (available_animals_.size() < 2)
        engine::log_warning("Ombres: pas assez d'animaux illustres.");
}

// Returns an empty entry when the picture does not load, which callers test with empty(). The
// silhouette uses the full-size picture and the cards a reduced one.
ShadowChoiceEntry ShadowGame::entry_with_texture(const engine::Dictionary& entry, bool full_size) {
    ShadowChoiceEntry out;
    engine::Dictionary copy = entry;
    AnimalGameplayDatabase db;
    TextureRef t = full_size ? db.full_texture_for(copy) : db.texture_for(copy, CARD_PICTURE_SIDE);
    if (!t) return out;
    out.entry = std::move(copy);
    out.texture = std::move(t);
    return out;
}

// Clears the old round first, so that an early exit leaves no target and no cards behind. The
// order after that matters: target, distractors, mirrors, shuffle, silhouette, cards, and the
// layout last because it sizes the new cards.
void ShadowGame::start_round() {
    round_locked_ = false;
    // The dragged picture belongs to a card that is about to be removed.
    clear_choice_drag_preview();
    current_target_ = {};
    current_choices_.clear();
    start_round_timer();
    if (choice_row_) {
        for (engine::Node* child : choice_row_->get_children()) {
            choice_row_->remove_child(child);
        }
    }
    choice_cards_.clear();
    set_feedback_key("shadows.drag_prompt", "Glisse l’animal sur son ombre");
    // Leaves the round without a target. The timer and on_choice_selected() both stop on an empty
    // target, so the screen stays idle with its message.
    auto not_enough = [this] {
        set_feedback_key("shadows.not_enough_animals", "Pas assez d’animaux.");
        if (draw_button_) draw_button_->set_disabled(true);
    };
    if (available_animals_.size() < 2) return not_enough();

    std::vector<engine::Dictionary> order = available_animals_;
    random_.shuffle(order);
    // Walks the shuffled animals until one picture loads, so a single broken file does not cost
    // the round.
    for (const engine::Dictionary& candidate : order) {
        current_target_ = entry_with_texture(candidate, true);
        if (!current_target_.empty()) break;
    }
    if (current_target_.empty()) return not_enough();

    const int count =
        round_choice_count(settings, level_.difficulty_level, int(available_animals_.size()));
    if (ShadowChoiceEntry card = entry_with_texture(current_target_.entry, false); !card.empty())
        current_choices_.push_back(std::move(card));
    // The target's card takes one place, so count - 1 distractors are requested. A distractor
    // whose picture fails is skipped without a replacement, and the round then has fewer cards.
    for (int i : pick_shadow_distractors(available_animals_, current_target_.entry, count - 1,
                                         level_.difficulty_level, settings, random_)) {
        ShadowChoiceEntry card = entry_with_texture(available_animals_[size_t(i)], false);
        if (!card.empty()) current_choices_.push_back(std::move(card));
    }
    // One card would leave nothing to choose. Target and choices are dropped together so that no
    // half-built round can be played.
    if (current_choices_.size() < 2) {
        current_target_ = {};
        current_choices_.clear();
        return not_enough();
    }
    const ShadowMirrors mirrors =
        configure_round_mirrors(settings, level_.difficulty_level, random_);
    shadow_flip_h_ = mirrors.horizontal;
    shadow_flip_v_ = mirrors.vertical;
    // The target was pushed first; without this shuffle its card would take the first place in
    // every round.
    random_.shuffle(current_choices_);

    if (shadow_) {
        // An animation of the last round must not fight the reset over the silhouette's size.
        stop_shadow_animations();
        shadow_->set_texture(current_target_.texture);
        shadow_->set_flip_h(shadow_flip_h_);
        shadow_->set_flip_v(shadow_flip_v_);
        shadow_->set_pivot_offset(shadow_->get_size() * 0.5);
        // Restores full size and the dark tint, undoing both the vanishing of the last round and
        // the colours of the success animation.
        reset_shadow_vanishing_effect();
    }
    if (success_outline_) success_outline_->set_visible(false);
    // The pencil needs a target with an id, the same condition prepare_draw_target_request()
    // tests.
    if (draw_button_) draw_button_->set_disabled(current_target_.id().empty());

    auto packed = engine::SceneLoader::load(CHOICE_CARD_SCENE);
    const double lift = drag_preview_lift();
    for (const ShadowChoiceEntry& choice : current_choices_) {
        std::unique_ptr<engine::Node> node;
        if (packed) node = packed->instantiate();
        // The raw pointer is a view into node, which still owns the card. A scene whose root is
        // another type is destroyed at the end of the pass.
        auto* card = dynamic_cast<AnimalChoiceCard*>(node.get());
        if (!card) continue;
        card->setup(choice.entry, choice.texture);
        if (auto* pic = card->picture()) pic->set_expand_mode(engine::ExpandMode::IgnoreSize);
        // Cards are shown unmirrored even when the silhouette is flipped; the player has to
        // recognise the shape in spite of the mirror.
        card->set_image_flip(false, false);
        if (settings.dark_choice_cards)
            card->set_card_palette(
                settings.dark_choice_card_color, settings.dark_choice_card_border_color,
                settings.dark_choice_correct_color, settings.dark_choice_correct_border_color,
                settings.dark_choice_retry_color, settings.dark_choice_retry_border_color);
        card->set_drag_preview_options(drag_preview_size_for(choice.texture.get()), lift);
        // Dragging goes through _input() and begin_choice_drag() of this class.
        card->set_manual_drag_mode(true);
        card->set_tooltip_text(loc_text(get_tree(), "shadows.drag_card", "Glisse-moi sur l’ombre"));
        if (choice_row_) {
            // Ownership moves to the row here, and the card pointer stays valid because the node
            // itself does not move. Without a row the card is destroyed when node goes out of
            // scope.
            choice_row_->add_child(std::move(node));
            choice_cards_.push_back(card);
        }
    }
    layout_tablet_ui();
}

void ShadowGame::start_round_timer() {
    // Read again for each round, since an answer or a miss may have changed the difficulty in
    // between.
    round_time_limit_ = round_time_for_difficulty(settings, level_.difficulty_level);
    round_time_left_ = round_time_limit_;
    round_time_expired_ = false;
    if (timer_bar_) timer_bar_->set_visible(false);
}

void ShadowGame::_process(double delta) {
    update_round_timer(delta);
}

void ShadowGame::update_round_timer(double delta) {
    // Time stands still once the round is won, has expired or has no target. A limit of zero or
    // less also stops here, so the ratio of time left to limit is not formed from it.
    if (!settings.timer_enabled || round_locked_ || round_time_expired_ ||
        current_target_.empty() || round_time_limit_ <= 0.0)
        return;
    // The drain scales real time: with 10 seconds left, a drain of 1.5 and a frame of 0.1 seconds,
    // 9.85 remain. The floor of 0 makes the test below exact.
    round_time_left_ =
        std::max(round_time_left_ - delta * timer_drain(settings, level_.difficulty_level), 0.0);
    if (timer_bar_) timer_bar_->set_visible(false);
    const VanishLook look =
        vanishing_look(settings, level_.difficulty_level, round_time_left_, round_time_limit_);
    apply_vanishing(look.scale, look.alpha);
    // Comes after the vanishing step because on_round_time_up() restores the silhouette; the other
    // way round it would be left at its smallest.
    if (round_time_left_ <= 0.0) on_round_time_up();
}

void ShadowGame::apply_vanishing(double scale, double alpha) {
    shadow_scale_ = scale;
    if (!shadow_) return;
    // The pivot is refreshed with each change, so the silhouette shrinks about its middle even
    // after a resize.
    shadow_->set_pivot_offset(shadow_->get_size() * 0.5);
    shadow_->set_scale({scale, scale});
    shadow_->set_self_modulate(SILHOUETTE_COLOR.with_alpha(alpha));
}

void ShadowGame::reset_shadow_vanishing_effect() {
    apply_vanishing(1.0, SILHOUETTE_ALPHA);
}

// Running out of time does not end the round. It counts one miss, drops the card in hand, brings
// the silhouette back and leaves the cards usable; the expired flag stops the countdown and keeps
// this from running twice.
void ShadowGame::on_round_time_up() {
    if (round_time_expired_ || round_locked_) return;
    round_time_expired_ = true;
    level_.note_miss(settings);
    clear_choice_drag_preview();
    set_cards_disabled(false);
    reset_shadow_vanishing_effect();
    set_feedback_key("shadows.keep_trying", "Observe encore");
}

void ShadowGame::set_cards_disabled(bool disabled) {
    for (AnimalChoiceCard* card : choice_cards()) card->set_disabled(disabled);
}

// Common end of both ways to drop a card. A locked round ignores the call, so a second drop during
// the pause neither scores nor schedules another round.
void ShadowGame::on_choice_selected(const std::string& raw_id) {
    if (round_locked_ || current_target_.empty()) return;
    const std::string id = engine::trim(raw_id);
    const std::string target = current_target_.id();
    if (id == target) {
        // Locked before anything else, which also freezes the timer, so the points below and the
        // pause are not affected by further frames.
        round_locked_ = true;
        const int points = timed_points(settings, round_time_left_, round_time_limit_);
        if (points != 0) SaveGame::add_minigame_score(SCORE_ID, points);
        // Success feeds the difficulty level, which start_round() reads when it sets up the next
        // round.
        level_.note_success(settings);
        SaveGame::encounter_animal(target);
        set_cards_disabled(true);
        for (AnimalChoiceCard* card : choice_cards())
            if (card->animal_id == target) card->play_correct_feedback();
        play_shadow_success_animation();
        set_feedback(loc_text(get_tree(), "common.bravo", "Bravo !"));
        const engine::RunToken token = next_round_runs_.start();
        // At least 0.2 seconds pass, even with a delay of 0, so that the success feedback can be
        // seen.
        const double wait = std::max(settings.next_round_delay, 0.2);
        // The lambda captures nothing and takes its values as parameters: they are copied into the
        // coroutine's frame, while captures would live in the closure, which is gone before the
        // wait ends.
        [](ShadowGame* self, double seconds, engine::RunToken t) -> engine::Sequence {
            co_await engine::wait_seconds(self, seconds, t);
            self->start_round();
        }(this, wait, token);
        return;
    }
    for (AnimalChoiceCard* card : choice_cards())
        if (card->animal_id == id) {
            // One card per id, as duplicates were removed in load_animals(), so the search can
            // stop at the match.
            card->play_try_again_feedback();
            break;
        }
    play_shadow_retry_animation();
    // The penalty goes before the miss on purpose. If it uses up the clock, on_round_time_up() has
    // already counted a miss and set the flag, and the test below avoids counting the same answer
    // twice. Wrong drops after expiry add no miss either.
    apply_round_time_penalty();
    if (!round_time_expired_) level_.note_miss(settings);
    set_feedback_key("shadows.try_again", "Encore");
}

void ShadowGame::apply_round_time_penalty() {
    if (!settings.timer_enabled || round_locked_ || round_time_expired_ || round_time_limit_ <= 0.0)
        return;
    // The penalty is a share of the full limit, not of the time left: with a limit of 20 and a
    // ratio of 0.25 it is 5 seconds, so a player with 4 seconds left drops to 0 and the time is
    // up.
    const double ratio = engine::clamp_safe(settings.wrong_answer_time_penalty_ratio, 0.0, 1.0);
    round_time_left_ = std::max(round_time_left_ - round_time_limit_ * ratio, 0.0);
    if (timer_bar_) timer_bar_->set_visible(false);
    if (round_time_left_ <= 0.0) on_round_time_up();
}

// --- Drag -----------------------------------------------------------------------------------

Vector2 ShadowGame::shadow_visible_size() const {
    if (!shadow_) return {};
    const Vector2 area = shadow_->get_size();
    const Vector2 picture = texture_size(shadow_->get_texture().get());
    // Without a usable picture the whole area counts as the silhouette.
    if (picture.x <= 1.0 || picture.y <= 1.0) return area;
    // The smaller ratio wins, as in the centred display that keeps proportions: a 400 by 200
    // picture in a 300 by 300 area uses 0.75 and measures 300 by 150. The empty bands around it
    // are not part of the result.
    return picture * std::max(std::min(area.x / picture.x, area.y / picture.y), 0.01);
}

Rect2 ShadowGame::shadow_visible_global_rect() const {
    if (!shadow_) return {};
    const Vector2 visible = shadow_visible_size();
    const Vector2 scale = shadow_->get_scale();
    // The current scale is included, so the drop zone shrinks with the vanishing silhouette. abs()
    // keeps a negative scale from giving a negative size, and the floor of 1 keeps the rectangle
    // from collapsing.
    const Vector2 size(std::max(visible.x * std::abs(scale.x), 1.0),
                       std::max(visible.y * std::abs(scale.y), 1.0));
    // The middle of the silhouette's area on screen: its pivot, which scaling keeps in place.
    const Rect2 area = shadow_->get_global_rect();
    const Vector2 centre = area.position + area.size * 0.5;
    return {centre - size * 0.5, size};
}

Vector2 ShadowGame::drag_preview_size_for(const engine::Texture* picture) const {
    // Used until the silhouette has a real size, as in the first round, where the cards are made
    // before the layout. begin_choice_drag() measures again, so the picture in hand has the
    // current size.
    Vector2 box(228, 170);
    const Vector2 visible = shadow_visible_size();
    if (visible.x > 10.0 && visible.y > 10.0) box = visible * DRAG_PREVIEW_SHADOW_SCALE;
    return fit_size(texture_size(picture), box);
}

double ShadowGame::drag_preview_lift() const {
    // 7 % of the view's height within 34 to 76 pixels: 800 gives 56, 400 would give 28 and is
    // raised to 34.
    return engine::clamp_safe(viewport_size().y * 0.07, 34.0, 76.0);
}

AnimalChoiceCard* ShadowGame::card_at(Vector2 global) const {
    // Cards hidden by themselves or by a parent are skipped; null means the press was beside the
    // cards, which begin_choice_drag() accepts and refuses quietly.
    for (AnimalChoiceCard* card : choice_cards())
        if (card->is_visible_in_tree() && card->get_global_rect().has_point(global)) return card;
    return nullptr;
}

// Returns true only when a drag has really begun, and _input() consumes the press on that
// condition. A touch_index of -1 stands for the mouse.
bool ShadowGame::begin_choice_drag(AnimalChoiceCard* card, Vector2 pointer, int touch_index) {
    if (!card || round_locked_ || card->is_disabled()) return false;
    if (!card->pending_texture || card->animal_id.empty()) return false;
    // Removes a picture left from an earlier drag before the members are overwritten; otherwise
    // nothing would point to it any more.
    clear_choice_drag_preview();
    dragging_card_ = card;
    drag_preview_animal_id_ = card->animal_id;
    drag_touch_index_ = touch_index;
    dragging_ = true;
    const Vector2 size = drag_preview_size_for(card->pending_texture.get());
    // The point of the picture that stays under the pointer, measured from its top left corner.
    // Each move subtracts it from the pointer position.
    drag_preview_anchor_ = {size.x * 0.5, size.y * DRAG_PREVIEW_POINTER_Y_RATIO};
    auto preview = std::make_unique<engine::TextureRect>("ShadowDragPreview");
    preview->set_texture(card->pending_texture);
    preview->set_expand_mode(engine::ExpandMode::IgnoreSize);
    preview->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
    // Takes over the card's flips, so the picture in hand looks like the one that was picked up.
    preview->set_flip_h(card->is_image_flipped_h());
    preview->set_flip_v(card->is_image_flipped_v());
    preview->set_modulate(Color(1, 1, 1, 0.94));
    preview->set_mouse_filter(engine::MouseFilter::Ignore);
    preview->set_z_index(300);
    engine::TextureRect* raw = preview.get();
    // The interface layer is preferred because the cards live there; a child of this control could
    // end up beneath them.
    engine::Node* holder = ui_layer_ ? ui_layer_.get() : static_cast<engine::Node*>(this);
    holder->add_child(std::move(preview));
    // Placed after joining the parent, since the rectangle is expressed in the parent's space.
    place(*raw, Rect2(pointer - drag_preview_anchor_, size));
    drag_preview_ = raw;
    return true;
}

void ShadowGame::move_choice_drag(Vector2 pointer) {
    if (!drag_preview_) return;
    const Vector2 size = drag_preview_->get_size();
    place(*drag_preview_.get(), Rect2(pointer - drag_preview_anchor_, size));
    drag_preview_->set_position(pointer - drag_preview_anchor_);
}

bool ShadowGame::choice_drag_over_shadow() const {
    if (!drag_preview_ || !shadow_) return false;
    // The picture itself is tested, not the pointer, so touching the silhouette with an edge of
    // the card's picture is enough.
    const Rect2 picture(drag_preview_->get_global_position(), drag_preview_->get_size());
    // The margin widens the target on every side and forgives a drop that falls slightly short.
    const Rect2 target = shadow_visible_global_rect().grow(HIT_MARGIN);
    const Rect2 overlap = picture.intersection(target);
    return picture.intersects(target) && overlap.has_area();
}

void ShadowGame::finish_choice_drag(Vector2 pointer) {
    // The release may arrive at a new position without a move before it, so the picture is brought
    // there first and the hit test uses the final place.
    move_choice_drag(pointer);
    const bool hit = choice_drag_over_shadow();
    // Hit and id have to be taken before the clean-up, which removes the picture and empties the
    // id. The clean-up in turn comes before the answer, so the drag state is already clear when
    // the round changes.
    const std::string id = drag_preview_animal_id_;
    clear_choice_drag_preview();
    if (hit && !id.empty()) on_choice_selected(id);
}

// Harmless when no drag is running, so the round start, the time limit and a new drag can call it
// without asking first.
void ShadowGame::clear_choice_drag_preview() {
    if (engine::TextureRect* p = drag_preview_.get()) {
        if (engine::Node* parent = p->get_parent()) parent->remove_child(p);
    }
    drag_preview_.reset();
    dragging_card_.reset();
    drag_preview_animal_id_.clear();
    drag_touch_index_ = -1;
    dragging_ = false;
}

void ShadowGame::_input(const engine::InputEvent& event) {
    engine::Viewport* vp = get_viewport();
    if (!vp || !is_visible_in_tree()) return;
    using K = engine::InputEvent::Kind;
    switch (event.kind()) {
        case K::MouseButton: {
            const auto& m = static_cast<const engine::InputEventMouseButton&>(event);
            if (m.button != engine::MouseButton::Left) return;
            if (m.pressed && !dragging_) {
                // The event is consumed only if a card was picked up; other presses go on to the
                // buttons.
                if (begin_choice_drag(card_at(m.pos), m.pos, -1)) vp->set_input_as_handled();
            } else if (!m.pressed && dragging_) {
                finish_choice_drag(m.pos);
                vp->set_input_as_handled();
            }
            return;
        }
        case K::ScreenTouch: {
            const auto& t = static_cast<const engine::InputEventScreenTouch&>(event);
            if (t.pressed && !dragging_) {
                if (begin_choice_drag(card_at(t.pos), t.pos, t.index)) vp->set_input_as_handled();
            } else if (!t.pressed && dragging_ &&
                       (drag_touch_index_ < 0 || t.index == drag_touch_index_)) {
                finish_choice_drag(t.pos);
                vp->set_input_as_handled();
            }
            return;
        }
        case K::MouseMotion:
            // Motion outside a drag is left unhandled for the rest of the interface.
            if (!dragging_) return;
            move_choice_drag(event.position());
            vp->set_input_as_handled();
            return;
        case K::ScreenDrag: {
            if (!dragging_) return;
            const auto& d = static_cast<const engine::InputEventScreenDrag&>(event);
            // Other fingers moving on the screen must not pull the picture away from the one that
            // holds it.
            if (drag_touch_index_ >= 0 && d.index != drag_touch_index_) return;
            move_choice_drag(d.pos);
            vp->set_input_as_handled();
            return;
        }
        default:
            return;
    }
}

// --- Leaving --------------------------------------------------------------------------------

void ShadowGame::return_to_origin() {
    // The navigation service knows where the player came from and gets the title screen as its
    // fallback; without the service the title screen is opened directly.
    if (auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME)) {
        nav->return_to_origin(scene_paths::TITLE_SCREEN);
        return;
    }
    if (get_tree()) get_tree()->change_scene_to_file(scene_paths::TITLE_SCREEN);
}

// Hands the current target to the drawing screen, with this scene as the place to return to. With
// route false the request is only written; with true it goes through send_drawing_request().
// Returns false when there is no target or the result is not Sent.
bool ShadowGame::prepare_draw_target_request(bool route) {
    const std::string id = current_target_.id();
    if (id.empty()) return false;
    DrawingRequest request;
    request.animal_id = id;
    request.item = current_target_.entry;
    request.has_item = true;
    request.return_scene_path = scene_paths::SHADOWS;
    if (!route)
        return write_drawing_request(get_tree(), request, "Ombres") == DrawingRequestResult::Sent;
    return send_drawing_request(get_tree(), request, "Ombres") == DrawingRequestResult::Sent;
}

void ShadowGame::on_draw_target_pressed() {
    prepare_draw_target_request(true);
}

bool ShadowGame::debug_prepare_draw_target_request() {
    return prepare_draw_target_request(false);
}

}  // namespace pelko::shadows
