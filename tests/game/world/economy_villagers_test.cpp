// The villagers on a real save: the farmer's seed, the trading villager's texts, action and
// payment, the fisherman's pages, progress lines and bucket, and failed writes; each talk goes
// through the world's dialogue panel.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/strings.h"
#include "tests/game/world/economy_fixture.h"

namespace pelko_test {
namespace {

using pelko::CraftingTradeInteraction;
using pelko::FarmerInteraction;
using pelko::FishermanInteraction;

// Reads the world's dialogue panel for the villager tests and talks to villagers the way a child
// does. The helpers use world() unchecked, so open() has to succeed before any of them is called.
struct Villagers : EconomyFixture {
    // A missing panel or label gives a marker text, so the comparison fails with a readable
    // message instead of a crash.
    std::string panel_text() {
        auto* d = world()->dialogue_panel();
        return d && d->text_label() ? d->text_label()->get_text() : "<no panel>";
    }
    std::string panel_name() {
        auto* d = world()->dialogue_panel();
        return d && d->name_label() ? d->name_label()->get_text() : "<no panel>";
    }
    // False also when there is no panel or no button. It asks for the button's own visibility, not
    // whether the panel around it is open.
    bool panel_button_shown() {
        auto* d = world()->dialogue_panel();
        return d && d->play_button() && d->play_button()->is_visible();
    }
    // Returns the text even while the button is hidden, so a test that cares about the offer
    // checks panel_button_shown() too.
    std::string panel_button_text() {
        auto* d = world()->dialogue_panel();
        return d && d->play_button() ? d->play_button()->get_text() : "";
    }
    // Walks into the villager's area, presses the prompt and runs one frame so the panel can
    // follow. Later talks in these tests call request_dialogue() directly, as the avatar is
    // already there.
    void talk(engine::Area3D* villager) {
        enter(villager);
        world()->press_interaction_prompt();
        gui.frame();
    }
};

TEST_F(Villagers, FarmerGivesASeedOnlyWhenTheChildHasNone) {
    add_services();
    engine::WeakRef<FarmerInteraction> farmer;
    place<FarmerInteraction>(farmer, "Farmer", 0, -20,
                             [](FarmerInteraction& f) { f.settings.seed_amount = 0; });
    ASSERT_TRUE(open());
    enter(farmer.get());
    EXPECT_EQ(*farmer->get_prompt_label(), "Parler au fermier");
    talk(farmer.get());
    EXPECT_EQ(panel_name(), "Fermier");
    EXPECT_EQ(panel_text(), "Bonjour Pelko ! Voici une graine pour ton champ.");
    EXPECT_FALSE(panel_button_shown());
    EXPECT_EQ(count("seed"), 1) << "seed_amount 0 gives one";
    EXPECT_EQ(bag_count("seed"), "x1");

    // The second talk finds the seed from the first one, so only the greeting changes and the
    // count stays at 1.
    farmer->request_dialogue();
    gui.frame();
    EXPECT_EQ(panel_text(), "Bonjour Pelko ! Tu as déjà une graine pour ton champ.");
    EXPECT_EQ(count("seed"), 1);
}

TEST_F(Villagers, FarmerCountsTheAliasAndReportsAFailedWrite) {
    // The save holds the seed under its other name, graine, which must count as a seed or the
    // farmer would give a second one.
    write_save(R"({"inventory":{"graine":1}})");
    add_services();
    engine::WeakRef<FarmerInteraction> farmer;
    place<FarmerInteraction>(farmer, "Farmer", 0, -20);
    ASSERT_TRUE(open());
    talk(farmer.get());
    EXPECT_EQ(panel_text(), "Bonjour Pelko ! Tu as déjà une graine pour ton champ.");
    // The first dictionary is what is taken and the second what is given. Taking the seed away
    // makes the farmer try a new gift, this time with writes failing.
    ASSERT_TRUE(pelko::SaveGame::inventory_transaction(engine::Dictionary{{"seed", 1}}, {}));
    {
        // Writes fail only while this object lives, so the block limits the failure to one talk.
        auto failing = fail_writes();
        farmer->request_dialogue();
        gui.frame();
    }
    EXPECT_EQ(panel_text(), "Sauvegarde impossible. Reessaie.");
    // The gift must not stay in memory either when it could not be saved.
    EXPECT_EQ(count("seed"), 0);
}

// One trade with up to two requirements, the inventory it meets and the panel text expected. In
// payable, true means the inventory covers the whole price, so the button must show.
struct TradeTextCase {
    const char* name;
    const char* first;
    int64_t first_count;
    const char* second;
    int64_t second_count;
    int64_t output_count;
    const char* inventory;
    const char* text;
    bool payable;
};

class TradeTexts : public Villagers, public ::testing::WithParamInterface<TradeTextCase> {};

TEST_P(TradeTexts, DefaultTextsAndTheActionExactlyWhilePayable) {
    const TradeTextCase& c = GetParam();
    write_save(std::string(R"({"inventory":)") + c.inventory + "}");
    add_services();
    engine::WeakRef<CraftingTradeInteraction> t;
    place<CraftingTradeInteraction>(t, "Trader", 0, -20, [&](CraftingTradeInteraction& x) {
        x.settings.required_item_id = c.first;
        x.settings.required_item_count = c.first_count;
        x.settings.required_second_item_id = c.second;
        x.settings.required_second_item_count = c.second_count;
        x.settings.output_item_id = "bread";
        x.settings.output_item_count = c.output_count;
    });
    ASSERT_TRUE(open());
    talk(t.get());
    EXPECT_EQ(panel_name(), "Artisan");
    EXPECT_EQ(panel_text(), c.text);
    EXPECT_EQ(panel_button_shown(), c.payable);
    // The action id and the visible button must agree: the id is empty whenever the trade cannot
    // be paid.
    EXPECT_EQ(t->dialogue_action_id, c.payable ? "craft_item" : "");
    if (c.payable) {
        EXPECT_EQ(panel_button_text(), "Echanger");
    }
}

// A count of 1 is not written out: "Farine et 3 Miel". The missing text names the whole price, not
// the shortfall, so 2 honey held still reads "3 Miel". A requirement with count 0 or a blank id is
// dropped, and with none left the trade is free and speaks of "les ingrédients".
INSTANTIATE_TEST_SUITE_P(
    Cases, TradeTexts,
    ::testing::Values(TradeTextCase{"Joined", "flour", 1, "honey", 3, 1, R"({"flour":1,"honey":3})",
                                    "Je peux transformer Farine et 3 Miel en Pain.", true},
                      TradeTextCase{"Missing", "flour", 1, "honey", 3, 3,
                                    R"({"flour":1,"honey":2})", "Il me manque Farine et 3 Miel.",
                                    false},
                      TradeTextCase{"ZeroCountLeftOut", "flour", 2, "honey", 0, 3, R"({"flour":2})",
                                    "Je peux transformer 2 Farine en 3 Pain.", true},
                      TradeTextCase{"BlankRequirements", "", 1, " ", 2, 1, "{}",
                                    "Je peux transformer les ingrédients en Pain.", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Villagers, TradeRepeatsWhilePayableThenShowsTheMissingText) {
    // Saved as wheat but asked for and counted as ble, so the trade has to see both names as one
    // item.
    write_save(R"({"inventory":{"wheat":2}})");
    add_services();
    engine::WeakRef<CraftingTradeInteraction> miller;
    // The counts are left at their defaults, which trade one for one: 2 ble become 1 ble and 1
    // flour, then 0 and 2.
    place<CraftingTradeInteraction>(miller, "Miller", 0, -20, [](CraftingTradeInteraction& m) {
        m.character_name = "Meunier";
        m.villager.character_name_key = "world.npc.miller";
        m.villager.interaction_prompt_key = "world.talk.miller";
        m.settings.action_label_key = "world.miller.action";
        m.settings.required_item_id = "ble";
        m.settings.output_item_id = "flour";
        m.settings.ready_text_key = "world.miller.ready";
        m.settings.missing_text_key = "world.miller.missing";
        m.settings.success_text_key = "world.miller.success";
    });
    ASSERT_TRUE(open());
    EXPECT_EQ(*miller->get_prompt_label(), "Parler au meunier");
    talk(miller.get());
    EXPECT_EQ(panel_name(), "Meunier");
    EXPECT_EQ(panel_text(), "Tu as du blé. Le moulin peut le moudre pour faire de la farine.");
    EXPECT_EQ(panel_button_text(), "Moudre le blé");

    // An unknown action also returns Done, so the result alone does not tell whether a trade took
    // place; last_trade_succeeded() does.
    EXPECT_TRUE(miller->execute_dialogue_action("other") == pelko::Offer::Done);
    EXPECT_FALSE(miller->last_trade_succeeded());
    EXPECT_EQ(count("ble"), 2) << "another action id changes nothing";

    world()->dialogue_panel()->play_button()->pressed.emit();
    gui.frame();
    EXPECT_TRUE(miller->last_trade_succeeded());
    EXPECT_EQ(count("ble"), 1);
    EXPECT_EQ(count("flour"), 1);
    EXPECT_EQ(panel_text(), "Le moulin tourne ! Tu as maintenant de la farine.");
    EXPECT_TRUE(panel_button_shown()) << "still payable";
    EXPECT_EQ(bag_count("flour"), "x1");

    world()->dialogue_panel()->play_button()->pressed.emit();
    gui.frame();
    EXPECT_EQ(count("flour"), 2);
    EXPECT_FALSE(panel_button_shown()) << "nothing left to pay with";
    // A new talk works out the text afresh, so with no ble left it asks for some.
    miller->request_dialogue();
    gui.frame();
    EXPECT_EQ(panel_text(), "Apporte-moi du blé et je le transformerai en farine.");
}

// Taken one by one, 2 held would cover the 2 asked and the 1 asked. As both names mean the same
// item the price is 3, so the requirements must be added up before the check.
TEST_F(Villagers, TheSameItemTwiceIsOfferedOnlyForTheSum) {
    write_save(R"({"inventory":{"lait":2}})");
    add_services();
    engine::WeakRef<CraftingTradeInteraction> t;
    place<CraftingTradeInteraction>(t, "Dairy", 0, -20, [](CraftingTradeInteraction& x) {
        x.settings.required_item_id = "lait";
        x.settings.required_item_count = 2;
        x.settings.required_second_item_id = "milk";  // an alias of the same item
        x.settings.required_second_item_count = 1;
        x.settings.output_item_id = "butter";
    });
    ASSERT_TRUE(open());
    talk(t.get());
    EXPECT_FALSE(panel_button_shown()) << "2 held, 3 asked";
    // Only the check adds the two up; the text still lists them as two entries.
    EXPECT_EQ(panel_text(), "Il me manque 2 Lait et Lait.");
    // Calls the action past the hidden button, so the trade must check the price itself and not
    // rely on the panel.
    t->execute_dialogue_action("craft_item");
    EXPECT_FALSE(t->last_trade_succeeded());
    gui.frame();
    // Too little to pay with is a refusal, not a failed save, and must not be reported as one.
    EXPECT_NE(panel_text(), "Sauvegarde impossible. Reessaie.");
    EXPECT_EQ(count("lait"), 2);

    // Gives the third lait, which makes the price of 2 + 1 payable and leaves 0 after the trade.
    ASSERT_TRUE(pelko::SaveGame::inventory_transaction({}, engine::Dictionary{{"lait", 1}}));
    t->request_dialogue();
    gui.frame();
    EXPECT_TRUE(panel_button_shown());
    t->execute_dialogue_action("craft_item");
    EXPECT_TRUE(t->last_trade_succeeded());
    EXPECT_EQ(count("lait"), 0);
    EXPECT_EQ(count("butter"), 1);
}

// A key that is missing from the tables must act like one that was never set: the default sentence
// appears, never the raw key.
TEST_F(Villagers, KeysNoTableHoldsNeverReachTheScreen) {
    write_save(R"({"inventory":{"flour":1}})");
    add_services();
    engine::WeakRef<CraftingTradeInteraction> t;
    place<CraftingTradeInteraction>(t, "Baker", 0, -20, [](CraftingTradeInteraction& x) {
        x.settings.required_item_id = "flour";
        x.settings.output_item_id = "bread";
        x.settings.ready_text_key = "world.nobody.ready";
        x.settings.missing_text_key = "world.nobody.missing";
        x.settings.success_text_key = "world.nobody.success";
        x.settings.action_label_key = "world.nobody.action";
    });
    ASSERT_TRUE(open());
    talk(t.get());
    EXPECT_EQ(panel_text(), "Je peux transformer Farine en Pain.");
    EXPECT_EQ(panel_button_text(), "Echanger");
    world()->dialogue_panel()->play_button()->pressed.emit();
    gui.frame();
    EXPECT_TRUE(t->last_trade_succeeded());
    // The only flour has just been spent, so the recomputed text is the missing one even though
    // the trade went through.
    EXPECT_EQ(panel_text(), "Il me manque Farine.") << "no success text: the recomputed one";
}

TEST_F(Villagers, AFailedTradeKeepsTheActionAndGivesNothing) {
    write_save(R"({"inventory":{"flour":1}})");
    add_services();
    engine::WeakRef<CraftingTradeInteraction> t;
    place<CraftingTradeInteraction>(t, "Baker", 0, -20, [](CraftingTradeInteraction& x) {
        x.settings.required_item_id = "flour";
        x.settings.output_item_id = "bread";
    });
    ASSERT_TRUE(open());
    talk(t.get());
    {
        auto failing = fail_writes();
        world()->dialogue_panel()->play_button()->pressed.emit();
        gui.frame();
    }
    EXPECT_FALSE(t->last_trade_succeeded());
    EXPECT_EQ(panel_text(), "Sauvegarde impossible. Reessaie.");
    // The offer stays after a failed save, so the child can press again once writing works.
    EXPECT_TRUE(panel_button_shown()) << "the panel still offers the action";
    EXPECT_EQ(count("flour"), 1);
    EXPECT_EQ(count("bread"), 0);
}

// --- Fisherman -------------------------------------------------------------------------------

struct Fisherman : Villagers {
    // Reads the resources of the build and the user files of this test's folder. That folder
    // belongs to a base class, so it exists before this member is built.
    QuestFileSystem quests{engine::FileRoots{PELKO_RES_BUILD_DIR, folder.root() + "/user"}};
    // Declared after quests on purpose: members are destroyed in reverse order, so the scope ends
    // before the file system it refers to.
    std::unique_ptr<engine::ScopedFileSystem> scope;
    engine::WeakRef<FishermanInteraction> fisher;

    // Quests as (animal, count, reward type); an empty type means a page.
    void with_quests(const std::vector<std::tuple<std::string, int, std::string>>& list) {
        // Writes the quests as JSON with the ids q0, q1 and so on, in list order. The tests call
        // this before add_services() and before the world opens.
        std::string json = "[";
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& [animal, n, type] = list[i];
            json += std::string(i ? "," : "") + R"({"id":"q)" + std::to_string(i) +
                    R"(","giver_id":"fisherman","animal_id":")" + animal +
                    R"(","required_count":)" + std::to_string(n) + R"(,"reward_type":")" +
                    (type.empty() ? "encyclopedia_text_page" : type) + R"("})";
        }
        json += "]";
        quests.quest_file = folder.root() + "/quests.json";
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before anything reads it.
        std::ofstream(quests.quest_file) << json;
        scope = std::make_unique<engine::ScopedFileSystem>(quests);
        // Points the fixture at the same file system that is now in scope, so the two do not
        // differ.
        files = &quests;
    }
    void open_with_fisherman() {
        place<FishermanInteraction>(fisher, "Fisherman", 0, -20);
        ASSERT_TRUE(open());
    }
    // Blank lines stay as empty entries, so the indexes in the tests count them as well.
    static std::vector<std::string> lines(const std::string& text) {
        return engine::split(text, "\n");
    }
};

