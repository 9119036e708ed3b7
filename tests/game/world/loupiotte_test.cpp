// Night lamps: when they are lit, how their flicker stays within its bounds, and that the day
// clock's signals decide again.
#include <gtest/gtest.h>

#include <functional>

#include "game/world/loupiotte.h"
#include "tests/game/world/world_fixture.h"

namespace pelko_test {
namespace {

// A lamp with two lights, one nested below a post, at start energies 1.5 and `second`.
std::unique_ptr<pelko::Loupiotte> make_lamp(const std::function<void(pelko::Loupiotte&)>& tune,
                                            double second = 0.6) {
    auto l = std::make_unique<pelko::Loupiotte>();
    l->add_new_child<engine::Light3D>("Flame", engine::LightType::Point)->set_energy(1.5);
    auto* post = l->add_new_child<engine::Node3D>("Post");
    post->add_new_child<engine::Light3D>("Glow", engine::LightType::Point)->set_energy(second);
    if (tune) tune(*l);
    return l;
}

engine::Light3D* light(pelko::Loupiotte* l, const char* name) {
    return dynamic_cast<engine::Light3D*>(l->find_child(name));
}

struct LampFixture : WorldFixture {
    pelko::Loupiotte* add_lamp(const std::function<void(pelko::Loupiotte&)>& tune = {},
                               double second = 0.6) {
        auto l = make_lamp(tune, second);
        pelko::Loupiotte* raw = l.get();
        gui.tree.get_root()->add_child(std::move(l));
        return raw;
    }
};

struct DecisionCase {
    bool only_at_night, with_clock, night, without_cycle, lit;
};

TEST_F(LampFixture, DecidesFromTheSettingsAndTheClock) {
    const DecisionCase cases[] = {
        {false, false, false, false, true}, {false, true, false, false, true},
        {true, false, false, false, false}, {true, false, false, true, true},
        {true, true, false, true, false},   {true, true, true, false, true},
    };
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.only_at_night << c.with_clock << c.night << c.without_cycle);
        GuiFixture g;  // a tree of its own, so the clock's presence can differ
        if (c.with_clock) {
            auto* clock = g.add<pelko::DayCycleManager>();
            if (c.night) clock->advance_worldmap_time(clock->settings.day_length_seconds + 1);
        }
        auto owned = make_lamp([&](pelko::Loupiotte& l) {
            l.settings.active_only_at_night = c.only_at_night;
            l.settings.enabled_without_day_cycle = c.without_cycle;
            l.settings.flicker_enabled = false;
        });
        pelko::Loupiotte* l = owned.get();
        g.tree.get_root()->add_child(std::move(owned));
        // Entering decides at once, for the nested light too.
        EXPECT_EQ(l->is_lit(), c.lit);
        for (const char* name : {"Flame", "Glow"}) {
            EXPECT_EQ(light(l, name)->is_visible(), c.lit) << name;
            EXPECT_DOUBLE_EQ(light(l, name)->get_energy(),
                             c.lit ? (name[0] == 'F' ? 1.5 : 0.6) : 0.0);
        }
    }
}

TEST_F(LampFixture, FlickerStaysWithinItsBounds) {
    add_services(false, false, true);
    make_night();
    pelko::Loupiotte* still =
        add_lamp([](pelko::Loupiotte& l) { l.settings.flicker_enabled = false; });
    pelko::Loupiotte* wild =
        add_lamp([](pelko::Loupiotte& l) { l.settings.flicker_strength = 1.0; }, 0.0);
    double lowest = 10, highest = 0;
    for (int i = 0; i < 600; ++i) {
        gui.frame();
        EXPECT_DOUBLE_EQ(light(still, "Flame")->get_energy(), 1.5);
        const double e = light(wild, "Flame")->get_energy();
        lowest = std::min(lowest, e);
        highest = std::max(highest, e);
        EXPECT_DOUBLE_EQ(light(wild, "Glow")->get_energy(), 0.0);  // a dark start stays dark
    }
    EXPECT_GE(lowest, 0.0);
    EXPECT_LE(highest, 3.0);
    EXPECT_LT(lowest, 1.0);  // it really flickers, deeply
    EXPECT_GT(highest, 2.0);
}

TEST_F(LampFixture, TheClocksSignalsSwitchItAgain) {
    add_services(false, false, true);
    pelko::Loupiotte* l = add_lamp();
    EXPECT_FALSE(l->is_lit());
    make_night();
    EXPECT_TRUE(l->is_lit());
    EXPECT_TRUE(light(l, "Flame")->is_visible());
    clock->start_new_day_after_sleep();
    EXPECT_FALSE(l->is_lit());
    EXPECT_DOUBLE_EQ(light(l, "Flame")->get_energy(), 0.0);
    gui.frame();
    EXPECT_DOUBLE_EQ(light(l, "Flame")->get_energy(), 0.0);  // no flicker by day
}

}  // namespace
}  // namespace pelko_test

namespace pelko_test {
namespace {

// The lamps' light only shows once the daylight goes down at night; it comes back in the
// morning after sleep.
TEST_F(LampFixture, TheWorldsDaylightDimsAtNightAndReturnsInTheMorning) {
    add_services();
    ASSERT_TRUE(open_world());
    auto* sun = dynamic_cast<engine::Light3D*>(world()->find_child("Sun", false));
    ASSERT_TRUE(sun);
    const double day_sun = sun->get_energy();
    const double day_ambient = world()->get_world().environment.ambient_energy;
    ASSERT_GT(day_sun, 0.0);
    make_night();
    const double k = world()->settings.night_light_scale;
    EXPECT_NEAR(sun->get_energy(), day_sun * k, 1e-9);
    EXPECT_NEAR(world()->get_world().environment.ambient_energy, day_ambient * k, 1e-9);
    clock->start_new_day_after_sleep();
    EXPECT_NEAR(sun->get_energy(), day_sun, 1e-9);
    EXPECT_NEAR(world()->get_world().environment.ambient_energy, day_ambient, 1e-9);
}

}  // namespace
}  // namespace pelko_test
