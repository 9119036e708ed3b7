// The biome picture screen over a private resource folder: an animal list written by the test
// (pictures of chosen sizes), the text and navigation services, and a fixed seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/gui/viewport.h"
#include "engine/image/image.h"
#include "engine/image/image_codec.h"
#include "engine/image/texture.h"
#include "engine/io/posix_file_system.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_loader.h"
#include "game/app/node_types.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"
#include "game/core/pelko_texture_cache.h"
#include "game/core/scene_paths.h"
#include "game/data/animal_gameplay_database.h"
#include "game/world/biome_scene.h"
#include "tests/engine/gui/gui_fixture.h"
#include "tests/game/app/home_fixture.h"
#include "tests/support/temp_folder.h"

namespace pelko_test {
namespace {

using engine::Vector2;
using pelko::BiomeScene;

// One row of the animal list the tests write. The id also names the picture file and, on the
// screen, the node "BiomeAnimal_" plus id; width and height only set the size of the generated
// picture.
struct Beast {
    std::string id;
    std::string biome;
    int width = 64;
    int height = 64;
    bool broken = false;  // the file exists but holds no picture
};

// Runs the biome screen against a temporary folder in place of the real resources. The declaration
// order carries weight: the file system takes its roots from the folder, the scoped object puts
// that file system in force, and only then is the gui built. Destruction runs the other way, so
// the folder goes last.
struct BiomeFixture : ::testing::Test {
    TempFolder folder;
    engine::PosixFileSystem fs{engine::FileRoots{folder.root() + "/res", folder.root() + "/user"}};
    engine::ScopedFileSystem scoped{fs};
    GuiFixture gui;
    // Shared with the navigation service, so the tests can read the recorded scene changes
    // afterwards.
    std::shared_ptr<RecordingNavigationBackend> nav_backend =
        std::make_shared<RecordingNavigationBackend>();
    pelko::PelkoLocalization* loc = nullptr;
    pelko::NavigationContext* nav = nullptr;

    BiomeFixture() {
        fs.make_dirs(folder.root() + "/user");
        // Comes before the services are made, so that nothing remembered from an earlier test's
        // folder can answer for this one.
        reset_caches();
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
        loc = gui.add<pelko::PelkoLocalization>();
        nav = gui.add<pelko::NavigationContext>(nav_backend);
    }
    ~BiomeFixture() override {
        // A destructor's body runs before the members are destroyed, so the scene leaves the tree
        // while the gui, the services and the private file system still stand.
        if (engine::Node* s = gui.tree.get_current_scene()) gui.tree.get_root()->remove_child(s);
        reset_caches();
    }
    // These caches belong to the process and outlive a test. Each test has its own folder under
    // the same resource paths, so a kept entry would bring back another test's animals, pictures
    // or scenes.
    static void reset_caches() {
        engine::ResourceLoader::clear_exists_cache();
        engine::SceneLoader::clear_cache();
        pelko::AnimalGameplayDatabase::reset_process_cache();
        pelko::PelkoTextureCache::clear();
    }

    // Writes the pictures, the JSON list that points to them, and the landscapes for the biomes
    // named in the list. A biome without a beast, such as desert in the tests below, gets no
    // landscape.
    void write_animals(const std::vector<Beast>& beasts) {
        nlohmann::json list = nlohmann::json::array();
        fs.make_dirs(folder.res("assets/animals"));
        for (const Beast& b : beasts) {
            const std::string picture = "assets/animals/" + b.id + ".png";
            list.push_back(
                {{"id", b.id}, {"image_path", picture}, {"group", "test"}, {"biome", b.biome}});
            // A broken picture does exist under its .png name, so a check for existence passes and
            // only decoding fails.
            if (b.broken)
                folder.put(folder.res(picture), "not a picture");
            else
                engine::save_png(
                    engine::Image::create(b.width, b.height, engine::Color(0.8, 0.4, 0.2)),
                    folder.res(picture));
        }
        folder.put(folder.res(pelko::AnimalGameplayDatabase::DATA_PATH),
                   nlohmann::json{{"animals", list}}.dump());
        // Each biome's own landscape, both ways round, as the content pipeline makes them.
        fs.make_dirs(folder.res("assets/ui/biomes"));
        for (const Beast& b : beasts)
            for (Vector2 size : {Vector2(1280, 720), Vector2(720, 1280)})
                engine::save_png(engine::Image::create(32, 18, engine::Color(0.6, 0.7, 0.4)),
                                 folder.res(pelko::biome_backdrop_path(b.biome, size)));
        // Answers looked up before these files were written, a missing file included, may have
        // been remembered, so they are dropped once more.
        reset_caches();
    }
    /// Eight savanna animals of different shapes, then two forest ones.
    void write_savanna() {
        // The shapes run from tall to wide, 40 x 200 for s0 up to 180 x 95 for s7, so scaling has
        // to work by height for some animals and by width for others.
        std::vector<Beast> list;
        for (int i = 0; i < 8; ++i)
            list.push_back(
                {std::string("s").append(std::to_string(i)), "savanna", 40 + 20 * i, 200 - 15 * i});
        list.push_back({"renard", "forest"});
        list.push_back({"hibou", "forest"});
        write_animals(list);
    }

