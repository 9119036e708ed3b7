// The world's giving places on a real save and the real day clock: a bush's day, collectibles
// sharing a counter or kept through sleep, the well's four checks in the fill and the label,
// failed writes, who consumes "interact", the bed by day and by night, the looks, and the
// fallbacks without a host.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/world3d/nodes/mesh_instance3d.h"
#include "tests/game/world/economy_fixture.h"

namespace pelko_test {
namespace {

using pelko::BedInteraction;
using pelko::BerryBushInteraction;
using pelko::CollectibleItemInteraction;
using pelko::WellInteraction;

using EconomyAreas = EconomyFixture;

// The avatar never leaves the area here: one take drops the prompt and hides the berries, and the
// day change alone has to bring both back, with no second entry reported.
TEST_F(EconomyAreas, BushIsTakenOnceADayAndComesBackAfterSleepWithTheAvatarStillInside) {
    add_services();
    engine::WeakRef<BerryBushInteraction> bush;
    // This only queues the bush. The weak reference stays empty until open() runs the queued
    // guests, so it must not be followed before then.
    place<BerryBushInteraction>(bush, "Berry Bush 2", 0, -20);
    ASSERT_TRUE(open());
    // No resource_id is set, so the id comes from the node's name, in lower case with underscores
    // for spaces: "Berry Bush 2" counts its takes under "berry_bush_2". Renaming the node
    // therefore moves it to another day counter.
    EXPECT_EQ(bush->resource_id(), "berry_bush_2");
    ASSERT_TRUE(bush->look());
    EXPECT_EQ(bush->look()->get_name(), "DailyBerryVisuals");
    EXPECT_EQ(bush->look()->get_child_count(), 5u);

    enter(bush.get());
    EXPECT_TRUE(registered(bush.get()));
    EXPECT_EQ(*bush->get_prompt_label(), "Récolter des baies");
    // The prompt makes the one take of the day. The direct activation after it must add nothing,
    // so the bag holds 3 berries and not 6, and the counter reads 1 and not 2.
    world()->press_interaction_prompt();
    bush->activate(pelko::PortalActivation::ActivatePortal);  // refused the same day
    EXPECT_EQ(count("red_berry"), 3);
    EXPECT_EQ(uses("berry_bush_2"), 1);
    EXPECT_FALSE(registered(bush.get()));
    EXPECT_FALSE(bush->look()->is_visible());
    EXPECT_EQ(bag_count("red_berry"), "x3") << "the bag is refreshed after a take";

    sleep();
    EXPECT_TRUE(registered(bush.get())) << "the prompt comes back at once after sleep";
    EXPECT_TRUE(bush->look()->is_visible());
    // A second take on the new day adds the default 3 to the 3 already in the bag, since sleep
    // resets the bush but leaves the inventory alone.
    bush->pick_berries();
    EXPECT_EQ(count("red_berry"), 6);
}

TEST_F(EconomyAreas, ABushAlreadyTakenTodayStartsHiddenAndAmountZeroGivesOne) {
    // The save is written before the services and the world are set up, so the bush meets a
    // counter already at 1 when it starts, without any take in this run.
    write_save(R"({"world_day":{"day_index":2,"elapsed_seconds":0,"phase":"morning",
                   "daily_resources":{"bush":1}}})");
    add_services();
    engine::WeakRef<BerryBushInteraction> taken, fresh;
    // The explicit resource_id ties this bush to the saved "bush" counter in place of an id made
    // from its name.
    place<BerryBushInteraction>(taken, "Taken", 0, -20,
                                [](BerryBushInteraction& b) { b.settings.resource_id = "bush"; });
    // This bush keeps an id of its own, so the used "bush" counter does not touch it. Its amount
    // of 0 is raised to 1 when picked.
    place<BerryBushInteraction>(fresh, "Fresh", 6, -20,
                                [](BerryBushInteraction& b) { b.settings.berry_amount = 0; });
    ASSERT_TRUE(open());
    EXPECT_TRUE(taken->is_taken());
    EXPECT_FALSE(taken->look()->is_visible());
    enter(taken.get());
    EXPECT_FALSE(registered(taken.get()));
    leave(taken.get());
    enter(fresh.get());
    fresh->pick_berries();
    EXPECT_EQ(count("red_berry"), 1);
}

