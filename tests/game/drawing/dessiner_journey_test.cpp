// A child's whole trip: the colouring card on the home screen, the real loading screen, the
// cow's card, a stroke and a fill, one second, Back home, and the colouring there again.
#include <gtest/gtest.h>

#include "engine/image/image_codec.h"
#include "support/scene_wait.h"
#include "tests/game/drawing/dessiner_fixture.h"

namespace pelko_test {
namespace {

// Drives the real screens by touch, then checks the user folder, the save record and the canvas
// pixels for the result. The fixture adds real navigation, so a scene change takes frames and the
// new screen is awaited by its type before anything is tapped. The test paints in a first visit,
// compares the files and record with their computed names, goes home, and then compares what a
// second visit shows with the saved layer.
struct JourneyFixture : DessinerFixture {
    void add_real_services() {
        loc = gui.add<pelko::PelkoLocalization>();
        nav = gui.add<pelko::NavigationContext>();  // its own backend changes the tree's scene
    }
    /// The current scene once it has the type, two frames after it opened.
    template <class T>
    T* wait_for() {
        // The lambda runs one frame at a time while waiting. A null result is handed back
        // unchanged, so the caller's ASSERT_TRUE reports a scene that never came.
        T* s = pelko_test::wait_for_scene<T>(gui.tree, [&] { gui.frame(); });
        if (s) {
            gui.frame();
            gui.frame();
        }
        return s;
    }
    /// Turns the chooser's pages to the cow and taps its card.
    void choose_cow(pelko::Dessiner& d) {
        const int page = d.catalog().page_of("assets/coloriages/vache.png");
        ASSERT_GE(page, 0);
        // Twelve turns at most, so a button that does nothing cannot hang the test; the assertion
        // after the loop tells whether the page was reached.
        for (int i = 0; i < 12 && d.catalog().page() < page; ++i) tap("NextPageButton");
        ASSERT_EQ(d.catalog().page(), page);
        tap(cow_card(d));
        gui.frame();
    }
    engine::Button* cow_card(pelko::Dessiner& d) {
        const auto& visible = d.catalog().visible();
        for (size_t i = 0; i < visible.size(); ++i)
            if (visible[i].id == "vache") {
                // Card nodes are numbered by slot, 0 to 11: the cow at index 3 is "Card_3".
                const std::string name = "Card_" + std::to_string(i % 12);
                return node<engine::Button>(name.c_str());
            }
        return nullptr;
    }
};

TEST_F(JourneyFixture, FromTheHomeCardToASavedCowAndBackAgain) {
    ASSERT_TRUE(coloring_content_built()) << "contenu non construit";
    add_real_services();
    ASSERT_TRUE(open_home());
    tap("BtnDraw");
    pelko::Dessiner* d = wait_for<pelko::Dessiner>();
    ASSERT_TRUE(d);
    EXPECT_TRUE(visible("AnimalSelectionOverlay"));
    choose_cow(*d);
    EXPECT_EQ(d->selected_coloring_path(), "assets/coloriages/vache.png");
    EXPECT_EQ(d->current_animal_id(), "vache");
    stroke();
    tap("FillButton");
    gui.layout();
    const engine::Rect2 r = area()->get_global_rect();
    // Each fraction applies to both axes, so the taps lie on the canvas diagonal. The loop stops
    // at the first tap that starts paint spreading, which leaves one fill.
    for (double f : {0.5, 0.3, 0.7, 0.1}) {
        gui.tap(r.position + r.size * f);
        gui.frame();
        if (area()->is_paint_spreading()) break;
    }
    ASSERT_TRUE(area()->is_paint_spreading());
    step(1.0);
    // The expected name joins the normalised id and the path's hash: animaux_vache_1958560452.png.
    const std::string layer = layer_file("animaux:vache", "assets/coloriages/vache.png");
    const std::string thumb = thumb_file("animaux:vache", "assets/coloriages/vache.png");
    EXPECT_TRUE(user_file(layer));
    EXPECT_TRUE(user_file(thumb));
    const engine::Dictionary record =
        pelko::SaveGame::get_coloring_drawings().get("animaux:vache").dictionary();
    EXPECT_EQ(record.get("drawing_path").as_string(), layer);
    EXPECT_EQ(record.get("item_id").as_string(), "vache");
    EXPECT_EQ(text_of("BackButton"), "Menu");

    tap("BackButton");
    ASSERT_TRUE(wait_for<pelko::TitleScreen>());
    tap("BtnDraw");
    // The earlier pointer belongs to the screen that was left, so d is taken again from the new
    // scene.
    d = wait_for<pelko::Dessiner>();
    ASSERT_TRUE(d);
    const int page = d->catalog().page_of("assets/coloriages/vache.png");
    for (int i = 0; i < 12 && d->catalog().page() < page; ++i) tap("NextPageButton");
    engine::Button* card = cow_card(*d);
    ASSERT_TRUE(card);
    auto* icon = dynamic_cast<engine::TextureRect*>(card->get_node("Icon"));
    ASSERT_TRUE(icon && icon->get_texture());
    EXPECT_EQ(d->catalog().choice_for_path("assets/coloriages/vache.png").thumbnail_preview_path,
              thumb);
    tap(card);
    gui.frame();
    ASSERT_EQ(d->selected_coloring_path(), "assets/coloriages/vache.png");
    const engine::Image saved = engine::load_image(layer);
    const engine::Image shown = area()->export_current_color_layer_image(0);
    ASSERT_EQ(saved.width(), shown.width());
    ASSERT_EQ(saved.height(), shown.height());
    int differing = 0, painted = 0;
    // Every third pixel in both directions is sampled. Alpha and red may differ by 0.05, and the
    // painted count keeps two blank images from passing as equal.
    for (int y = 0; y < saved.height(); y += 3)
        for (int x = 0; x < saved.width(); x += 3) {
            const engine::Color a = saved.get_pixel(x, y), b = shown.get_pixel(x, y);
            if (a.a > 0.03) ++painted;
            if (std::abs(a.a - b.a) > 0.05 || std::abs(a.r - b.r) > 0.05) ++differing;
        }
    EXPECT_GT(painted, 100);
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace pelko_test
