// The built pictures: every manifest line made at its size and decodable, the paths the game
// opens all present, and the colouring templates shaped as the colouring canvas expects.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "engine/image/image_codec.h"
#include "game/world/biome_scene.h"
#include "tests/content/content_support.h"

namespace {

using pelko_test::built;
using pelko_test::read_manifest;

// The low byte of the packed pixel is its alpha. The limit of 20 out of 255 lets faint edge pixels
// pass as empty, and it is the same limit that get_used_rect(20) and the template test use.
bool is_transparent(const engine::Image& img, int x, int y) {
    return (img.get_pixel_rgba32(x, y) & 0xFF) <= 20;
}

TEST(ContentPictures, ManifestIsWellFormedAndHasNoDuplicates) {
    auto pictures = read_manifest();
    // An assertion, because the loop below proves nothing on an empty or nearly empty manifest.
    ASSERT_GT(pictures.size(), 300u);
    std::set<std::string> seen;
    for (const auto& p : pictures) {
        EXPECT_FALSE(p.kind.empty()) << "ligne " << p.line;
        // insert() gives false in second when the path is already in the set. The comparison is
        // exact, so two paths that differ only in case count as different.
        EXPECT_TRUE(seen.insert(p.path).second) << "en double: " << p.path;
        // Rejects two dots in a row anywhere in the path, so no line can name a place above the
        // output folder. A file called a..b.png would fail as well.
        EXPECT_EQ(p.path.find(".."), std::string::npos) << p.path;
    }
}

TEST(ContentPictures, EveryManifestPictureDecodesAtItsDeclaredSize) {
    for (const auto& p : read_manifest()) {
        SCOPED_TRACE(p.path);
        std::string file = built(p.path);
        // The size is read from the PNG header alone, then again from the decoded picture below,
        // so both ways of reading must agree with the manifest.
        engine::ImageSize header = engine::png_size_from_file(file);
        EXPECT_EQ(header.width, p.width);
        EXPECT_EQ(header.height, p.height);
        engine::Image img = engine::load_image(file);
        // A failed assertion leaves the whole test, not just this turn of the loop, so the
        // pictures after an undecodable one go unchecked in that run.
        ASSERT_FALSE(img.is_empty());
        EXPECT_EQ(img.width(), p.width);
        EXPECT_EQ(img.height(), p.height);
        img.convert(engine::ImageFormat::RGBA8);
        // Card pictures ("soft") stand on the card's own colour like single drawings.
        const bool soft = p.kind == "compose" && p.options.find("soft") != std::string::npos;
        // A "compose" picture falls on one side or the other: with "soft" in its options it needs
        // clear corners here, without it it must be opaque below. The option is found as a
        // substring. Kinds named in neither condition only get the size checks.
        if (p.kind == "color" || p.kind == "outline" || soft) {
            // Pictures stand on their own: nothing is painted in the corners.
            EXPECT_TRUE(is_transparent(img, 0, 0));
            EXPECT_TRUE(is_transparent(img, img.width() - 1, img.height() - 1));
            // A wholly empty picture would pass the corner checks, so something above the alpha
            // limit must remain.
            EXPECT_TRUE(img.get_used_rect(20).has_area());
        }
        if ((p.kind == "compose" && !soft) || p.kind == "backdrop" || p.kind == "landscape") {
            EXPECT_FALSE(img.has_transparency());
        }
    }
}

// Templates must be dark lines on a transparent ground (the colour layer is drawn under
// them): no pixel may be a light opaque colour, and there must be ink.
TEST(ContentPictures, TemplatesAreDarkLinesOnTransparency) {
    // Counted so that a manifest without any "outline" line cannot pass by skipping every turn of
    // the loop.
    int templates = 0;
    for (const auto& p : read_manifest()) {
        if (p.kind != "outline") continue;
        ++templates;
        SCOPED_TRACE(p.path);
        engine::Image img = engine::load_image(built(p.path));
        ASSERT_FALSE(img.is_empty());
        img.convert(engine::ImageFormat::RGBA8);
        size_t ink = 0, light_opaque = 0, transparent = 0;
        const auto& d = img.data();
        // One step per RGBA pixel. The i + 3 bound keeps the alpha read inside the buffer.
        for (size_t i = 0; i + 3 < d.size(); i += 4) {
            // Rec. 709 weights on the raw 0 to 255 bytes. They add up to 1, so white gives 255.
            // Pure green gives about 182.4 and still counts as ink, while yellow gives about 236.6
            // and counts as light.
            double lum = 0.2126 * d[i] + 0.7152 * d[i + 1] + 0.0722 * d[i + 2];
            // Alpha is tested first because the colour stored in an invisible pixel means nothing;
            // a transparent white pixel must not count as light.
            if (d[i + 3] <= 20) {
                ++transparent;
            } else if (lum < 184.0) {
                ++ink;
            } else if (d[i + 3] > 128) {
                // Light pixels with an alpha from 21 to 128 fall in none of the three counts,
                // which leaves room for soft line edges.
                ++light_opaque;
            }
        }
        // For a 512 by 512 template the total is 262144, so more than 2621 pixels must be ink and
        // more than 131072 transparent.
        size_t total = d.size() / 4;
        EXPECT_EQ(light_opaque, 0u);
        EXPECT_GT(ink, total / 100);
        EXPECT_GT(transparent, total / 2);
    }
    EXPECT_GE(templates, 100);
}

// Each biome screen of the game shows its own landscape, in the window's shape.
TEST(ContentPictures, EveryBiomeScreenHasItsLandscapeInBothShapes) {
    size_t scenes = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(PELKO_SOURCE_DIR "/res/scenes/biomes")) {
        // Every entry of the folder is read as a scene, so a new biome screen is covered without
        // touching this test, and a file there that is not JSON fails it.
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const auto parsed = engine::json_parse(text.str());
        ASSERT_TRUE(parsed.ok) << entry.path();
        const std::string biome =
            parsed.value.dictionary().get("values").dictionary().get("biome_id").as_string();
        ++scenes;
        // One wide and one tall window, since the backdrop path depends on the size as well as on
        // the biome.
        for (const engine::Vector2 size :
             {engine::Vector2(1280, 720), engine::Vector2(800, 1280)}) {
            const std::string path = pelko::biome_backdrop_path(biome, size);
            ASSERT_FALSE(path.empty()) << biome;
            EXPECT_TRUE(std::filesystem::is_regular_file(built(path))) << path;
        }
    }
    // Catches a folder with too few scenes, for which the loop alone would report nothing.
    EXPECT_GE(scenes, 6u);
}