// Two areas with one resource_id share one use a day. Taking from either must drop the prompt and
// the look of both, even though the other was never activated.
TEST_F(EconomyAreas, CollectiblesSharingAResourceIdDropTogether) {
    add_services();
    engine::WeakRef<CollectibleItemInteraction> a, b;
    auto eggs = [](CollectibleItemInteraction& c) {
        c.settings.item_id = "oeuf";
        c.settings.resource_id = "hen_house";
    };
    // Both areas stand on the same spot because the avatar has to be inside the two at once for
    // their prompts to be offered together.
    place<CollectibleItemInteraction>(a, "EggsA", 0, -20, eggs);
    place<CollectibleItemInteraction>(b, "EggsB", 0, -20, eggs);
    ASSERT_TRUE(open());
    enter(a.get());
    enter(b.get());
    EXPECT_TRUE(registered(a.get()) && registered(b.get()));
    a->collect_item();
    EXPECT_EQ(count("oeuf"), 1);
    EXPECT_FALSE(registered(a.get()));
    EXPECT_FALSE(registered(b.get())) << "the other area of the counter drops its prompt";
    EXPECT_FALSE(b->look()->is_visible());
    // The second area refuses by the shared counter, so the eggs stay at 1. With a counter for
    // each area this would make 2.
    b->collect_item();
    EXPECT_EQ(count("oeuf"), 1);
}

TEST_F(EconomyAreas, CollectibleWithoutDailyResetStaysTakenThroughSleep) {
    add_services();
    engine::WeakRef<CollectibleItemInteraction> c;
    // The item is set as "milk" but is stored and counted as "lait", so the checks below ask for
    // the canonical id.
    place<CollectibleItemInteraction>(c, "Shell", 0, -20, [](CollectibleItemInteraction& x) {
        x.settings.item_id = "milk";
        x.settings.use_daily_reset = false;
        x.settings.item_amount = 2;
    });
    ASSERT_TRUE(open());
    enter(c.get());
    c->collect_item();
    EXPECT_EQ(count("lait"), 2);
    // uses() gives 0 for a resource that has no entry, so this holds when nothing was ever written
    // under the id made from the name "Shell".
    EXPECT_EQ(uses("shell"), 0) << "no day counter is written";
    sleep();
    EXPECT_TRUE(c->is_taken());
    EXPECT_FALSE(registered(c.get()));
    // A new day has begun, yet the collectible still refuses: the count stays at 2 and does not
    // reach 4.
    c->collect_item();
    EXPECT_EQ(count("lait"), 2);
}

TEST_F(EconomyAreas, CollectibleLooksFollowTheCanonicalId) {
    add_services();
    struct Case {
        const char* item;
        const char* first_part;
    };
    const Case cases[] = {{"carotte", "Carrot"}, {"plume", "Feather"}, {"milk", "Bottle"},
                          {"mushroom", "Stem"},  {"wool", "Tuft"},     {"blue_flower", "Stem"},
                          {"acorn", "Body"},     {"pomme", "Leaf"}};
    // The vector gets its full size at once because place() keeps a reference to each slot until
    // open() runs. Growing it in the loop could move the slots and leave those references
    // dangling.
    std::vector<engine::WeakRef<CollectibleItemInteraction>> areas(std::size(cases));
    // The areas stand 3 apart with rings of radius 1, so none overlap. Each lambda copies its item
    // id, since i no longer exists when open() calls it.
    for (size_t i = 0; i < std::size(cases); ++i)
        place<CollectibleItemInteraction>(
            areas[i], std::string("C") + std::to_string(i), double(i) * 3, -20,
            [item = cases[i].item](CollectibleItemInteraction& c) { c.settings.item_id = item; });
    ASSERT_TRUE(open());
    for (size_t i = 0; i < std::size(cases); ++i) {
        engine::Node3D* look = areas[i]->look();
        ASSERT_TRUE(look) << cases[i].item;
        EXPECT_EQ(look->get_name(), "CollectibleVisuals");
        // This stops the test before the first child is read from an empty list.
        ASSERT_GT(look->get_child_count(), 0u);
        EXPECT_EQ(look->get_children()[0]->get_name(), cases[i].first_part) << cases[i].item;
        EXPECT_NEAR(look->get_position().y, 0.55, 1e-9);
    }
}

