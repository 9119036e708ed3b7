// The world map as host: registration, the choice of the prompt's guest with its margin, the
// captions, the night-only sleep prompt, the talk button and the dialogue's two answers, and
// guests that change the registry from inside the host's own calls.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/game/world/world_fixture.h"

namespace pelko_test {
namespace {

using engine::Vector3;

struct RegistryFixture : WorldFixture {
    pelko::WorldMap* w = nullptr;
    void SetUp() override {
        add_services();
        w = open_world();
        ASSERT_TRUE(w);
        ASSERT_TRUE(avatar());
    }
    TestGuest* guest(const std::string& name, Vector3 at, const std::string& label = "") {
        auto* g = w->add_new_child<TestGuest>(name, label);
        g->set_global_position(at);
        return g;
    }
};

TEST(PromptCaptions, FromNodeNames) {
    EXPECT_EQ(pelko::portal_caption_from_name("AquariumPortal"), "Aquarium");
    EXPECT_EQ(pelko::portal_caption_from_name("old_mill"), "Old Mill");
    EXPECT_EQ(pelko::portal_caption_from_name("MillPortal2"), "Mill 2");
    EXPECT_EQ(pelko::portal_caption_from_name("Portal"), "");
}

TEST_F(RegistryFixture, TiesGoToTheFirstAndTheMarginKeepsTheActiveOne) {
    TestGuest* a = guest("A", {2.0, 0, 0}, "A");
    TestGuest* b = guest("B", {-2.0, 0, 0}, "B");
    w->register_portal_candidate(a);
    w->register_portal_candidate(b);
    w->register_portal_candidate(a);  // no repeat
    EXPECT_EQ(w->portal_candidates().size(), 2u);
    EXPECT_EQ(w->active_portal(), a);
    // B at 1.5 is within 2.0 - 0.65 of A: A stays.
    b->set_global_position({-1.5, 0, 0});
    gui.frame();
    EXPECT_EQ(w->active_portal(), a);
    // B at 1.3 takes it.
    b->set_global_position({-1.3, 0, 0});
    gui.frame();
    EXPECT_EQ(w->active_portal(), b);
    EXPECT_EQ(w->interaction_prompt()->current_label(), "B");
    // B leaves: the prompt moves to A at once, with no frame between.
    w->unregister_portal_candidate(b);
    EXPECT_EQ(w->active_portal(), a);
    EXPECT_EQ(w->interaction_prompt()->current_label(), "A");
}

TEST_F(RegistryFixture, TheDialogueHidesThePromptAndTheNearestComesBackWithoutMargin) {
    TestGuest* a = guest("A", {2.0, 0, 0}, "A");
    TestGuest* b = guest("B", {-1.5, 0, 0}, "B");
    w->register_portal_candidate(a);
    w->register_portal_candidate(b);
    ASSERT_EQ(w->active_portal(), a);
    w->dialogue_panel()->show_dialogue({"Mouton", "Bonjour"});
    gui.frame();
    EXPECT_EQ(w->active_portal(), nullptr);
    EXPECT_EQ(w->interaction_prompt()->state(), pelko::PromptState::FadingOut);
    w->dialogue_panel()->close_dialogue();
    gui.frame();
    EXPECT_EQ(w->active_portal(), b);  // the nearest, no margin for A any more
}

TEST_F(RegistryFixture, PressCallsTheFirstOfferedActivationOrWarns) {
    TestGuest* a = guest("AquariumPortal", {1, 0, 0});
    a->offered = pelko::PortalActivation::OpenDiscover;
    w->register_portal_candidate(a);
    EXPECT_EQ(w->interaction_prompt()->current_label(), "Aquarium");
    w->press_interaction_prompt();
    EXPECT_EQ(a->presses, 1);
    // A plain 3D node offers nothing: the warning names it, nothing else happens.
    auto* plain = w->add_new_child<engine::Node3D>("Portal");
    w->unregister_portal_candidate(a);
    w->register_portal_candidate(plain);
    EXPECT_EQ(w->interaction_prompt()->current_label(), "Entrer");
    engine::LogCapture capture;
    w->press_interaction_prompt();
    EXPECT_TRUE(capture.contains("WorldMap: portail actif sans methode d'ouverture: Portal"));
    // Something that is not a 3D node is ignored.
    auto* flat = w->add_new_child<engine::Node>("Flat");
    w->register_portal_candidate(flat);
    EXPECT_EQ(w->portal_candidates().size(), 1u);
}

TEST_F(RegistryFixture, AGuestThatLeavesInsideThePressOrItsCaptionDisturbsNothing) {
    TestGuest* a = guest("A", {1, 0, 0}, "A");
    TestGuest* b = guest("B", {3, 0, 0}, "B");
    w->register_portal_candidate(a);
    w->register_portal_candidate(b);
    // The take ends the guest's day inside the press: it unregisters and is freed.
    a->on_press = [this, a] {
        w->unregister_portal_candidate(a);
        a->get_parent()->remove_child(a);
    };
    w->press_interaction_prompt();
    EXPECT_EQ(w->active_portal(), b);
    EXPECT_EQ(w->portal_candidates().size(), 1u);
    // A caption query that unregisters its own guest.
    b->on_label = [this, b] {
        b->on_label = nullptr;
        w->unregister_portal_candidate(b);
    };
    gui.frame();
    EXPECT_EQ(w->portal_candidates().size(), 0u);
    EXPECT_EQ(w->active_portal(), nullptr);
    // A guest freed while registered is dropped at the next update.
    TestGuest* c = guest("C", {1, 0, 0}, "C");
    w->register_portal_candidate(c);
    c->get_parent()->remove_child(c);
    gui.frame();
    EXPECT_EQ(w->portal_candidates().size(), 0u);
    w->press_interaction_prompt();  // nothing to call
}

class TestBed : public engine::Node3D, public pelko::SleepCandidate {
  public:
    using engine::Node3D::Node3D;
    pelko::Offer activate_sleep() override {
        ++sleeps;
        return pelko::Offer::Done;
    }
    int sleeps = 0;
};

TEST_F(RegistryFixture, TheSleepPromptShowsOnlyByNightAlsoWithTheDialogueOpen) {
    auto* bed = w->add_new_child<TestBed>("Bed");
    bed->set_global_position({1, 0, 0});
    w->register_sleep_candidate(bed);
    gui.frame();
    EXPECT_EQ(w->active_sleep_interaction(), nullptr);
    EXPECT_EQ(w->sleep_prompt()->state(), pelko::PromptState::Hidden);
    w->dialogue_panel()->show_dialogue({"Mouton", "Bonjour"});
    make_night();
    EXPECT_EQ(w->active_sleep_interaction(), bed);  // on the frame night begins
    EXPECT_NE(w->sleep_prompt()->state(), pelko::PromptState::Hidden);
    EXPECT_EQ(w->sleep_prompt()->current_label(), "Dormir");
    loc->set_locale("sq");
    gui.frame();
    EXPECT_EQ(w->sleep_prompt()->current_label(), "Dormir");  // in every language
    w->press_sleep_prompt();
    EXPECT_EQ(bed->sleeps, 1);
}

TEST_F(RegistryFixture, TalkButtonCaptionsAndTheVillagersSignals) {
    TestVillager *sheep = nullptr, *nameless = nullptr, *farmer = nullptr;
    // Villagers anywhere below the root when the world starts are connected.
    w = open_world({1280, 720}, [&](engine::Node& root) {
        sheep = root.find_child("Farm")->add_new_child<TestVillager>("Mouton");
        sheep->character_name = "Mouton";
        nameless = root.add_new_child<TestVillager>("Nobody");
        farmer = root.add_new_child<TestVillager>("Farmer");
        farmer->interaction_prompt_label = "  Parler au fermier ";
    });
    ASSERT_TRUE(w);
    engine::Button* talk = w->talk_button();
    ASSERT_TRUE(talk);
    EXPECT_FALSE(talk->is_visible());
    EXPECT_EQ(talk->get_custom_minimum_size(), engine::Vector2(260, 90));
    sheep->interaction_available.emit(sheep);
    EXPECT_TRUE(talk->is_visible());
    EXPECT_EQ(talk->get_text(), "Parler à Mouton");
    nameless->interaction_available.emit(nameless);
    EXPECT_EQ(talk->get_text(), "Parler à ce personnage");
    farmer->interaction_available.emit(farmer);
    EXPECT_EQ(talk->get_text(), "Parler au fermier");
    sheep->interaction_unavailable.emit(sheep);  // not the current one
    EXPECT_TRUE(talk->is_visible());
    farmer->interaction_unavailable.emit(farmer);
    EXPECT_FALSE(talk->is_visible());
    EXPECT_EQ(w->current_npc(), nullptr);
}

TEST_F(RegistryFixture, TheTalkButtonOpensTheDialogueAndBothPlayErrorsKeepItOpen) {
    TestVillager* sheep = nullptr;
    w = open_world({1280, 720}, [&](engine::Node& root) {
        sheep = root.add_new_child<TestVillager>("Mouton");
        sheep->character_name = " Mouton ";
        sheep->dialogue_text = "Veux-tu colorier ?";
        sheep->minigame_scene_path = "  ";
    });
    ASSERT_TRUE(w);
    sheep->interaction_available.emit(sheep);
    w->press_talk_button();
    EXPECT_EQ(sheep->dialogue_requests, 1);
    ASSERT_TRUE(w->dialogue_panel()->is_visible());
    EXPECT_FALSE(w->talk_button()->is_visible());
    EXPECT_EQ(w->dialogue_panel()->name_label()->get_text(), "Mouton");
    {
        engine::LogCapture capture;
        w->on_play_requested("");
        EXPECT_TRUE(capture.contains("Aucun chemin de mini-jeu defini"));
    }
    {
        engine::LogCapture capture;
        w->on_play_requested("MiniGames/Nulle/Part");
        EXPECT_TRUE(capture.contains("Mini-jeu introuvable: MiniGames/Nulle/Part"));
    }
    EXPECT_TRUE(w->dialogue_panel()->is_visible());
    EXPECT_TRUE(nav_backend->changes.empty());
}

TEST_F(RegistryFixture, TheActionGoesToTheVillagerWhoseDialogueIsShown) {
    TestVillager *trader = nullptr, *farmer = nullptr;
    w = open_world({1280, 720}, [&](engine::Node& root) {
        trader = root.add_new_child<TestVillager>("Trader");
        trader->dialogue_action_id = "craft_item";
        farmer = root.add_new_child<TestVillager>("Farmer");
    });
    ASSERT_TRUE(w);
    trader->request_dialogue();
    ASSERT_EQ(w->dialogue_panel()->current_action_id(), "craft_item");
    // The farmer's area is entered while the child reads.
    farmer->interaction_available.emit(farmer);
    EXPECT_EQ(w->current_npc(), farmer);
    w->dialogue_panel()->press_play();
    EXPECT_EQ(trader->actions, std::vector<std::string>{"craft_item"});
    EXPECT_TRUE(farmer->actions.empty());
}

}  // namespace
}  // namespace pelko_test

namespace pelko_test {
namespace {

TEST_F(RegistryFixture, GuestsFindTheirHostAndTheAvatarsBody) {
    // Below the world: the world, from the parent upward.
    auto* farm = w->find_child("Farm", false);
    ASSERT_TRUE(farm);
    auto* area = farm->add_new_child<engine::Node3D>("Area");
    EXPECT_EQ(pelko::find_prompt_host(area), w);
    // The guest itself is never its own host unless asked.
    EXPECT_EQ(pelko::find_prompt_host(w), w);  // the current scene, as the last resort
    // Outside the world's subtree: the current scene; outside any tree: none.
    auto* service_side = gui.add<engine::Node>("Elsewhere");
    EXPECT_EQ(pelko::find_prompt_host(service_side), w);
    engine::Node3D loose("Loose");
    EXPECT_EQ(pelko::find_prompt_host(&loose), nullptr);
    EXPECT_EQ(pelko::find_prompt_host(nullptr), nullptr);
    EXPECT_TRUE(pelko::is_player_body(avatar()));
    EXPECT_FALSE(pelko::is_player_body(area));
    EXPECT_FALSE(pelko::is_player_body(nullptr));
}

}  // namespace
}  // namespace pelko_test