    // Opens a screen as the current scene and returns it, or null if the current scene is not a
    // biome screen. The seed is fixed by default, so the animals land in the same places on each
    // run.
    BiomeScene* open(const std::string& biome, int max_animals = 6, Vector2 size = {1280, 720},
                     int seed = 5) {
        // The size is set first, because the animals are placed for the window they find and stay
        // there on a later resize.
        gui.viewport.set_size(size);
        auto root = std::make_unique<BiomeScene>("Biome");
        // The settings go in before the node enters the tree, so the screen starts with them.
        root->set_value("random_seed", seed);
        root->set_value("biome_id", biome);
        root->set_value("max_animals", max_animals);
        gui.tree.change_scene_to_node(std::move(root));
        // Two frames let the scene change take effect and the screen settle before a test looks at
        // it.
        gui.frame();
        gui.frame();
        return dynamic_cast<BiomeScene*>(gui.tree.get_current_scene());
    }

    static std::vector<std::string> names(const BiomeScene& s) {
        std::vector<std::string> out;
        for (engine::Sprite2D* a : s.placed_animals()) out.push_back(a->get_name());
        return out;
    }
    // Measures the picture as drawn, texture size times scale. s0 is 40 x 200, so a scale of 0.65
    // makes it 26 x 130 and the result is 130.
    static double longer_side(const engine::Sprite2D& s) {
        const auto& t = s.get_texture();
        return std::max(t->width() * s.get_scale().x, t->height() * s.get_scale().y);
    }
};

// The limit of six takes the first six in list order, so the seed decides where animals stand but
// not which ones appear.
TEST_F(BiomeFixture, EightSavannaAnimalsPlaceTheFirstSixAt130PixelsOnTheScreen) {
    write_savanna();
    engine::LogCapture log;
    BiomeScene* scene = open("savanna");
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->animals().size(), 8u);
    EXPECT_EQ(names(*scene),
              (std::vector<std::string>{"BiomeAnimal_s0", "BiomeAnimal_s1", "BiomeAnimal_s2",
                                        "BiomeAnimal_s3", "BiomeAnimal_s4", "BiomeAnimal_s5"}));
    int level = 0;
    for (engine::Sprite2D* a : scene->placed_animals()) {
        SCOPED_TRACE(a->get_name());
        EXPECT_NEAR(longer_side(*a), 130.0, 0.01);
        EXPECT_DOUBLE_EQ(a->get_scale().x, a->get_scale().y);
        EXPECT_EQ(a->get_z_index(), level++);  // later animals cover earlier ones
        const Vector2 p = a->get_position();
        // The centres keep 80 px from either side, 80 to 1200 on a 1280 px window, and stay
        // between 36 and 70 percent of the height, 259.2 to 504 here.
        EXPECT_GE(p.x, 80.0);
        EXPECT_LE(p.x, 1200.0);
        EXPECT_GE(p.y, 720 * 0.36);
        EXPECT_LE(p.y, 720 * 0.7);
    }
    EXPECT_EQ(scene->get_node("BiomeUI/BackButton") != nullptr, true);
    EXPECT_EQ(scene->title_label()->get_text(), "Savane");
    EXPECT_EQ(pelko::biome_background_color("savanna"), engine::Color(0.82, 0.72, 0.42));
    // (The private folder has no fonts: the text engine's notes about that are not ours.)
    for (const engine::LogLine& line : log.lines())
        if (line.text.rfind("Font:", 0) != 0) ADD_FAILURE() << line.text;
}

constexpr double ANIMAL_HALF = BiomeScene::ANIMAL_SIDE / 2.0;

TEST_F(BiomeFixture, AnimalsSpreadOverTheScreenInsteadOfPilingUpEvenOnAPhone) {
    write_savanna();
    // Three window sizes with twelve seeds each make 36 placements, and the seeds are fixed, so a
    // failure can be repeated from the trace.
    for (const Vector2 size : {Vector2(1280, 720), Vector2(800, 1280), Vector2(360, 640)})
        for (int seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)) +
                         " seed " + std::to_string(seed));
            BiomeScene* scene = open("savanna", 6, size, seed);
            ASSERT_TRUE(scene);
            const std::vector<engine::Sprite2D*> placed = scene->placed_animals();
            ASSERT_EQ(placed.size(), 6u);
            // Starts above any distance on these screens; the inner loop then compares each animal
            // with the earlier ones, 15 pairs for six animals.
            double nearest = 1e9;
            for (size_t i = 0; i < placed.size(); ++i) {
                const Vector2 p = placed[i]->get_position();
                EXPECT_GE(p.x, 80.0);
                // On the 360 px phone this leaves centres only 200 px of width. Six in a single
                // row would stand at most 40 px apart, so the spread must use the height as well.
                EXPECT_LE(p.x, size.x - 80.0);
                EXPECT_GE(p.y, size.y * 0.36);
                EXPECT_LE(p.y, size.y * 0.7);
                for (size_t j = 0; j < i; ++j)
                    nearest = std::min(nearest, (placed[j]->get_position() - p).length());
            }
            // Half a picture apart at least: on a 360 px phone the shares of a single line
            // left 33 px between neighbours.
            EXPECT_GE(nearest, ANIMAL_HALF);
        }
}