// An area with no item set is still offered under the general label; the blank id is only caught
// on collecting, which warns and leaves the inventory without any entry.
TEST_F(EconomyAreas, BlankItemIdWarnsAndGivesNothing) {
    add_services();
    engine::WeakRef<CollectibleItemInteraction> c;
    place<CollectibleItemInteraction>(c, "Nothing", 0, -20);
    ASSERT_TRUE(open());
    enter(c.get());
    EXPECT_TRUE(registered(c.get()));
    EXPECT_EQ(*c->get_prompt_label(), "Ramasser");
    engine::LogCapture logs;
    c->collect_item();
    EXPECT_TRUE(logs.contains("CollectibleItemInteraction: item_id vide."));
    EXPECT_TRUE(pelko::SaveGame::get_inventory().empty());
}

// One row of the well's table. The inventory is JSON text pasted unquoted into the save, label is
// the prompt before the fill, and message is the banner after it. The name becomes part of the
// test's name, so it may hold only letters and digits.
struct WellCase {
    const char* name;
    const char* inventory;
    int64_t uses_today;
    // A limit below 1 still allows one fill: with limit 0 the well gives at 0 uses and is empty at
    // 1.
    int64_t limit;
    const char* label;
    const char* message;
    bool fills;
};

// EconomyFixture already brings the test base class, so only the parameter interface is added
// beside it.
class WellChecks : public EconomyFixture, public ::testing::WithParamInterface<WellCase> {};

