#pragma once
// FunDictaphoneGame: the music toy's screen. One object is the piano, the melody memory game
// and the voice recorder: thirteen keys, symbol buttons with their words as tooltips, five
// effects, a status line and a duration line. Every node is looked up by name and built when
// the scene lacks it; the layout follows the viewport. Nothing is kept between visits.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/gui/containers.h"
#include "engine/gui/control.h"
#include "engine/gui/controls.h"
#include "engine/scene/run_counter.h"
#include "game/core/scene_paths.h"
#include "game/minigames/fun_dictaphone/melody_memory_game.h"
#include "game/minigames/fun_dictaphone/piano_sound_engine.h"

namespace engine {
class AudioEffectRecord;
class AudioStreamMicrophone;
class AudioStreamPlayer;
class AudioStreamSample;
}  // namespace engine

namespace pelko::fun_dictaphone {

/// Scene-authoring switches: off, the scene's own placement wins.
struct FunDictaphoneSettings {
    /// Places the backdrop, floor band, pictures, header, keyboard panel and controls panel.
    bool auto_layout_sections = true;
    /// Places the measure line, the keys area and the keys inside the keyboard panel.
    bool auto_layout_keyboard = true;
};

/// What the recorder asks the system before a capture. Tests fake the system's name and its
/// permissions.
class RecorderPlatform {
  public:
    virtual ~RecorderPlatform() = default;
    /// "Android", "Linux", ...
    virtual std::string system_name() const;
    /// The granted permissions; nothing when the system offers no list.
    virtual std::optional<std::vector<std::string>> granted_permissions() const;
    /// Asks the system for one permission; false when it offers no such request.
    virtual bool request_permission(const std::string& name);
};

/// One effect of the toy: id, text key, French name, button colour, symbol, node name.
struct ToyEffect {
    const char* id;
    const char* label_key;
    const char* label;
    engine::Color color;
    const char* symbol;
    const char* node;
};

/// The five effects in button order.
const std::vector<ToyEffect>& toy_effects();

/// Where the layout put the two panels and the keys (for tests and the screenshots).
struct ToyLayout {
    bool compact = false;
    /// A phone held upright: the rows are packed tighter so they fit without scrolling.
    bool phone = false;
    engine::Rect2 controls;
    engine::Rect2 keyboard;
    int effect_columns = 3;
};

class FunDictaphoneGame : public engine::Control {
  public:
    static constexpr double MAX_RECORDING_SECONDS = 8.0;
    /// A take of this length or shorter counts as nothing captured.
    static constexpr double MIN_TAKE_SECONDS = 0.05;
    static constexpr const char* MIC_PERMISSION = "android.permission.RECORD_AUDIO";
    static constexpr const char* FALLBACK_MENU_PATH = scene_paths::TITLE_SCREEN;
    static constexpr double PLAYBACK_VOLUME_DB = -1.0;
    static constexpr double ECHO1_DELAY = 0.16;
    static constexpr double ECHO1_VOLUME_DB = -11.0;
    static constexpr double ECHO2_DELAY = 0.32;
    static constexpr double ECHO2_VOLUME_DB = -17.0;

    FunDictaphoneGame();
    ~FunDictaphoneGame() override;

    FunDictaphoneSettings settings;
    bool set_value(const std::string& key, const engine::Variant& value) override;

    /// Replaces the system facts (before the screen enters the tree).
    void set_platform(std::shared_ptr<RecorderPlatform> platform);
    /// Replaces the capture stream (a fed one in tests); not during a capture.
    void set_microphone(std::shared_ptr<engine::AudioStreamMicrophone> microphone);

    // --- Buttons and keys ------------------------------------------------------------------
    void on_record_toggled(bool pressed);
    void start_recording();
    /// Ends a capture, keeping its take or not.
    void finish_recording(bool keep);
    /// The capture clock, once per frame.
    void update_recording();
    void play_last_recording();
    void stop_all_audio();
    void clear_recording();
    /// Stops the replay and both echo copies, and drops the copies still waiting.
    void stop_playback();
    void on_effect_pressed(const std::string& id);
    void on_note_down(const std::string& id);
    void on_note_up(const std::string& id);
    void return_menu();