// A landscape that cannot be read gives the plain one, and the animals stand on its ground band
// (above the title), not where the picture's ground would have been.
TEST_F(BiomeFixture, OnThePlainLandscapeInPlaceOfADamagedPictureTheAnimalsStandOnItsGround) {
    write_savanna();
    for (const Vector2 size : {Vector2(1280, 720), Vector2(800, 1280), Vector2(360, 640)}) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        // Only the landscape for this window shape is spoilt, and under its proper name, so the
        // screen finds the file but cannot decode it.
        folder.put(folder.res(pelko::biome_backdrop_path("savanna", size)), "not a picture");
        // Without this a landscape already decoded could be used again and the damage would go
        // unnoticed.
        reset_caches();
        BiomeScene* scene = open("savanna", 6, size);
        ASSERT_TRUE(scene);
        ASSERT_EQ(scene->placed_animals().size(), 6u);
        // The title's upper edge is the lower limit for the feet, read from the screen because it
        // differs with the window height.
        const double title_top = scene->title_label()->get_global_rect().position.y;
        for (engine::Sprite2D* a : scene->placed_animals()) {
            SCOPED_TRACE(a->get_name());
            // The position is the picture's centre, so the feet are half the drawn height below
            // it: 65 px for s0, but about 58 px for s5, which is 140 x 125 and drawn 130 wide.
            const double feet =
                a->get_position().y + 0.5 * a->get_texture()->height() * a->get_scale().y;
            EXPECT_GE(feet, size.y * 0.7) << "in the sky";
            EXPECT_LE(feet, title_top) << "under the title";
        }
        // Freeing is deferred, so the frame after it lets the old screen go before the next size
        // is opened.
        scene->queue_free();
        gui.frame();
    }
}

// Two lookups treat the id differently. Finding animals ignores case, so all six appear, while the
// colour and the title take the id as spelt: the colour falls back to the one forest also gets,
// and the title to the id itself.
TEST_F(BiomeFixture, ASavannaWithACapitalFindsItsAnimalsButKeepsTheDefaultLook) {
    write_savanna();
    BiomeScene* scene = open("Savanna");
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->placed_animals().size(), 6u);
    EXPECT_EQ(pelko::biome_background_color("Savanna"), pelko::biome_background_color("forest"));
    EXPECT_EQ(pelko::biome_background_color("Savanna"), engine::Color(0.52, 0.78, 0.58));
    // The key with the capital is no text of the table: the id's display form stands.
    EXPECT_EQ(scene->title_label()->get_text(), "Savanna");
    scene->queue_free();
    gui.frame();
    BiomeScene* snake = open("grand_serpent");
    ASSERT_TRUE(snake);
    // An id without a text is made readable: the underscore becomes a space and each word gets a
    // capital.
    EXPECT_EQ(snake->title_label()->get_text(), "Grand Serpent");
}

