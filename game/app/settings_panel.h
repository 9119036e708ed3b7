#pragma once
// The settings and credits panel of the home screen, meant for a parent: a new game after a
// confirmation, the language, music on/off and volume, test and stop, credits and licences.
// It is built once in code as children of the home screen's root, hidden, and only shown and
// hidden afterwards. Every control acts at once.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/gui/containers.h"
#include "engine/gui/controls.h"
#include "game/app/settings_panel_layout.h"
#include "game/ui/hold_button.h"

namespace pelko {

class SettingsPanel {
  public:
    /// Seconds between two refreshes of the music status line while the panel is shown.
    static constexpr double STATUS_REFRESH_SECONDS = 0.25;
    /// Name of the engine in the credits and the fallback licence line.
    static constexpr const char* ENGINE_NAME = "Pelko Engine";

    /// `host` is the home screen's root; the panel's nodes become its children.
    explicit SettingsPanel(engine::Control& host);

    /// Sets the home screen's welcome line (after a new game).
    std::function<void(const std::string&)> set_home_status;

    SettingsPanelLayoutSettings layout_settings;

    /// Builds everything, hidden; does nothing once built. Ends with layout and texts.
    void build_audio_panel();
    bool is_built() const { return panel_ != nullptr; }
    /// Opens the panel above its dimming layer.
    void show_audio_panel();
    /// True while the panel is shown.
    bool is_open() const;
    /// The adaptive layout for the current viewport.
    void layout_audio_panel();
    /// Re-texts every label and button of the panel in the current language.
    void apply_texts();
    /// The per-frame step of the home screen: refreshes the status line every 0.25 s.
    void process(double delta);

    /// "-8.0 dB" for -8.
    static std::string format_db(double value);

    /// Locale code to its toggle button (rebuilt when the list of languages changes, so held
    /// weakly).
    std::map<std::string, engine::WeakRef<engine::Button>> language_buttons;
    /// The last layout pass.
    const SettingsPanelLayout& last_layout() const { return layout_; }

  private:
    /// The text service's codes, trimmed and without blanks; "fr", "sq" without it.
    std::vector<std::string> supported_locale_codes() const;
    /// The platform's licence text trimmed, else one line naming the engine.
    static std::string engine_license_text();
    void on_new_save_pressed();
    void on_new_save_confirmed();
    void on_new_save_cancelled();
    void on_language_pressed(const std::string& code);
    void update_language_buttons();
    void on_audio_enabled_toggled(bool enabled);
    void on_audio_volume_changed(double value);
    void on_audio_test_pressed();
    void on_audio_stop_pressed();
    void on_audio_close_pressed();
    void sync_audio_controls();
    void refresh_audio_status();

    engine::Label* add_label(engine::Node* parent, const std::string& name, int font_size,
                             bool wrap, bool bold = false);
    template <class B = engine::Button>
    B* add_button(engine::Node* parent, const std::string& name, int font_size,
                  const engine::Color& fill);
    void build_content(engine::VBoxContainer* content);
    void build_language_buttons();
    void set_audio_switch_text();
    void hide_confirmation();
    engine::Label* label(const char* name) const;
    /// What the save status line says, kept as a meaning so a language change re-texts it.
    enum class SaveStatus { None, Pending, Done, Failed };
    void set_save_status(SaveStatus status);

    engine::Control& host_;
    engine::ColorRect* overlay_ = nullptr;
    engine::PanelContainer* panel_ = nullptr;
    engine::MarginContainer* margin_ = nullptr;
    engine::ScrollContainer* scroll_ = nullptr;
    engine::MarginContainer* content_inset_ = nullptr;
    engine::GridContainer* actions_ = nullptr;
    engine::HBoxContainer* language_row_ = nullptr;
    engine::HBoxContainer* confirm_row_ = nullptr;
    engine::HBoxContainer* volume_row_ = nullptr;
    HoldButton* confirm_button_ = nullptr;
    engine::Button* cancel_button_ = nullptr;
    engine::Button* audio_switch_ = nullptr;
    engine::HSlider* volume_slider_ = nullptr;
    engine::Label* volume_value_ = nullptr;
    engine::Label* audio_status_ = nullptr;
    std::vector<std::string> language_codes_;
    SettingsPanelLayout layout_;
    double status_timer_ = 0.0;
    SaveStatus save_status_ = SaveStatus::None;
};

}  // namespace pelko
