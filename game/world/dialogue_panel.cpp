/*
 * Runs a speech box whose labels and buttons are looked up by name at each use, so a missing one
 * is skipped instead of stopping the panel. `_ready` hides the box, wraps the text in a scroll
 * area and only then styles it, because the styling finds that area through the text's parent.
 * `show_dialogue` stores the offer before it fills the controls, `press_play` turns the stored
 * offer into one signal, and `close_dialogue` clears it. The stored action label also decides
 * whether a language change may rewrite the play button's caption.
 */
#include "game/world/dialogue_panel.h"

#include "engine/core/log.h"
#include "engine/gui/viewport.h"
#include "engine/scene/sequence.h"
#include "engine/text/font_library.h"
#include "game/core/loc_text.h"
#include "game/core/pelko_localization.h"
#include "game/ui/icon_button_art.h"
#include "game/ui/ui_style.h"
#include "game/world/world_layout.h"
#include "game/world/world_ui.h"

namespace pelko {

using engine::Color;

namespace {

const Color PANEL_FILL(1.0, 0.96, 0.86, 0.98);
const Color PANEL_BORDER(0.55, 0.36, 0.2, 1.0);
const Color PLAY_FILL = Color::html("#ffa94d");
const Color CLOSE_FILL = Color::html("#ffe9a8");

// Scrolls back to the top one frame later, once the caller has finished setting the text and
// showing the panel. The area is held weakly across the wait: if it is freed in the meantime,
// `get` gives null and nothing is touched.
engine::Sequence reset_scroll_next_frame(engine::ScrollContainer* scroll, engine::Node* owner,
                                         engine::RunToken run) {
    engine::WeakRef<engine::ScrollContainer> weak(scroll);
    co_await engine::next_frame(owner, run);
    if (engine::ScrollContainer* s = weak.get()) s->set_v_scroll(0.0);
}

void style_dialogue_button(engine::Button& b, const Color& fill) {
    ui::FlatButtonLook look;
    look.fill = fill;
    look.border = PANEL_BORDER;
    look.text = ui::INK;
    look.hover_lighten = 0.10;
    ui::style_flat_button(b, look, 22);
    for (const char* state : {"normal", "hover", "pressed"}) {
        // Each state's box is copied before it is changed, since the pointer returned is shared
        // and other holders would see the edits. The copy keeps the fill and corners from
        // `style_flat_button` but has its own border, 3 px normally and 4 px while held, and wider
        // margins.
        auto box = std::make_shared<engine::StyleBoxFlat>(*b.get_theme_stylebox(state));
        box->set_border_width_all(std::string(state) == "pressed" ? 4.0 : 3.0);
        box->content_margin_left = box->content_margin_right = 18.0;
        box->content_margin_top = box->content_margin_bottom = 10.0;
        b.add_theme_stylebox_override(state, box);
    }
    b.set_focus_mode_none();
}

}  // namespace

DialoguePanel::DialoguePanel() : engine::PanelContainer("DialoguePanel") {
    set_mouse_filter(engine::MouseFilter::Stop);
    set_focus_mode(engine::FocusMode::All);
}

// Null when no child has this name or when the child is of another type, as the cast then fails;
// the other lookups by name work the same way.
engine::Label* DialoguePanel::name_label() const {
    return dynamic_cast<engine::Label*>(find_child("NameLabel"));
}
engine::Label* DialoguePanel::text_label() const {
    return dynamic_cast<engine::Label*>(find_child("DialogueText"));
}
engine::Button* DialoguePanel::play_button() const {
    return dynamic_cast<engine::Button*>(find_child("PlayButton"));
}
engine::Button* DialoguePanel::close_button() const {
    return dynamic_cast<engine::Button*>(find_child("CloseButton"));
}
// Tells whether the text is already wrapped: null as long as its direct parent is something other
// than a scroll area.
engine::ScrollContainer* DialoguePanel::text_scroll() const {
    engine::Label* text = text_label();
    return text ? dynamic_cast<engine::ScrollContainer*>(text->get_parent()) : nullptr;
}

void DialoguePanel::_ready() {
    hide();
    set_mouse_filter(engine::MouseFilter::Stop);
    wrap_text_in_scroll();
    apply_look();
    // The connection checks here and below keep a second `_ready` from connecting twice, which
    // would make one press act twice.
    if (PelkoLocalization* loc = localization_service(get_tree());
        loc && !loc->locale_changed.is_connected_to(this))
        loc->locale_changed.connect(this, [this](const std::string&) { apply_texts(); });
    apply_texts();
    if (engine::Viewport* vp = get_viewport(); vp && !vp->size_changed.is_connected_to(this))
        vp->size_changed.connect(this, [this] { place(); });
    if (engine::Button* play = play_button()) {
        play->hide();
        if (!play->pressed.is_connected_to(this))
            play->pressed.connect(this, [this] { press_play(); });
    } else {
        engine::log_warning("DialoguePanel: PlayButton introuvable.");
    }
    if (engine::Button* close = close_button()) {
        if (!close->pressed.is_connected_to(this))
            close->pressed.connect(this, [this] { close_dialogue(); });
    } else {
        engine::log_warning("DialoguePanel: CloseButton introuvable.");
    }
    place();
}

void DialoguePanel::wrap_text_in_scroll() {
    engine::Label* text = text_label();
    // Does nothing when the text is already in a scroll area, so repeated calls never nest one
    // inside another.
    if (!text || text_scroll()) return;
    engine::Node* parent = text->get_parent();
    // Read before the text is removed, to put the scroll area in its place. With children name,
    // text, buttons the index is 1; after removal the new area is appended last, and `move_child`
    // brings it back between name and buttons.
    const int index = text->get_index();
    std::unique_ptr<engine::Node> owned = parent->remove_child(text);
    auto* scroll = dynamic_cast<engine::ScrollContainer*>(
        parent->add_child(std::make_unique<engine::ScrollContainer>("DialogueTextScroll")));
    if (!scroll) return;
    parent->move_child(scroll, index);
    scroll->add_child(std::move(owned));
}

void DialoguePanel::apply_look() {
    auto box = ui::flat_box(PANEL_FILL, PANEL_BORDER, 3.0, 8.0, 0.0);
    box->content_margin_left = box->content_margin_right = 20.0;
    box->content_margin_top = box->content_margin_bottom = 16.0;
    add_theme_stylebox_override("panel", box);
    if (engine::Label* name = name_label()) {
        name->add_theme_font_size_override("font_size", 26);
        name->add_theme_font_override("font", engine::FontLibrary::bold_font());
        name->add_theme_color_override("font_color", ui::INK);
        name->set_horizontal_alignment(engine::HAlign::Left);
    }
    if (engine::ScrollContainer* scroll = text_scroll()) {
        scroll->set_clip_contents(true);
        // With sideways scrolling off, long lines rely on the label's word wrap, and only the
        // height can exceed the area.
        scroll->set_horizontal_scroll_mode(engine::ScrollMode::Disabled);
        scroll->set_vertical_scroll_mode(engine::ScrollMode::Auto);
        scroll->set_h_size_flags(engine::SizeExpandFill);
        scroll->set_v_size_flags(engine::SizeExpandFill);
        scroll->set_custom_minimum_size({0, MIN_SCROLL_HEIGHT});
    }
    if (engine::Label* text = text_label()) {
        text->add_theme_font_size_override("font_size", 21);
        text->add_theme_color_override("font_color", ui::INK);
        text->set_h_size_flags(engine::SizeExpandFill);
        text->set_autowrap_mode(engine::TextWrap::Word);
        text->set_vertical_alignment(engine::VAlign::Top);
        // Room on the right for the scroll bar, which is drawn over the text.
        auto room = ui::flat_box(Color(0, 0, 0, 0), Color(0, 0, 0, 0), 0.0, 0.0, 0.0);
        room->content_margin_right = 16.0;
        text->add_theme_stylebox_override("normal", room);
    }
    if (engine::Button* play = play_button()) {
        style_dialogue_button(*play, PLAY_FILL);
        play->set_custom_minimum_size({190, 64});
        play->set_clip_text(true);  // a long caption must not push the close button away
    }
    if (engine::Button* close = close_button()) {
        style_dialogue_button(*close, CLOSE_FILL);
        close->set_custom_minimum_size({64, 64});
        IconButtonArt::attach(*close, IconButtonArt::CLOSE);
    }
}

void DialoguePanel::apply_texts() {
    // Kept even while an action label is on the button, so the next `show_dialogue` without a
    // label uses the current language.
    default_play_text_ = loc_text(get_tree(), "common.play", "Jouer");
    if (engine::Button* close = close_button())
        close->set_tooltip_text(loc_text(get_tree(), "settings.close", "Fermer"));
    // A caption supplied by the request is left alone on a language change; only the default one
    // is replaced.
    if (engine::Button* play = play_button(); play && action_label_.empty())
        play->set_text(default_play_text_);
}

void DialoguePanel::place() {
    engine::Viewport* vp = get_viewport();
    if (!vp) return;
    const engine::Rect2 r = dialogue_panel_rect(vp->get_size());
    world_ui::place(this, r);
}

void DialoguePanel::show_dialogue(const DialogueRequest& request) {
    // All three fields are overwritten, so nothing of an earlier offer survives when a dialogue
    // replaces another without closing.
    path_ = request.minigame_scene_path;
    action_id_ = request.action_id;
    action_label_ = request.action_label;
    place();
    if (engine::Label* name = name_label()) name->set_text(request.character_name);
    if (engine::Label* text = text_label()) {
        text->set_text(request.dialogue_text);
        if (engine::ScrollContainer* scroll = text_scroll())
            reset_scroll_next_frame(scroll, this, scroll_runs_.start());
    }
    if (engine::Button* play = play_button()) {
        // Either a path or an action id is enough to show the button; with both empty the dialogue
        // is only text to read. The label alone does not make it appear.
        play->set_visible(!path_.empty() || !action_id_.empty());
        play->set_text(action_label_.empty() ? default_play_text_ : action_label_);
    }
    show();
    // Keys then reach the panel before any other control of the world's interface.
    grab_focus();
}

void DialoguePanel::close_dialogue() {
    release_focus();
    hide();
    path_.clear();
    action_id_.clear();
    // Clearing the label lets a later language change write the default caption again.
    action_label_.clear();
}

// The path wins when both are set: path "a" with id "b" emits only `play_requested` with "a". The
// panel does not close itself here.
void DialoguePanel::press_play() {
    if (!path_.empty()) {
        play_requested.emit(path_);
        return;
    }
    if (!action_id_.empty()) action_requested.emit(action_id_);
}

// Matches the action itself and not just its press, so releases are swallowed too; while hidden,
// the event passes untouched.
void DialoguePanel::_input(const engine::InputEvent& event) {
    // "interact" must reach no area while the child reads, whichever of them hears it first.
    if (!is_visible_in_tree() || !event.is_action("interact")) return;
    if (engine::Viewport* vp = get_viewport()) vp->set_input_as_handled();
}

void DialoguePanel::_unhandled_input(const engine::InputEvent& event) {
    if (!is_visible_in_tree()) return;
    // Only the press closes the panel, and it is then marked handled so the same key does not also
    // act on what lies behind.
    if (event.is_action_pressed("ui_cancel")) {
        close_dialogue();
        if (engine::Viewport* vp = get_viewport()) vp->set_input_as_handled();
    }
}

}  // namespace pelko