TEST_F(BiomeFixture, NoAnimalsWantedIsSilentButAnEmptyBiomeWarnsOnce) {
    write_savanna();
    {
        // The inner block ends this capture before the second one starts, so the two halves of the
        // test cannot see each other's lines.
        engine::LogCapture log;
        BiomeScene* scene = open("savanna", 0);
        ASSERT_TRUE(scene);
        EXPECT_TRUE(scene->placed_animals().empty());
        for (const engine::LogLine& line : log.lines())
            if (line.text.rfind("Font:", 0) != 0) ADD_FAILURE() << line.text;
        scene->queue_free();
        gui.frame();
    }
    // Starts before the screen is opened, because the warning may come as early as its first
    // frame.
    engine::LogCapture log;
    BiomeScene* scene = open("desert");
    ASSERT_TRUE(scene);
    // Thirty idle frames and then a resize give a repeated warning its chance; the exact count of
    // one below shows that neither brings it back.
    for (int i = 0; i < 30; ++i) gui.frame();
    gui.viewport.set_size({900, 600});
    gui.frame();
    EXPECT_TRUE(scene->placed_animals().empty());
    size_t warnings = 0;
    for (const engine::LogLine& line : log.lines())
        if (line.text == "BiomeScene: aucun animal disponible pour biome: desert") ++warnings;
    EXPECT_EQ(warnings, 1u);
    // The landscape, the title and the back button are still there.
    EXPECT_EQ(scene->title_label()->get_text(), "Désert");
    EXPECT_TRUE(scene->back_button()->is_visible_in_tree());
}

TEST_F(BiomeFixture, AnAnimalWhosePictureCannotBeHadIsLeftOutAlone) {
    write_animals({{"lion", "savanna", 64, 64, true}, {"zebre", "savanna"}});
    BiomeScene* scene = open("savanna");
    ASSERT_TRUE(scene);
    // The unreadable animal is missing from animals() itself, not just from the placed ones, so it
    // takes up none of the places under the limit.
    ASSERT_EQ(scene->animals().size(), 1u);
    EXPECT_EQ(names(*scene), std::vector<std::string>{"BiomeAnimal_zebre"});
}

TEST_F(BiomeFixture, ALanguageChangeRenamesTheTitleAndTheButton) {
    write_savanna();
    BiomeScene* scene = open("forest");
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->title_label()->get_text(), "Forêt");
    EXPECT_EQ(scene->back_button()->get_text(), "Retour");
    // The screen stays open: the title and the button must change on the existing labels, one
    // frame later.
    loc->set_locale("sq");
    gui.frame();
    EXPECT_EQ(scene->title_label()->get_text(), "Pylli");
    EXPECT_EQ(scene->back_button()->get_text(), "Kthehu");
}

TEST_F(BiomeFixture, AResizeRepaintsTheLandscapeAndLeavesTheAnimalsWhereTheyStood) {
    write_savanna();
    BiomeScene* scene = open("savanna");
    ASSERT_TRUE(scene);
    std::vector<Vector2> before;
    for (engine::Sprite2D* a : scene->placed_animals()) before.push_back(a->get_position());
    // The first drawing covers the window it was made for.
    const engine::DrawList& first = scene->get_draw_list();
    EXPECT_GT(first.command_count(), 0u);
    // This point is below the 720 px window, so the first drawing must not reach it. It lies
    // inside the 800 x 1280 window used next, where the same check must turn true.
    EXPECT_FALSE(first.bounds().has_point({400, 1270}));
    gui.viewport.set_size({800, 1280});
    gui.frame();
    std::vector<Vector2> after;
    for (engine::Sprite2D* a : scene->placed_animals()) after.push_back(a->get_position());
    // Positions are compared exactly: the animals are neither placed anew nor scaled to the new
    // size.
    EXPECT_EQ(before, after);
    // The title plate moved to the new bottom edge; the ground follows the new height.
    const engine::Rect2 title = scene->title_label()->get_global_rect();
    // The title's top is 86 px above the bottom edge, so at y = 1194. Its right end keeps 22 px
    // from the side, at most 778 plus half a pixel of tolerance.
    EXPECT_NEAR(title.position.y, 1280 - 86, 0.5);
    EXPECT_LE(title.position.x + title.size.x, 800 - 22 + 0.5);
    EXPECT_TRUE(scene->get_draw_list().bounds().has_point({400, 1270}));
}

