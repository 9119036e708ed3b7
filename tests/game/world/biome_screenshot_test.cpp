// The forest and savanna screens in a real window (Xvfb in CI), in French and in Albanian, at
// the sizes a child meets, written under <build>/screenshots for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/image/texture.h"
#include "game/core/scene_paths.h"
#include "game/data/animal_gameplay_database.h"
#include "game/world/biome_scene.h"
#include "tests/game/app/shot_fixture.h"

namespace pelko_test {
namespace {

using pelko::BiomeScene;

BiomeScene* open_biome(Shot& shot, const char* path) {
    pelko::AnimalGameplayDatabase::reset_process_cache();
    auto packed = engine::SceneLoader::load(path);
    if (!packed) return nullptr;
    auto root = packed->instantiate();
    root->set_value("random_seed", 21);
    shot.tree().change_scene_to_node(std::move(root));
    shot.frames(10);
    return dynamic_cast<BiomeScene*>(shot.tree().get_current_scene());
}

// The ground at the animals' height along the left edge (where no animal stands) shows each
// biome's habitat: water, snow, dry grass or a green meadow, not the plain green band.
bool shows_habitat(const std::string& biome, const Color& c) {
    if (biome == "ocean") return c.b > c.r + 0.3 && c.b > c.g;
    if (biome == "ice") return c.r > 0.8 && c.g > 0.85 && c.b > 0.9;
    if (biome == "savanna") return c.r > c.b + 0.3 && c.g > c.b + 0.15;
    return c.g > c.r && c.g > c.b && !near(c, pelko::BIOME_GROUND_COLOR, 0.03);
}

using BiomeScreenshot = ScreenshotTest;

TEST_F(BiomeScreenshot, ForestAndSavannaInFrenchAndAlbanianAtEachSize) {
    struct Case {
        const char* path;
        const char* tag;
        Color sky;
        const char* fr;
        const char* sq;
    };
    const Case cases[] = {
        {pelko::scene_paths::BIOME_FOREST, "forest", Color(0.52, 0.78, 0.58), "Forêt", "Pylli"},
        {pelko::scene_paths::BIOME_SAVANNA, "savanna", Color(0.82, 0.72, 0.42), "Savane", "Savana"},
    };
    for (const Case& c : cases) {
        for (const char* locale : {"fr", "sq"}) {
            for (const Vector2 size : {Vector2(1280, 720), Vector2(1920, 1080), Vector2(800, 1280),
                                       Vector2(360, 640), Vector2(640, 360), Vector2(800, 360)}) {
                SCOPED_TRACE(std::string(c.tag) + " " + locale + " " + size_tag(size));
                Shot shot(size, locale);
                ASSERT_TRUE(shot.ok());
                BiomeScene* scene = open_biome(shot, c.path);
                ASSERT_TRUE(scene);
                EXPECT_EQ(scene->placed_animals().size(), 6u);
                EXPECT_EQ(scene->title_label()->get_text(), locale[0] == 'f' ? c.fr : c.sq);
                const std::string name =
                    std::string("biome_") + c.tag + "_" + locale + "_" + size_tag(size) + ".png";
                std::filesystem::create_directories(std::filesystem::path(PELKO_BINARY_DIR) /
                                                    "screenshots");
                engine::Image img = shot.capture("screenshots/" + name);
                ASSERT_EQ(img.width(), int(size.x));
                // The sky in the biome's colour just under the top edge, left of the sun. A
                // window wider than the picture shows its ground and cuts the top of its sky.
                if (size.x / size.y <= 16.0 / 9.0 + 1e-9) {
                    const Color sky = img.get_pixel(int(size.x * 0.3), 4);
                    EXPECT_TRUE(near(sky, c.sky, 0.03)) << describe(sky);
                }
                const Color ground = img.get_pixel(6, int(size.y * 0.6));
                EXPECT_TRUE(shows_habitat(c.tag, ground)) << describe(ground);
                // The orange of the back button.
                const engine::Rect2 back = scene->back_button()->get_global_rect();
                const Color orange = img.get_pixel(int(back.position.x + 10),
                                                   int(back.position.y + back.size.y - 8));
                EXPECT_TRUE(near(orange, Color(1.0, 0.73, 0.34), 0.06)) << describe(orange);
            }
        }
    }
}

TEST_F(BiomeScreenshot, TheOtherBiomesOnATabletAndAPhoneStandOnTheirOwnGround) {
    const char* const others[][2] = {{pelko::scene_paths::BIOME_ICE, "ice"},
                                     {pelko::scene_paths::BIOME_OCEAN, "ocean"},
                                     {pelko::scene_paths::BIOME_FARM, "farm"},
                                     {pelko::scene_paths::BIOME_JUNGLE, "jungle"}};
    for (const auto& biome : others) {
        for (const Vector2 size : {Vector2(1280, 720), Vector2(800, 1280)}) {
            SCOPED_TRACE(std::string(biome[1]) + " " + size_tag(size));
            Shot shot(size, "fr");
            ASSERT_TRUE(shot.ok());
            BiomeScene* scene = open_biome(shot, biome[0]);
            ASSERT_TRUE(scene);
            EXPECT_FALSE(scene->placed_animals().empty());
            std::filesystem::create_directories(std::filesystem::path(PELKO_BINARY_DIR) /
                                                "screenshots");
            const engine::Image img = shot.capture(std::string("screenshots/biome_") + biome[1] +
                                                   "_fr_" + size_tag(size) + ".png");
            const Color ground = img.get_pixel(6, int(size.y * 0.6));
            EXPECT_TRUE(shows_habitat(biome[1], ground)) << describe(ground);
        }
    }
}

// The ground's flowers and leaves lie behind the animals, and the name plate hides what lies
// under it. Each animal is given a plain magenta picture of its own size: every pixel of it
// that shows something else has been drawn over.
TEST_F(BiomeScreenshot, TheAnimalsStandInFrontOfTheGroundAndTheNamePlateHidesIt) {
    const Color magenta(1.0, 0.0, 1.0);
    for (const char* path : {pelko::scene_paths::BIOME_FOREST, pelko::scene_paths::BIOME_JUNGLE})
        for (const Vector2 size : {Vector2(360, 640), Vector2(1280, 720)}) {
            SCOPED_TRACE(std::string(path) + " " + size_tag(size));
            Shot shot(size, "fr");
            ASSERT_TRUE(shot.ok());
            BiomeScene* scene = open_biome(shot, path);
            ASSERT_TRUE(scene);
            std::vector<engine::Rect2> animals;
            for (engine::Sprite2D* s : scene->placed_animals()) {
                const engine::Image plain = engine::Image::create(
                    s->get_texture()->width(), s->get_texture()->height(), magenta);
                s->set_texture(engine::Texture::create(plain));
                const engine::Rect2 r = s->get_rect();
                animals.push_back(
                    {s->get_position() + r.position * s->get_scale().x, r.size * s->get_scale().x});
            }
            ASSERT_FALSE(animals.empty());
            shot.frames(2);
            const engine::Image img =
                shot.capture("screenshots/biome_layers_" + size_tag(size) + ".png");
            const engine::Rect2 plate = scene->title_label()->get_global_rect();
            const engine::Rect2 back = scene->back_button()->get_global_rect();
            int covered = 0;
            for (const engine::Rect2& a : animals)
                for (int y = int(a.position.y) + 2; y < int(a.end().y) - 2; y += 3)
                    for (int x = int(a.position.x) + 2; x < int(a.end().x) - 2; x += 3) {
                        const Vector2 p(x, y);
                        if (plate.has_point(p) || back.has_point(p)) continue;
                        if (!near(img.get_pixel(x, y), magenta, 0.02)) ++covered;
                    }
            EXPECT_EQ(covered, 0);
            // A strip inside the plate's left edge, clear of its rounded corners and its text,
            // shows the plate's own colour whatever the ground under it.
            int seen_through = 0;
            for (int y = int(plate.position.y + 12); y < int(plate.end().y - 12); ++y)
                for (int x = int(plate.position.x + 3); x < int(plate.position.x + 14); ++x)
                    if (!near(img.get_pixel(x, y), pelko::BIOME_TITLE_PLATE, 0.005)) ++seen_through;
            EXPECT_EQ(seen_through, 0)
                << describe(img.get_pixel(int(plate.position.x + 6), int(plate.center().y)));
        }
}

}  // namespace
}  // namespace pelko_test
