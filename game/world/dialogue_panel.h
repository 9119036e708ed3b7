#pragma once
// DialoguePanel: the box in which a villager speaks. It shows a name, a text that scrolls when
// it is longer than the box, a play button for what the villager offers (a mini-game path or an
// action id) and a close button, and reports which offer was taken. It knows nothing of
// villagers or scenes. While shown it takes the pointer events that land on it, closes on
// "ui_cancel" and swallows "interact" before any world area sees it.
#include <string>

#include "engine/gui/containers.h"
#include "engine/gui/controls.h"
#include "engine/gui/input_handler.h"
#include "engine/scene/run_counter.h"

namespace pelko {

/// The five texts of a dialogue, as the panel shows them.
struct DialogueRequest {
    std::string character_name;
    std::string dialogue_text;
    /// Non-empty: the play button opens this scene.
    std::string minigame_scene_path;
    /// Non-empty: the play button's caption (else "Jouer").
    std::string action_label;
    /// Non-empty (and no path): the play button asks the villager for this action.
    std::string action_id;
};

class DialoguePanel : public engine::PanelContainer, public engine::InputHandler {
  public:
    static constexpr double MIN_SCROLL_HEIGHT = 110.0;

    DialoguePanel();

    void show_dialogue(const DialogueRequest& request);
    /// Hides the panel and forgets the offer (the close button and "ui_cancel").
    void close_dialogue();
    /// Places the panel for the current screen size.
    void place();

    const std::string& current_minigame_scene_path() const { return path_; }
    const std::string& current_action_id() const { return action_id_; }
    const std::string& current_action_label() const { return action_label_; }
    const std::string& default_play_button_text() const { return default_play_text_; }

    engine::Label* name_label() const;
    engine::Label* text_label() const;
    engine::Button* play_button() const;
    engine::Button* close_button() const;
    /// The scroll area around the text, or null without a text label.
    engine::ScrollContainer* text_scroll() const;

    /// The play button's press: `play_requested` with the path, else `action_requested`.
    void press_play();

    engine::Signal<std::string> play_requested;
    engine::Signal<std::string> action_requested;

  protected:
    void _input(const engine::InputEvent& event) override;
    void _unhandled_input(const engine::InputEvent& event) override;
    void _ready() override;

  private:
    void wrap_text_in_scroll();
    void apply_look();
    void apply_texts();

    std::string path_;
    std::string action_id_;
    std::string action_label_;
    std::string default_play_text_ = "Jouer";
    engine::RunCounter scroll_runs_;
};

}  // namespace pelko