TEST_F(Fisherman, WorkedExampleOverTwoTalks) {
    write_save(R"({"caught_animals":{"carpe_koi":3,"saumon":1}})");
    with_quests({{"carpe_koi", 3, ""}, {"saumon", 3, ""}, {"truite", 5, ""}});
    add_services();
    open_with_fisherman();
    talk(fisher.get());
    EXPECT_EQ(panel_name(), "Pêcheur");
    const auto first = lines(panel_text());
    // Two opening lines, a blank, one line for the page won, a blank and the bucket line. The
    // quests still open are not listed in a talk that awards pages.
    ASSERT_EQ(first.size(), 6u) << panel_text();
    EXPECT_EQ(first[0], "Bravo Pelko !");
    EXPECT_EQ(first[1], "Tu as gagné de nouvelles pages pour ton livre :");
    EXPECT_EQ(first[2], "");
    EXPECT_TRUE(engine::starts_with(first[3], "– ")) << first[3];
    EXPECT_GT(first[3].size(), 3u);
    EXPECT_EQ(first[4], "");
    EXPECT_EQ(first[5], "Pour ta première carte, je te donne aussi un seau.");
    EXPECT_TRUE(panel_button_shown());
    EXPECT_EQ(panel_button_text(), "Voir mon livre");
    EXPECT_EQ(fisher->minigame_scene_path, pelko::scene_paths::DISCOVER);
    EXPECT_TRUE(pelko::SaveGame::has_encyclopedia_text_page("carpe_koi"));
    EXPECT_EQ(count("bucket_empty"), 1);
    EXPECT_EQ(pelko::SaveGame::get_caught_animal_count("carpe_koi"), 3) << "catches not spent";

    fisher->request_dialogue();
    gui.frame();
    const auto second = lines(panel_text());
    // The koi quest is finished and has no line any more. After four opening lines come saumon at
    // 1 / 3 and truite at 0 / 5.
    ASSERT_EQ(second.size(), 6u) << panel_text();
    EXPECT_EQ(second[0], "Bonjour Pelko !");
    EXPECT_EQ(second[3], "");
    EXPECT_TRUE(engine::ends_with(second[4], " : 1 / 3")) << second[4];
    EXPECT_TRUE(engine::ends_with(second[5], " : 0 / 5")) << second[5];
    EXPECT_FALSE(panel_button_shown());
    EXPECT_EQ(count("bucket_empty"), 1) << "no second bucket";
}