TEST_F(BiomeFixture, OnAScreenNarrowerThan160PixelsTheAnimalsStayOnIt) {
    write_savanna();
    // The widths surround the point where the two 80 px margins meet: at 160 the span shrinks to
    // the single value 80, and below that it must still lie within the screen and not turn round.
    for (double width : {0.0, 90.0, 159.0, 160.0, 400.0}) {
        SCOPED_TRACE(width);
        const pelko::BiomeSpan span = pelko::biome_animal_x_span(width);
        EXPECT_LE(span.from, span.to);
        EXPECT_GE(span.from, 0.0);
        EXPECT_LE(span.to, width);
    }
    EXPECT_DOUBLE_EQ(pelko::biome_animal_x_span(400).from, 80.0);
    EXPECT_DOUBLE_EQ(pelko::biome_animal_x_span(400).to, 320.0);
    // 70 px: a range from 80 to the width less 80 would put every animal off the screen.
    BiomeScene* scene = open("savanna", 6, {70, 400});
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->placed_animals().size(), 6u);
    for (engine::Sprite2D* a : scene->placed_animals()) {
        EXPECT_GE(a->get_position().x, 0.0);
        EXPECT_LE(a->get_position().x, 70.0);
    }
}

TEST_F(BiomeFixture, TheBackButtonAsksTheNavigationForTheOriginWithTheWorldAsFallback) {
    write_savanna();
    // Records where the player came from before the screen opens; the back button must lead there.
    nav->return_scene_path = pelko::scene_paths::WORLD_MAP;
    BiomeScene* scene = open("forest");
    ASSERT_TRUE(scene);
    const engine::Rect2 back = scene->back_button()->get_global_rect();
    EXPECT_GE(back.size.x, 64.0);
    EXPECT_GE(back.size.y, 64.0);
    gui.layout();
    gui.tap(back.position + back.size / 2.0);
    EXPECT_EQ(nav->pending_scene_path, pelko::scene_paths::WORLD_MAP);
    // The world is only noted as pending; the scene actually opened is the loading screen, which
    // is what the backend recorded. The list is checked first because back() on an empty vector is
    // undefined.
    ASSERT_FALSE(nav_backend->changes.empty());
    EXPECT_EQ(nav_backend->changes.back(), pelko::scene_paths::LOADING_SCREEN);
    // The loading screen names the biome.
    EXPECT_EQ(nav->loading_label_for_scene(pelko::scene_paths::BIOME_SAVANNA), "Savane");
}

TEST_F(BiomeFixture, WithoutTheNavigationServiceTheBackButtonOpensTheWorldDirectly) {
    write_savanna();
    // Puts a one-node scene at the world map's own path, so the ordinary loader can open it
    // without the real world, and its name shows which scene arrived.
    folder.put(folder.res(std::string(pelko::scene_paths::WORLD_MAP) + ".scene"),
               R"({"type": "Node", "name": "StandInWorld"})");
    // The service leaves the tree before the screen is opened, so the screen has none to find. The
    // pointer is cleared so that nothing here uses it again.
    gui.tree.get_root()->remove_child(nav);
    nav = nullptr;
    BiomeScene* scene = open("forest");
    ASSERT_TRUE(scene);
    scene->go_back();
    gui.frame();
    ASSERT_TRUE(gui.tree.get_current_scene());
    EXPECT_EQ(gui.tree.get_current_scene()->get_name(), "StandInWorld");
    // The scene changed through the tree itself; the recording backend was not asked.
    EXPECT_TRUE(nav_backend->changes.empty());
}

}  // namespace
}  // namespace pelko_test
