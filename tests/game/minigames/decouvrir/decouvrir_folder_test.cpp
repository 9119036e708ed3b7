// The book screen over a resource folder made per test: the listen button and its sound
// test, a gallery page's sound, a picture that is missing, a category of one page, and a
// vehicle page's request.
#include <gtest/gtest.h>

#include "engine/audio/audio_server.h"
#include "engine/core/log.h"
#include "engine/gui/viewport.h"
#include "engine/image/image.h"
#include "engine/image/image_codec.h"
#include "engine/scene/scene_tree.h"
#include "game/core/pelko_texture_cache.h"
#include "game/core/scene_paths.h"
#include "game/data/content_registry.h"
#include "game/minigames/decouvrir/decouvrir.h"
#include "game/minigames/decouvrir/discover_library.h"
#include "game/minigames/decouvrir/discover_media.h"
#include "support/temp_folder.h"

namespace pelko_test {
namespace {

using pelko::decouvrir::Decouvrir;
using pelko::decouvrir::DecouvrirMode;
using pelko::decouvrir::DiscoverLibrary;
using pelko::decouvrir::DiscoverMedia;

// A short silent WAV: 8 kHz, mono, 16 bit, 80 samples.
std::string tiny_wav() {
    std::string data(160, '\0');
    // Copies the number's bytes as they lie in memory. WAV fields are little-endian, so the header
    // comes out right on a little-endian machine.
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    // The first size counts what follows its own eight header bytes: 36 + 160 = 196. The byte rate
    // is 8000 samples of 2 bytes, or 16000.
    return "RIFF" + u32(36 + uint32_t(data.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) +
           u32(8000) + u32(16000) + u16(2) + u16(16) + "data" + u32(uint32_t(data.size())) + data;
}

// Holds one book over its own temporary folder. files is declared first, so it is destroyed last,
// after the tree and the viewport. A test puts its files, calls open() and then asks the book or
// its nodes.
struct BookFolder : ::testing::Test {
    ScopedTempFiles files;
    engine::SceneTree tree;
    engine::Viewport viewport{tree, {1280, 720}};
    engine::LogCapture log;
    Decouvrir* book = nullptr;

    // The caches are static and outlive a test, so they are emptied both before and after it;
    // otherwise pages of one folder could be answered in the next.
    BookFolder() { clear(); }
    // Members are destroyed after this body, so the scene leaves the tree while the viewport and
    // the files still exist. It counts on open() having set a current scene, as each test here
    // does.
    ~BookFolder() override {
        tree.get_root()->remove_child(tree.get_current_scene());
        pelko::PelkoTextureCache::clear();
        clear();
    }
    static void clear() {
        DiscoverLibrary::clear_caches();
        DiscoverMedia::clear_caches();
        pelko::ContentRegistry::clear_caches();
    }
    // The default text is no real picture. It suits tests that need a file to be there under a
    // name, while the cache test passes encoded bytes.
    void put(const std::string& rel, const std::string& text = "png") {
        files.put(files.res(rel), text);
    }
    // The raw pointer is taken before the move, since made is empty afterwards and the tree owns
    // the book. One step and one layout pass follow, so tests find the nodes in place.
    void open() {
        auto made = std::make_unique<Decouvrir>();
        book = made.get();
        tree.change_scene_to_node(std::move(made));
        tree.step(1.0 / 60.0);
        viewport.update_layout();
    }
    engine::Control* node(const char* name) {
        return dynamic_cast<engine::Control*>(book->find_child(name));
    }
    bool shown(const char* name) {
        engine::Control* c = node(name);
        return c && c->is_visible_in_tree();
    }
    size_t plain_count(const std::string& text) const {
        size_t n = 0;
        for (const auto& l : log.lines()) n += l.level == engine::LogLevel::Plain && l.text == text;
        return n;
    }
};

TEST_F(BookFolder, TheListenButtonNeedsAPackagedSound) {
    put("data/discover/animaux/lion.json",
        R"({"id": "lion", "title": "Lion", "sound_file": "lion.wav"})");
    put("data/discover/animaux/ours.json",
        R"({"id": "ours", "title": "Ours", "sound": {"file": "ours.wav"}})");
    open();
    ASSERT_TRUE(book->open_category("animaux"));
    // No animal sound at all: hidden on every page, and said once.
    EXPECT_FALSE(shown("Listen"));
    book->next_page();
    EXPECT_FALSE(shown("Listen"));
    EXPECT_EQ(plain_count("WARNING: Aucun fichier son animal trouve dans assets/sounds; bouton "
                          "son desactive."),
              1u);
    book->play_sound();
    EXPECT_EQ(plain_count("\u26a0\ufe0f Aucun son disponible pour cette fiche."), 1u);
}

TEST_F(BookFolder, APackagedSoundShowsListenAndPlays) {
    // The folder cri is named by the page but never made. The sound is still found, by its file
    // name under assets/sounds/animals.
    put("data/discover/animaux/lion.json",
        R"({"id": "lion", "title": "Lion", "sound_file": "cri/lion.wav"})");
    // ours.wav is never put in the folder, so the second page must hide the button and name the
    // gap itself, although the first page has a sound.
    put("data/discover/animaux/ours.json",
        R"({"id": "ours", "title": "Ours", "sound_file": "ours.wav"})");
    put("assets/sounds/animals/lion.wav", tiny_wav());
    open();
    ASSERT_TRUE(book->open_category("animaux"));
    EXPECT_EQ(book->current_sound_path(), "assets/sounds/animals/lion.wav");
    EXPECT_TRUE(shown("Listen"));
    log.clear();
    book->play_sound();
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
    book->next_page();
    EXPECT_FALSE(shown("Listen"));
    EXPECT_EQ(plain_count("\u26a0\ufe0f Son introuvable pour Ours (ours): ours.wav"), 1u);
}

TEST_F(BookFolder, AMissingPictureShowsTheLabelAndAOnePageCategoryStaysPut) {
    put("data/discover/planetes/mars.json",
        R"({"id": "mars", "title": "Mars", "image": "absent.png"})");
    open();
    ASSERT_TRUE(book->open_category("planetes"));
    EXPECT_FALSE(shown("Picture"));
    EXPECT_TRUE(shown("NoPicture"));
    EXPECT_EQ(dynamic_cast<engine::Label*>(node("NoPicture"))->get_text(), "Image à venir");
    EXPECT_EQ(plain_count("\u26a0\ufe0f Image introuvable pour Mars (mars): absent.png"), 1u);
    // A data-folder page has no colouring link; one page disables both arrows.
    EXPECT_FALSE(shown("Draw"));
    EXPECT_TRUE(dynamic_cast<engine::Button*>(node("Previous"))->is_disabled());
    EXPECT_TRUE(dynamic_cast<engine::Button*>(node("Next"))->is_disabled());
    book->next_page();
    book->previous_page();
    EXPECT_EQ(book->page_index(), 0);
    EXPECT_EQ(book->mode(), DecouvrirMode::Book);
}

TEST_F(BookFolder, AVehiclePageSendsItsPictureWithoutAnAnimalId) {
    // Both folders hold the same file name: the first gives the page its picture, the second the
    // outline that is sent for colouring.
    put("assets/Véhicules/Véhicules coloriers/taxi.png");
    put("assets/Véhicules/Véhicules à colorier/taxi.png");
    // A bare scene under the DRAW path gives the request a destination, so open_coloring can
    // succeed.
    put(std::string(pelko::scene_paths::DRAW) + ".scene",
        R"({"type": "Control", "name": "Dessiner"})");
    open();
    ASSERT_TRUE(book->open_category("vehicules"));
    EXPECT_TRUE(shown("Draw"));
    const std::string outline = "assets/Véhicules/Véhicules à colorier/taxi.png";
    EXPECT_EQ(book->current_coloring_path(), outline);
    ASSERT_TRUE(book->open_coloring(book->current_page()));
    EXPECT_FALSE(tree.has_meta("coloring_animal_id"));
    EXPECT_EQ(tree.get_meta("coloring_image_path").as_string(), outline);
    EXPECT_FALSE(tree.get_meta("coloring_item").dictionary().has("id"));
    EXPECT_EQ(tree.get_meta("discover_return_category").as_string(), "vehicules");
    // No return path was stored in the tree before the book opened, so LEGACY_MENU is what it
    // sends.
    EXPECT_EQ(tree.get_meta("discover_back_scene_path").as_string(),
              pelko::scene_paths::LEGACY_MENU);
}

TEST_F(BookFolder, AGalleryPageSoundsWhenItsCategoryShipsASoundUnderItsId) {
    put("assets/Véhicules/Véhicules coloriers/taxi.png");
    // This picture has no sound. It comes after taxi, so next_page moves from the page with a
    // sound to the one without.
    put("assets/Véhicules/Véhicules coloriers/voiture.png");
    put("assets/sounds/vehicules/taxi.ogg", tiny_wav());
    open();
    ASSERT_TRUE(book->open_category("vehicules"));
    ASSERT_EQ(book->current_page().get("id").as_string(), "taxi");
    EXPECT_EQ(book->current_page().get("sound_file").as_string(), "taxi.ogg");
    EXPECT_EQ(book->current_sound_path(), "assets/sounds/vehicules/taxi.ogg");
    EXPECT_TRUE(shown("Listen"));
    log.clear();
    book->play_sound();
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
    // Without its sound a page names none, so nothing is reported missing.
    book->next_page();
    EXPECT_FALSE(book->current_page().has("sound_file"));
    EXPECT_FALSE(shown("Listen"));
    EXPECT_EQ(plain_count("\u26a0\ufe0f Son introuvable pour Voiture (voiture): voiture.ogg"), 0u);
}

TEST_F(BookFolder, TheBooksPictureCacheKeepsFortyEightPictures) {
    const std::vector<uint8_t> bytes =
        engine::encode_png(engine::Image::create(4, 4, engine::Color(1, 0, 0, 1)));
    const std::string png(bytes.begin(), bytes.end());
    std::vector<std::string> paths;
    for (int i = 0; i < 49; ++i) {
        paths.push_back("assets/images/p" + std::to_string(100 + i) + ".png");
        put(paths.back(), png);
    }
    open();
    std::vector<pelko::TextureRef> loaded;
    for (int i = 0; i < 48; ++i) loaded.push_back(book->cached_picture(paths[size_t(i)]));
    ASSERT_TRUE(loaded[0]);
    // With the shared cache emptied, an answer that is the same object came from the book.
    pelko::PelkoTextureCache::clear();
    // The spaces around the path are trimmed before the lookup. The call also makes the first
    // picture the most recent one, which leaves paths[1] as the oldest.
    EXPECT_EQ(book->cached_picture(" " + paths[0] + " "), loaded[0]);
    book->cached_picture(paths[48]);  // the 49th leaves out the least recent: the second
    pelko::PelkoTextureCache::clear();
    EXPECT_EQ(book->cached_picture(paths[2]), loaded[2]);
    // loaded still holds the first texture of this path, so a different object shows that the book
    // had dropped it and loaded it anew.
    const pelko::TextureRef again = book->cached_picture(paths[1]);
    ASSERT_TRUE(again);
    EXPECT_NE(again, loaded[1]) << "asked of the shared cache again";
    // A failure is remembered too, and a blank path is never stored.
    EXPECT_EQ(book->cached_picture("assets/images/absent.png"), nullptr);
    put("assets/images/absent.png", png);
    // The file now exists, yet the stored null is still returned. A picture added later stays
    // unseen while that entry is in the cache.
    EXPECT_EQ(book->cached_picture("assets/images/absent.png"), nullptr);
    EXPECT_EQ(book->cached_picture("  "), nullptr);
}

}  // namespace
}  // namespace pelko_test
