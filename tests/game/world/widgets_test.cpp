// The world's two widgets on the tree's stepped clock: the floating prompt's pop and fade, and
// the dialogue panel's offers, placement, scroll and input rules.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/image/texture.h"
#include "engine/render/texture_view.h"
#include "engine/scene/scene_loader.h"
#include "tests/game/world/world_fixture.h"

namespace pelko_test {
namespace {

using engine::Vector2;
using pelko::PromptState;

// Loads the prompt's scene alone under the root, with the text service but neither navigation nor
// day clock, so nothing but the test shows or hides it. The tree owns the node; `prompt` just
// points at it. A failed ASSERT here makes gtest skip the test body, so the tests use the pointer
// unchecked.
struct PromptFixture : WorldFixture {
    pelko::PortalPrompt* prompt = nullptr;
    void SetUp() override {
        add_services(true, false, false);
        auto packed = engine::SceneLoader::load(pelko::scene_paths::PORTAL_PROMPT);
        ASSERT_TRUE(packed);
        prompt = dynamic_cast<pelko::PortalPrompt*>(
            gui.tree.get_root()->add_child(packed->instantiate()));
        ASSERT_TRUE(prompt);
        ASSERT_TRUE(prompt->button());
    }
};

TEST_F(PromptFixture, PopsInThenAHideAndAShowWithinTheFadeComeBackAtOnce) {
    EXPECT_EQ(prompt->state(), PromptState::Hidden);
    EXPECT_FALSE(prompt->is_visible());
    prompt->show_prompt("Aquarium", {640, 360});
    EXPECT_EQ(prompt->state(), PromptState::PoppingIn);
    EXPECT_TRUE(prompt->is_visible());
    // Runs int(0.2 * 60 + 0.5) = 12 frames, by which time the pop is over.
    seconds(0.2);
    EXPECT_EQ(prompt->state(), PromptState::Shown);
    EXPECT_NEAR(prompt->get_scale().x, 1.0, 1e-9);
    prompt->hide_prompt();
    frames(3);  // 0.05 s into the 0.1 s fade
    EXPECT_EQ(prompt->state(), PromptState::FadingOut);
    EXPECT_LT(prompt->get_modulate().a, 1.0);
    // No frame runs between this call and the checks, so state, opacity and scale must all be
    // restored inside show_prompt itself.
    prompt->show_prompt("Aquarium", {640, 360});
    EXPECT_EQ(prompt->state(), PromptState::Shown);  // no pop
    EXPECT_DOUBLE_EQ(prompt->get_modulate().a, 1.0);
    EXPECT_DOUBLE_EQ(prompt->get_scale().x, 1.0);
}

TEST_F(PromptFixture, HidesEveryFrameEndTheFadeOneTenthAfterTheFirst) {
    prompt->show_prompt("A", {640, 360});
    seconds(0.2);
    // The fade is timed from the first hide. If a repeated hide restarted it, a caller that hides
    // on each frame would never see it end.
    for (int i = 0; i < 5; ++i) {
        prompt->hide_prompt();
        gui.frame();
    }
    EXPECT_EQ(prompt->state(), PromptState::FadingOut);  // 5/60 s < 0.1 s
    prompt->hide_prompt();
    gui.frame();
    // The sixth frame lands on 0.1 s itself, where rounding could go either way; the seventh, at
    // 7/60 = 0.117 s, is clearly past it.
    prompt->hide_prompt();
    gui.frame();
    EXPECT_EQ(prompt->state(), PromptState::Hidden);
    EXPECT_FALSE(prompt->is_visible());
    // Hidden, it takes no input.
    int presses = 0;
    prompt->pressed.connect([&] { ++presses; });
    gui.tap({640, 360});
    EXPECT_EQ(presses, 0);
}

TEST_F(PromptFixture, SameCaptionEveryFrameKeepsThePopAndANewOneTakesAtOnce) {
    prompt->show_prompt("  Aquarium ", {640, 360});
    EXPECT_EQ(prompt->button()->get_text(), "Aquarium");
    gui.frame();
    const double scale = prompt->get_scale().x;
    // The padded caption was trimmed when stored, so this one counts as the same and must not
    // restart the pop. A restart would show up below: one frame after it the scale would again
    // equal `scale`, which was also read one frame after a start.
    prompt->show_prompt("Aquarium", {640, 360});
    EXPECT_EQ(prompt->state(), PromptState::PoppingIn);
    gui.frame();
    EXPECT_NE(prompt->get_scale().x, scale);  // the pop went on
    prompt->show_prompt("Moulin", {700, 400});
    EXPECT_EQ(prompt->button()->get_text(), "Moulin");
    // With the 250 by 68 size, 700 - 125 = 575 and 400 - 34 = 366.
    EXPECT_EQ(prompt->current_label(), "Moulin");
    // Centred on the point in whole pixels.
    EXPECT_EQ(prompt->get_position(), Vector2(575, 366));
}

TEST_F(PromptFixture, BlankCaptionIsEnterAndPressesAreReported) {
    prompt->show_prompt("   ", {640, 360});
    EXPECT_EQ(prompt->button()->get_text(), "Entrer");
    EXPECT_EQ(prompt->prompt_size(), Vector2(250, 68));
    seconds(0.2);
    int presses = 0;
    prompt->pressed.connect([&] { ++presses; });
    gui.tap({640, 360});
    EXPECT_EQ(presses, 1);
}

/// Where the button drew the quads of this texture, in its own pixels (empty when it did not).
engine::Rect2 drawn_rect_of(engine::Button& b, const std::shared_ptr<engine::Texture>& texture) {
    const engine::DrawList& list = b.get_draw_list();
    // Draw ranges hold the texture's view rather than the texture, so the match is made on the
    // view's pointer.
    const auto view = engine::texture_view(texture);
    bool any = false;
    Vector2 lo, hi;
    for (const engine::DrawRange& r : list.ranges()) {
        // Skips what the button draws with other textures, leaving the icon's own quads.
        if (r.texture.get() != view.get()) continue;
        for (uint32_t i = r.first_index; i < r.first_index + r.index_count; ++i) {
            const engine::Vertex2D& v = list.vertices()[list.indices()[i]];
            const Vector2 p(v.x, v.y);
            // The first matching vertex seeds both corners. Starting from the default (0, 0) would
            // stretch the box to the button's origin. `any` changes after both lines, so they take
            // the same branch.
            lo = any ? Vector2(std::min(lo.x, p.x), std::min(lo.y, p.y)) : p;
            hi = any ? Vector2(std::max(hi.x, p.x), std::max(hi.y, p.y)) : p;
            any = true;
        }
    }
    return any ? engine::Rect2(lo, hi - lo) : engine::Rect2();
}

TEST_F(PromptFixture, TheIconIsAtMostFortyTwoWideWithItsProportionsKept) {
    // The tall case gives an inner height of 48. At that height the 200 by 50 icon would be 192
    // wide, so it is held to 42 and its height becomes 42 * 50 / 200 = 10.5. The 50 by 100 icon
    // fits as 48 * 50 / 100 = 24 wide.
    struct Case {
        int w, h;
        Vector2 drawn;
    } cases[] = {
        {200, 50, {42, 10.5}},  // wide: held to 42 px
        {30, 30, {42, 42}},     // grown to the button's inner height, then held
        {50, 100, {24, 48}},    // tall: the inner height decides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        auto icon =
            engine::Texture::create(engine::Image::create(c.w, c.h, engine::Color(1, 0, 0)));
        ASSERT_TRUE(icon);
        // The prompt is not hidden between cases, so from the second one on this also checks that
        // a new icon replaces the old one under an unchanged caption.
        prompt->show_prompt("Aquarium", {640, 360}, icon);
        seconds(0.2);
        // An icon that was not drawn gives an empty rectangle, which fails both size checks.
        const engine::Rect2 r = drawn_rect_of(*prompt->button(), icon);
        EXPECT_NEAR(r.size.x, c.drawn.x, 0.01);
        EXPECT_NEAR(r.size.y, c.drawn.y, 0.01);
    }
}

// Uses the panel inside the opened world, so the world's own handlers answer its signals too. Both
// pointers belong to the scene.
struct PanelFixture : WorldFixture {
    pelko::WorldMap* w = nullptr;
    pelko::DialoguePanel* panel = nullptr;
    void SetUp() override {
        add_services();
        w = open_world();
        ASSERT_TRUE(w);
        panel = w->dialogue_panel();
        ASSERT_TRUE(panel);
    }
    std::vector<std::string> plays, actions;
    // Records the signals beside the world's handling of them; a test that needs the lists calls
    // it once, before pressing play.
    void listen() {
        panel->play_requested.connect([this](const std::string& p) { plays.push_back(p); });
        panel->action_requested.connect([this](const std::string& a) { actions.push_back(a); });
    }
};

TEST_F(PanelFixture, RequestTable) {
    listen();
    engine::LogCapture quiet;  // the world refuses the mini-games this build lacks
    // A scene path or an action id is enough to show the button, and a given label replaces
    // "Jouer". When both are set, as in the last row, the path wins and the action is not sent.
    struct Case {
        pelko::DialogueRequest request;
        bool play_shown;
        const char* caption;
        const char* play;
        const char* action;
    } cases[] = {
        {{"Mouton", "Bonjour", "", "", ""}, false, "Jouer", "", ""},
        {{"Mouton", "Bonjour", "MiniGames/Dessiner/Dessiner", "", ""},
         true,
         "Jouer",
         "MiniGames/Dessiner/Dessiner",
         ""},
        {{"Artisan", "Echange ?", "", "", "craft_item"}, true, "Jouer", "", "craft_item"},
        {{"Artisan", "Echange ?", "", "Echanger", "craft_item"},
         true,
         "Echanger",
         "",
         "craft_item"},
        {{"Pecheur", "Livre", "MiniGames/Decouvrir/Decouvrir", "Voir mon livre", "book"},
         true,
         "Voir mon livre",
         "MiniGames/Decouvrir/Decouvrir",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.character_name + " " + c.request.action_label);
        plays.clear();
        actions.clear();
        // The panel stays open from row to row, so each request must fully replace the one before.
        // In the third row a path left over from the second would be reported as a play.
        panel->show_dialogue(c.request);
        EXPECT_TRUE(panel->is_visible());
        EXPECT_EQ(panel->name_label()->get_text(), c.request.character_name);
        EXPECT_EQ(panel->text_label()->get_text(), c.request.dialogue_text);
        EXPECT_EQ(panel->play_button()->is_visible(), c.play_shown);
        EXPECT_EQ(panel->play_button()->get_text(), c.caption);
        // Called even in the first row, where the button is hidden: with nothing on offer it must
        // emit nothing.
        panel->press_play();
        EXPECT_EQ(plays.empty() ? "" : plays[0], c.play);
        EXPECT_EQ(actions.empty() ? "" : actions[0], c.action);
        // The two checks above read just the first entry; this one catches a second signal.
        EXPECT_LE(plays.size() + actions.size(), 1u);
        EXPECT_TRUE(panel->is_visible());  // stays open after either answer
    }
    panel->close_dialogue();
    EXPECT_FALSE(panel->is_visible());
    EXPECT_EQ(panel->current_minigame_scene_path(), "");
    EXPECT_EQ(panel->current_action_id(), "");
    EXPECT_EQ(panel->current_action_label(), "");
    // The language changes while the panel is closed and its label cleared, so the button must
    // pick up the new default by itself. The last check proves that the default was really
    // translated.
    loc->set_locale("sq");
    EXPECT_EQ(panel->play_button()->get_text(), panel->default_play_button_text());
    EXPECT_NE(panel->default_play_button_text(), "Jouer");
}

TEST_F(PanelFixture, PlacementFollowsTheScreen) {
    panel->show_dialogue({"Mouton", "Bonjour"});
    gui.layout();
    // Centred across the screen: 190 + 900 + 190 = 1280, with 86.4 px left below.
    EXPECT_EQ(panel->get_global_rect(), engine::Rect2(190, 309.6, 900, 324));
    gui.viewport.set_size({720, 1280});
    gui.layout();
    // Upright, the margins are 80 + 560 + 80 = 720, with 116 px left below.
    EXPECT_EQ(panel->get_global_rect(), engine::Rect2(80, 734, 560, 430));
    gui.viewport.set_size({400, 300});
    gui.layout();
    EXPECT_EQ(panel->get_global_rect().position, Vector2(32, 24));
}

TEST_F(PanelFixture, ASecondTextStartsFromItsTop) {
    std::string long_text;
    for (int i = 0; i < 80; ++i) long_text += "Le mouton raconte une tres longue histoire. ";
    panel->show_dialogue({"Mouton", long_text});
    frames(2);
    engine::ScrollContainer* scroll = panel->text_scroll();
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->get_name(), "DialogueTextScroll");
    // Without an overflowing text the final check would pass for nothing, so the test stops here
    // if there is no room to scroll.
    ASSERT_GT(scroll->get_max_scroll().y, 0);
    scroll->set_v_scroll(scroll->get_max_scroll().y);
    ASSERT_GT(scroll->get_v_scroll(), 0);
    // The second text is longer than the first, so the old offset would still be in range: a zero
    // below comes from a reset, not from clamping.
    panel->show_dialogue({"Mouton", long_text + " Fin."});
    frames(2);
    EXPECT_EQ(scroll->get_v_scroll(), 0);
}

// push_input returns whether the event was consumed. The same two events are pushed with the panel
// shown and hidden, so the difference comes from its visibility alone.
TEST_F(PanelFixture, CancelClosesOnlyWhileShownAndInteractIsSwallowed) {
    engine::InputEventAction cancel;
    cancel.action = "ui_cancel";
    cancel.pressed = true;
    EXPECT_FALSE(gui.viewport.push_input(cancel));  // hidden: not consumed
    panel->show_dialogue({"Mouton", "Bonjour"});
    engine::InputEventAction interact;
    interact.action = "interact";
    interact.pressed = true;
    // Consumed without any effect on the panel, so the key does not reach what lies behind it.
    EXPECT_TRUE(gui.viewport.push_input(interact));
    EXPECT_TRUE(panel->is_visible());
    EXPECT_TRUE(gui.viewport.push_input(cancel));
    EXPECT_FALSE(panel->is_visible());
    EXPECT_FALSE(gui.viewport.push_input(interact));
}

TEST_F(PanelFixture, TakesTheKeyboardFocusWhileShownAndClipsALongCaption) {
    gui.layout();
    panel->show_dialogue({"Artisan", "Echange ?", "",
                          "Echanger toutes les plumes contre un seau tout neuf", "craft_item"});
    gui.layout();
    EXPECT_TRUE(panel->has_focus());
    int keys = 0;
    // The key is pushed to the viewport, not to the panel, so the count shows that focus routes it
    // there.
    panel->gui_input.connect([&](const engine::InputEvent&) { ++keys; });
    engine::InputEventKey k;
    k.keycode = 'a';
    k.pressed = true;
    gui.viewport.push_input(k);
    EXPECT_EQ(keys, 1);
    // The caption does not widen the button: it keeps its own width and the close button
    // stays inside the panel.
    EXPECT_EQ(panel->play_button()->get_combined_minimum_size().x, 190);
    EXPECT_TRUE(panel->get_global_rect().encloses(panel->close_button()->get_global_rect()));
    panel->close_dialogue();
    EXPECT_FALSE(panel->has_focus());
    // Focus is released rather than passed to another control, so later keys do not go to a hidden
    // panel.
    EXPECT_EQ(gui.viewport.gui_get_focus_owner(), nullptr);
}

}  // namespace
}  // namespace pelko_test