TEST_F(Fisherman, NinePagesAtOnceListSevenAndTheRest) {
    const char* fish[] = {"carpe_koi", "poisson_clown", "saumon", "truite", "a1", "a2", "a3", "a4",
                          "a5"};
    // Nine quests of one catch each, and a save with one of each animal, so all nine are complete
    // at the first talk.
    std::vector<std::tuple<std::string, int, std::string>> q;
    std::string caught;
    for (const char* f : fish) {
        q.emplace_back(f, 1, "");
        caught += std::string(caught.empty() ? "" : ",") + "\"" + f + "\":1";
    }
    write_save(R"({"inventory":{"bucket_water":1},"caught_animals":{)" + caught + "}}");
    with_quests(q);
    add_services();
    open_with_fisherman();
    talk(fisher.get());
    const auto l = lines(panel_text());
    // Three opening lines, seven pages and one line for the rest, 9 - 7 = 2. The bucket line is
    // absent because the child already holds a full bucket.
    ASSERT_EQ(l.size(), 3u + 7u + 1u) << panel_text();
    EXPECT_EQ(l.back(), "– et 2 autres pages");
    // The limit of seven holds for the text only; all nine pages are unlocked.
    for (const char* f : fish) EXPECT_TRUE(pelko::SaveGame::has_encyclopedia_text_page(f)) << f;
    EXPECT_EQ(count("bucket_empty"), 0) << "a full bucket is a bucket";
}