// A hand of n fingers raises those n and no more: across the row just above the palm only the
// raised fingers show skin (a folded one standing up there made three read as four).
TEST(ContentPictures, EachHandRaisesOnlyTheFingersItCounts) {
    for (int n = 1; n <= 5; ++n) {
        const std::string path = "assets/items/Hand" + std::to_string(n) + ".png";
        SCOPED_TRACE(path);
        engine::Image img = engine::load_image(built(path));
        ASSERT_FALSE(img.is_empty());
        img.convert(engine::ImageFormat::RGBA8);
        // Multiplying before dividing keeps the precision: a height of 144 gives row 72, while the
        // palm's edge lies at row 80.
        const int y = img.height() * 36 / 72;  // the palm's top edge lies at 40 of 72
        int runs = 0;
        bool in_skin = false;
        for (int x = 0; x < img.width(); ++x) {
            const engine::Color c = img.get_pixel(x, y);
            // Opaque, light and warm. Darker or transparent pixels between two fingers end a run.
            const bool skin = c.a > 0.5 && c.r > 0.85 && c.g > 0.75 && c.b > 0.6;
            // Counts only the step from no skin to skin, so a finger many pixels wide adds one.
            // Two fingers that touch on this row would read as one.
            if (skin && !in_skin) ++runs;
            in_skin = skin;
        }
        EXPECT_EQ(runs, n);
    }
}

