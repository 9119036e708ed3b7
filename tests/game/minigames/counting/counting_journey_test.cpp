// From the home card to the save, with synthetic taps only: the loading screen opens the
// game, the child lets the animals land, taps every tile, first a wrong number and then the
// right one; the save then holds the round. The pencil hands the animal to a colouring scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/core/scene_paths.h"
#include "tests/game/minigames/counting/counting_fixture.h"

namespace pelko_test {
namespace {

using pelko::counting::CountingGame;

TEST_F(CountingFixture, FromTheHomeCardThroughARoundToTheSave) {
    add_real_services();
    ASSERT_TRUE(open_home());
    tap("BtnCounting");
    ASSERT_TRUE(wait_for([&] { return game() != nullptr; })) << "the game never opened";
    CountingGame* g = game();
    ASSERT_TRUE(g);
    ASSERT_TRUE(land());
    for (pelko::CountingAnimal* tile : g->animal_tiles()) tap_control(tile);
    EXPECT_EQ(g->counted_animals(), g->current_count());
    for (pelko::CountingAnimal* tile : g->animal_tiles()) EXPECT_NE(tile->counted_order(), 0);

    // A wrong number first changes nothing on screen.
    pelko::NumberButton* wrong = nullptr;
    for (pelko::NumberButton* b : g->number_buttons())
        if (b->number() != g->current_count()) wrong = b;
    ASSERT_TRUE(wrong);
    const int serial = g->round_serial();
    tap_control(wrong);
    EXPECT_EQ(g->round_serial(), serial);
    EXPECT_TRUE(g->counting_round_open());
    EXPECT_EQ(g->animal_tiles().size(), static_cast<size_t>(g->current_count()));
    EXPECT_EQ(counting_score().rounds, 0);

    tap_control(answer(g->current_count()));
    EXPECT_FALSE(g->counting_round_open());
    const pelko::MinigameScoreRecord score = counting_score();
    EXPECT_EQ(score.points, 2);
    EXPECT_EQ(score.rounds, 1);
    EXPECT_EQ(score.fast_wins, 1);
    // The next round follows by itself.
    EXPECT_TRUE(wait_for([&] { return g->round_serial() > serial; }, 4.0));

    // The menu button leads home again.
    tap_control(node("MenuButton"));
    EXPECT_TRUE(wait_for([&] {
        return dynamic_cast<pelko::TitleScreen*>(gui.tree.get_current_scene()) != nullptr;
    }));
}

// A resource folder over the built one with a stand-in colouring scene.
struct PencilFixture : CountingFixture {
    TempFolder overlay;
    engine::PosixFileSystem overlay_fs{
        engine::FileRoots{overlay.root() + "/res", overlay.root() + "/user"}};
    std::unique_ptr<engine::ScopedFileSystem> scoped_overlay;

    PencilFixture() {
        namespace fs = std::filesystem;
        const fs::path res = overlay.root() + "/res";
        for (const auto& entry : fs::directory_iterator(PELKO_RES_BUILD_DIR))
            if (entry.path().filename() != "MiniGames")
                fs::create_directory_symlink(entry.path(), res / entry.path().filename());
        fs::create_directories(res / "MiniGames/Dessiner");
        fs::create_directory_symlink(fs::path(PELKO_RES_BUILD_DIR) / "MiniGames/Counting",
                                     res / "MiniGames/Counting");
        std::ofstream(res / "MiniGames/Dessiner/Dessiner.scene")
            << R"({"type": "Control", "name": "ColouringStandIn"})";
        overlay_fs.make_dirs(overlay.root() + "/user");
        scoped_overlay = std::make_unique<engine::ScopedFileSystem>(overlay_fs);
        engine::ResourceLoader::clear_exists_cache();
        engine::SceneLoader::clear_cache();
    }
};

TEST_F(PencilFixture, ThePencilAsksForTheColouringSceneWithTheRoundsAnimal) {
    add_real_services();
    CountingGame* g = open_game();
    ASSERT_TRUE(g);
    const std::string animal = g->current_animal_id();
    tap_control(g->draw_button());
    EXPECT_EQ(gui.tree.get_meta("coloring_animal_id").as_string(), animal);
    EXPECT_EQ(gui.tree.get_meta("drawing_return_scene_path").as_string(),
              pelko::scene_paths::COUNTING);
    const engine::Variant item = gui.tree.get_meta("coloring_item");
    ASSERT_TRUE(item.is_dictionary());
    EXPECT_EQ(item.dictionary().get("id").as_string(), animal);
    EXPECT_FALSE(item.dictionary().get("image_path").as_string().empty());
    EXPECT_FALSE(gui.tree.has_meta("coloring_image_path"));
    EXPECT_TRUE(wait_for([&] {
        engine::Node* scene = gui.tree.get_current_scene();
        return scene && scene->get_name() == "ColouringStandIn";
    })) << "the colouring scene was not opened";
}

}  // namespace
}  // namespace pelko_test