TEST_P(WellChecks, LabelAndFillFollowTheSameChecks) {
    const WellCase& c = GetParam();
    write_save(std::string(R"({"inventory":)") + c.inventory +
               R"(,"world_day":{"day_index":1,"elapsed_seconds":0,"phase":"morning",
                  "daily_resources":{"well_water":)" +
               std::to_string(c.uses_today) + "}}}");
    add_services();
    engine::WeakRef<WellInteraction> well;
    // The lambda may hold the row by reference because open() calls it within this same test body.
    place<WellInteraction>(well, "Well", 0, -20,
                           [&](WellInteraction& w) { w.settings.daily_fill_limit = c.limit; });
    ASSERT_TRUE(open());
    enter(well.get());
    EXPECT_TRUE(registered(well.get())) << "registered whatever the bucket and the charges";
    EXPECT_EQ(*well->get_prompt_label(), c.label);
    well->collect_water();
    EXPECT_EQ(banner_text(), c.message);
    EXPECT_TRUE(banner_shown());
    // A fill leaves one full bucket; a refusal leaves what the bag began with. Only the FullBucket
    // row has "water" in its inventory text, so it expects 1, while "{}" and "bucket_empty" expect
    // 0.
    EXPECT_EQ(count("bucket_water"),
              c.fills ? 1 : (std::string(c.inventory).find("water") != std::string::npos ? 1 : 0));
    // A refused fill uses no charge: AfterTheThirdFill stays at 3, while LimitZeroAllowsOne goes
    // from 0 to 1.
    EXPECT_EQ(uses("well_water"), c.uses_today + (c.fills ? 1 : 0));
    // The fill swaps the empty bucket for the full one. The full bucket is checked before the
    // charges: in LimitZeroAllowsOne the only charge is now gone, yet the label says the bucket is
    // full and not that the well is empty.
    if (c.fills) {
        EXPECT_EQ(count("bucket_empty"), 0);
        EXPECT_EQ(*well->get_prompt_label(), "Seau plein");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WellChecks,
    ::testing::Values(WellCase{"NoBucket", "{}", 0, 3, "Il faut un seau",
                               "Il faut d’abord gagner un seau chez le pêcheur.", false},
                      WellCase{"EmptyBucket", R"({"bucket_empty":1})", 0, 3, "Prendre de l’eau",
                               "Le seau est rempli.", true},
                      WellCase{"FullBucket", R"({"bucket_water":1})", 0, 3, "Seau plein",
                               "Le seau est déjà plein.", false},
                      WellCase{"AfterTheThirdFill", R"({"bucket_empty":1})", 3, 3, "Puits vide",
                               "Le puits a donné toute son eau pour aujourd’hui.", false},
                      WellCase{"LimitZeroAllowsOne", R"({"bucket_empty":1})", 0, 0,
                               "Prendre de l’eau", "Le seau est rempli.", true},
                      WellCase{"LimitZeroUsed", R"({"bucket_empty":1})", 1, 0, "Puits vide",
                               "Le puits a donné toute son eau pour aujourd’hui.", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EconomyAreas, WellLabelReadsTheBagOnlyWhenItChanges) {
    write_save(R"({"inventory":{"bucket_empty":1}})");
    add_services();
    engine::WeakRef<WellInteraction> well;
    engine::WeakRef<CollectibleItemInteraction> milk;
    place<WellInteraction>(well, "Well", 0, -20);
    place<CollectibleItemInteraction>(
        milk, "Milk", 8, -20, [](CollectibleItemInteraction& c) { c.settings.item_id = "lait"; });
    ASSERT_TRUE(open());
    enter(well.get());
    seconds(0.5);
    ASSERT_EQ(world()->active_portal(), well.get());
    // The baseline is taken once the well is the active portal and its prompt has settled, so
    // reads made while starting or entering do not count.
    const int reads = well->bag_reads();
    seconds(1.0);
    EXPECT_EQ(well->bag_reads(), reads) << "standing at the well reads nothing";
    EXPECT_EQ(world()->interaction_prompt()->current_label(), "Prendre de l’eau");

    // A change of the bag elsewhere (a refresh of the world's bag) is read once.
    ASSERT_TRUE(pelko::SaveGame::inventory_transaction(engine::Dictionary{{"bucket_empty", 1}},
                                                       engine::Dictionary{{"bucket_water", 1}}));
    // The transaction above goes straight to the save, so this refresh is what tells the well that
    // the bag changed. Half a second of frames must then cost exactly one read.
    world()->refresh_inventory_ui();
    seconds(0.5);
    EXPECT_EQ(well->bag_reads(), reads + 1);
    EXPECT_EQ(world()->interaction_prompt()->current_label(), "Seau plein");

    // A new day is read once too.
    ASSERT_TRUE(pelko::SaveGame::inventory_transaction(engine::Dictionary{{"bucket_water", 1}},
                                                       engine::Dictionary{{"bucket_empty", 1}}));
    // No refresh is called by hand after the bucket is swapped back; going through sleep must
    // bring the label up to date, again for a single read.
    sleep();
    seconds(0.5);
    EXPECT_EQ(well->bag_reads(), reads + 2);
    EXPECT_EQ(world()->interaction_prompt()->current_label(), "Prendre de l’eau");
}

// With every save write failing, neither the bag, the day counters nor the file may change, and
// the places stay usable. The well tells the player, while the bush says nothing.
TEST_F(EconomyAreas, AFailedWriteChangesNothing) {
    write_save(R"({"inventory":{"bucket_empty":1}})");
    add_services();
    engine::WeakRef<WellInteraction> well;
    engine::WeakRef<BerryBushInteraction> bush;
    place<WellInteraction>(well, "Well", 0, -20);
    place<BerryBushInteraction>(bush, "Bush", 8, -20);
    ASSERT_TRUE(open());
    const std::string before = folder.fs().read_text(folder.user("savegame.json")).value_or("");
    {
        // The guard makes writes fail until the end of this block; the retry below relies on them
        // working again.
        auto failing = fail_writes();
        enter(well.get());
        well->collect_water();
        EXPECT_EQ(banner_text(), "Sauvegarde impossible. Reessaie.");
        leave(well.get());
        enter(bush.get());
        // A known text replaces the well's error on the banner, so that finding it unchanged shows
        // the bush sent no message of its own.
        world()->show_world_message("-", 3.0);
        bush->pick_berries();
        EXPECT_EQ(banner_text(), "-") << "the bush fails silently";
        EXPECT_TRUE(registered(bush.get())) << "and stays offered";
        EXPECT_TRUE(bush->look()->is_visible());
    }
    // The whole text of the save is compared, so even a partial change, such as a counter without
    // its item, would show.
    EXPECT_EQ(folder.fs().read_text(folder.user("savegame.json")).value_or(""), before);
    EXPECT_EQ(count("bucket_empty"), 1);
    EXPECT_EQ(uses("well_water"), 0);
    EXPECT_EQ(uses("bush"), 0);
    // The clock's own answer is checked as well as the save: a failed write must not leave the
    // bush marked as used for the day.
    EXPECT_TRUE(clock->is_daily_resource_available("bush"));
    bush->pick_berries();
    EXPECT_EQ(count("red_berry"), 3) << "the next try works";
}

TEST_F(EconomyAreas, TheWellPassesInteractOnAndTheOthersConsumeIt) {
    write_save(R"({"inventory":{"bucket_empty":1}})");
    add_services();
    engine::WeakRef<WellInteraction> well;
    engine::WeakRef<CollectibleItemInteraction> first, second;
    auto item = [](const char* id) {
        return [id](CollectibleItemInteraction& c) { c.settings.item_id = id; };
    };
    // Later siblings hear the input first: the well, then the honey, then the apple.
    place<CollectibleItemInteraction>(first, "Apple", 0, -20, item("pomme"));
    place<CollectibleItemInteraction>(second, "Honey", 0, -20, item("honey"));
    place<WellInteraction>(well, "Well", 0, -20);
    ASSERT_TRUE(open());
    // The order of entering differs on purpose from the order of input: the apple is entered
    // before the honey, but the honey still hears the press first as the later sibling.
    enter(well.get());
    enter(first.get());
    enter(second.get());
    // A single press must reach two places and no more, as the well lets it through and the honey
    // stops it.
    press_interact();
    gui.frame();
    EXPECT_EQ(count("bucket_water"), 1) << "the well acted";
    EXPECT_EQ(count("honey"), 1) << "the well passed the action on";
    EXPECT_EQ(count("pomme"), 0) << "the honey consumed it";
}

TEST_F(EconomyAreas, TheBedSleepsOnlyAtNight) {
    add_services();
    engine::WeakRef<BedInteraction> bed;
    place<BedInteraction>(bed, "Bed", 0, -20);
    ASSERT_TRUE(open());
    enter(bed.get());
    // The bed is listed among the sleep candidates, not looked up among the portals as the bush
    // and the well are.
    EXPECT_TRUE(world()->sleep_candidates().contains(bed.get()));
    EXPECT_EQ(*bed->get_prompt_label(), "Dormir");
    // By day the press only shows a message, and the day index must stay at 1.
    press_interact();
    gui.frame();
    EXPECT_EQ(banner_text(), "Pelko pourra dormir ce soir.");
    EXPECT_EQ(clock->get_day_index(), 1);

    make_night();
    press_interact();
    // Sleeping is a sequence that runs over several frames, so time has to pass before the new day
    // can be checked.
    seconds(2.0);
    EXPECT_EQ(clock->get_day_index(), 2) << "the host's sleep sequence ran";
    EXPECT_FALSE(clock->is_night());
    leave(bed.get());
    EXPECT_FALSE(world()->sleep_candidates().contains(bed.get()));
}

TEST_F(EconomyAreas, AMissingShapeIsReportedOnceAtStart) {
    add_services();
    // The capture opens before the world does, because the warnings are logged while the areas
    // start.
    engine::LogCapture logs;
    ASSERT_TRUE(open_world({1280, 720}, [](engine::Node& scene) {
        scene.add_new_child<BerryBushInteraction>();
        // The well and the villagers only ask for some child.
        scene.add_new_child<WellInteraction>()->add_new_child<engine::Marker3D>("X");
        scene.add_new_child<pelko::FarmerInteraction>();
    }));
    EXPECT_TRUE(logs.contains(engine::LogLevel::Warning,
                              "BerryBushInteraction: ajoute un CollisionShape3D."));
    EXPECT_TRUE(
        logs.contains(engine::LogLevel::Warning, "FarmerInteraction: ajoute un CollisionShape3D."));
    // The well has a marker and no shape, and that is enough to keep it quiet, whereas the farmer
    // with no child at all is reported.
    EXPECT_FALSE(logs.contains("WellInteraction: ajoute un"));
}

// In a scene that is not a world map, the bush and the well fall back on buttons in the interface
// layer, shown only while the player is inside, and the collectible announces itself by a signal.
TEST_F(EconomyAreas, WithoutAHostTheFallbacksServe) {
    // A plain scene root: no world map, only an interface layer and a well button.
    add_services();
    auto root = std::make_unique<engine::Node3D>("Plain");
    auto* ui = root->add_new_child<engine::CanvasLayer>("UI");
    ui->add_new_child<engine::Button>("WellButton");
    // Builds an area with its shape and settings complete before it joins the root, which then
    // owns it. The returned pointer is only borrowed, and the moved-from area is named in decltype
    // alone, which never evaluates it.
    auto add = [&](auto area, auto&& tune) {
        auto* s = area->template add_new_child<engine::CollisionShape3D>("CollisionShape3D");
        s->set_shape(engine::Shape3D::cylinder(1.0, 2.0));
        tune(*area);
        return dynamic_cast<decltype(area.get())>(root->add_child(std::move(area)));
    };
    auto* bush = add(std::make_unique<BerryBushInteraction>(), [](auto&) {});
    // The well is given the name of a button already in the scene, while the bush gets no name and
    // has to come up with its own "BerryButton".
    auto* well = add(std::make_unique<WellInteraction>(),
                     [](auto& w) { w.settings.button_name = "WellButton"; });
    auto* milk = add(std::make_unique<CollectibleItemInteraction>(),
                     [](auto& c) { c.settings.item_id = "lait"; });
    engine::Node* seen = nullptr;
    milk->interaction_available.connect([&](engine::Node* n) { seen = n; });
    auto body = std::make_unique<engine::Node3D>("Body");
    // Membership of the player group is what lets this plain node stand in for the avatar.
    body->add_to_group(pelko::PLAYER_GROUP);
    engine::Node3D* player = dynamic_cast<engine::Node3D*>(root->add_child(std::move(body)));
    // The tree takes over the whole scene here, and the raw pointers above stay usable because it
    // remains the current scene to the end of the test.
    gui.tree.change_scene_to_node(std::move(root));
    gui.frame();

    engine::Button* berry_button = bush->fallback_button();
    ASSERT_TRUE(berry_button);
    EXPECT_EQ(berry_button->get_name(), "BerryButton");
    EXPECT_FALSE(berry_button->is_visible());
    bush->report(player, true);
    EXPECT_TRUE(berry_button->is_visible());
    berry_button->pressed.emit();
    EXPECT_EQ(count("red_berry"), 3);
    EXPECT_FALSE(berry_button->is_visible()) << "hidden after a one-shot take";

    auto* well_button = dynamic_cast<engine::Button*>(ui->find_child("WellButton"));
    EXPECT_EQ(well_button->get_text(), "Prendre de l’eau");
    well->report(player, true);
    EXPECT_TRUE(well_button->is_visible());
    well->report(player, false);
    EXPECT_FALSE(well_button->is_visible());

    milk->report(player, true);
    EXPECT_EQ(seen, milk);
    // The well's button is hidden at this point, and its text must still follow the change of
    // language.
    loc->set_locale("sq");
    EXPECT_EQ(well_button->get_text(), "Merr ujë");
}

}  // namespace
}  // namespace pelko_test
