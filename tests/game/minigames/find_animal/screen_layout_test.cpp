// The screen at the sizes a child's device may have, the two short ones included: every
// animal inside the play area and its lane, none under the card, the card and the top bar on
// screen, the buttons large enough for a finger; and the default routes that follow a resize.
#include "game/minigames/find_animal/crowd_habitat.h"
#include "tests/game/minigames/find_animal/find_animal_fixture.h"

namespace pelko_test {
namespace {

using engine::Rect2;
using engine::Vector2;
using pelko::find_animal::CrowdLayout;
using pelko::find_animal::FindAnimalChoiceSpot;
using pelko::find_animal::FindAnimalGame;

bool inside(const Rect2& outer, Vector2 p, double slack = 0.5) {
    return p.x >= outer.position.x - slack && p.y >= outer.position.y - slack &&
           p.x <= outer.position.x + outer.size.x + slack &&
           p.y <= outer.position.y + outer.size.y + slack;
}
bool inside(const Rect2& outer, const Rect2& r) {
    return inside(outer, r.position) && inside(outer, r.position + r.size);
}

/// Lowest point of the spot's picture as drawn (its size, tilt, raise and mirroring).
double drawn_bottom(FindAnimalChoiceSpot* spot) {
    engine::Sprite2D* s = spot->sprite();
    const Rect2 r = s->get_rect();
    const engine::Transform2D t = s->get_global_transform();
    double bottom = -1e9;
    for (Vector2 c : {r.position, r.position + Vector2(r.size.x, 0), r.position + r.size,
                      r.position + Vector2(0, r.size.y)})
        bottom = std::max(bottom, t.xform(c).y);
    return bottom;
}

TEST_F(FindAnimalFixture, AtEverySizeTheCrowdStaysAboveTheCardAndTheControlsOnScreen) {
    std::vector<TestAnimal> list;
    const char* biomes[] = {"sky", "forest", "ocean"};
    for (int i = 0; i < 80; ++i)
        list.push_back({numbered("a", i), i % 2 ? "farm" : "wild", biomes[i % 3]});
    write_animals(list);
    const Vector2 sizes[] = {{1280, 720}, {1920, 1080}, {800, 1280}, {1024, 768}, {1024, 600},
                             {1024, 500}, {854, 480},   {800, 480},  {360, 640}};
    for (Vector2 size : sizes) {
        for (bool moving : {false, true}) {
            SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)) +
                         (moving ? " moving" : " still"));
            FindAnimalGame* game =
                open({{"difficulty_level", 8}, {"animate_crowd", moving}}, 3, size);
            ASSERT_TRUE(game);
            gui.layout();
            step(moving ? 2.0 : 0.0);
            const Rect2 screen({0, 0}, size);
            const Rect2 card = game->target_card()->get_global_rect();
            const Rect2 play = game->last_play_area();
            EXPECT_TRUE(inside(screen, card));
            EXPECT_TRUE(inside(screen, play));
            EXPECT_GE(card.size.y, size.y >= 720 ? 216.0 : 60.0);
            EXPECT_LT(play.position.y + play.size.y, card.position.y);
            for (engine::Button* b :
                 {game->back_button(), game->minus_button(), game->plus_button()}) {
                const Rect2 r = b->get_global_rect();
                EXPECT_TRUE(inside(screen, r)) << b->get_name();
                EXPECT_GE(r.size.y, 64.0) << b->get_name();
                EXPECT_GE(r.size.x, 64.0) << b->get_name();
                EXPECT_LT(r.position.y + r.size.y, play.position.y) << b->get_name();
            }
            ASSERT_EQ(game->spots().size(), 60u);
            for (FindAnimalChoiceSpot* s : game->spots()) {
                const Vector2 p = s->get_global_position();
                EXPECT_TRUE(inside(play, p)) << s->animal_id() << " " << p.x << "," << p.y;
                // Not a pixel of any picture under the card, the largest ones at the bottom
                // included, still or bobbing along.
                EXPECT_LT(drawn_bottom(s), card.position.y) << s->animal_id();
                if (!moving) {
                    const Rect2 lane = CrowdLayout::habitat_lane_rect(
                        pelko::find_animal::habitat_for_entry(s->animal()), play);
                    EXPECT_TRUE(inside(lane, p)) << s->animal_id();
                }
            }
            // A tap on the card never reaches an animal under it.
            const std::string target = game->current_target_id();
            tap(card.position + card.size * 0.5);
            EXPECT_FALSE(game->input_locked());
            EXPECT_EQ(game->feedback_text(), "");
        }
    }
}

TEST_F(FindAnimalFixture, TheDefaultRoutesFollowThePlayAreaAtTheNextRound) {
    write_many(40);
    FindAnimalGame* game = open({}, 3, {1280, 720});
    ASSERT_TRUE(game);
    ASSERT_EQ(game->motion.routes.size(), 6u);
    const Rect2 before = game->last_play_area();
    EXPECT_NEAR(game->motion.routes[1].points[0].x, before.position.x + 30, 1e-9);
    gui.viewport.set_size({800, 1280});
    gui.frame();
    EXPECT_EQ(game->motion.routes[1].points[0].y, before.position.y + 0.35 * before.size.y);
    game->change_difficulty(1);  // a new round
    const Rect2 after = game->last_play_area();
    ASSERT_NE(after, before);
    EXPECT_NEAR(game->motion.routes[1].points[0].y, after.position.y + 0.35 * after.size.y, 1e-9);
    EXPECT_NEAR(game->motion.routes[1].points[3].x, after.position.x + after.size.x - 34, 1e-9);
}

}  // namespace
}  // namespace pelko_test
