#pragma once
// WorldMap: the controller at the root of the 3D world scene. It plays the world music, puts
// the avatar where it was left, feeds the frame time to the day clock (world time passes only
// here), shows the time of day (tint, banner, night and morning messages), runs the sleep
// sequence, hosts every guest of the world (the floating prompts, the talk button and the
// dialogue panel), keeps the bag current, lays out the touch controls, opens a mini-game when a
// villager offers one and goes home by its home button. Every node of its scene is optional:
// a missing one costs only the feature that needs it. The day clock is saved whenever the
// scene leaves the tree.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/canvas/canvas_layer.h"
#include "engine/gui/controls.h"
#include "engine/gui/input_handler.h"
#include "engine/gui/viewport.h"
#include "engine/scene/run_counter.h"
#include "engine/world3d/nodes/camera3d.h"
#include "engine/world3d/nodes/light3d_node.h"
#include "engine/world3d/nodes/world_root3d.h"
#include "game/core/scene_paths.h"
#include "game/world/dialogue_panel.h"
#include "game/world/inventory_bag.h"
#include "game/world/portal_prompt.h"
#include "game/world/prompt_registry.h"
#include "game/world/touch_joystick.h"
#include "game/world/world_guests.h"

namespace pelko {

/// Scene values of the world root.
struct WorldMapSettings {
    /// The avatar, relative to the root.
    std::string poulet_path = "Poulet";
    /// The camera through which prompts are placed and click-to-move casts its ray.
    std::string camera_path = "FollowCam/CameraArm/Camera3D";
    /// The main interface layer (bag, talk button, dialogue panel, banner, stick).
    std::string interface_path = "UI";
    bool touch_controls_enabled = true;
    double touch_deadzone_px = 45.0;
    bool debug_touch = false;
    bool use_click_to_move = false;
    bool debug_click = false;
    /// Half the side of the walkable ground: a saved position outside it is not used.
    double ground_half_extent = 30.0;
    /// Share of the sun's and the ambient brightness kept at night, so that the lamps' light
    /// shows under the night tint.
    double night_light_scale = 0.3;
};

class WorldMap : public engine::WorldRoot3D, public engine::InputHandler, public PromptHost {
  public:
    static constexpr const char* PORTAL_PROMPT_SCENE = scene_paths::PORTAL_PROMPT;
    static constexpr const char* TITLE_SCREEN_PATH = scene_paths::TITLE_SCREEN;
    static constexpr int PORTAL_PROMPT_LAYER = 30;
    static constexpr int SLEEP_PROMPT_LAYER = 31;
    static constexpr int DAY_TINT_LAYER = -10;
    static constexpr int SLEEP_TRANSITION_LAYER = 40;
    static constexpr engine::Vector2 PORTAL_PROMPT_SCREEN_OFFSET{0, -84};
    static constexpr engine::Vector2 SLEEP_PROMPT_SCREEN_OFFSET{0, -88};
    static constexpr double PORTAL_PROMPT_MARGIN = 14.0;
    static constexpr double PORTAL_SWITCH_DISTANCE_MARGIN = 0.65;
    static constexpr double NIGHT_MESSAGE_SECONDS = 4.5;
    static constexpr double DAY_GREETING_SECONDS = 3.0;
    static constexpr double SLEEP_EVENING_SECONDS = 2.0;
    static constexpr double SLEEP_FADE_IN_SECONDS = 0.35;
    static constexpr double SLEEP_FADE_OUT_SECONDS = 0.55;
    static constexpr double SLEEP_FADE_OPACITY = 0.74;

    WorldMap();

    WorldMapSettings settings;

    // --- Offered to the guests -----------------------------------------------------------
    void register_portal_candidate(engine::Node* node,
                                   engine::Node* player_body = nullptr) override;
    void unregister_portal_candidate(engine::Node* node) override;
    void register_sleep_candidate(engine::Node* node, engine::Node* player_body = nullptr) override;
    void unregister_sleep_candidate(engine::Node* node) override;
    void show_world_message(const std::string& message, double duration = 3.0) override;
    void start_sleep_sequence(engine::Node* source = nullptr) override;
    void refresh_inventory_ui() override;
    /// After every bag refresh: guests whose prompts follow the bag read it again.
    engine::Signal<> inventory_refreshed;
    /// Stores the avatar's position as the saved player position.
    void save_current_player_position();

    // --- What the scene is made of (null when missing) -------------------------------------
    engine::Node3D* avatar() const { return avatar_.get(); }
    engine::Camera3D* camera() const { return camera_.get(); }
    engine::CanvasLayer* interface_layer() const { return interface_.get(); }
    engine::Button* talk_button() const { return talk_button_.get(); }
    DialoguePanel* dialogue_panel() const { return dialogue_.get(); }
    TouchJoystick* joystick() const { return joystick_.get(); }
    PortalPrompt* interaction_prompt() const { return portal_prompt_.get(); }
    PortalPrompt* sleep_prompt() const { return sleep_prompt_.get(); }
    engine::ColorRect* tint_overlay() const { return tint_.get(); }
    engine::Control* day_banner() const { return banner_.get(); }
    engine::Label* day_banner_label() const { return banner_label_.get(); }
    engine::CanvasLayer* sleep_layer() const { return sleep_layer_.get(); }
    engine::ColorRect* sleep_overlay() const { return sleep_overlay_.get(); }
    engine::Label* sleep_label() const { return sleep_label_.get(); }
    InventoryBag& bag() { return bag_; }

