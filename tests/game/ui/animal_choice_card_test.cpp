// The animal card: its set-up, the drag data it hands out (or not), the preview limits and the
// two feedback looks.
#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "engine/image/image.h"
#include "engine/image/texture.h"
#include "engine/scene/scene_tree.h"
#include "game/ui/animal_choice_card.h"
#include "tests/engine/gui/gui_fixture.h"

namespace {

using pelko::AnimalChoiceCard;

// A small picture made in memory, so that setup gets a non-null texture without loading a file.
std::shared_ptr<engine::Texture> picture() {
    return engine::Texture::create(engine::Image::create(40, 30), true);
}

TEST(AnimalChoiceCard, SetUpWithAndWithoutAPictureAndItsTitle) {
    AnimalChoiceCard card;
    // Without a title key the title is made from the trimmed id, underscores turned to spaces and
    // words capitalised. Without a picture the card hides, is disabled and hands out no drag data.
    card.setup(engine::Dictionary{{"id", " poisson_clown "}}, nullptr);
    EXPECT_EQ(card.animal_id, "poisson_clown");
    EXPECT_EQ(card.animal_title, "Poisson Clown");
    EXPECT_FALSE(card.is_visible());
    EXPECT_TRUE(card.is_disabled());
    EXPECT_TRUE(card._get_drag_data({}).is_nil());

    // The same card is set up again, so this also checks that the hidden and disabled state is
    // undone. A title that is present but empty is kept, not replaced by one made from the id.
    card.setup(engine::Dictionary{{"id", "lion"}, {"title", ""}}, picture());
    EXPECT_EQ(card.animal_title, "");
    EXPECT_TRUE(card.is_visible());
    EXPECT_FALSE(card.is_disabled());
    const engine::Variant data = card._get_drag_data({});
    ASSERT_TRUE(data.is_dictionary());
    EXPECT_EQ(data.dictionary().get("type").as_string(), "animal_choice");
    EXPECT_EQ(data.dictionary().get("animal_id").as_string(), "lion");
    // Manual mode withholds the drag data even from a visible, enabled card.
    card.set_manual_drag_mode(true);
    EXPECT_TRUE(card._get_drag_data({}).is_nil());
}

TEST(AnimalChoiceCard, PreviewLimitsAndFeedbackLooks) {
    AnimalChoiceCard card;
    // Each side is limited by itself: the width 50 is raised to 96 while 300 stays, and a negative
    // lift becomes 0.
    card.set_drag_preview_options({50, 300}, -5);
    EXPECT_EQ(card.drag_preview_size, engine::Vector2(96, 300));
    EXPECT_EQ(card.drag_preview_lift, 0.0);

    GuiFixture gui;
    auto* c = gui.add<AnimalChoiceCard>();
    c->setup(engine::Dictionary{{"id", "lion"}}, picture());
    EXPECT_EQ(c->get_custom_minimum_size(), AnimalChoiceCard::SOURCE_SIZE);
    c->play_try_again_feedback();
    EXPECT_EQ(c->look(), "retry");
    // The retry look shows at once and wears off by itself within these frames; the correct look
    // below stays, and only its change of scale has to be back at 1.
    for (int i = 0; i < 20; ++i) gui.frame();
    EXPECT_EQ(c->look(), "normal");
    c->play_correct_feedback();
    for (int i = 0; i < 20; ++i) gui.frame();
    EXPECT_EQ(c->look(), "correct");
    EXPECT_EQ(c->get_scale(), engine::Vector2(1, 1));
}

}  // namespace