// The panel shows four opening lines and then at most four quests in file order, at indexes 4 to
// 7. The fifth quest, truite, gets no line.
TEST_F(Fisherman, ProgressLinesTitlesAndRewardTypes) {
    write_save(R"({"caught_animals":{"carpe_koi":9}})");
    with_quests({{"carpe_koi", 3, "a_medal"},
                 {"poisson_clown", 2, ""},
                 {"bestiole_inconnue", 0, ""},
                 {"saumon", 3, ""},
                 {"truite", 3, ""}});
    add_services();
    open_with_fisherman();
    talk(fisher.get());
    const auto l = lines(panel_text());
    ASSERT_EQ(l.size(), 8u) << panel_text();
    // Only quests with a page as reward are paid out here. This one stays open with its full
    // count, 9 of 3, not cut down to 3.
    EXPECT_TRUE(engine::ends_with(l[4], " : 9 / 3")) << "another reward type keeps its line";
    EXPECT_FALSE(pelko::SaveGame::has_encyclopedia_text_page("carpe_koi"));
    // A required count of 0 is treated as 1, so such a quest is not complete from the start. The
    // title is made from the id, with spaces for underscores and capitals.
    EXPECT_EQ(l[6], "Bestiole Inconnue : 0 / 1") << "an animal the data lacks, by its id";
    EXPECT_TRUE(engine::ends_with(l[7], " : 0 / 3"));
    EXPECT_EQ(panel_text().find("Truite"), std::string::npos) << "only four lines";
    EXPECT_EQ(count("bucket_empty"), 0) << "no page, no bucket";
}

