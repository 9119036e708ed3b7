/*
 * Runs a toy that joins a piano keyboard, a melody memory game and a microphone recorder with
 * playback effects. _ready() adopts or creates the named nodes, connects them and lays them out;
 * _process() then feeds the synth, advances the memory game and watches the recording time.
 * Buttons act on memory_ or on the recorder, and update_action_buttons() derives from the state of
 * both what may be pressed. The recorder keeps a single take, played by playback_[0] and repeated
 * by the two other players for the echo. Recording and replaying first stop the memory game and
 * its preview.
 */
#include "game/minigames/fun_dictaphone/fun_dictaphone_game.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/audio/audio_effect_record.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream_microphone.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/audio/audio_stream_sample.h"
#include "engine/core/clock.h"
#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/gui/theme.h"
#include "engine/gui/viewport.h"
#include "engine/platform/os.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sequence.h"
#include "game/core/loc_text.h"
#include "game/core/music_manager.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"
#include "game/minigames/fun_dictaphone/piano_notes.h"
#include "game/ui/ui_style.h"

namespace pelko::fun_dictaphone {

using engine::Color;
using engine::Vector2;

namespace {

// With both switches off, the sections and keys stay where the scene put them; arrange_header()
// and arrange_rows() still run on each layout.
const engine::FieldTable<FunDictaphoneSettings> TOY_SWITCHES{
    "FunDictaphoneGame",
    {
        {"auto_layout_sections", &FunDictaphoneSettings::auto_layout_sections},
        {"auto_layout_keyboard", &FunDictaphoneSettings::auto_layout_keyboard},
    }};

// One row ties a button together: node is the name looked up in the scene, while action is both
// the key in action_buttons_ and the string compared in connect_once(). Changing an action name
// therefore means changing it in those comparisons and in update_action_buttons() too.
struct ActionButton {
    const char* node;
    const char* action;
    const char* symbol;
    const char* tooltip_key;
    const char* tooltip;
    Color color;
    double min_width;  // 0: fills its row
    int font_size;
};

const ActionButton ACTIONS[] = {
    {"MenuButton", "menu", "←", "common.menu", "Menu", {0.98, 0.74, 0.3, 1}, 72, 30},
    {"RecordButton", "record", "●", "dictaphone.record", "REC", {0.96, 0.22, 0.2, 1}, 68, 30},
    {"GameButton", "game", "♪", "dictaphone.game", "Jeu", {0.95, 0.8, 0.28, 1}, 68, 30},
    {"ReplayButton", "replay", "↺", "dictaphone.replay", "Rejouer", {0.5, 0.78, 0.93, 1}, 0, 30},
    {"StopButton", "stop", "■", "audio.stop", "Stop", {0.89, 0.64, 0.43, 1}, 0, 28},
    {"OtherMelodyButton",
     "other",
     "⇄",
     "dictaphone.other_melody",
     "Une autre",
     {0.84, 0.72, 0.96, 1},
     0,
     30},
    {"PlayMelodyButton",
     "play_melody",
     "▶",
     "dictaphone.play_melody",
     "Joue-la",
     {0.48, 0.78, 0.66, 1},
     0,
     30},
    {"LearnMelodyButton",
     "learn_melody",
     "?",
     "dictaphone.learn_melody",
     "Apprends-moi",
     {0.76, 0.88, 0.45, 1},
     0,
     30},
    {"ClearButton", "clear", "×", "common.clear", "Effacer", {0.82, 0.7, 0.54, 1}, 0, 30},
};

// Gives nullptr for an unknown action. build_ui() uses the result without a test for record, game,
// replay and stop, so these four rows must stay in the table.
const ActionButton* action_row(const std::string& action) {
    for (const ActionButton& a : ACTIONS)
        if (action == a.action) return &a;
    return nullptr;
}

struct KeyLook {
    Color normal, pressed, hover, border, text;
};

// The state is tested before the colour of the key, so a highlighted black key gets the same
// colours as a highlighted white one. An empty or unknown state falls through to the plain looks.
KeyLook key_look(const std::string& state, bool black) {
    if (state == "demo")
        return {{1.0, 0.78, 0.26, 1},
                {0.98, 0.62, 0.18, 1},
                {1.0, 0.78, 0.26, 1},
                {0.44, 0.22, 0.06, 1},
                {0.13, 0.08, 0.04, 1}};
    if (state == "success")
        return {{0.6, 0.86, 0.42, 1},
                {0.46, 0.76, 0.32, 1},
                {0.6, 0.86, 0.42, 1},
                {0.16, 0.34, 0.13, 1},
                {0.08, 0.16, 0.06, 1}};
    if (state == "miss")
        return {{0.96, 0.22, 0.18, 1},
                {0.78, 0.1, 0.08, 1},
                {0.96, 0.22, 0.18, 1},
                {0.34, 0.05, 0.04, 1},
                {1.0, 0.96, 0.9, 1}};
    if (black)
        return {{0.05, 0.045, 0.04, 1},
                {0.88, 0.18, 0.18, 1},
                {0.12, 0.1, 0.08, 1},
                {0.02, 0.018, 0.014, 1},
                {0.96, 0.94, 0.88, 1}};
    return {{1.0, 0.985, 0.94, 1},
            {1.0, 0.76, 0.25, 1},
            {1.0, 0.96, 0.84, 1},
            {0.42, 0.32, 0.2, 1},
            {0.16, 0.11, 0.06, 1}};
}

// Must name the same states as key_look(). A state added there but not here would be stored as
// empty by set_key_highlight() and never show.
bool is_highlight(const std::string& state) {
    return state == "demo" || state == "success" || state == "miss";
}

std::shared_ptr<engine::StyleBoxFlat> box(const Color& fill, const Color& border, double width,
                                          double radius, double shadow, double shadow_y) {
    auto b = ui::flat_box(fill, border, width, radius, 6.0);
    b->shadow_size = shadow;
    b->shadow_offset = {0.0, shadow_y};
    b->shadow_color = Color(0.25, 0.15, 0.05, 0.25);
    return b;
}

void style_toy_button(engine::Button& b, const Color& base, int font_size, bool selected) {
    // The border is a darker shade of the button's own colour: a base of (0.98, 0.74, 0.3) gives
    // about (0.44, 0.30, 0.11). A selected button has a border of 3 instead of 1 and a shadow of 1
    // instead of 3, so it looks pushed in.
    const Color dark(base.r * 0.45, base.g * 0.4, base.b * 0.35, 1.0);
    auto normal =
        box(base, dark, selected ? 3.0 : 1.0, 8.0, selected ? 1.0 : 3.0, selected ? 1.0 : 2.0);
    auto hover = box(base.lightened(0.12), dark, selected ? 3.0 : 1.0, 8.0, selected ? 1.0 : 3.0,
                     selected ? 1.0 : 2.0);
    auto pressed = box(base.darkened(0.1), dark, 3.0, 8.0, 1.0, 1.0);
    auto disabled = box(Color(0.78, 0.76, 0.7, 1), Color(0.6, 0.58, 0.54, 1), 1.0, 8.0, 0.0, 0.0);
    b.add_theme_stylebox_override("normal", normal);
    b.add_theme_stylebox_override("hover", hover);
    b.add_theme_stylebox_override("pressed", pressed);
    b.add_theme_stylebox_override("disabled", disabled);
    for (const char* name : {"font_color", "font_hover_color", "font_pressed_color"})
        b.add_theme_color_override(name, ui::INK);
    b.add_theme_color_override("font_disabled_color", Color(0.52, 0.5, 0.47, 1));
    b.add_theme_font_size_override("font_size", font_size);
    b.set_focus_mode_none();
    b.set_default_cursor_shape(engine::CursorShape::PointingHand);
}

void style_panel(engine::Control& panel) {
    auto b = box(Color(1.0, 0.97, 0.9, 1.0), Color(0.62, 0.47, 0.3, 1), 2.0, 8.0, 5.0, 2.0);
    panel.add_theme_stylebox_override("panel", b);
}

void place(engine::Control* c, double x, double y, double w, double h) {
    if (!c) return;
    // The anchors are set first so that position and size count from the parent's top left corner.
    // Sizes below 1 are raised to 1, and a null control is skipped, which lets callers pass the
    // result of node() directly.
    c->set_anchors_preset(engine::LayoutPreset::TopLeft);
    c->set_position(Vector2(x, y));
    c->set_size(Vector2(std::max(1.0, w), std::max(1.0, h)));
}

void raise_min(engine::Control* c, double w, double h) {
    if (!c) return;
    // Only ever raises the minimum, so a larger one given by the scene survives. Lowering it needs
    // a direct call, as in arrange_rows().
    const Vector2 m = c->get_custom_minimum_size();
    c->set_custom_minimum_size(Vector2(std::max(m.x, w), std::max(m.y, h)));
}

}  // namespace

// --- System facts ------------------------------------------------------------------------

std::string RecorderPlatform::system_name() const {
    return engine::OS::get_name();
}

std::optional<std::vector<std::string>> RecorderPlatform::granted_permissions() const {
    return engine::OS::get_granted_permissions();
}

bool RecorderPlatform::request_permission(const std::string& name) {
    return engine::OS::request_permission(name);
}

const std::vector<ToyEffect>& toy_effects() {
    // Built on the first call and kept for the rest of the program, so references to the rows stay
    // valid. The ids are also compared as plain strings in playback_pitch_scale() and in the echo
    // code.
    static const std::vector<ToyEffect> effects = {
        {"none",
         "dictaphone.effect.none",
         "Simple",
         {0.88, 0.94, 0.84, 1},
         "○",
         "EffectSimpleButton"},
        {"high", "dictaphone.effect.high", "Aigu", {0.98, 0.78, 0.34, 1}, "↑", "EffectHighButton"},
        {"low", "dictaphone.effect.low", "Grave", {0.64, 0.8, 0.96, 1}, "↓", "EffectLowButton"},
        {"echo", "dictaphone.effect.echo", "Écho", {0.66, 0.86, 0.62, 1}, "≋", "EffectEchoButton"},
        {"robot",
         "dictaphone.effect.robot",
         "Robot",
         {0.86, 0.7, 0.96, 1},
         "▣",
         "EffectRobotButton"},
    };
    return effects;
}

// --- Life ----------------------------------------------------------------------------------

FunDictaphoneGame::FunDictaphoneGame()
    : platform_(std::make_shared<RecorderPlatform>()),
      microphone_(std::make_shared<engine::AudioStreamMicrophone>()) {
    // The host callbacks capture this object, which owns memory_. The memory game gets a pointer
    // to rng_ and not a number, since _ready() seeds that same object only later.
    memory_ = std::make_unique<MelodyMemoryGame>(make_host());
    memory_->set_rng(&rng_);
}

FunDictaphoneGame::~FunDictaphoneGame() {
    // A recording effect outlives the screen on its bus; it must never be left recording.
    if (record_effect_ && recording_) record_effect_->set_recording_active(false);
}

bool FunDictaphoneGame::set_value(const std::string& key, const engine::Variant& value) {
    if (TOY_SWITCHES.apply(settings, key, value)) return true;
    return engine::Control::set_value(key, value);
}

void FunDictaphoneGame::set_platform(std::shared_ptr<RecorderPlatform> platform) {
    // A null platform is ignored because microphone_permission_granted() uses platform_ without
    // testing it.
    if (platform) platform_ = std::move(platform);
}

void FunDictaphoneGame::set_microphone(std::shared_ptr<engine::AudioStreamMicrophone> microphone) {
    // Swapping the stream during a recording would cut the take, so the call is ignored then.
    // Before _ready() there is no player yet, and _ready() picks up the stored microphone itself.
    if (!microphone || recording_) return;
    microphone_ = std::move(microphone);
    if (mic_player_) mic_player_->set_stream(microphone_);
}

MelodyMemoryHost FunDictaphoneGame::make_host() {
    MelodyMemoryHost h;
    h.start_note_sound = [this](const std::string& id, double f, double v) {
        piano_.start_note_sound(id, f, v);
    };
    h.release_note_sound = [this](const std::string& id) { piano_.release_note_sound(id); };
    h.stop_note_samples = [this] { piano_.stop_note_samples(); };
    h.clear_voices = [this] { piano_.synth().clear_voices(); };
    h.set_status = [this](const std::string& s) { set_status(s); };
    h.set_duration_text = [this](const std::string& s) { set_duration_text(s); };
    h.set_duration_seconds = [this](double s) { update_duration_label(s); };
    h.update_action_buttons = [this] { update_action_buttons(); };
    h.set_key_highlight = [this](const std::string& id, const std::string& state) {
        set_key_highlight(id, state);
    };
    h.clear_key_highlights = [this] { clear_key_highlights(); };
    // Showing or hiding the measure line changes the height left for the keys, so the keyboard is
    // laid out again each time.
    h.set_measure = [this](bool shown, const std::string& text) {
        if (auto* m = node<engine::RichTextLabel>("MemoryMeasureLabel")) {
            m->set_visible(shown);
            m->set_text(text);
        }
        layout_keyboard();
    };
    // Drops a recording in progress without keeping it. When nothing is being recorded,
    // finish_recording() returns at once, so the memory game may call this at any time.
    h.discard_recording = [this] { finish_recording(false); };
    h.stop_playback = [this] { stop_playback(); };
    h.loc_text = [this](const std::string& k, const std::string& f) { return loc(k, f); };
    h.is_in_tree = [this] { return is_inside_tree(); };
    return h;
}

void FunDictaphoneGame::_ready() {
    // Clock and object address are mixed, so two screens made at the same clock tick still get
    // different seeds.
    rng_.set_seed(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                  uint64_t(reinterpret_cast<uintptr_t>(this)));
    set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    if (auto* music = service<MusicManager>(MusicManager::SERVICE_NAME)) music->stop_music();

    // The audio graph is prepared before the bus is looked up by name. A negative index leaves
    // record_effect_ null, and start_recording() then reports the recorder as unavailable.
    piano_.ensure_audio_graph();
    const int record_bus = engine::AudioServer::get_bus_index(PianoSoundEngine::RECORD_BUS_NAME);
    record_effect_ = record_bus >= 0 ? PianoSoundEngine::ensure_record_effect(record_bus) : nullptr;
    mic_player_ = std::make_unique<engine::AudioStreamPlayer>();
    mic_player_->set_stream(microphone_);
    mic_player_->set_bus(PianoSoundEngine::RECORD_BUS_NAME);
    // Player 0 plays the take itself, players 1 and 2 its first and second echo. A player that
    // ends by itself calls no method of this screen, so the finished signal is what refreshes the
    // Stop button.
    for (int i = 0; i < 3; ++i) {
        playback_[i] = std::make_unique<engine::AudioStreamPlayer>();
        playback_[i]->set_bus(PianoSoundEngine::PLAYBACK_BUS_NAME);
        playback_[i]->set_volume_db(i == 0 ? PLAYBACK_VOLUME_DB
                                           : (i == 1 ? ECHO1_VOLUME_DB : ECHO2_VOLUME_DB));
        playback_[i]->finished.connect(this, [this] { update_action_buttons(); });
    }

    // build_ui() must come first: the texts, the layout and the button states find their nodes by
    // name or through the maps it fills. The connection tests below keep the handlers from being
    // attached twice should _ready() run again.
    build_ui();
    memory_->validate();
    if (PelkoLocalization* l = localization_service(get_tree());
        l && !l->locale_changed.is_connected_to(this))
        l->locale_changed.connect(this, [this](const std::string&) { on_locale_changed(); });
    if (engine::Viewport* vp = get_viewport(); vp && !vp->size_changed.is_connected_to(this))
        vp->size_changed.connect(this, [this] { layout_ui(); });
    apply_localized_texts();
    layout_ui();
    set_status(loc("dictaphone.status.ready", "Prêt à jouer"));
    update_action_buttons();
}

void FunDictaphoneGame::_process(double delta) {
    piano_.fill_synth_buffer(delta);
    memory_->advance(delta);
    update_recording();
}

void FunDictaphoneGame::_exit_tree() {
    // A recording in progress is dropped, not kept. The preview is stopped before piano_ shuts
    // down, because the callbacks given to the memory game still reach into piano_.
    finish_recording(false);
    memory_->stop_melody_preview();
    stop_playback();
    piano_.shut_down();
    if (mic_player_) mic_player_->stop();
}

// --- Nodes -------------------------------------------------------------------------------

template <class T>
T* FunDictaphoneGame::node(const char* name) const {
    // Gives nullptr both for a missing node and for one of another type, so callers test the
    // pointer before use. The search goes by name over this screen's descendants, which is why the
    // names must be unique there.
    return dynamic_cast<T*>(find_child(name));
}

// Lets a scene supply some of the nodes and creates the rest. A node of the right type is taken
// wherever it sits in the tree; the parent matters only for a new node, and null then means the
// screen itself.
template <class T>
T* FunDictaphoneGame::ensure_node(const char* name, engine::Node* parent) {
    engine::Node* found = find_child(name);
    if (auto* typed = dynamic_cast<T*>(found)) return typed;
    if (found) {
        // Renamed out of the way, so that every later look-up finds the new node.
        engine::log_warning(std::string("FunDictaphoneGame: noeud de mauvais type remplace: ") +
                            name);
        found->set_name(std::string(name) + "Ignored");
    }
    T* made = (parent ? parent : this)->template add_new_child<T>();
    made->set_name(name);
    return made;
}

void FunDictaphoneGame::connect_once(engine::Button* b, const char* what) {
    // The mark is stored on the button itself, so configuring the same button twice doesn't make
    // one press act twice.
    if (!b || b->get_meta("toy_connected").as_bool(false)) return;
    b->set_meta("toy_connected", true);
    const std::string action = what;
    // Record is the one action that needs both directions: going down starts a recording and
    // coming up ends it. The others act on a plain press.
    if (action == "record") {
        b->toggled.connect(this, [this](bool on) { on_record_toggled(on); });
        return;
    }
    b->pressed.connect(this, [this, action] {
        if (action == "menu") return_menu();
        if (action == "game") memory_->on_game_pressed();
        if (action == "replay") play_last_recording();
        if (action == "stop") stop_all_audio();
        if (action == "other") memory_->on_other_melody_pressed();
        if (action == "play_melody") memory_->on_play_melody_pressed();
        if (action == "learn_melody") memory_->on_learn_melody_pressed();
        if (action == "clear") clear_recording();
    });
}

void FunDictaphoneGame::configure_action_button(engine::Button* b, const char* action) {
    const ActionButton* row = action_row(action);
    // A missing button or an unknown action leaves everything as it is. Registering in
    // action_buttons_ below is what lets update_action_buttons(), the layout and the translated
    // tooltips reach the button later.
    if (!b || !row) return;
    if (std::string(action) == "record") b->set_toggle_mode(true);
    b->set_text(row->symbol);
    b->set_text_alignment(engine::HAlign::Center);
    raise_min(b, row->min_width, 54);
    if (row->min_width <= 0) b->set_h_size_flags(engine::SizeExpandFill);
    style_toy_button(*b, row->color, row->font_size, false);
    action_buttons_[action] = b;
    connect_once(b, action);
}

void FunDictaphoneGame::build_ui() {
    // Parents are made before their children, since each new node is handed its parent. Existing
    // nodes are reused throughout, so this can run over a scene that already holds part of the
    // screen.
    auto* background = ensure_node<engine::ColorRect>("Background", this);
    background->set_color(Color(0.8, 0.91, 0.98, 1));
    background->set_mouse_filter(engine::MouseFilter::Ignore);
    if (auto* picture = ensure_node<engine::TextureRect>("BackgroundImage", this))
        picture->set_mouse_filter(engine::MouseFilter::Ignore);
    auto* floor = ensure_node<engine::ColorRect>("FloorBand", this);
    floor->set_color(Color(0.55, 0.76, 0.4, 0.45));
    floor->set_mouse_filter(engine::MouseFilter::Ignore);
    for (const char* name : {"LeftIllustration", "RightIllustration"}) {
        auto* pic = ensure_node<engine::TextureRect>(name, this);
        pic->set_mouse_filter(engine::MouseFilter::Ignore);
    }

    auto* header = ensure_node<engine::PanelContainer>("HeaderPanel", this);
    style_panel(*header);
    auto* header_margin = ensure_node<engine::MarginContainer>("HeaderMargin", header);
    header_margin->add_theme_constant_override("margin_left", 14);
    header_margin->add_theme_constant_override("margin_top", 10);
    header_margin->add_theme_constant_override("margin_right", 14);
    header_margin->add_theme_constant_override("margin_bottom", 10);
    auto* header_row = ensure_node<engine::HBoxContainer>("HeaderRow", header_margin);
    header_row->add_theme_constant_override("separation", 12);
    configure_action_button(ensure_node<engine::Button>("MenuButton", header_row), "menu");
    auto* title = ensure_node<engine::Label>("TitleLabel", header_row);
    title->add_theme_font_size_override("font_size", 30);
    title->add_theme_color_override("font_color", ui::INK);
    title->set_horizontal_alignment(engine::HAlign::Center);
    title->set_vertical_alignment(engine::VAlign::Center);
    title->set_h_size_flags(engine::SizeExpandFill);
    auto* status = ensure_node<engine::Label>("StatusLabel", header_row);
    status->add_theme_font_size_override("font_size", 17);
    status->add_theme_color_override("font_color", ui::SOFT_INK);
    status->set_horizontal_alignment(engine::HAlign::Right);
    status->set_vertical_alignment(engine::VAlign::Center);
    status->set_autowrap_mode(engine::TextWrap::Word);
    raise_min(status, 220, 42);
    // A narrow header stacks the title over the status line; both stay in sight.
    auto* stack = ensure_node<engine::VBoxContainer>("HeaderText", header_row);
    stack->add_theme_constant_override("separation", 0);
    stack->set_h_size_flags(engine::SizeExpandFill);
    stack->set_v_size_flags(engine::SizeShrinkCenter);
    stack->set_visible(false);

    auto* keyboard = ensure_node<engine::Panel>("KeyboardPanel", this);
    style_panel(*keyboard);
    auto* area = ensure_node<engine::Control>("KeyboardArea", keyboard);
    area->set_clip_contents(true);
    auto* measure = ensure_node<engine::RichTextLabel>("MemoryMeasureLabel", keyboard);
    measure->set_fit_content(false);
    measure->set_mouse_filter(engine::MouseFilter::Ignore);
    measure->set_custom_minimum_size(Vector2(1, 54));
    measure->add_theme_font_size_override("normal_font_size", 20);
    measure->add_theme_font_size_override("bold_font_size", 20);
    measure->add_theme_color_override("default_color", ui::INK);
    measure->set_visible(false);
    build_keyboard();

    auto* controls = ensure_node<engine::PanelContainer>("ControlsPanel", this);
    style_panel(*controls);
    auto* controls_margin = ensure_node<engine::MarginContainer>("ControlsMargin", controls);
    controls_margin->add_theme_constant_override("margin_left", 16);
    controls_margin->add_theme_constant_override("margin_top", 14);
    controls_margin->add_theme_constant_override("margin_right", 16);
    controls_margin->add_theme_constant_override("margin_bottom", 14);
    // Should the rows ever need more height than the keys can give up, they scroll.
    auto* scroll = ensure_node<engine::ScrollContainer>("ControlsScroll", controls_margin);
    scroll->set_horizontal_scroll_mode(engine::ScrollMode::Disabled);
    auto* root = ensure_node<engine::VBoxContainer>("ControlsRoot", scroll);
    root->add_theme_constant_override("separation", 12);
    root->set_h_size_flags(engine::SizeExpandFill);
    root->set_v_size_flags(engine::SizeExpandFill);
    auto* actions = ensure_node<engine::HBoxContainer>("ActionRow", root);
    actions->add_theme_constant_override("separation", 10);
    // The order of this list is the order of newly made buttons in the row. "other" is configured
    // apart because arrange_rows() moves it between two parents.
    for (const char* a : {"record", "game", "replay", "stop"})
        configure_action_button(ensure_node<engine::Button>(action_row(a)->node, actions), a);
    configure_action_button(ensure_node<engine::Button>("OtherMelodyButton", root), "other");
    auto* melody_row = ensure_node<engine::HBoxContainer>("MelodyRow", root);
    melody_row->add_theme_constant_override("separation", 10);
    configure_action_button(ensure_node<engine::Button>("PlayMelodyButton", melody_row),
                            "play_melody");
    configure_action_button(ensure_node<engine::Button>("LearnMelodyButton", melody_row),
                            "learn_melody");
    auto* duration = ensure_node<engine::Label>("DurationLabel", root);
    duration->add_theme_font_size_override("font_size", 20);
    duration->add_theme_color_override("font_color", ui::INK);
    duration->set_horizontal_alignment(engine::HAlign::Center);
    // A text already set in the scene is left alone; otherwise the label starts at "0.0 s".
    if (duration->get_text().empty()) duration->set_text(duration_text(0.0));
    auto* sign = ensure_node<engine::Label>("EffectsTitleLabel", root);
    sign->set_text("✦");
    sign->add_theme_font_size_override("font_size", 24);
    sign->add_theme_color_override("font_color", ui::INK);
    sign->set_horizontal_alignment(engine::HAlign::Center);
    auto* grid = ensure_node<engine::GridContainer>("EffectsGrid", root);
    grid->set_columns(3);
    grid->add_theme_constant_override("h_separation", 8);
    grid->add_theme_constant_override("v_separation", 8);
    for (const ToyEffect& e : toy_effects()) {
        auto* b = ensure_node<engine::Button>(e.node, grid);
        b->set_toggle_mode(true);
        b->set_meta("effect_id", std::string(e.id));
        b->set_meta("label_key", std::string(e.label_key));
        b->set_meta("label_fallback", std::string(e.label));
        b->set_meta("base_color", e.color);
        b->set_h_size_flags(engine::SizeExpandFill);
        raise_min(b, 0, 54);
        effect_buttons_[e.id] = b;
        // The same mark as in connect_once(), tested here because effect buttons don't go through
        // it. The handler captures its own copy of the id.
        if (!b->get_meta("toy_connected").as_bool(false)) {
            b->set_meta("toy_connected", true);
            const std::string id = e.id;
            b->pressed.connect(this, [this, id] { on_effect_pressed(id); });
        }
    }
    configure_action_button(ensure_node<engine::Button>("ClearButton", root), "clear");
    update_effect_buttons();
}

void FunDictaphoneGame::build_keyboard() {
    keys_.clear();
    auto* area = node<engine::Control>("KeyboardArea");
    // White keys go in before black ones. layout_keyboard() counts the white keys in this order to
    // find their x positions, so a different order in white_notes() would move them.
    std::vector<const PianoNote*> rows;
    for (const PianoNote& n : white_notes()) rows.push_back(&n);
    for (const PianoNote& n : black_notes()) rows.push_back(&n);
    for (const PianoNote* n : rows) {
        const std::string name = "Key_" + n->id;
        auto* b = ensure_node<engine::Button>(name.c_str(), area);
        Key key;
        key.id = n->id;
        // A black key is recognised by its after value, the index from 0 of the white key on its
        // left; a negative value means a white key.
        key.black = n->after >= 0;
        key.after = n->after;
        key.frequency = n->frequency;
        key.button = b;
        b->set_text(n->label);
        b->set_focus_mode_none();
        b->set_clip_contents(false);
        b->set_default_cursor_shape(engine::CursorShape::PointingHand);
        b->set_action_mode(engine::ButtonAction::Press);
        style_key(key);
        keys_.push_back(key);
        // Down and up are connected separately so that a note can sound for as long as the key is
        // held.
        if (!b->get_meta("toy_connected").as_bool(false)) {
            b->set_meta("toy_connected", true);
            const std::string id = n->id;
            b->button_down.connect(this, [this, id] { on_note_down(id); });
            b->button_up.connect(this, [this, id] { on_note_up(id); });
        }
    }
}

void FunDictaphoneGame::style_key(Key& key) {
    engine::Button* b = key.button.get();
    if (!b) return;
    // The boxes are built anew on every call from the key's state and from key_label_top_, so a
    // change to either shows only after style_key() runs again.
    const KeyLook look = key_look(key.state, key.black);
    const bool lit = is_highlight(key.state);
    const double radius = key.black ? 6.0 : 8.0;
    const double border = lit ? 4.0 : 2.0;
    auto normal = ui::flat_box(look.normal, look.border, border, radius, 4.0);
    // White labels sit low, below the black keys; black labels where the finger lands.
    normal->content_margin_top = key.black ? 4.0 : key_label_top_;
    // Hover and pressed are copied from the finished normal box. The top margin has to be set
    // before this, or the label would jump when the look changes.
    auto hover = std::make_shared<engine::StyleBoxFlat>(*normal);
    // A lit key keeps its highlight colour under the pointer; with the plain hover colour the demo
    // or the result would seem to vanish.
    hover->bg_color = lit ? look.normal : look.hover;
    auto pressed = std::make_shared<engine::StyleBoxFlat>(*normal);
    pressed->bg_color = look.pressed;
    pressed->set_border_width_all(4.0);
    b->add_theme_stylebox_override("normal", normal);
    b->add_theme_stylebox_override("hover", hover);
    b->add_theme_stylebox_override("pressed", pressed);
    for (const char* name : {"font_color", "font_hover_color", "font_pressed_color"})
        b->add_theme_color_override(name, look.text);
    b->add_theme_font_size_override("font_size", key.black ? 16 : 20);
}

// --- Layout --------------------------------------------------------------------------------

void FunDictaphoneGame::arrange_header(bool stacked) {
    auto* row = node<engine::Control>("HeaderRow");
    auto* stack = node<engine::Control>("HeaderText");
    auto* title = node<engine::Label>("TitleLabel");
    auto* status = node<engine::Label>("StatusLabel");
    if (!row || !stack || !title || !status) return;
    // Title and status are moved between the row and the stack instead of existing twice, so
    // set_status() finds the same label in both layouts. They change parents only when needed, as
    // this runs on every resize.
    engine::Node* home = stacked ? static_cast<engine::Node*>(stack) : row;
    for (engine::Label* l : {title, status}) {
        if (l->get_parent() != home) l->reparent(home);
        l->set_visible(true);
    }
    // The indices count from the menu button at 0. Stacked, the row holds the menu button and then
    // the stack; otherwise it holds menu button, title and status, with the hidden stack behind
    // them.
    if (stacked) {
        home->move_child(title, 0);
        home->move_child(status, 1);
        row->move_child(stack, 1);
    } else {
        row->move_child(title, 1);
        row->move_child(status, 2);
    }
    stack->set_visible(stacked);
    title->add_theme_font_size_override("font_size", stacked ? 22 : 30);
    title->set_horizontal_alignment(stacked ? engine::HAlign::Left : engine::HAlign::Center);
    status->set_horizontal_alignment(stacked ? engine::HAlign::Left : engine::HAlign::Right);
    // Replaces the 220 by 42 minimum from build_ui(), which would be too wide for a stacked
    // header. Going back to the wide header restores it.
    status->set_custom_minimum_size(Vector2(stacked ? 1.0 : 220.0, stacked ? 1.0 : 42.0));
    status->set_h_size_flags(stacked ? engine::SizeExpandFill : engine::SizeFill);
}

void FunDictaphoneGame::arrange_rows(bool phone) {
    auto* root = node<engine::Control>("ControlsRoot");
    auto* melody = node<engine::Control>("MelodyRow");
    auto* other = node<engine::Control>("OtherMelodyButton");
    if (!root || !melody || !other) return;
    // Upright on a phone the three melody buttons share one row; elsewhere "another one"
    // has a row of its own over the two it feeds.
    engine::Node* home = phone ? melody : root;
    if (other->get_parent() != home) other->reparent(home);
    // Index 0 puts the button before the other two melody buttons. Index 1 puts it right after
    // ActionRow, which has to be the first child of ControlsRoot for that.
    home->move_child(other, phone ? 0 : 1);
    if (auto* m = node<engine::MarginContainer>("ControlsMargin")) {
        const int side = phone ? 10 : 16, edge = phone ? 8 : 14;
        m->add_theme_constant_override("margin_left", side);
        m->add_theme_constant_override("margin_top", edge);
        m->add_theme_constant_override("margin_right", side);
        m->add_theme_constant_override("margin_bottom", edge);
    }
    root->add_theme_constant_override("separation", phone ? 6 : 12);
    if (auto* sign = node<engine::Control>("EffectsTitleLabel")) sign->set_visible(!phone);
    if (auto* grid = node<engine::Control>("EffectsGrid")) {
        grid->add_theme_constant_override("h_separation", phone ? 6 : 8);
        grid->add_theme_constant_override("v_separation", phone ? 6 : 8);
    }
    // Still a comfortable finger target, a little shorter.
    const double h = phone ? 48 : 54;
    // Sets the height outright, because raise_min() could never bring it down from 54 to 48 when
    // the view turns to phone size. The minimum width is kept, and the menu button is left out as
    // it belongs to the header.
    auto set_height = [h](engine::Control* b) {
        if (b) b->set_custom_minimum_size(Vector2(b->get_custom_minimum_size().x, h));
    };
    for (const auto& [action, b] : action_buttons_)
        if (action != "menu") set_height(b.get());
    for (const auto& [id, b] : effect_buttons_) set_height(b.get());
}

int FunDictaphoneGame::effect_columns_for(double width) const {
    // Reads layout_.phone, so layout_ui() must set that flag before it asks for columns or for the
    // height of the controls. Away from phone size, a width of 330 gives 3 columns and 329 gives
    // 2.
    return layout_.phone || width >= 330 ? 3 : 2;
}

double FunDictaphoneGame::controls_needed_height(double width) const {
    // Adds up the minimum height of the rows, the margins around them and the panel's own content
    // margins. The column count has to be set before measuring, since fewer columns mean more rows
    // of effect buttons. If a node is missing the result is 0, and layout_ui() then uses its own
    // lower limit.
    auto* root = node<engine::Control>("ControlsRoot");
    auto* panel = node<engine::Control>("ControlsPanel");
    if (!root || !panel) return 0.0;
    // The effect columns follow the width the panel is about to get.
    if (auto* grid = node<engine::GridContainer>("EffectsGrid"))
        grid->set_columns(effect_columns_for(width));
    double frame = 0.0;
    if (auto* m = node<engine::MarginContainer>("ControlsMargin"))
        frame = m->get_theme_constant("margin_top") + m->get_theme_constant("margin_bottom");
    if (auto st = panel->get_theme_stylebox("panel")) frame += st->content_margins().size().y;
    return root->get_combined_minimum_size().y + frame;
}

Vector2 FunDictaphoneGame::view_size() const {
    // Falls back from the visible area to the raw viewport size and then to 1280 by 800. A size
    // counts only if both sides are at least 1, so the layout never works with an empty view.
    if (engine::Viewport* vp = get_viewport()) {
        const engine::Rect2 r = vp->get_visible_rect();
        if (r.size.x >= 1 && r.size.y >= 1) return r.size;
        const Vector2 s = vp->get_size();
        if (s.x >= 1 && s.y >= 1) return s;
    }
    return Vector2(1280, 800);
}

void FunDictaphoneGame::layout_ui() {
    // Sorts the view into four cases. 390 x 844 is compact and phone, 768 x 1024 is compact only,
    // 740 x 360 is sideways and therefore not compact despite its width, and 1280 x 800 is the
    // normal view with keys and controls side by side.
    const Vector2 v = view_size();
    const double W = v.x, H = v.y;
    // A phone held sideways has no height for the rows over the keys: they stand side by
    // side, closer to the edges.
    const bool sideways = W > H && H < 480;
    layout_.compact = W < 820 && !sideways;
    layout_.phone = layout_.compact && W < 600;
    // Both calls change parents, margins and minimum heights, so they must run before
    // controls_needed_height() measures the rows. The header is stacked by width alone, whether
    // the view is upright or not.
    arrange_header(W < 600);
    arrange_rows(layout_.phone);
    if (auto* status = node<engine::Label>("StatusLabel"))
        // A tablet held upright is read from further away; a stacked line is the smaller one.
        status->add_theme_font_size_override("font_size",
                                             H >= 1000 && H > W ? 20 : (W < 600 ? 15 : 17));
    if (settings.auto_layout_sections) {
        place(node<engine::Control>("Background"), 0, 0, W, H);
        place(node<engine::Control>("BackgroundImage"), 0, 0, W, H);
        place(node<engine::Control>("FloorBand"), 0, H - 132, W, 132);
        place(node<engine::Control>("LeftIllustration"), 20, H - 186, 128, 128);
        place(node<engine::Control>("RightIllustration"), W - 148, H - 186, 128, 128);
        auto* header = node<engine::Control>("HeaderPanel");
        const double margin = sideways ? 8 : 16;
        place(header, 16, margin, W - 32, 74);
        // The header may need more than its 74 px; sideways every pixel under it counts.
        const double header_h = sideways && header ? std::max(74.0, header->get_size().y) : 74;
        // For a height of 800 the content starts at 16 + 74 + 14 = 104 and is 680 high, which
        // leaves 16 px at the bottom. Sideways at 390 it starts at 90 if the header keeps its 74
        // px and is 292 high, which leaves 8.
        const double top = margin + header_h + (sideways ? 8 : 14);
        const double content = sideways ? H - top - margin : std::max(260.0, H - 120);
        auto* controls = node<engine::Control>("ControlsPanel");
        auto* keyboard = node<engine::Control>("KeyboardPanel");
        if (layout_.compact) {
            // The controls take what their rows need, as far as the keys keep their least
            // area below (a 172 px panel); past that the rows scroll.
            const double least = std::min(250.0, content * 0.46);
            const double keys_least = 140.0 + 32.0;
            const double needed = std::max(least, controls_needed_height(W - 32));
            // Example for 390 x 844: content is 724, least is 250 and the upper limit is 724 - 12
            // - 172 = 540. Rows that need 430 get 430, and the keyboard gets 724 - 430 - 12 = 282.
            // Rows that need 600 get 540 and scroll.
            const double h = std::max(least, std::min(needed, content - 12 - keys_least));
            place(controls, 16, top, W - 32, h);
            place(keyboard, 16, top + h + 12, W - 32, content - h - 12);
        } else {
            // At a width of 1280, 30% would be 384, which is held to 380. The controls then start
            // at 884 and the keyboard ends at 16 + 852 = 868, so the gap and both outer margins
            // are 16 px.
            const double cw = sideways ? engine::clamp_safe(W * 0.43, 270.0, 380.0)
                                       : engine::clamp_safe(W * 0.3, 300.0, 380.0);
            place(controls, W - 16 - cw, top, cw, content);
            place(keyboard, 16, top, W - cw - 48, content);
        }
    }
    // Reads the size the panel really has, as the scene decides it when auto_layout_sections is
    // off. The column count set while measuring is replaced by this one.
    auto* controls = node<engine::Control>("ControlsPanel");
    layout_.effect_columns = effect_columns_for(controls ? controls->get_size().x : 0.0);
    if (auto* grid = node<engine::GridContainer>("EffectsGrid"))
        grid->set_columns(layout_.effect_columns);
    if (controls) layout_.controls = controls->get_rect();
    // Comes last because the keys are sized from the keyboard panel, which may just have been
    // moved.
    layout_keyboard();
}

void FunDictaphoneGame::layout_keyboard() {
    auto* panel = node<engine::Control>("KeyboardPanel");
    auto* area = node<engine::Control>("KeyboardArea");
    // The panel's rectangle is recorded even when the keys themselves aren't laid out here.
    if (panel) layout_.keyboard = panel->get_rect();
    if (!settings.auto_layout_keyboard || !panel || !area) return;
    const Vector2 p = panel->get_size();
    double measure_h = 0.0;
    if (auto* m = node<engine::RichTextLabel>("MemoryMeasureLabel"); m && m->is_visible()) {
        place(m, 16, 8, std::max(p.x - 32, 1.0), 52);
        // The measure line covers 8 to 60 px from the top of the panel. Adding 62 to the usual 16
        // starts the keys at 78, clear of the text.
        measure_h = 62.0;
    }
    const double aw = std::max(160.0, p.x - 32);
    const double ah = std::max(140.0, p.y - 32 - measure_h);
    place(area, 16, 16 + measure_h, aw, ah);
    const double w = aw / double(white_notes().size());
    // With keys 200 high the label margin is 112, close to the 116 where the black keys end.
    const double label_top = std::max(4.0, ah * 0.62 - 12.0);
    // A black key narrower than its label shows none rather than a jumble of letters.
    const bool black_labels = 0.58 * w >= 40.0;
    // Styling builds new boxes for every key, so it is repeated only if one of these two values
    // changed. White keys 70 wide make black ones 40.6 wide, which keep their labels; at 68 they
    // are 39.4 wide and lose them.
    if (label_top != key_label_top_ || black_labels != black_labels_) {
        key_label_top_ = label_top;
        black_labels_ = black_labels;
        for (Key& k : keys_) {
            style_key(k);
            if (engine::Button* b = k.button.get(); b && k.black)
                b->set_text(black_labels ? label_for_note_id(k.id) : "");
        }
    }
    int white = 0;
    for (Key& k : keys_) {
        engine::Button* b = k.button.get();
        if (!b) continue;
        if (!k.black) {
            // The extra pixel overlaps the next key, so fractional widths leave no gap between two
            // white keys.
            place(b, white * w, 0, w + 1, ah);
            ++white;
        }
    }
    for (Key& k : keys_) {
        engine::Button* b = k.button.get();
        if (!b || !k.black) continue;
        // Centres the key on the border between two white keys. With w = 70 and after = 0 the
        // border is at 70, and the key runs from 49.7 to 90.3.
        place(b, (k.after + 1) * w - 0.29 * w, 0, 0.58 * w, 0.58 * ah);
        // Moving it to the end of the child list puts it above the white keys, which would
        // otherwise cover it and take its presses.
        if (b->get_parent()) b->get_parent()->move_child(b, -1);
    }
}

// --- Looks and lines -----------------------------------------------------------------------

void FunDictaphoneGame::set_key_highlight(const std::string& id, const std::string& state) {
    for (Key& k : keys_) {
        if (k.id != id) continue;
        // A state that is_highlight() doesn't know clears the key, so passing an empty string is
        // the way to end one highlight.
        k.state = is_highlight(state) ? state : "";
        style_key(k);
    }
}

void FunDictaphoneGame::clear_key_highlights() {
    for (Key& k : keys_) {
        k.state.clear();
        style_key(k);
    }
}

std::string FunDictaphoneGame::key_state(const std::string& id) const {
    for (const Key& k : keys_)
        if (k.id == id) return k.state;
    return "";
}

engine::Button* FunDictaphoneGame::key_button(const std::string& id) const {
    for (const Key& k : keys_)
        if (k.id == id) return k.button.get();
    return nullptr;
}

void FunDictaphoneGame::set_status(const std::string& text) {
    if (auto* l = node<engine::Label>("StatusLabel")) l->set_text(text);
}

std::string FunDictaphoneGame::status_text() const {
    auto* l = node<engine::Label>("StatusLabel");
    return l ? l->get_text() : "";
}

std::string FunDictaphoneGame::duration_line() const {
    auto* l = node<engine::Label>("DurationLabel");
    return l ? l->get_text() : "";
}

std::string FunDictaphoneGame::duration_text(double seconds) {
    // Negative, infinite and NaN values all show as "0.0 s".
    const double s = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    char buf[32];
    // Tenths counted by hand: the decimal sign is a point whatever the C locale says.
    const long long tenths = (long long)std::floor(s * 10.0 + 0.5 - 1e-9);
    // Values are rounded to the nearest tenth, and the tiny amount subtracted above sends an exact
    // half down: 2.25 gives 22 tenths and "2.2 s", while 2.26 gives 23 and "2.3 s".
    std::snprintf(buf, sizeof buf, "%lld.%lld s", tenths / 10, tenths % 10);
    return buf;
}

void FunDictaphoneGame::set_duration_text(const std::string& text) {
    if (auto* l = node<engine::Label>("DurationLabel")) l->set_text(text);
}

void FunDictaphoneGame::update_duration_label(double seconds) {
    set_duration_text(duration_text(seconds));
}

std::string FunDictaphoneGame::loc(const std::string& key, const std::string& fallback) const {
    const std::string k = engine::trim(key);
    // A blank key skips the look-up and gives the fallback text unchanged.
    if (k.empty()) return fallback;
    return loc_text(get_tree(), k, fallback);
}

std::string FunDictaphoneGame::effect_name(const std::string& id) const {
    for (const ToyEffect& e : toy_effects())
        if (id == e.id) return loc(e.label_key, e.label);
    // An id that isn't in the table is shown as it is, so the caller always has a text.
    return id;
}

void FunDictaphoneGame::update_effect_buttons() {
    for (const ToyEffect& e : toy_effects()) {
        auto it = effect_buttons_.find(e.id);
        engine::Button* b = it == effect_buttons_.end() ? nullptr : it->second.get();
        if (!b) continue;
        // Each effect button toggles by itself, so pressing the active one would leave it up.
        // Setting all of them from active_effect_id_ keeps exactly the active one down, and doing
        // it without a signal avoids starting the handler again.
        const bool active = active_effect_id_ == e.id;
        b->set_text(e.symbol);
        b->set_tooltip_text(effect_name(e.id));
        b->set_pressed_no_signal(active);
        style_toy_button(*b, e.color, 28, active);
    }
}

void FunDictaphoneGame::apply_localized_texts() {
    for (const ActionButton& a : ACTIONS) {
        auto it = action_buttons_.find(a.action);
        engine::Button* b = it == action_buttons_.end() ? nullptr : it->second.get();
        if (!b) continue;
        b->set_text(a.symbol);
        b->set_tooltip_text(loc(a.tooltip_key, a.tooltip));
        b->add_theme_font_size_override("font_size", a.font_size);
    }
    // The toy's title is the name its home card and loading screen show ("Dictaphone",
    // "Diktofon"): one name for one toy, a word a parent can read out, rather than a made-up
    // name of its own.
    if (auto* t = node<engine::Label>("TitleLabel"))
        t->set_text(loc("dictaphone.title", "Dictaphone"));
    if (auto* s = node<engine::Label>("EffectsTitleLabel"))
        s->set_tooltip_text(loc("dictaphone.effects", "Effets"));
    update_effect_buttons();
    // The duration label is shared by the recorder and the memory game. Only the game's progress
    // line may contain words, so it is written again in the new language while a game is active.
    if (memory_->memory_game_active) set_duration_text(memory_->memory_progress_text());
}

void FunDictaphoneGame::on_locale_changed() {
    apply_localized_texts();
}

// --- Enabling rules ------------------------------------------------------------------------

void FunDictaphoneGame::update_action_buttons() {
    // The single place that decides which buttons are enabled. It reads the state and changes none
    // of it, so each path that changes recording, playback, game or preview has to call it
    // afterwards.
    const bool take = has_take();
    const bool rec = recording_;
    const bool playing = playback_is_active();
    const bool game = memory_->memory_game_active;
    // The demo and waiting flags count only while the game is active, so a value left over from an
    // ended game blocks nothing.
    const bool demo = game && memory_->memory_game_playing_demo;
    const bool waiting = game && memory_->memory_game_waiting_input;
    const bool preview = memory_->melody_preview_active;
    const bool busy = demo || waiting || preview;
    auto set = [this](const char* action, bool disabled) {
        auto it = action_buttons_.find(action);
        if (it != action_buttons_.end())
            if (engine::Button* b = it->second.get()) b->set_disabled(disabled);
    };
    set("record", busy);
    // A recording blocks the melody buttons, while a demo, a game waiting for input or a preview
    // blocks Record and Replay. Clear stays enabled during a recording even without an earlier
    // take, since it then drops the one in progress. The menu is never blocked.
    for (const char* a : {"game", "other", "play_melody", "learn_melody"}) set(a, rec);
    set("replay", !take || rec || busy);
    set("clear", (!take && !rec) || demo);
    set("stop", !rec && !playing && !game && !preview);
    set("menu", false);
}

// --- Effects and keys ----------------------------------------------------------------------

void FunDictaphoneGame::on_effect_pressed(const std::string& id) {
    bool known = false;
    for (const ToyEffect& e : toy_effects()) known = known || id == e.id;
    // Ignoring unknown ids keeps active_effect_id_ on a row of the table, so one button is always
    // shown as active.
    if (!known) return;
    active_effect_id_ = id;
    piano_.set_effect(id);
    update_effect_buttons();
    // The pitch is passed to the players at once, so a replay that is already running changes too,
    // without waiting for the next one.
    const double pitch = playback_pitch_scale();
    for (auto& p : playback_)
        if (p) p->set_pitch_scale(pitch);
    set_status(effect_name(id));
}

double FunDictaphoneGame::playback_pitch_scale() const {
    if (active_effect_id_ == "high") return 1.36;
    if (active_effect_id_ == "low") return 0.72;
    if (active_effect_id_ == "robot") return 0.88;
    // Covers "none" and "echo". The echo comes from delayed copies started by
    // play_last_recording(), not from a change of pitch.
    return 1.0;
}

void FunDictaphoneGame::on_note_down(const std::string& id) {
    // The press goes to the memory game and not straight to piano_, so that the game can follow
    // what is played. The callbacks from make_host() give it access to the sound.
    memory_->on_note_down(id, note_frequency_for_id(id));
}

void FunDictaphoneGame::on_note_up(const std::string& id) {
    memory_->on_note_up(id);
}

// --- Recorder ------------------------------------------------------------------------------

bool FunDictaphoneGame::microphone_permission_granted() const {
    if (platform_->system_name() != "Android") return true;
    const auto granted = platform_->granted_permissions();
    // If the system can't list its permissions, the answer counts as not granted. On platforms
    // other than Android this check passes, and a microphone that won't open is noticed later in
    // start_recording().
    if (!granted) return false;
    return std::find(granted->begin(), granted->end(), MIC_PERMISSION) != granted->end();
}

void FunDictaphoneGame::request_microphone_permission() {
    // Asks once for the life of this screen. Later presses of REC read the granted permissions
    // again and go ahead once the microphone is among them.
    if (permission_requested_) return;
    permission_requested_ = true;
    // Only the microphone: asking for every declared permission would surprise a parent.
    platform_->request_permission(MIC_PERMISSION);
}

void FunDictaphoneGame::set_record_pressed(bool pressed) {
    auto it = action_buttons_.find("record");
    if (it != action_buttons_.end())
        if (engine::Button* b = it->second.get()) b->set_pressed_no_signal(pressed);
}

void FunDictaphoneGame::stop_memory_and_preview() {
    if (memory_->memory_game_active) memory_->stop_memory_game();
    if (memory_->melody_preview_active) memory_->stop_melody_preview();
}

void FunDictaphoneGame::on_record_toggled(bool pressed) {
    if (pressed)
        start_recording();
    else
        finish_recording(true);
}

void FunDictaphoneGame::start_recording() {
    // The checks run from cheap to costly, and an existing take is untouched until permission and
    // recorder are there. Each failing path puts the button back up, because the toggle has
    // already gone down by the time this is called.
    if (recording_) return;
    stop_memory_and_preview();
    if (!microphone_permission_granted()) {
        request_microphone_permission();
        set_status(loc("dictaphone.status.mic_permission", "Autorise le micro puis REC"));
        set_record_pressed(false);
        update_action_buttons();
        return;
    }
    // A replay still running would be picked up by the microphone, and its waiting echoes would
    // start in the middle of the new take.
    stop_playback();
    auto unavailable = [this] {
        set_status(loc("dictaphone.status.no_recorder", "Enregistreur indisponible"));
        set_record_pressed(false);
        update_action_buttons();
    };
    if (!record_effect_ || !mic_player_) {
        unavailable();
        return;
    }
    // From here on the earlier take is gone, so Replay can't bring back an old sound while a new
    // one is being made.
    take_.reset();
    mic_player_->stop();
    // The microphone stream has to be playing before capture_open() is asked, since the question
    // is whether this start opened the device.
    mic_player_->play();
    if (!microphone_->capture_open()) {
        // Silence from a device that never opened is not a take.
        engine::log_warning("FunDictaphoneGame: micro indisponible, pas d'enregistrement");
        mic_player_->stop();
        unavailable();
        return;
    }
    recording_started_msec_ = engine::clock().ticks_msec();
    // Switching off first makes the next line a real start even if the effect was left active, so
    // the take begins here and not at an earlier moment.
    record_effect_->set_recording_active(false);
    record_effect_->set_recording_active(true);
    recording_ = true;
    set_record_pressed(true);
    set_status(loc("dictaphone.status.recording", "Enregistrement…"));
    update_action_buttons();
}

void FunDictaphoneGame::update_recording() {
    // The time comes from the clock and not from summed frame deltas, so slow frames don't
    // lengthen the limit. On reaching MAX_RECORDING_SECONDS the take is kept, just as if the
    // button had been released.
    if (!recording_) return;
    const double elapsed = double(engine::clock().ticks_msec() - recording_started_msec_) / 1000.0;
    update_duration_label(elapsed);
    if (elapsed >= MAX_RECORDING_SECONDS) finish_recording(true);
}

void FunDictaphoneGame::finish_recording(bool keep) {
    const bool effect_active = record_effect_ && record_effect_->is_recording_active();
    // Returning here when nothing is being recorded lets the exit, clear and menu paths call this
    // without a test. The effect's own flag is checked too, so one left active is still switched
    // off.
    if (!recording_ && !effect_active) return;
    if (record_effect_) record_effect_->set_recording_active(false);
    if (mic_player_) mic_player_->stop();
    // Cleared before the take is read, so update_action_buttons() at the end already sees the
    // recording as over.
    recording_ = false;
    set_record_pressed(false);
    if (keep && record_effect_) {
        auto got = record_effect_->get_recording();
        // A take must be longer than MIN_TAKE_SECONDS; one of exactly that length is dropped as
        // empty. With keep set to false this whole block is skipped and take_ isn't touched.
        if (got && got->get_length() > MIN_TAKE_SECONDS) {
            take_ = got;
            set_status(loc("dictaphone.status.saved", "Son gardé"));
            update_duration_label(got->get_length());
        } else {
            take_.reset();
            set_status(loc("dictaphone.status.empty", "Aucun son capté"));
            update_duration_label(0.0);
        }
    }
    update_action_buttons();
}

double FunDictaphoneGame::take_seconds() const {
    return take_ ? take_->get_length() : 0.0;
}

bool FunDictaphoneGame::playback_is_active() const {
    for (const auto& p : playback_)
        if (p && p->is_playing()) return true;
    return false;
}

engine::AudioStreamPlayer* FunDictaphoneGame::playback_player(int index) const {
    return index >= 0 && index < 3 ? playback_[index].get() : nullptr;
}

void FunDictaphoneGame::stop_playback() {
    // Waiting echoes are cancelled before the players are stopped; if only the players were
    // stopped, an echo could still start a moment later.
    replay_runs_.cancel();
    for (auto& p : playback_)
        if (p) p->stop();
}

namespace {
// One echo copy: waits on the screen's own clock and is dropped by a newer replay, Stop,
// Clear, REC, a game or leaving the tree.
engine::Sequence echo_after(FunDictaphoneGame* self, engine::AudioStreamPlayer* player,
                            double delay, double volume_db, engine::RunToken run) {
    co_await engine::wait_seconds(self, delay, run);
    // Checked again after the wait, as the take may have been cleared or another effect chosen
    // meanwhile. Both cases end the copy in silence.
    if (!self->has_take() || self->active_effect_id() != "echo") co_return;
    player->stop();
    // Pitch is read at this moment and not when the echo was scheduled, so it matches the effect
    // active now.
    player->set_pitch_scale(self->playback_pitch_scale());
    player->set_volume_db(volume_db);
    player->play();
}
}  // namespace

void FunDictaphoneGame::schedule_echo(int index, double delay, double volume_db, double pitch) {
    (void)pitch;
    engine::AudioStreamPlayer* p = playback_player(index);
    if (!p || !take_) return;
    // The stream is set at once while the start waits. The token passed below belongs to the
    // current run, so replay_runs_.start() has to come before this call and a later cancel drops
    // the copy.
    p->set_stream(take_);
    echo_after(this, p, delay, volume_db, replay_runs_.token());
}

void FunDictaphoneGame::play_last_recording() {
    // A recording in progress is finished and kept first, so the replay plays what was just
    // recorded.
    if (recording_) finish_recording(true);
    stop_memory_and_preview();
    if (!take_) {
        set_status(loc("dictaphone.status.no_recording", "Rien à rejouer"));
        return;
    }
    // stop_playback() cancels the former run and start() opens a new one. In the opposite order
    // the new run would be cancelled at once and its echoes would never sound.
    stop_playback();
    replay_runs_.start();
    engine::AudioStreamPlayer* p = playback_[0].get();
    p->set_stream(take_);
    p->set_pitch_scale(playback_pitch_scale());
    p->set_volume_db(PLAYBACK_VOLUME_DB);
    p->play();
    set_status(loc("dictaphone.status.playing", "Lecture") + " - " +
               effect_name(active_effect_id_));
    if (active_effect_id_ == "echo") {
        // Each copy has its own player, so the echoes can overlap the take and each other instead
        // of cutting them off.
        schedule_echo(1, ECHO1_DELAY, ECHO1_VOLUME_DB, playback_pitch_scale());
        schedule_echo(2, ECHO2_DELAY, ECHO2_VOLUME_DB, playback_pitch_scale());
    }
    update_action_buttons();
}

void FunDictaphoneGame::stop_all_audio() {
    // Stop keeps the recording, unlike Clear and the menu, which drop it. The "saved" or "empty"
    // status set there is replaced by the stop message below.
    if (recording_) finish_recording(true);
    stop_memory_and_preview();
    stop_playback();
    piano_.stop_note_samples();
    piano_.synth().clear_voices();
    set_status(loc("dictaphone.status.stopped", "Stop"));
    update_action_buttons();
}

void FunDictaphoneGame::clear_recording() {
    // Dropping the recording leaves take_ as it is, so the reset below is still needed. The
    // players are stopped before that, and the refresh at the end then finds neither take nor
    // playback and disables Replay.
    finish_recording(false);
    stop_memory_and_preview();
    stop_playback();
    take_.reset();
    update_duration_label(0.0);
    set_status(loc("dictaphone.status.cleared", "Effacé"));
    update_action_buttons();
}

void FunDictaphoneGame::return_menu() {
    // Everything is stopped before the scene changes, and an unfinished recording is dropped.
    // Without a navigation service the fallback menu is opened directly; with no scene tree
    // either, nothing more happens.
    finish_recording(false);
    stop_memory_and_preview();
    stop_playback();
    if (auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME)) {
        nav->return_to_origin(FALLBACK_MENU_PATH);
        return;
    }
    if (engine::SceneTree* tree = get_tree()) tree->change_scene_to_file(FALLBACK_MENU_PATH);
}

}  // namespace pelko::fun_dictaphone
