// The shipped economy places on the real world scene: each at its spot of the farm, areas that
// do not overlap, collectibles with an item and a known text, wells with a resource id,
// villagers with a solid body inside their ring, one door to the oven; and the child's road
// from the home screen to the cow and on to the bakery with synthetic input.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "engine/core/strings.h"
#include "engine/gui/controls.h"
#include "engine/world3d/nodes/collision_object3d.h"
#include "game/app/loading_screen.h"
#include "game/core/pelko_texts.h"
#include "game/data/item_catalog.h"
#include "game/minigames/cooking/cooking_oven.h"
#include "game/ui/cooking_drag_card.h"
#include "game/ui/cooking_drop_slot.h"
#include "game/world/world_portal.h"
#include "tests/game/world/economy_fixture.h"
#include "tests/game/world/road_fixture.h"

namespace pelko_test {
namespace {

using engine::Vector2;
using engine::Vector3;

// Gives the reach of an area on the ground from the collision shape in its named child. A missing
// child, a child of another type or one without a shape gives -1, which the placement test rejects
// by asking for a radius above 0.
double ring_radius(const engine::Node& area, const char* shape_name) {
    auto* s = dynamic_cast<engine::CollisionShape3D*>(area.find_child(shape_name, false));
    if (!s || !s->has_shape()) return -1.0;
    const engine::Shape3D& shape = s->get_shape();
    // A box counts as the circle through its corners, so the result is half its ground diagonal: a
    // 2 by 2 box gives about 1.41. Its height plays no part.
    if (shape.kind == engine::Shape3D::Kind::Box)
        return 0.5 * std::hypot(shape.size.x, shape.size.z);
    return shape.radius;
}

// Leaves height out, so a raised shape or marker is compared only by where it stands on the
// ground.
double flat_distance(Vector3 a, Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// True only when French and Albanian both hold the key. The lookups are dereferenced directly, so
// both languages must be among the built-in tables.
bool has_text(const std::string& key) {
    const auto& tables = pelko::builtin_texts();
    return tables.find("fr")->dictionary().has(key) && tables.find("sq")->dictionary().has(key);
}

// One place as it stood when areas() ran: the position and radius are copies, the node is borrowed
// from the scene. A radius of -1 means that no usable shape was found.
struct Area {
    engine::Area3D* node;
    Vector3 at;
    double radius;
};

struct EconomyScene : EconomyFixture {
    // Null until a world with an Economy child is open, so the tests assert it or open_world()
    // before they call areas().
    engine::Node* economy() { return world() ? world()->find_child("Economy", false) : nullptr; }
    // Collects the direct children that are areas and skips other nodes without a word. It uses
    // economy() unchecked, so the world must be open.
    std::vector<Area> areas() {
        std::vector<Area> out;
        for (engine::Node* c : economy()->get_children())
            if (auto* a = dynamic_cast<engine::Area3D*>(c))
                out.push_back({a, a->get_global_position(), ring_radius(*a, "CollisionShape3D")});
        return out;
    }
};

TEST_F(EconomyScene, EveryPlaceStandsAtItsSpotOfTheFarm) {
    add_services();
    ASSERT_TRUE(open_world());
    ASSERT_TRUE(economy());
    // Node name, spot; the farm keeps a clear circle of 1.6 around each.
    const std::map<std::string, Vector2> spots = {
        {"Bed", {-19, 13.6}},        {"Bedroll", {-6, 15.8}},
        {"OvenPortal", {-4, 3.9}},   {"Well", {4, 6}},
        {"Tailor", {13.2, 14.2}},    {"Milk", {11, 8.3}},
        {"Eggs", {8.4, 18.2}},       {"Feather", {11.8, 18.2}},
        {"Farmer", {-5.8, 20.4}},    {"Wheat", {2, 20.6}},
        {"Miller", {18.2, 20.2}},    {"Carrots", {-18.6, -4.6}},
        {"Basil", {-21.6, -4.6}},    {"Apple", {-20, 20.2}},
        {"Honey", {-13, 21.2}},      {"Fisherman", {-5.4, -21.8}},
        {"Wool", {16.4, 1.5}},       {"Mushroom", {17.2, -17}},
        {"Acorn", {19.5, -14.8}},    {"BlueFlower", {15.6, -21}},
        {"BerryBushWest", {-12, 2}}, {"BerryBushWood", {8, -13.5}}};
    const std::vector<Area> all = areas();
    // The count catches a place that was added or lost, the name lookup below one that was
    // renamed. A new place needs its entry in the table above.
    EXPECT_EQ(all.size(), spots.size());
    for (const Area& a : all) {
        SCOPED_TRACE(a.node->get_name());
        auto it = spots.find(a.node->get_name());
        ASSERT_NE(it, spots.end());
        EXPECT_NEAR(a.at.x, it->second.x, 1e-6);
        // The table is a ground plan, so its y is the world's z: the Farmer's {-5.8, 20.4} means x
        // -5.8 and z 20.4.
        EXPECT_NEAR(a.at.z, it->second.y, 1e-6);
        ASSERT_GT(a.radius, 0.0) << "a ring to walk into";
        // Only a well may reach out to 1.9; all other places stay within 1.3.
        EXPECT_LE(a.radius, dynamic_cast<pelko::WellInteraction*>(a.node) ? 1.9 : 1.3);
        for (const Area& b : all) {
            if (b.node != a.node) {
                // Two circles may touch but not overlap. Eggs and Feather stand 3.4 apart, so even
                // at the full 1.3 each their sum of 2.6 leaves a gap.
                EXPECT_GE(flat_distance(a.at, b.at), a.radius + b.radius) << b.node->get_name();
            }
        }
        // The start is outside every area.
        EXPECT_GT(flat_distance(a.at, {0, 0, 0}), a.radius + 0.5);
    }
}

TEST_F(EconomyScene, EachKindCarriesWhatItNeeds) {
    add_services();
    ASSERT_TRUE(open_world());
    int oven_doors = 0, wells = 0, villagers = 0, collectibles = 0, beds = 0, bushes = 0;
    std::vector<std::string> bush_ids;
    const std::vector<Area> all = areas();
    for (const Area& a : all) {
        SCOPED_TRACE(a.node->get_name());
        // The chain sorts each area by its type and counts it. A place of a new type ends in the
        // failure at the bottom until it gets a branch here and a total below.
        if (auto* c = dynamic_cast<pelko::CollectibleItemInteraction*>(a.node)) {
            ++collectibles;
            // Trimmed first, so an id made of blanks fails like an empty one.
            EXPECT_FALSE(engine::trim(c->settings.item_id).empty());
            EXPECT_TRUE(has_text(c->settings.prompt_localization_key))
                << c->settings.prompt_localization_key;
        } else if (auto* w = dynamic_cast<pelko::WellInteraction*>(a.node)) {
            ++wells;
            EXPECT_EQ(w->settings.resource_id, "well_water");
            EXPECT_EQ(w->settings.daily_fill_limit, 3);
            EXPECT_TRUE(w->find_child("PromptAnchor", false));
        } else if (auto* b = dynamic_cast<pelko::BerryBushInteraction*>(a.node)) {
            ++bushes;
            bush_ids.push_back(b->resource_id());
            // The prompt floats clear of the berries.
            EXPECT_EQ(b->get_prompt_anchor()->get_name(), "PromptAnchor");
        } else if (dynamic_cast<pelko::BedInteraction*>(a.node)) {
            ++beds;
        } else if (auto* v = dynamic_cast<pelko::Villager*>(a.node)) {
            ++villagers;
            // A solid body Pelko walks up to, inside the ring, with room to stand around it.
            engine::StaticBody3D* body = nullptr;
            for (engine::Node* c : v->get_children())
                if (auto* s = dynamic_cast<engine::StaticBody3D*>(c)) body = s;
            ASSERT_TRUE(body);
            auto* shape = dynamic_cast<engine::CollisionShape3D*>(body->find_child("Shape", false));
            ASSERT_TRUE(shape && shape->has_shape());
            const double r = shape->get_shape().radius;
            // Offset plus body radius is the farthest the body reaches from the ring's centre, and
            // 0.6 of the ring must stay free beyond it. In a ring of 1.3, a body of radius 0.4 may
            // stand at most 0.3 off centre.
            EXPECT_LE(flat_distance(shape->get_global_position(), a.at) + r, a.radius - 0.6);
            EXPECT_TRUE(has_text(v->villager.character_name_key)) << v->villager.character_name_key;
            EXPECT_TRUE(has_text(v->villager.interaction_prompt_key));
            EXPECT_TRUE(v->find_child("PromptAnchor", false));
        } else if (auto* p = dynamic_cast<pelko::WorldPortal*>(a.node)) {
            if (p->settings.target_scene_path == pelko::scene_paths::COOKING_OVEN) ++oven_doors;
            EXPECT_EQ(p->kind(), pelko::PortalKind::Place);
            EXPECT_EQ(p->settings.localization_key, "world.oven.cook");
            auto* back = dynamic_cast<engine::Node3D*>(p->find_child("ReturnPoint", false));
            ASSERT_TRUE(back);
            // The list includes the portal itself, so the way back must also clear the oven's own
            // ring by 0.4; otherwise a child coming out would stand in a prompt at once.
            for (const Area& b : all)
                EXPECT_GT(flat_distance(back->get_global_position(), b.at), b.radius + 0.4)
                    << "the way back lands outside " << b.node->get_name();
            EXPECT_TRUE(p->find_child("PromptAnchor", false));
        } else {
            ADD_FAILURE() << "unexpected area";
        }
    }
    // These totals add up to 22, the number of spots in the placement test, so a new place changes
    // both tests.
    EXPECT_EQ(oven_doors, 1);
    EXPECT_EQ(wells, 1);
    EXPECT_EQ(villagers, 4);
    EXPECT_EQ(collectibles, 12);
    EXPECT_EQ(beds, 2);
    EXPECT_EQ(bushes, 2);
    ASSERT_EQ(bush_ids.size(), 2u);
    EXPECT_NE(bush_ids[0], bush_ids[1]) << "each bush keeps its own day";
}

TEST_F(EconomyScene, TheTradersGiveFlourAndTheGlovesForWhatTheWorldGives) {
    add_services();
    ASSERT_TRUE(open_world());
    std::set<std::string> given;  // what the collectibles, bushes, well and farmer hand out
    for (const Area& a : areas())
        if (auto* c = dynamic_cast<pelko::CollectibleItemInteraction*>(a.node))
            given.insert(pelko::SaveGame::gameplay_item_id(c->settings.item_id));
    // Bushes and the farmer are not collectibles, so the loop above misses what they give and it
    // is added by hand.
    given.insert("red_berry");
    given.insert("seed");
    auto* miller = dynamic_cast<pelko::CraftingTradeInteraction*>(economy()->find_child("Miller"));
    auto* tailor = dynamic_cast<pelko::CraftingTradeInteraction*>(economy()->find_child("Tailor"));
    ASSERT_TRUE(miller && tailor);
    EXPECT_EQ(miller->settings.required_item_id, "ble");
    EXPECT_EQ(miller->settings.output_item_id, "flour");
    EXPECT_EQ(tailor->settings.output_item_id, "gants_isolants");
    for (auto* t : {miller, tailor}) {
        SCOPED_TRACE(t->get_name());
        EXPECT_TRUE(given.count(t->settings.required_item_id));
        // The second requirement is optional; an empty id means the trade asks for one item only.
        if (!t->settings.required_second_item_id.empty()) {
            EXPECT_TRUE(given.count(t->settings.required_second_item_id));
        }
        for (const std::string* key :
             {&t->settings.ready_text_key, &t->settings.missing_text_key,
              &t->settings.success_text_key, &t->settings.action_label_key})
            EXPECT_TRUE(has_text(*key)) << *key;
    }
}

// --- The road ------------------------------------------------------------------------------

struct EconomyRoad : OnTheRoad<EconomyScene> {
    // Looks at the current scene on each call and is null anywhere but in the oven, so no oven
    // pointer is kept across a change of scene.
    pelko::cooking::CookingOven* oven() {
        return dynamic_cast<pelko::cooking::CookingOven*>(gui.tree.get_current_scene());
    }
    /// The home screen's world button, through the loading screen, into the world.
    void into_the_world_from_home() {
        gui.tree.change_scene_to_file(pelko::scene_paths::TITLE_SCREEN);
        ASSERT_TRUE(until_scene("TitleScreen"));
        gui.frame();
        tap_control(
            dynamic_cast<engine::Control*>(gui.tree.get_current_scene()->find_child("BtnWorld")));
        ASSERT_TRUE(until_scene("WorldMap"));
        frames(10);
    }
    /// From the world's oven prompt through the loading screen ("Cuisine") to the oven.
    void open_the_oven() {
        pelko::PortalPrompt* prompt = world()->interaction_prompt();
        // The avatar must already stand at the oven door. Checking the active portal first keeps a
        // wrong stop from opening some other place.
        ASSERT_EQ(world()->active_portal(), economy()->find_child("OvenPortal"));
        EXPECT_EQ(prompt->current_label(), "Cuisiner au four");
        tap_control(prompt->button());
        ASSERT_TRUE(until_scene("LoadingScreen"));
        auto* loading = dynamic_cast<pelko::LoadingScreen*>(gui.tree.get_current_scene());
        ASSERT_TRUE(loading);
        EXPECT_EQ(loading->title_text(), "Cuisine");
        ASSERT_TRUE(until_scene("CookingOven"));
        frames(3);
    }
    /// Taps each card then its slot; the recipe book opens on a new find and is closed; then
    /// the fire, and the animation to its end.
    void cook(const std::vector<std::string>& items, const std::string& found) {
        // The card at position i goes to slot i, so {"flour", "bucket_water"} fills slots 0 and 1
        // in that order.
        for (size_t i = 0; i < items.size(); ++i) {
            tap_control(oven()->ingredient_card(items[i]));
            tap_control(oven()->slot(int(i)));
        }
        // The find is announced once the cards lie in their slots, before any fire. The book is
        // expected to open by itself, so this helper suits only a recipe the save does not know
        // yet.
        EXPECT_EQ(oven()->message_text(), found);
        EXPECT_TRUE(oven()->recipe_book_open());
        tap_control(oven()->book_close_button());
        EXPECT_FALSE(oven()->recipe_book_open());
        tap_control(oven()->fire_button());
        // The limit of 300 frames turns an animation that never ends into a failed check on the
        // next line instead of a hanging test.
        for (int i = 0; i < 300 && oven()->recipe_animation_active(); ++i) gui.frame();
        EXPECT_FALSE(oven()->recipe_animation_active());
    }
    /// The oven's back button, through the loading screen, to the world at the oven's door.
    void back_to_the_world() {
        tap_control(oven()->back_button());
        ASSERT_TRUE(until_scene("WorldMap"));
        frames(5);
        auto* back = dynamic_cast<engine::Node3D*>(
            economy()->find_child("OvenPortal")->find_child("ReturnPoint", false));
        ASSERT_TRUE(back);
        EXPECT_LT(flat_distance(avatar()->get_global_position(), back->get_global_position()), 0.1);
    }
    /// Stands the avatar at a point (a step, not a walk) and lets the prompt settle.
    void step_to(Vector2 at) {
        // The point is given on the ground plan, so its y becomes the world's z and the height is
        // set to 0.
        avatar()->set_global_position({at.x, 0, at.y});
        seconds(0.6);
    }
    void tap_prompt(const char* label) {
        pelko::PortalPrompt* prompt = world()->interaction_prompt();
        ASSERT_TRUE(prompt->is_visible()) << label;
        // The label is compared before the tap, because the tap can change or remove the prompt.
        EXPECT_EQ(prompt->current_label(), label);
        tap_control(prompt->button());
    }
    // Steers with the on-screen stick towards a point of the ground, turning the push into
    // the camera's frame each few frames, until the avatar is within `near` of it.
    void walk_to(Vector2 target, double near = 0.3) {
        gui.layout();
        const Vector2 centre = world()->joystick()->get_global_rect().center();
        // One finger goes down at the stick's centre and stays down for the whole walk; the loop
        // only drags it.
        gui.touch(0, centre, true);
        Vector2 held = centre;
        // At most 400 corrections of three frames each, so an avatar held up by an obstacle stops
        // trying and fails the distance check at the end.
        for (int step = 0; step < 400; ++step) {
            const Vector3 p = avatar()->get_global_position();
            const Vector2 to(target.x - p.x, target.y - p.z);
            if (to.length() < near) break;
            // Read again at each correction, so the push stays right if the camera moves or turns
            // during the walk.
            const engine::Basis b = world()->camera()->get_global_transform().basis;
            // The camera looks along its negative z axis. Dropping the height shortens this vector
            // when the camera is tilted, which is why it is normalized before use.
            Vector2 fwd(-b.get_column(2).x, -b.get_column(2).z);
            Vector2 right(b.get_column(0).x, b.get_column(0).z);
            fwd = fwd.normalized();
            right = right.normalized();
            // Splits the way to the target into a part to the camera's right and a part ahead of
            // it. With the camera looking towards -z, a target 2 to the east gives (2, 0) and one
            // 2 to the north gives (0, 2).
            Vector2 push(to.dot(right), to.dot(fwd));
            // Only the direction is kept from the distance. The stick is pushed 90 out, or 45
            // within the last unit, so that the avatar does not run past the target.
            push = push.normalized() * (to.length() < 1.0 ? 45.0 : 90.0);
            // Screen y grows downwards, so a push ahead moves the finger up: (0, 90) puts it 90
            // above the centre.
            held = centre + Vector2(push.x, -push.y);
            gui.drag(0, held);
            frames(3);
        }
        gui.touch(0, held, false);
        frames(10);
        const Vector3 p = avatar()->get_global_position();
        // The avatar may still drift after the finger lifts, so it is allowed 0.3 more than the
        // loop's own limit: 0.6 in all with the default.
        EXPECT_LT(std::hypot(target.x - p.x, target.y - p.z), near + 0.3) << "stuck on the way";
    }
};

TEST_F(EconomyRoad, FromTheWorldButtonToTheCowAndOnToTheBakery) {
    // An ASSERT inside a helper leaves only that helper. This wrapper is what ends the test, so
    // later steps do not run on the wrong scene.
    ASSERT_NO_FATAL_FAILURE(into_the_world_from_home());

    // West of the paddock, then in to the cow.
    walk_to({8.5, 8.3});
    walk_to({11, 8.3});
    seconds(0.5);
    auto* milk = dynamic_cast<engine::Node3D*>(economy()->find_child("Milk"));
    ASSERT_EQ(world()->active_portal(), milk);
    pelko::PortalPrompt* prompt = world()->interaction_prompt();
    EXPECT_EQ(prompt->current_label(), "Prendre du lait");
    tap_control(prompt->button());
    EXPECT_EQ(bag_count("lait"), "x1");
    EXPECT_EQ(count("lait"), 1);
    EXPECT_EQ(uses("collect_milk"), 1);
    EXPECT_FALSE(registered(milk)) << "the milk is taken for today";
    // The avatar still stands at the cow, so this shows that a place used up for the day no longer
    // offers itself.
    EXPECT_EQ(world()->active_portal(), nullptr);

    // Round the well to the bakery's oven.
    walk_to({8.5, 8.3});
    walk_to({7, 2.5});
    walk_to({-4, 2.5});
    // This is the oven portal's own spot; the points before it lead round the well.
    walk_to({-4, 3.9});
    seconds(0.5);
    ASSERT_NO_FATAL_FAILURE(open_the_oven());
    ASSERT_TRUE(oven());
    ASSERT_NO_FATAL_FAILURE(cook({"lait"}, "Recette trouvée : Fromage."));
    EXPECT_EQ(oven()->message_text(), "Le fromage est prêt. +Fromage");
    EXPECT_EQ(count("fromage"), 1);
    EXPECT_EQ(count("lait"), 0);
    // The recipe has its own id, cheese, apart from the item it makes, fromage.
    EXPECT_TRUE(pelko::SaveGame::has_cooking_recipe("cheese"));

    ASSERT_NO_FATAL_FAILURE(back_to_the_world());
    EXPECT_EQ(bag_count("fromage"), "x1");
    EXPECT_EQ(count("lait"), 0) << "the milk cooked is not given back";
    EXPECT_EQ(bag_count("lait"), "<none>");
}

TEST_F(EconomyRoad, TheBucketTheWellTheMillAndBread) {
    // The page already held is what earns the bucket in this test, with no fish caught.
    write_save(R"({"encyclopedia_pages":{"unlocked":{"renard":true}}})");
    ASSERT_NO_FATAL_FAILURE(into_the_world_from_home());

    // The fisherman hands the bucket to a child who has a page.
    step_to({-4.8, -20.9});
    tap_prompt("Parler au pêcheur");
    pelko::DialoguePanel* panel = world()->dialogue_panel();
    ASSERT_TRUE(panel->is_visible_in_tree());
    EXPECT_NE(panel->text_label()->get_text().find("je te confie un seau"), std::string::npos);
    EXPECT_EQ(count("bucket_empty"), 1);
    tap_control(panel->close_button());

    // The well fills it.
    step_to({3.0, 7.2});
    tap_prompt("Prendre de l’eau");
    EXPECT_EQ(banner_text(), "Le seau est rempli.");
    EXPECT_EQ(count("bucket_water"), 1);
    EXPECT_EQ(uses("well_water"), 1);

    // Wheat from the field, flour from the miller.
    step_to({2, 21.2});
    tap_prompt("Couper le blé");
    EXPECT_EQ(count("ble"), 1);
    step_to({17.9, 21.2});
    tap_prompt("Parler au meunier");
    ASSERT_TRUE(panel->is_visible_in_tree());
    EXPECT_EQ(panel->play_button()->get_text(), "Moudre le blé");
    tap_control(panel->play_button());
    EXPECT_EQ(count("ble"), 0);
    EXPECT_EQ(count("flour"), 1);
    EXPECT_EQ(panel->text_label()->get_text(), "Le moulin tourne ! Tu as maintenant de la farine.");
    tap_control(panel->close_button());

    // Bread, and the bucket comes back empty.
    step_to({-4, 3.9});
    ASSERT_NO_FATAL_FAILURE(open_the_oven());
    ASSERT_NO_FATAL_FAILURE(cook({"flour", "bucket_water"}, "Recette trouvée : Pain."));
    EXPECT_EQ(count("bread"), 1);
    EXPECT_EQ(count("flour"), 0);
    EXPECT_EQ(count("bucket_water"), 0);
    EXPECT_EQ(count("bucket_empty"), 1);
    ASSERT_NO_FATAL_FAILURE(back_to_the_world());
    EXPECT_EQ(bag_count("bucket_empty"), "x1");
    EXPECT_EQ(bag_count("bread"), "x1");
}

TEST_F(EconomyRoad, AnAppleAndBerriesFromTheFarmMakeAFruitSaladThatTheBookKeeps) {
    ASSERT_NO_FATAL_FAILURE(into_the_world_from_home());

    step_to({-20, 20.2});
    tap_prompt("Cueillir la pomme");
    EXPECT_EQ(count("pomme"), 1);
    step_to({-12, 2});
    tap_prompt("Récolter des baies");
    // The test does not fix how many berries a bush gives. It keeps the number found and later
    // expects exactly one fewer.
    const int berries = count("red_berry");
    EXPECT_GE(berries, 1);

    step_to({-4, 3.9});
    ASSERT_NO_FATAL_FAILURE(open_the_oven());
    ASSERT_NO_FATAL_FAILURE(cook({"pomme", "red_berry"}, "Recette trouvée : Salade de fruits."));
    EXPECT_EQ(oven()->message_text(), "La salade de fruits est prête. +Salade de fruits");
    EXPECT_EQ(count("salade_fruits"), 1);
    EXPECT_EQ(count("pomme"), 0);
    EXPECT_EQ(count("red_berry"), berries - 1);
    EXPECT_TRUE(pelko::SaveGame::has_cooking_recipe("fruit_salad"));

    // The book holds the one recipe found, with the salad's own picture.
    tap_control(oven()->book_button());
    ASSERT_TRUE(oven()->recipe_book_open());
    // The save started without recipes, so the salad just cooked is the only row, and the row
    // looked up below must be the salad's.
    EXPECT_EQ(oven()->recipe_book_row_count(), 1);
    auto* dish = dynamic_cast<engine::TextureRect*>(
        oven()->book_panel()->find_child("RecipeRow")->find_child("ItemPicture"));
    ASSERT_TRUE(dish);
    EXPECT_EQ(dish->get_texture(), pelko::ItemCatalog::icon_texture("salade_fruits"));
    tap_control(oven()->book_close_button());

    ASSERT_NO_FATAL_FAILURE(back_to_the_world());
    EXPECT_EQ(bag_count("salade_fruits"), "x1");
}

}  // namespace
}  // namespace pelko_test