// In pages_awarded, true means that this talk itself wins a page, not that one is already held.
// The last field is about one exact sentence, not about whether a bucket is given.
struct BucketCase {
    const char* name;
    const char* save;
    bool pages_awarded;
    int64_t empty_after;
    bool first_bucket_line;
};

class FishermanBucket : public Fisherman, public ::testing::WithParamInterface<BucketCase> {};

TEST_P(FishermanBucket, GivesABucketOnlyToAChildWithAPageAndNoBucket) {
    const BucketCase& c = GetParam();
    write_save(c.save);
    with_quests({{"carpe_koi", 1, ""}, {"saumon", 4, ""}});
    add_services();
    open_with_fisherman();
    talk(fisher.get());
    EXPECT_EQ(count("bucket_empty"), c.empty_after);
    EXPECT_EQ(panel_button_shown(), c.pages_awarded);
    const std::string t = panel_text();
    // This sentence is for a child who already had a page. A page won in the same talk comes with
    // a bucket line of its own, so a bucket can be given while this stays false.
    EXPECT_EQ(t.find("je te confie un seau") != std::string::npos, c.first_bucket_line) << t;
}

// The bucket needs a page, held or just won, and no bucket of either kind. Of the five cases only
// PageHeldNoBucket and PageAwardedNoBucket add one; PageHeldEmptyBucket ends at 1 because it began
// there.
INSTANTIATE_TEST_SUITE_P(
    Cases, FishermanBucket,
    ::testing::Values(
        BucketCase{"NoPageNoBucket", "{}", false, 0, false},
        BucketCase{"PageHeldNoBucket", R"({"encyclopedia_pages":{"unlocked":{"renard":true}}})",
                   false, 1, true},
        BucketCase{"PageHeldEmptyBucket",
                   R"({"inventory":{"bucket_empty":1},
                       "encyclopedia_pages":{"unlocked":{"renard":true}}})",
                   false, 1, false},
        BucketCase{"PageHeldFullBucket",
                   R"({"inventory":{"bucket_water":1},
                       "encyclopedia_pages":{"unlocked":{"renard":true}}})",
                   false, 0, false},
        BucketCase{"PageAwardedNoBucket", R"({"caught_animals":{"carpe_koi":1}})", true, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fisherman, AFailedWriteUnlocksAndGivesNothing) {
    write_save(R"({"caught_animals":{"carpe_koi":3}})");
    with_quests({{"carpe_koi", 3, ""}});
    add_services();
    open_with_fisherman();
    {
        // The whole talk runs while writes fail, so page and bucket must both be held back.
        auto failing = fail_writes();
        talk(fisher.get());
    }
    EXPECT_EQ(panel_text(), "Sauvegarde impossible. Reessaie.");
    EXPECT_FALSE(panel_button_shown());
    EXPECT_FALSE(pelko::SaveGame::has_encyclopedia_text_page("carpe_koi"));
    EXPECT_EQ(count("bucket_empty"), 0);
    // Writes work again here. The three catches are still in the save, so the same quest pays out
    // now.
    fisher->request_dialogue();
    gui.frame();
    EXPECT_TRUE(pelko::SaveGame::has_encyclopedia_text_page("carpe_koi")) << "the next talk works";
}

}  // namespace
}  // namespace pelko_test
