// Swimming groups on their own: formation and facing, leaving the water, handing a caught
// member to the screen, the vertical pop's timing, the kraken's fade and the sink to the abyss.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/image/texture.h"
#include "engine/scene/scene_tree.h"
#include "game/minigames/aquarium/aquarium_animal_group.h"

namespace {

using engine::Vector2;
using pelko::aquarium::AquariumAnimalGroup;
using pelko::aquarium::AquariumGroupConfig;

// Every test starts with a new tree, a generator seeded with 7, so drawn times and scales repeat
// from run to run, and a counter at zero. Groups are children of screen, so a released member can
// be looked for there.
struct GroupFixture : ::testing::Test {
    engine::SceneTree tree;
    engine::Random rng{7};
    engine::Node2D* screen = tree.get_root()->add_new_child<engine::Node2D>("Screen");
    int finished_count = 0;

    // Listens to finished before setup, so an end at any moment is counted. The counter is shared
    // by the groups of one test: a test that makes two adds both ends together. The area is
    // overwritten here whatever the caller put in config.
    AquariumAnimalGroup* make(AquariumGroupConfig config) {
        auto* g = screen->add_new_child<AquariumAnimalGroup>(&rng);
        g->finished.connect([this](AquariumAnimalGroup*) { ++finished_count; });
        config.area_rect = {42, 76, 1196, 572};
        g->setup(config);
        return g;
    }
    // A plain catchable school that tests adjust before passing it to make. Zero jitter makes the
    // formation exact, and the spacing of 42 is the base of the offsets expected below.
    static AquariumGroupConfig school(int n, Vector2 direction,
                                      const char* movement = "horizontal") {
        AquariumGroupConfig c;
        c.animal_id = "saumon";
        c.group_size = n;
        c.direction = direction;
        c.movement = movement;
        c.entry = engine::Dictionary{{"catchable", true}};
        c.profile = engine::Dictionary{{"spacing", 42.0}, {"jitter", 0.0}};
        return c;
    }
};

TEST_F(GroupFixture, FormationOffsetsFollowTheKindAndTheDirection) {
    struct Case {
        Vector2 direction;
        const char* movement;
        std::vector<Vector2> offsets;  // v stands for the vertical spacing, filled below
    };
    // Vertical spacing defaults to max(0.32 * 42, 8) = 13.44.
    const double v = 13.44;
    // Swimmers trail behind the first member, against the direction: facing left, x grows 0, 42,
    // 84; facing right, it falls 0, -42, -84. Their y climbs one step of 13.44 per member, centred
    // on the middle one. Crawlers ignore the direction and stand in a flat row centred on x = 0.
    const Case cases[] = {
        {{-1, 0}, "horizontal", {{0, -v}, {42, 0}, {84, v}}},
        {{1, 0}, "horizontal", {{0, -v}, {-42, 0}, {-84, v}}},
        {{1, 0}, "bottom_crawl", {{-42, 0}, {0, 0}, {42, 0}}},
    };
    for (const Case& c : cases) {
        AquariumAnimalGroup* g = make(school(3, c.direction, c.movement));
        // Asserted rather than expected, because the loop below indexes three offsets.
        ASSERT_EQ(g->member_layout_offsets().size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(g->member_layout_offsets()[i].x, c.offsets[i].x, 1e-9) << c.movement << i;
            EXPECT_NEAR(g->member_layout_offsets()[i].y, c.offsets[i].y, 1e-9) << c.movement << i;
        }
    }
}

TEST_F(GroupFixture, MembersAreMirroredExactlyWhenTheirPictureFacesAway) {
    struct Case {
        bool faces_right;
        double dx;
        bool mirrored;
    };
    // The full truth table: a picture is mirrored exactly when the side it faces differs from the
    // side it swims to.
    for (const Case& c : {Case{false, 1, true}, Case{false, -1, false}, Case{true, 1, false},
                          Case{true, -1, true}}) {
        AquariumGroupConfig config = school(2, {c.dx, 0});
        config.fish_texture_faces_right = c.faces_right;
        AquariumAnimalGroup* g = make(config);
        for (engine::Sprite2D* m : g->member_nodes()) {
            EXPECT_EQ(m->is_flipped_h(), c.mirrored) << c.faces_right << " " << c.dx;
        }
    }
    // The animal's own record wins over the screen's default, both ways.
    for (bool record_right : {false, true}) {
        // The default is set to the opposite of the record, so the expected result can only come
        // from the record. Swimming right, a picture recorded as facing left must be mirrored.
        AquariumGroupConfig config = school(2, {1, 0});
        config.fish_texture_faces_right = !record_right;
        config.entry.set("source_faces_right", record_right);
        config.entry.set("source_faces_right_explicit", true);
        AquariumAnimalGroup* g = make(config);
        for (engine::Sprite2D* m : g->member_nodes())
            EXPECT_EQ(m->is_flipped_h(), !record_right) << record_right;
    }
    // Straight up has dx = 0, so there is no side to turn to and the picture stays as drawn.
    AquariumAnimalGroup* rising = make(school(1, {0, -1}, "vertical_pop"));
    EXPECT_FALSE(rising->member_nodes()[0]->is_flipped_h());
}

TEST_F(GroupFixture, ACatchableSchoolLeavingCountsOnlyTheMembersStillInIt) {
    AquariumAnimalGroup* g = make(school(5, {1, 0}));
    g->speed = 400;
    // This is a copy, so index 3 still means the fourth original member after the first release
    // has shrunk the group.
    auto members = g->member_nodes();
    g->release_member_for_capture(members[1]);
    g->release_member_for_capture(members[3]);
    // At 400 px/s, 100 steps of 0.05 s cover about 2000 px, more than the 1196 px width. The bound
    // keeps a group that never leaves from hanging the test.
    for (int i = 0; i < 100 && !g->removing; ++i) g->update_group(0.05);
    ASSERT_TRUE(g->removing);
    EXPECT_EQ(finished_count, 1);
    // The fallbacks false and 0 make a missing entry fail. Five members less the two released
    // leave 3 escaped.
    EXPECT_TRUE(g->get_meta("escaped_without_capture", false).as_bool());
    EXPECT_EQ(g->get_meta("escaped_member_count", 0).as_int(), 3);

    AquariumGroupConfig ambient = school(2, {1, 0});
    ambient.entry = engine::Dictionary{{"catchable", false}};
    AquariumAnimalGroup* other = make(ambient);
    other->speed = 400;
    for (int i = 0; i < 100 && !other->removing; ++i) other->update_group(0.05);
    EXPECT_TRUE(other->removing);
    // An ambient group must leave the key out altogether, not store false under it.
    EXPECT_FALSE(other->has_meta("escaped_without_capture"));
}

TEST_F(GroupFixture, TheSwimReachesTheNodeWhenShownAndTheKrakenShowsAtEveryStep) {
    AquariumAnimalGroup* g = make(school(2, {1, 0}));
    const Vector2 start = g->get_position();
    g->update_group(0.1);
    // update_group moves only swim_position; the node waits for show_swim.
    EXPECT_EQ(g->get_position(), start);
    EXPECT_NEAR(g->swim_position().x - start.x, 40.0 * 0.1, 1e-9);
    g->show_swim();
    EXPECT_EQ(g->get_position(), g->swim_position());
    // A move from outside is kept: the rules carry on from the new place.
    g->update_group(0.1);
    const double rules_x = g->swim_position().x;
    // The outside shift is added to the swim, which does not restart from the node. With start at
    // 0, the node shows 4 while the swim is at 8; the node is moved to 104, and the next step
    // gives 8 + 100 + 4 = 112, not 104 + 4 = 108.
    g->set_position(g->get_position() + Vector2(100, 0));
    g->update_group(0.1);
    EXPECT_NEAR(g->swim_position().x - rules_x, 100.0 + 4.0, 1e-9);

    AquariumGroupConfig c = school(1, {1, 0}, "special_event");
    c.kraken_boss = true;
    AquariumAnimalGroup* kraken = make(c);
    // The kraken writes its node inside update_group, so no show_swim call is needed between
    // steps.
    for (int i = 0; i < 3; ++i) {
        const Vector2 before = kraken->get_position();
        kraken->update_group(0.5);
        EXPECT_NE(kraken->get_position(), before);
        EXPECT_EQ(kraken->get_position(), kraken->swim_position());
    }
}

TEST_F(GroupFixture, ReleasingTheLastMemberEndsTheGroupBeforeReturningAndKeepsItsLook) {
    AquariumAnimalGroup* g = make(school(1, {-1, 0}));
    // Place, scale and z all differ from the defaults, so a member that loses its parent's share
    // of them is noticed.
    g->set_position({400, 300});
    g->set_scale({1.5, 1.5});
    g->set_z_index(12);
    engine::Sprite2D* m = g->member_nodes()[0];
    const Vector2 on_screen = m->get_global_position();
    const Vector2 scale_on_screen = m->get_global_transform().get_scale();
    bool finished_during_release = false;
    // A second listener on the same signal, which proves that the end is announced while the
    // release call is still running.
    g->finished.connect([&](AquariumAnimalGroup*) { finished_during_release = true; });

    engine::Sprite2D* released = g->release_member_for_capture(m);
    EXPECT_TRUE(finished_during_release);
    EXPECT_EQ(finished_count, 1);
    ASSERT_EQ(released, m);
    // The same node moves from the group to the screen. Its local transform has to take in the
    // group's scale of 1.5 and position, or it would jump in the player's view.
    EXPECT_EQ(released->get_parent(), screen);
    EXPECT_NEAR(released->get_global_position().distance_to(on_screen), 0.0, 1e-6);
    EXPECT_NEAR(released->get_global_transform().get_scale().x, scale_on_screen.x, 1e-6);
    EXPECT_EQ(released->get_effective_z(), 12);
    // Ending twice is harmless: finished is not emitted again. A node that has already left the
    // group is answered with null.
    g->finish_group();
    EXPECT_EQ(finished_count, 1);
    EXPECT_EQ(g->release_member_for_capture(released), nullptr);
}

TEST_F(GroupFixture, AVerticalPopHoldsThenRestsHiddenForItsDrawnTimes) {
    AquariumAnimalGroup* g = make(school(1, {0, -1}, "vertical_pop"));
    g->speed = 200;
    const double dt = 0.01;
    double t = 0, hold_from = -1, rest_from = -1, up_again = -1;
    std::string last = g->state;
    // The state runs up, hold, down, rest and up again. The 4000 steps allow 40 s for one full
    // cycle.
    for (int i = 0; i < 4000 && up_again < 0; ++i) {
        g->update_group(dt);
        t += dt;
        if (g->state != last) {
            if (g->state == "hold") hold_from = t;
            if (g->state == "down") {
                // The hold lasts 0.8 to 1.8 s. One dt is added because a change of state is only
                // seen at the end of a step.
                EXPECT_NEAR(t - hold_from, 1.3, 0.5 + dt);
            }
            if (g->state == "rest") {
                rest_from = t;
                EXPECT_FALSE(g->is_visible());
            }
            // Only an up that follows a rest counts; the opening rise does not.
            if (g->state == "up" && rest_from > 0) up_again = t;
            last = g->state;
        }
    }
    ASSERT_GT(up_again, 0);
    EXPECT_NEAR(up_again - rest_from, 1.9, 0.9 + dt);
    EXPECT_TRUE(g->is_visible());
    EXPECT_FALSE(g->removing);
}

TEST_F(GroupFixture, TheKrakenFadesInOverItsFadeTimeAndLungesInFront) {
    AquariumGroupConfig c = school(1, {1, 0}, "special_event");
    c.kraken_boss = true;
    c.kraken_approach_duration = 15.0;
    c.kraken_fade_in_duration = 3.5;
    c.kraken_start_z_index = -28;
    c.kraken_target_z_index = 260;
    AquariumAnimalGroup* g = make(c);
    EXPECT_EQ(g->get_z_index(), -28);
    // 175 steps of 0.01 s are 1.75 s, half of the 3.5 s fade, so alpha is 0.5.
    for (int i = 0; i < 175; ++i) g->update_group(0.01);
    EXPECT_NEAR(g->get_modulate().a, 0.5, 1e-6);
    while (g->state == "kraken_approach") g->update_group(0.05);
    EXPECT_EQ(g->state, "kraken_lunge");
    // The lunge goes beyond the approach's target z of 260.
    EXPECT_GE(g->get_z_index(), 300);
    while (!g->removing) g->update_group(0.05);
    EXPECT_TRUE(g->get_meta("kraken_reached_pelko", false).as_bool());
}

TEST_F(GroupFixture, TheReturnToTheAbyssEndsAtItsShrinkAndFade) {
    AquariumAnimalGroup* g = make(school(2, {1, 0}));
    g->set_scale({2, 2});
    g->begin_abyss_return();
    // The scale of 2 is dropped at once: the shrink starts from 1.
    EXPECT_EQ(g->get_scale().x, 1.0);
    // Still running after 1.54 s and over by 1.56 s, which pins the duration between the two.
    for (int i = 0; i < 154; ++i) g->update_group(0.01);
    EXPECT_FALSE(g->removing);
    g->update_group(0.02);
    EXPECT_TRUE(g->removing);
    EXPECT_NEAR(g->get_scale().x, 0.55, 1e-9);
    EXPECT_NEAR(g->get_modulate().a, 0.38, 1e-9);
    // The members stay in the ended group, and their data can still be looked up.
    for (engine::Sprite2D* m : g->member_nodes()) {
        EXPECT_EQ(g->data_for_member_reference(m)->encounter_state, "abyss_returning");
    }
    EXPECT_EQ(finished_count, 1);
}

TEST_F(GroupFixture, APictureLoadedSmallerIsShownAtItsFileSize) {
    auto tex = engine::Texture::create(engine::Image::create(512, 256));
    // The factor is source width over loaded width: 2048 / 512 = 4. Without a source size it is 1,
    // and a source smaller than the texture also gives 1, never 0.5.
    for (auto [source, factor] : {std::pair{engine::Variant(engine::Array{2048, 1024}), 4.0},
                                  std::pair{engine::Variant(), 1.0},
                                  std::pair{engine::Variant(engine::Array{256, 128}), 1.0}}) {
        AquariumGroupConfig c = school(1, {1, 0});
        c.texture = tex;
        c.entry = engine::Dictionary{{"scale_min", 0.1}, {"scale_max", 0.1}};
        if (!source.is_nil()) c.entry.set("texture_source_size", source);
        AquariumAnimalGroup* g = make(c);
        double s = g->member_nodes()[0]->get_scale().x;
        // Equal bounds pin the drawn scale to 0.1, leaving a variation of 4 percent either way:
        // 0.384 to 0.416 for the factor 4.
        EXPECT_GE(s, 0.1 * 0.96 * factor - 1e-9);
        EXPECT_LE(s, 0.1 * 1.04 * factor + 1e-9);
    }
}

}  // namespace