    // --- Screen ----------------------------------------------------------------------------
    void layout_ui();
    void layout_keyboard();
    void update_action_buttons();
    void update_effect_buttons();
    void set_status(const std::string& text);
    void set_duration_text(const std::string& text);
    void update_duration_label(double seconds);
    /// A number of seconds as the duration line shows it ("3.4 s").
    static std::string duration_text(double seconds);
    void set_key_highlight(const std::string& id, const std::string& state);
    void clear_key_highlights();
    std::string effect_name(const std::string& id) const;
    /// The replay pitch factor of the current effect.
    double playback_pitch_scale() const;
    std::string loc(const std::string& key, const std::string& fallback) const;

    // --- State -----------------------------------------------------------------------------
    const std::string& active_effect_id() const { return active_effect_id_; }
    bool is_recording() const { return recording_; }
    bool has_take() const { return take_ != nullptr; }
    /// Length of the take in seconds; 0 without one.
    double take_seconds() const;
    bool playback_is_active() const;
    bool permission_requested() const { return permission_requested_; }
    std::string status_text() const;
    std::string duration_line() const;
    /// The key's highlight state ("" plain).
    std::string key_state(const std::string& id) const;
    const ToyLayout& layout() const { return layout_; }
    MelodyMemoryGame& memory() { return *memory_; }
    PianoSoundEngine& piano() { return piano_; }
    /// 0: the replay, 1 and 2: the echo copies.
    engine::AudioStreamPlayer* playback_player(int index) const;
    engine::AudioStreamPlayer* microphone_player() const { return mic_player_.get(); }
    std::shared_ptr<engine::AudioEffectRecord> record_effect() const { return record_effect_; }
    /// A key by note id; null when it has none.
    engine::Button* key_button(const std::string& id) const;

  protected:
    void _ready() override;
    void _process(double delta) override;
    void _exit_tree() override;

  private:
    struct Key {
        std::string id;
        bool black = false;
        double frequency = 440.0;
        int after = -1;
        std::string state;
        engine::WeakRef<engine::Button> button;
    };

    template <class T>
    T* ensure_node(const char* name, engine::Node* parent);
    void build_ui();
    void build_keyboard();
    void configure_action_button(engine::Button* b, const char* action);
    void style_key(Key& key);
    void apply_localized_texts();
    void on_locale_changed();
    void connect_once(engine::Button* b, const char* what);
    bool microphone_permission_granted() const;
    void request_microphone_permission();
    void schedule_echo(int player, double delay, double volume_db, double pitch);
    void stop_memory_and_preview();
    void set_record_pressed(bool pressed);
    engine::Vector2 view_size() const;
    /// Height the controls panel needs to show every row at `width`.
    double controls_needed_height(double width) const;
    void arrange_header(bool stacked);
    void arrange_rows(bool phone);
    int effect_columns_for(double width) const;
    template <class T>
    T* node(const char* name) const;

    MelodyMemoryHost make_host();

    PianoSoundEngine piano_;
    std::unique_ptr<MelodyMemoryGame> memory_;
    engine::Random rng_;
    std::shared_ptr<RecorderPlatform> platform_;
    std::shared_ptr<engine::AudioStreamMicrophone> microphone_;
    std::shared_ptr<engine::AudioEffectRecord> record_effect_;
    std::unique_ptr<engine::AudioStreamPlayer> mic_player_;
    std::unique_ptr<engine::AudioStreamPlayer> playback_[3];
    std::shared_ptr<engine::AudioStreamSample> take_;
    /// One run per replay: Stop, Clear, REC, a game, a preview or leaving drop waiting echoes.
    engine::RunCounter replay_runs_;
    std::string active_effect_id_ = "none";
    bool recording_ = false;
    uint64_t recording_started_msec_ = 0;
    bool permission_requested_ = false;
    std::vector<Key> keys_;
    std::map<std::string, engine::WeakRef<engine::Button>> effect_buttons_;
    std::map<std::string, engine::WeakRef<engine::Button>> action_buttons_;
    ToyLayout layout_;
    double key_label_top_ = 4.0;
    bool black_labels_ = true;
};

}  // namespace pelko::fun_dictaphone