    // --- State -------------------------------------------------------------------------------
    const PromptRegistry& portal_candidates() const { return portals_; }
    const PromptRegistry& sleep_candidates() const { return beds_; }
    engine::Node3D* active_portal() const { return portals_.active(); }
    engine::Node3D* active_sleep_interaction() const { return beds_.active(); }
    engine::Node* current_npc() const { return current_npc_.get(); }
    double day_message_timer() const { return day_message_timer_; }
    bool sleep_transition_active() const { return sleep_active_; }
    int64_t night_message_day() const { return night_message_day_; }
    bool is_directional_touch_active() const { return touch_active_; }

    // --- Operations ----------------------------------------------------------------------------
    void update_interaction_prompt();
    void update_sleep_prompt();
    void press_interaction_prompt();
    void press_sleep_prompt();
    void press_talk_button();
    /// Opens a scene from the world with the avatar's pose to come back to.
    void open_minigame_from_world(const std::string& path, engine::Vector3 position, double yaw);
    /// The home button: bag closed, navigation cleared, straight to the home screen.
    void go_home();
    /// Saves the day clock and switches to the scene at once; false (logged) when it cannot.
    bool change_scene_direct(const std::string& path);
    /// Stops touch steering (every prompt, talk and dialogue press does it first).
    void stop_touch_move();
    void layout_touch_controls();
    void layout_day_presentation();
    void apply_texts();
    /// The end of the sleep fade: layer hidden, idle again, sleep prompt updated.
    void start_sleep_sequence_finished();
    /// The playlist for the clock's phase: the day list, plus the night track at night.
    std::vector<std::string> phase_playlist() const;

    // --- Handlers of the clock, the villagers and the panel ----------------------------------
    void on_phase_changed(const std::string& phase);
    void on_night_started(int64_t day);
    void on_day_started(int64_t day);
    void on_interaction_available(engine::Node* npc);
    void on_interaction_unavailable(engine::Node* npc);
    void on_dialogue_requested(engine::Node* npc);
    void on_play_requested(const std::string& path);
    void on_action_requested(const std::string& action_id);

    bool set_value(const std::string& key, const engine::Variant& value) override;

  protected:
    void _unhandled_input(const engine::InputEvent& event) override;
    void _ready() override;
    void _process(double delta) override;
    void _exit_tree() override;

  private:
    void play_phase_music();
    void find_scene_nodes();
    void setup_talk_button();
    void setup_dialogue_panel();
    PortalPrompt* build_prompt(const char* layer_name, const char* widget_name, int layer,
                               engine::WeakRef<engine::CanvasLayer>& layer_ref);
    void build_day_presentation();
    void connect_villagers(engine::Node* node);
    void place_avatar();
    bool valid_world_position(engine::Vector3 p) const;
    void connect_services();
    void apply_tint();
    void dim_for_night(bool night);
    void handle_nightfall(int64_t day);
    void show_day_prompt(PortalPrompt* prompt, engine::Node3D* anchor, engine::Vector2 offset,
                         const std::string& caption, std::shared_ptr<const engine::Texture> icon,
                         bool may_move_right);
    double distance_to_avatar(engine::Node3D* anchor) const;
    std::string talk_caption(engine::Node* npc);
    std::string character_name_of(engine::Node* npc);
    DialogueRequest dialogue_request_of(engine::Node* npc);
    engine::Vector2 screen_size() const;
    engine::Viewport* get_viewport_of_tree() const;
    void send_touch_direction(engine::Vector2 direction);
    bool handle_directional_touch(const engine::InputEvent& event);
    void handle_click_to_move(engine::Vector2 screen_point);
    bool is_dialogue_open() const;
    void save_clock();

    engine::WeakRef<engine::Node3D> avatar_;
    engine::WeakRef<engine::Camera3D> camera_;
    engine::WeakRef<engine::CanvasLayer> interface_;
    engine::WeakRef<engine::Button> talk_button_;
    engine::WeakRef<DialoguePanel> dialogue_;
    engine::WeakRef<TouchJoystick> joystick_;
    engine::WeakRef<engine::CanvasLayer> portal_layer_;
    engine::WeakRef<engine::CanvasLayer> sleep_prompt_layer_;
    engine::WeakRef<PortalPrompt> portal_prompt_;
    engine::WeakRef<PortalPrompt> sleep_prompt_;
    engine::WeakRef<engine::CanvasLayer> tint_layer_;
    engine::WeakRef<engine::ColorRect> tint_;
    // The daylight as the scene set it: the ambient energy and each sun below the root.
    double day_ambient_energy_ = -1.0;
    std::vector<std::pair<engine::WeakRef<engine::Light3D>, double>> suns_;
    engine::WeakRef<engine::Control> banner_;
    engine::WeakRef<engine::Label> banner_label_;
    engine::WeakRef<engine::CanvasLayer> sleep_layer_;
    engine::WeakRef<engine::ColorRect> sleep_overlay_;
    engine::WeakRef<engine::Label> sleep_label_;
    InventoryBag bag_;

    PromptRegistry portals_;
    PromptRegistry beds_;
    engine::WeakRef<engine::Node> current_npc_;
    // The villager whose dialogue the panel shows.
    engine::WeakRef<engine::Node> dialogue_npc_;
    // A click-to-move walk whose end is still to be stored as the saved position.
    bool click_target_pending_ = false;
    double day_message_timer_ = 0.0;
    bool sleep_active_ = false;
    int64_t night_message_day_ = -1;
    int touch_finger_ = -1;
    bool touch_active_ = false;
    bool updating_portal_prompt_ = false;
    bool portal_prompt_dirty_ = false;
    engine::RunCounter sleep_runs_;
};

}  // namespace pelko
