/*
 * Builds and runs the settings overlay that a host screen shows on top of itself: save reset,
 * language, music and credits. The controls are created once, on first opening, as children of the
 * host, and afterwards they are just shown and hidden. Labels and buttons are created without
 * text; apply_texts finds them by node name and fills them in the current language, and
 * layout_audio_panel fits them to the screen. Button signals lead to the on_... handlers, which
 * call the game's services and then refresh what the panel displays. While the panel is open,
 * process keeps the music line up to date.
 */
#include "game/app/settings_panel.h"

#include <cstdio>

#include "engine/core/strings.h"
#include "engine/gui/viewport.h"
#include "engine/platform/os.h"
#include "engine/text/font_library.h"
#include "game/core/day_cycle_manager.h"
#include "game/core/loc_text.h"
#include "game/core/music_manager.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"
#include "game/core/save_game.h"
#include "game/drawing/coloring_files.h"
#include "game/ui/icon_button_art.h"
#include "game/ui/press_feedback.h"
#include "game/ui/ui_style.h"

namespace pelko {

using engine::Color;
using engine::Vector2;
using ui::INK;
using ui::SOFT_INK;

namespace {

// Shared by add_button and set_audio_switch_text, so the music switch keeps the same border when
// it is restyled.
const Color BUTTON_BORDER(0.6, 0.42, 0.28, 1.0);
// Handed out in turn by build_language_buttons, which wraps around after four: a fifth language
// gets the first colour again.
const Color LANGUAGE_COLOURS[4] = {Color(0.75, 0.89, 1.0), Color(1.0, 0.84, 0.9),
                                   Color(0.85, 0.95, 0.76), Color(1.0, 0.91, 0.66)};
const Color MUSIC_ON(0.75, 0.91, 0.77), MUSIC_OFF(0.91, 0.89, 0.85);

// Gives null when the host has no music service; the callers below test for that and leave the
// music alone.
MusicManager* music(const engine::Node& host) {
    return host.service<MusicManager>(MusicManager::SERVICE_NAME);
}

// Pins a control to a rectangle in its parent's coordinates. With the anchors in the top-left
// corner, the offsets are plain distances from it: a 400 x 300 rectangle at (20, 30) gives left
// 20, top 30, right 420 and bottom 330.
void place(engine::Control& c, const engine::Rect2& r) {
    c.set_anchors_preset(engine::LayoutPreset::TopLeft);
    c.set_offset(engine::SideLeft, r.position.x);
    c.set_offset(engine::SideTop, r.position.y);
    c.set_offset(engine::SideRight, r.position.x + r.size.x);
    c.set_offset(engine::SideBottom, r.position.y + r.size.y);
}

}  // namespace

// Keeps a reference to the host, which must outlive this object. The signal callbacks capture this
// object as well, so it must still exist whenever one of the panel's buttons can fire.
SettingsPanel::SettingsPanel(engine::Control& host) : host_(host) {}

// The name is more than a debugging aid: label() looks the node up by it to set texts and sizes,
// so it must match the tables in apply_texts and layout_audio_panel. A bold label also takes the
// darker ink.
engine::Label* SettingsPanel::add_label(engine::Node* parent, const std::string& name,
                                        int font_size, bool wrap, bool bold) {
    auto* l = parent->add_new_child<engine::Label>(name);
    l->add_theme_font_size_override("font_size", font_size);
    l->add_theme_color_override("font_color", bold ? INK : SOFT_INK);
    if (bold) l->add_theme_font_override("font", engine::FontLibrary::bold_font());
    if (wrap) l->set_autowrap_mode(engine::TextWrap::Word);
    // Labels let touches through, so a finger that lands on text is not held up by it.
    l->set_mouse_filter(engine::MouseFilter::Ignore);
    return l;
}

// Templated on the button class so that a caller wanting a HoldButton gets that type back and can
// connect its extra signals, while sharing the look and press feedback of the others.
template <class B>
B* SettingsPanel::add_button(engine::Node* parent, const std::string& name, int font_size,
                             const Color& fill) {
    auto* b = parent->add_new_child<B>(name);
    ui::FlatButtonLook look;
    look.fill = fill;
    look.border = BUTTON_BORDER;
    look.text = INK;
    ui::style_flat_button(*b, look, font_size);
    // Default shape: as wide as the row allows and at least 48 high. Callers that need a fixed or
    // compact button override the size and the flag after this returns.
    b->set_custom_minimum_size({0, 48});
    b->set_h_size_flags(engine::SizeExpandFill);
    PressFeedback::attach(*b);
    return b;
}

// Creates the whole node tree, hidden, the first time it is called; later calls return at once, so
// the signals are not connected twice. The tree is a dim behind a panel, and in the panel a
// header, a scrolling middle part and a row of actions.
void SettingsPanel::build_audio_panel() {
    if (panel_) return;
    overlay_ =
        host_.add_new_child<engine::ColorRect>("AudioOverlay", Color(0.16, 0.09, 0.04, 0.36));
    overlay_->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    overlay_->set_mouse_filter(engine::MouseFilter::Stop);  // a tap on the dim does nothing
    overlay_->hide();

    panel_ = host_.add_new_child<engine::PanelContainer>("AudioPanel");
    panel_->set_mouse_filter(engine::MouseFilter::Stop);
    auto box = ui::flat_box(Color(1.0, 0.97, 0.91), Color(0.79, 0.56, 0.35), 2.0, 8.0, 0.0);
    box->shadow_size = 18.0;
    box->shadow_offset = {0, 6};
    box->shadow_color = Color(0.2, 0.1, 0.02, 0.3);
    panel_->add_theme_stylebox_override("panel", box);
    panel_->hide();

    // Margins are left unset here because they depend on the screen; layout_audio_panel sets them,
    // which is why this container is kept as a member.
    margin_ = panel_->add_new_child<engine::MarginContainer>("AudioMargin");
    auto* shell = margin_->add_new_child<engine::VBoxContainer>("AudioShell");
    shell->add_theme_constant_override("separation", 12);

    auto* header = shell->add_new_child<engine::HBoxContainer>("AudioHeader");
    header->add_theme_constant_override("separation", 8);
    auto* spacer = header->add_new_child<engine::Control>("AudioHeaderSpacer");
    // Same 58 x 48 as the close button at the other end of the header, so the title between them
    // is centred on the panel and not on the space that is left.
    spacer->set_custom_minimum_size({58, 48});
    spacer->set_mouse_filter(engine::MouseFilter::Ignore);
    auto* title = add_label(header, "SettingsTitle", 30, false, true);
    title->set_h_size_flags(engine::SizeExpandFill);
    title->set_horizontal_alignment(engine::HAlign::Center);
    title->set_vertical_alignment(engine::VAlign::Center);
    auto* header_close = add_button(header, "AudioHeaderCloseButton", 18, Color(0.97, 0.89, 0.78));
    header_close->set_custom_minimum_size({58, 48});
    // Replaces the expanding flag from add_button; otherwise the cross would share the free width
    // with the title and pull it off centre.
    header_close->set_h_size_flags(engine::SizeShrinkEnd);
    IconButtonArt::attach(*header_close, IconButtonArt::CLOSE, IconButtonArt::DEFAULT_STROKE);

    scroll_ = shell->add_new_child<engine::ScrollContainer>("AudioScroll");
    // With sideways scrolling off, the content has to fit the width and long texts wrap instead of
    // running out of view.
    scroll_->set_horizontal_scroll_mode(engine::ScrollMode::Disabled);
    scroll_->set_vertical_scroll_mode(engine::ScrollMode::Auto);
    scroll_->set_clip_contents(true);
    // Takes the height that the header and the action row leave, so those two stay in view while
    // the middle scrolls.
    scroll_->set_v_size_flags(engine::SizeExpandFill);
    // The scroll bar is drawn over the content's right edge: keep that strip empty.
    content_inset_ = scroll_->add_new_child<engine::MarginContainer>("AudioContentInset");
    content_inset_->set_h_size_flags(engine::SizeExpandFill);
    content_inset_->set_mouse_filter(engine::MouseFilter::Ignore);
    auto* content = content_inset_->add_new_child<engine::VBoxContainer>("AudioContent");
    content->add_theme_constant_override("separation", 14);
    content->set_h_size_flags(engine::SizeExpandFill);
    build_content(content);

    actions_ = shell->add_new_child<engine::GridContainer>("AudioActions");
    actions_->add_theme_constant_override("h_separation", 12);
    actions_->add_theme_constant_override("v_separation", 10);
    // Just a starting value: layout_audio_panel sets the column count from the computed layout.
    actions_->set_columns(3);
    auto* test = add_button(actions_, "AudioTestButton", 18, Color(0.75, 0.91, 0.77));
    auto* stop = add_button(actions_, "AudioStopButton", 18, Color(1.0, 0.84, 0.6));
    auto* close = add_button(actions_, "AudioCloseButton", 18, Color(0.97, 0.89, 0.78));
    // Close buttons keep their 58 x 48 so the cross is not stretched.
    close->set_custom_minimum_size({58, 48});
    close->set_h_size_flags(engine::SizeShrinkEnd);
    IconButtonArt::attach(*close, IconButtonArt::CLOSE, IconButtonArt::DEFAULT_STROKE);

    // These connections name the host as the receiver although the work is done by this object,
    // which is not passed as a node itself. Both close buttons share one handler, so they reset
    // the same state.
    test->pressed.connect(&host_, [this] { on_audio_test_pressed(); });
    stop->pressed.connect(&host_, [this] { on_audio_stop_pressed(); });
    close->pressed.connect(&host_, [this] { on_audio_close_pressed(); });
    header_close->pressed.connect(&host_, [this] { on_audio_close_pressed(); });

    // A first sizing, done while the labels are still empty. show_audio_panel lays the panel out
    // again once the texts are in place.
    layout_audio_panel();
    apply_texts();
}

// Fills the scrolling part from top to bottom in the order the calls are made. Nodes that are
// changed later through a pointer are stored in members; the others are reached by name.
void SettingsPanel::build_content(engine::VBoxContainer* content) {
    add_label(content, "SaveTitle", 19, false, true);
    auto* save_actions = content->add_new_child<engine::HBoxContainer>("SaveActions");
    auto* new_save = add_button(save_actions, "NewSaveButton", 18, Color(1.0, 0.8, 0.72));
    new_save->pressed.connect(&host_, [this] { on_new_save_pressed(); });
    add_label(content, "SaveStatusLabel", 16, true);

    confirm_row_ = content->add_new_child<engine::HBoxContainer>("SaveConfirmRow");
    confirm_row_->add_theme_constant_override("separation", 12);
    auto* question = add_label(confirm_row_, "ConfirmNewSaveLabel", 16, true, true);
    question->set_h_size_flags(engine::SizeExpandFill);
    question->set_vertical_alignment(engine::VAlign::Center);
    // Wiping the save takes a one-second hold: taps, double taps included, never confirm.
    confirm_button_ =
        add_button<HoldButton>(confirm_row_, "ConfirmNewSaveButton", 18, Color(1.0, 0.62, 0.54));
    // Undoes the expanding width from add_button, so the two answers keep to their minimum width
    // and the question gets the rest of the row.
    confirm_button_->set_h_size_flags(engine::SizeFill);
    cancel_button_ = add_button(confirm_row_, "CancelNewSaveButton", 18, Color(0.91, 0.89, 0.85));
    cancel_button_->set_h_size_flags(engine::SizeFill);
    confirm_button_->held_through.connect(&host_, [this] { on_new_save_confirmed(); });
    // Letting go too soon shows the hold instruction again and leaves the row open, so the player
    // can simply retry. Nothing has been erased at this point.
    confirm_button_->let_go_early.connect(&host_, [this] { set_save_status(SaveStatus::Pending); });
    cancel_button_->pressed.connect(&host_, [this] { on_new_save_cancelled(); });
    // Stays hidden until the new-save button is pressed, which puts a separate step in front of
    // the hold.
    confirm_row_->hide();

    add_label(content, "LanguageTitle", 19, false, true);
    language_row_ = content->add_new_child<engine::HBoxContainer>("LanguageActions");
    language_row_->add_theme_constant_override("separation", 12);
    build_language_buttons();

    add_label(content, "AudioTitle", 19, false, true);
    audio_switch_ = add_button(content, "AudioEnabledToggle", 18, MUSIC_ON);
    audio_switch_->set_toggle_mode(true);
    // Set without a signal, as this is a placeholder and not a choice by the player.
    // sync_audio_controls replaces it with the music service's real state when the panel opens.
    audio_switch_->set_pressed_no_signal(true);
    audio_switch_->toggled.connect(&host_, [this](bool on) { on_audio_enabled_toggled(on); });

    volume_row_ = content->add_new_child<engine::HBoxContainer>("VolumeRow");
    auto* volume_row = volume_row_;
    volume_row->add_theme_constant_override("separation", 12);
    auto* volume_label = add_label(volume_row, "VolumeLabel", 18, false, true);
    volume_label->set_custom_minimum_size({86, 38});
    volume_label->set_vertical_alignment(engine::VAlign::Center);
    volume_slider_ = volume_row->add_new_child<engine::HSlider>("VolumeSlider");
    // The slider works in decibels, from -30 to 0 in steps of 1. Zero is full level; -30 is about
    // 0.03 of full amplitude. The -8 set below is provisional, like the switch state above, and
    // the value label starts at the matching "-8.0 dB".
    volume_slider_->set_min(-30.0);
    volume_slider_->set_max(0.0);
    volume_slider_->set_step(1.0);
    volume_slider_->set_value_no_signal(-8.0);
    volume_slider_->set_h_size_flags(engine::SizeExpandFill);
    volume_slider_->set_v_size_flags(engine::SizeShrinkCenter);
    volume_slider_->value_changed.connect(&host_, [this](double v) { on_audio_volume_changed(v); });
    volume_value_ = add_label(volume_row, "VolumeValueLabel", 17, false);
    // A fixed width with right alignment keeps the slider from changing length as the number goes
    // from "-9.0 dB" to "-10.0 dB".
    volume_value_->set_custom_minimum_size({86, 38});
    volume_value_->set_horizontal_alignment(engine::HAlign::Right);
    volume_value_->set_vertical_alignment(engine::VAlign::Center);
    volume_value_->set_text(format_db(-8.0));

    audio_status_ = add_label(content, "AudioStatusLabel", 17, true);
    audio_status_->set_vertical_alignment(engine::VAlign::Top);

    add_label(content, "CreditsTitle", 19, false, true);
    add_label(content, "VandrelCreditLabel", 16, true);
    add_label(content, "StoreNoticeLabel", 16, true);
    add_label(content, "PrivacyNoticeLabel", 16, true);
    add_label(content, "EngineCreditLabel", 16, true);
    add_label(content, "EngineLicenseTitle", 15, false, true);
    auto* license = add_label(content, "EngineLicenseLabel", 14, true);
    license->set_vertical_alignment(engine::VAlign::Top);
    license->set_text(engine_license_text());
}

// Rebuilds the row from scratch, so it serves both the first build and a changed language list. It
// leaves the new buttons without text or pressed state; apply_texts supplies both right after
// calling it.
void SettingsPanel::build_language_buttons() {
    for (auto& [code, button] : language_buttons)
        if (engine::Button* b = button.get()) language_row_->remove_child(b);
    // Comes after the loop above, which needs the map to find the old buttons in the row.
    language_buttons.clear();
    // Remembers the list the row was built from; apply_texts compares it with the current one to
    // decide whether to rebuild.
    language_codes_ = supported_locale_codes();
    int index = 0;
    for (const std::string& code : language_codes_) {
        auto* b =
            add_button(language_row_, "LanguageButton_" + code, 18, LANGUAGE_COLOURS[index++ % 4]);
        // Toggle mode lets a button stay down to mark the current language. Nothing here links the
        // buttons as a group: update_language_buttons sets each one.
        b->set_toggle_mode(true);
        // The code is captured by value because the loop variable refers into language_codes_,
        // which a later rebuild replaces.
        b->pressed.connect(&host_, [this, code] { on_language_pressed(code); });
        language_buttons[code] = b;
    }
}

// Null before the panel is built, and also when the name is missing or belongs to something other
// than a label. Callers test the result, so a misspelt name shows up as a text that never changes,
// not as a crash.
engine::Label* SettingsPanel::label(const char* name) const {
    return panel_ ? dynamic_cast<engine::Label*>(panel_->find_child(name)) : nullptr;
}

bool SettingsPanel::is_open() const {
    return panel_ && panel_->is_visible();
}

// Opens the panel, building it if needed. The order counts: controls and status are brought up to
// date first and the layout comes last, because the panel's size is measured from what it then
// contains.
void SettingsPanel::show_audio_panel() {
    build_audio_panel();
    overlay_->show();
    panel_->show();
    // Both nodes move to the end of the host's children, the dim first and the panel second, so
    // the panel lies over the dim and both lie over the rest of the host.
    host_.move_child(overlay_, -1);
    host_.move_child(panel_, -1);
    confirm_row_->hide();
    // Always from the top: a tap meant for the first control must not land on the credits.
    scroll_->set_v_scroll(0);
    sync_audio_controls();
    refresh_audio_status();
    // The status line has just been refreshed, so the next periodic refresh is a full interval
    // away.
    status_timer_ = 0.0;
    layout_audio_panel();
}

// Fits the panel to the current screen and does nothing before it is built. Sizes come from
// compute_settings_panel_layout; this method hands them to the nodes, then measures the panel and
// positions it.
void SettingsPanel::layout_audio_panel() {
    if (!panel_) return;
    engine::Viewport* vp = host_.get_viewport();
    // Uses the host's own size when it is not attached to a viewport.
    const Vector2 view = vp ? vp->get_size() : host_.get_size();
    layout_ = compute_settings_panel_layout(view, view, layout_settings);
    // Theme constants are whole numbers, so a fraction is cut off: a margin of 17.8 becomes 17.
    margin_->add_theme_constant_override("margin_left", int(layout_.margin_side));
    margin_->add_theme_constant_override("margin_right", int(layout_.margin_side));
    margin_->add_theme_constant_override("margin_top", int(layout_.margin_vertical));
    margin_->add_theme_constant_override("margin_bottom", int(layout_.margin_vertical));
    scroll_->set_custom_minimum_size({0, layout_.scroll_min_height});
    content_inset_->add_theme_constant_override("margin_right", int(layout_.scroll_bar_room));
    actions_->set_columns(layout_.action_columns);
    // On a narrow panel the question takes its own line above the two buttons, instead of
    // being squeezed into a column of single words.
    confirm_row_->set_vertical(layout_.text_width < layout_settings.stacked_confirm_below);
    // Likewise the volume slider gets the whole width below its name, rather than the sliver
    // its name and value leave it on a phone.
    volume_row_->set_vertical(layout_.text_width < layout_settings.stacked_confirm_below);
    // Applied on top of the sizes from add_button: these two are 44 high instead of 48, with
    // widths chosen by the layout.
    confirm_button_->set_custom_minimum_size({layout_.confirm_min_width, 44});
    cancel_button_->set_custom_minimum_size({layout_.cancel_min_width, 44});
    // The labels listed here wrap their text, so they are given the text width explicitly. The
    // heights are minimums that reserve room, and a longer translation can still take more.
    const double tw = layout_.text_width;
    const std::pair<const char*, double> mins[] = {
        {"AudioStatusLabel", 24},
        {"SaveStatusLabel", 24},
        {"VandrelCreditLabel", 42},
        {"StoreNoticeLabel", 34},
        {"PrivacyNoticeLabel", 48},
        {"EngineCreditLabel", 36},
        {"EngineLicenseLabel", layout_.license_min_height}};
    for (const auto& [name, height] : mins)
        if (auto* l = label(name)) l->set_custom_minimum_size({tw, height});
    // Has to follow the changes above: the combined minimum size depends on the margins, columns,
    // row directions and label sizes just set.
    const engine::Rect2 r =
        place_settings_panel(layout_, view, panel_->get_combined_minimum_size());
    place(*panel_, r);
}

// Puts every text of the panel in the current language, and can be called again after a language
// change. Each row in the tables gives a node name, a text key and the French wording passed along
// as the fallback. Before the panel exists there is nothing to fill, and it returns.
void SettingsPanel::apply_texts() {
    if (!panel_) return;
    const std::pair<const char*, std::pair<const char*, const char*>> texts[] = {
        {"SettingsTitle", {"settings.title", "Paramètres"}},
        {"SaveTitle", {"settings.save", "Sauvegarde"}},
        {"ConfirmNewSaveLabel", {"settings.confirm_new_save", "Effacer la partie actuelle ?"}},
        {"LanguageTitle", {"settings.language", "Langue"}},
        {"AudioTitle", {"settings.audio", "Audio"}},
        {"VolumeLabel", {"audio.volume", "Volume"}},
        {"CreditsTitle", {"credits.title", "Crédits"}},
        {"VandrelCreditLabel",
         {"credits.vandrel",
          "Vandrel – conception, contenus et intégration par l’équipe Vandrel."}},
        {"StoreNoticeLabel",
         {"credits.store_notice", "Application sans publicité et sans achat intégré."}},
        {"PrivacyNoticeLabel",
         {"credits.privacy_notice",
          "Les sauvegardes, photos et sons créés dans l’application restent sur l’appareil. La "
          "caméra et le micro servent uniquement aux mini-jeux qui les demandent."}},
        {"EngineCreditLabel", {"credits.engine", "Créé avec Pelko Engine."}},
        {"EngineLicenseTitle", {"credits.engine_license", "Licence Pelko Engine"}},
    };
    for (const auto& [name, kf] : texts)
        if (auto* l = label(name)) l->set_text(loc_text(host_.get_tree(), kf.first, kf.second));
    // Kept out of the table because this text comes from the engine's licence and has no
    // translation key.
    if (auto* l = label("EngineLicenseLabel")) l->set_text(engine_license_text());
    const std::pair<const char*, std::pair<const char*, const char*>> buttons[] = {
        {"NewSaveButton", {"settings.new_game", "Nouvelle partie"}},
        {"ConfirmNewSaveButton", {"settings.confirm", "Confirmer"}},
        {"CancelNewSaveButton", {"settings.cancel", "Annuler"}},
        {"AudioTestButton", {"audio.test", "Tester"}},
        {"AudioStopButton", {"audio.stop", "Stop"}},
    };
    for (const auto& [name, kf] : buttons)
        if (auto* b = dynamic_cast<engine::Button*>(panel_->find_child(name)))
            b->set_text(loc_text(host_.get_tree(), kf.first, kf.second));
    // The close buttons show a drawn cross, so their word goes into the tooltip and not onto the
    // button.
    const std::string close = loc_text(host_.get_tree(), "settings.close", "Fermer");
    for (const char* name : {"AudioHeaderCloseButton", "AudioCloseButton"})
        if (auto* b = dynamic_cast<engine::Button*>(panel_->find_child(name)))
            b->set_tooltip_text(close);
    PelkoLocalization* loc = localization_service(host_.get_tree());
    // A locale file may add a language while the game runs: rebuild the row when the list moved.
    if (supported_locale_codes() != language_codes_) build_language_buttons();
    // Without the localization service the button shows the bare code, such as "fr".
    for (auto& [code, button] : language_buttons)
        if (engine::Button* b = button.get()) b->set_text(loc ? loc->locale_name(code) : code);
    set_audio_switch_text();
    update_language_buttons();
    // Every line the panel shows follows the language, the save status and music line too.
    set_save_status(save_status_);
    refresh_audio_status();
}

// Time counts just while the panel is open. The timer restarts from zero instead of keeping the
// remainder, so one very long frame leads to a single refresh and not to a burst of them.
void SettingsPanel::process(double delta) {
    if (!is_open()) return;
    status_timer_ += delta;
    if (status_timer_ >= STATUS_REFRESH_SECONDS) {
        status_timer_ = 0.0;
        refresh_audio_status();
    }
}

// Checks the pointer because the row does not exist until the panel has been built.
void SettingsPanel::hide_confirmation() {
    if (confirm_row_) confirm_row_->hide();
}

// The status is stored before the label is looked up. One set before the panel is built is
// therefore not lost: apply_texts passes the stored value in again, which also translates the
// message after a language change.
void SettingsPanel::set_save_status(SaveStatus status) {
    save_status_ = status;
    engine::Label* l = label("SaveStatusLabel");
    if (!l) return;
    switch (status) {
        case SaveStatus::None:
            l->set_text("");
            break;
        case SaveStatus::Pending:
            l->set_text(loc_text(host_.get_tree(), "settings.hold_to_confirm",
                                 "Garde le doigt sur « Confirmer » pour effacer la partie."));
            break;
        case SaveStatus::Done:
            l->set_text(loc_text(host_.get_tree(), "settings.save_reset_done",
                                 "Sauvegarde remise à zéro."));
            break;
        case SaveStatus::Failed:
            l->set_text(loc_text(host_.get_tree(), "settings.save_reset_failed",
                                 "Impossible de remettre la sauvegarde à zéro."));
            break;
    }
}

// Reveals the question and the hold instruction; the save itself is untouched until the hold is
// completed.
void SettingsPanel::on_new_save_pressed() {
    confirm_row_->show();
    set_save_status(SaveStatus::Pending);
}

void SettingsPanel::on_new_save_confirmed() {
    // The steps inside depend on this one succeeding. If the reset fails, colourings, navigation
    // and clock are left as they were, so the old game is not half erased.
    if (SaveGame::reset_data()) {
        // The colourings go with their records, or opening a template would bring them back.
        coloring_files::remove_all_colourings();
        // The services hold state in memory that belongs to the old game: navigation is cleared
        // and the clock loads its state again from the reset save. A service that is absent is
        // skipped.
        if (auto* nav = host_.service<NavigationContext>(NavigationContext::SERVICE_NAME))
            nav->clear();
        if (auto* clock = host_.service<DayCycleManager>(DayCycleManager::SERVICE_NAME))
            clock->load_state();
        // An optional callback: a host that has no status line of its own can leave it unset.
        if (set_home_status)
            set_home_status(
                loc_text(host_.get_tree(), "settings.new_save_ready", "Nouvelle partie prête"));
        set_save_status(SaveStatus::Done);
    } else {
        set_save_status(SaveStatus::Failed);
    }
    // Runs after success and failure alike, so another attempt has to start from the new-save
    // button.
    hide_confirmation();
}

void SettingsPanel::on_new_save_cancelled() {
    hide_confirmation();
    set_save_status(SaveStatus::None);
}

// The buttons are updated even if the language did not change. Tapping the current language
// toggles its button off, for instance "fr" while French is active, and the update presses it
// again.
void SettingsPanel::on_language_pressed(const std::string& code) {
    if (PelkoLocalization* loc = localization_service(host_.get_tree())) loc->set_locale(code);
    update_language_buttons();
}

// Marks the button whose code equals the active locale and releases the others, without signals.
// French counts as active when there is no localization service.
void SettingsPanel::update_language_buttons() {
    PelkoLocalization* loc = localization_service(host_.get_tree());
    const std::string current = loc ? loc->get_locale() : std::string("fr");
    for (auto& [code, button] : language_buttons)
        if (engine::Button* b = button.get()) b->set_pressed_no_signal(code == current);
}

// Takes text and colour from the switch's own pressed state, not from the music service. Callers
// that copy the service's state must therefore set the switch first, as sync_audio_controls does.
void SettingsPanel::set_audio_switch_text() {
    if (!audio_switch_) return;
    const bool on = audio_switch_->is_pressed();
    audio_switch_->set_text(on ? loc_text(host_.get_tree(), "audio.enabled", "Musique active")
                               : loc_text(host_.get_tree(), "audio.disabled", "Musique coupée"));
    // The fill is part of the button's style, so the whole look is applied again whenever the
    // state may have changed.
    ui::FlatButtonLook look;
    look.fill = on ? MUSIC_ON : MUSIC_OFF;
    look.border = BUTTON_BORDER;
    look.text = INK;
    ui::style_flat_button(*audio_switch_, look, 18);
}

void SettingsPanel::on_audio_enabled_toggled(bool enabled) {
    if (MusicManager* m = music(host_)) m->set_music_enabled(enabled);
    set_audio_switch_text();
    refresh_audio_status();
}

// The number beside the slider follows the finger even when there is no music service to receive
// the volume.
void SettingsPanel::on_audio_volume_changed(double value) {
    if (MusicManager* m = music(host_)) m->set_music_volume_db(value);
    volume_value_->set_text(format_db(value));
    refresh_audio_status();
}

void SettingsPanel::on_audio_test_pressed() {
    if (MusicManager* m = music(host_)) m->play_test_music();
    // Reads the status straight away, so the line reacts to the tap and does not wait for the next
    // periodic refresh.
    refresh_audio_status();
}

void SettingsPanel::on_audio_stop_pressed() {
    if (MusicManager* m = music(host_)) m->stop_music();
    refresh_audio_status();
}

// Hides the nodes and keeps them for the next opening. An unanswered confirmation and its message
// are dropped, so the panel does not reopen in the middle of erasing a save.
void SettingsPanel::on_audio_close_pressed() {
    if (overlay_) overlay_->hide();
    if (panel_) panel_->hide();
    hide_confirmation();
    set_save_status(SaveStatus::None);
}

// Copies the service's state into the controls, not the other way round. The setters without
// signals matter: ordinary ones would run the change handlers and send the same values back to the
// service. With no service the controls stay as they are.
void SettingsPanel::sync_audio_controls() {
    MusicManager* m = music(host_);
    if (!m) return;
    const MusicStatus status = m->get_music_status();
    audio_switch_->set_pressed_no_signal(status.enabled);
    volume_slider_->set_value_no_signal(status.volume_db);
    // Read back from the slider and not from the status, so the number agrees with the handle even
    // if the slider adjusts the value to its range or step.
    volume_value_->set_text(format_db(volume_slider_->get_value()));
    set_audio_switch_text();
}

// Chooses between four outcomes, in this order: empty without a music service, "no output" without
// a sound device, then playing or stopped. It returns quietly if the label is not built yet, so it
// can be called at any time.
void SettingsPanel::refresh_audio_status() {
    if (!audio_status_) return;
    MusicManager* m = music(host_);
    if (!m) {
        audio_status_->set_text("");
        return;
    }
    // Without an open device nothing plays, whatever the player believes: say so ("Sortie
    // audio : non"), in words the text table already holds in both languages.
    const MusicStatus status = m->get_music_status();
    if (!status.sound_available) {
        audio_status_->set_text(loc_text(host_.get_tree(), "audio.output", "Sortie audio") + " : " +
                                loc_text(host_.get_tree(), "audio.no", "non"));
        return;
    }
    audio_status_->set_text(status.playing
                                ? loc_text(host_.get_tree(), "audio.playing", "lecture en cours")
                                : loc_text(host_.get_tree(), "audio.stopped", "arrêtée"));
}

// One decimal with a point: -8 gives "-8.0 dB". Negative zero compares equal to zero, so the first
// line turns it into plain zero before printing.
std::string SettingsPanel::format_db(double value) {
    if (value == 0.0) value = 0.0;  // no "-0.0 dB" at the top of the slider
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f dB", value);
    return buf;
}

// Trims the codes and drops blank ones, keeping their order, which also decides the order and
// colours of the buttons. A list of " fr " and "" becomes just "fr".
std::vector<std::string> SettingsPanel::supported_locale_codes() const {
    std::vector<std::string> codes;
    if (PelkoLocalization* loc = localization_service(host_.get_tree())) {
        for (const std::string& raw : loc->supported_locale_codes()) {
            std::string code = engine::trim(raw);
            if (!code.empty()) codes.push_back(std::move(code));
        }
    }
    // Covers both a missing service and a list with no usable code, so the language row is not
    // left empty.
    if (codes.empty()) codes = {"fr", "sq"};
    return codes;
}

std::string SettingsPanel::engine_license_text() {
    // Trimmed first so that the test for a leading "==" below is not misled by blank lines. With
    // "Title\n== A ==" the search finds position 5 and the text is cut to "== A ==". A text that
    // already starts with "==" stays whole; otherwise its first section would be lost.
    std::string text = engine::trim(engine::OS::get_license_text());
    // The licence file opens with its own heading in French and English; the panel shows its
    // translated title above, so the text starts at the first "== ... ==" section.
    if (const size_t section = text.find("\n==");
        section != std::string::npos && text.rfind("==", 0) != 0)
        text = engine::trim(text.substr(section + 1));
    // Keeps the licence section from being blank when the engine supplies no text.
    if (text.empty()) text = std::string(ENGINE_NAME) + " - MIT License";
    return text;
}

}  // namespace pelko