// The picture paths that the game's catalogues and screens open by name.
TEST(ContentPictures, EveryPathTheGameOpensIsPresent) {
    // These are exact file names with spaces, capitals and accents. On a case-sensitive file
    // system Cap.png and cap.png are two files, so the spelling must stay that of the pictures on
    // disk.
    std::vector<std::string> paths = {
        // Item catalogue icons.
        "assets/Animaux coloriers/carpe_koi.png", "assets/Animaux coloriers/taupe.png",
        "assets/Animaux coloriers/abeille.png", "assets/items/honey.png", "assets/items/wheat.png",
        "assets/items/red_berry.png", "assets/items/bucket_empty.png",
        "assets/items/bucket_water.png", "assets/items/Seed.png", "assets/items/Shovel.png",
        "assets/items/Pen.png", "assets/items/Pen_thumb.png", "assets/items/paper.png",
        "assets/items/flour.png", "assets/items/bread.png", "assets/items/carotte.png",
        "assets/items/feather.png", "assets/items/Hand1.png", "assets/items/Hand2.png",
        "assets/items/Hand3.png", "assets/items/Hand4.png", "assets/items/Hand5.png",
        "assets/items/Hand0.svg", "assets/items/Milk.png", "assets/items/pomme.png",
        "assets/items/oeuf.png", "assets/items/fromage.png", "assets/items/butter.png",
        "assets/items/Yogurt.png", "assets/items/basilic.png", "assets/items/poele.png",
        "assets/items/wood.png", "assets/items/champignon.png", "assets/items/wool.png",
        "assets/items/blue_flower.png", "assets/items/acorn.png",
        // Category icons.
        "assets/Animaux coloriers/_miniatures/abeille.png",
        "assets/Véhicules/Véhicules à colorier/voiture.png",
        "assets/Véhicules/Véhicules coloriers/voiture.png", "assets/habits/Coloriers/Cap.png",
        "assets/Musique/Musique à colorier/Flute.png", "assets/Musique/Musique colorier/Flute.png",
        // Home screen cards.
        "Globe_Miniature.png", "assets/Lettres/A.png", "assets/ui/minigame_thumbnails/camera.png",
        "assets/ui/minigame_thumbnails/dictafun.png", "assets/ui/minigame_thumbnails/puzzle.png",
        "assets/ui/minigame_thumbnails/shadow.png", "assets/ui/minigame_thumbnails/find_animal.png",
        "assets/ui/minigame_thumbnails/maze.png"};
    for (const char* name : {"aquarium", "cuisine", "compter", "decouvrir", "dessiner", "photo",
                             "dictafun", "globe", "lettres", "labyrinthe", "puzzle", "ombres",
                             "trouve_animal", "retour_accueil", "moulin", "monde"})
        paths.push_back(std::string("assets/ui/loading_screens/") + name + ".png");
    // The content registry's fallback lists, each with its outline under the same name.
    struct Gallery {
        // Both folders end with a slash, because the bare file name is appended to them directly.
        const char* colored;
        const char* outline;
        std::vector<const char*> files;
    };
    // Each name stands for two files: "taxi" asks for taxi.png among the coloured vehicles and
    // taxi.png among those to colour. A picture added here therefore needs both.
    std::vector<Gallery> galleries = {
        {"assets/Véhicules/Véhicules coloriers/",
         "assets/Véhicules/Véhicules à colorier/",
         {"ambulance", "avion", "bateau", "camion", "camion_pompiers", "fusee", "sous_marin",
          "taxi", "voilier", "voiture"}},
        {"assets/habits/Coloriers/",
         "assets/habits/Contours/",
         {"Bloson rose",
          "Blouson classe",
          "Blouson licorne",
          "Bonnet_rose",
          "Boots",
          "Botte pluie",
          "Bretelles",
          "Cap",
          "Cap2",
          "Chapeau fleure",
          "Chapeau paille",
          "Chapeau plume",
          "Chaussettes longues",
          "Chaussettes",
          "Chaussure hiver",
          "Chaussure",
          "Cravatte",
          "Dress",
          "Echarpe",
          "Gilet bleu",
          "Gilet",
          "Noeud",
          "Pantalon Jean",
          "Robe blanche",
          "Robe rose",
          "Robe",
          "Salopette",
          "Sandalette 2",
          "Sandalettes",
          "Short bleu",
          "Short rose",
          "Short"}},
        {"assets/Musique/Musique colorier/",
         "assets/Musique/Musique à colorier/",
         {"Accordeon", "Flute", "Guitare", "Maracas", "Piano", "Saxophone", "Tambourin",
          "Trompette", "Violon", "Xylophone"}},
    };
    // Some paths, such as the coloured voiture.png, are already in the list above; they are merely
    // checked twice.
    for (const auto& g : galleries) {
        for (const char* f : g.files) {
            paths.push_back(std::string(g.colored) + f + ".png");
            paths.push_back(std::string(g.outline) + f + ".png");
        }
    }
    // An expectation rather than an assertion, so one run names every missing file.
    for (const auto& p : paths) EXPECT_TRUE(std::filesystem::is_regular_file(built(p))) << p;
    // Being present does not show that an SVG can be drawn, so this one is also rasterised.
    engine::Image hand0 = engine::load_svg(built("assets/items/Hand0.svg"), 128, 128);
    EXPECT_EQ(hand0.width(), 128);
}

}  // namespace
