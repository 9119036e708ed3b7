// The picture book screen over the shipped animal data: the grid, the double page and its
// text lock, turning with wrap-around, Back, and the road from the home card.
#include "game/minigames/decouvrir/decouvrir.h"

#include <gtest/gtest.h>

#include "game/app/loading_screen.h"
#include "game/core/save_game.h"
#include "game/data/animal_gameplay_database.h"
#include "tests/game/app/home_fixture.h"

namespace pelko_test {
namespace {

using pelko::SaveGame;
using pelko::decouvrir::Decouvrir;
using pelko::decouvrir::DecouvrirMode;

struct DecouvrirFixture : HomeFixture {
    DecouvrirFixture() {
        pelko::AnimalGameplayDatabase::reset_process_cache();
        EXPECT_TRUE(SaveGame::reset_data());
        // The first two shipped animals: one with its text, one only met.
        EXPECT_TRUE(SaveGame::unlock_encyclopedia_text_page("vache"));
        EXPECT_TRUE(SaveGame::encounter_animal("cochon"));
    }
    Decouvrir* open_book(engine::Vector2 size = {1280, 720}) {
        gui.viewport.set_size(size);
        return dynamic_cast<Decouvrir*>(open(pelko::scene_paths::DISCOVER));
    }
    template <class T>
    T* wait_for_scene(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60.0) {
            if (auto* s = dynamic_cast<T*>(gui.tree.get_current_scene())) return s;
            gui.frame();
        }
        return dynamic_cast<T*>(gui.tree.get_current_scene());
    }
    bool shown(const char* name) {
        auto* c = node(name);
        return c && c->is_visible_in_tree();
    }
};

TEST_F(DecouvrirFixture, PagesFollowTheSaveAndTurnWithWrapAround) {
    add_services();
    Decouvrir* book = open_book();
    ASSERT_TRUE(book);
    ASSERT_EQ(book->categories(), std::vector<std::string>{"animaux"});
    EXPECT_EQ(node<engine::Button>("Category_animaux")->get_tooltip_text(), "Animaux");
    EXPECT_TRUE(shown("Category_animaux"));
    EXPECT_FALSE(shown("Title"));

    tap("Category_animaux");
    ASSERT_EQ(book->mode(), DecouvrirMode::Book);
    const int count = book->page_count();
    ASSERT_GT(count, 2);
    EXPECT_EQ(text_of("Title"), "Vache");
    EXPECT_EQ(text_of("Meta"), "Texte obtenu | Ferme");
    EXPECT_NE(text_of("Characteristics"), "Le texte de cette page reste à trouver.");
    EXPECT_TRUE(shown("Picture"));
    EXPECT_FALSE(shown("NoPicture"));

    tap("Next");
    EXPECT_EQ(text_of("Title"), "Cochon");
    EXPECT_EQ(text_of("Meta"), "Rencontré – texte à trouver | Ferme");
    EXPECT_EQ(text_of("Characteristics"), "Le texte de cette page reste à trouver.");

    tap("Previous");
    tap("Previous");
    EXPECT_EQ(book->page_index(), count - 1);
    tap("Next");
    EXPECT_EQ(book->page_index(), 0);

    // A language change while the book is open shows the page again in that language.
    loc->set_locale("sq");
    EXPECT_EQ(text_of("Meta"), "Teksti u fitua | Ferma");
    EXPECT_EQ(text_of("Back"), "Kthehu");

    // Back: book to grid, then the grid leaves through the navigation service.
    tap("Back");
    EXPECT_EQ(book->mode(), DecouvrirMode::Grid);
    EXPECT_TRUE(nav_backend->changes.empty());
    tap("Back");
    // No origin was recorded: the scene's back path, through the loading screen.
    ASSERT_EQ(nav_backend->changes.size(), 1u);
    EXPECT_EQ(nav_backend->changes[0], pelko::scene_paths::LOADING_SCREEN);
    EXPECT_EQ(nav->pending_scene_path, pelko::scene_paths::TITLE_SCREEN);
}

TEST_F(DecouvrirFixture, WithoutNavigationBackChangesTheSceneDirectly) {
    add_services(true, false);
    Decouvrir* book = open_book();
    ASSERT_TRUE(book);
    EXPECT_FALSE(book->open_category("../animaux"));
    EXPECT_FALSE(book->open_category("vehicules"));
    EXPECT_EQ(text_of("Message"), "Aucune fiche trouvée pour Véhicules.");
    EXPECT_EQ(book->mode(), DecouvrirMode::Grid);
    tap("Back");
    EXPECT_TRUE(wait_for_scene<pelko::TitleScreen>(2.0));
}

// The road a child takes: the home card, the real loading screen, the animal pages, Back home.
TEST_F(DecouvrirFixture, FromTheHomeCardToAnAnimalPageAndBackHome) {
    loc = gui.add<pelko::PelkoLocalization>();
    nav = gui.add<pelko::NavigationContext>();
    ASSERT_TRUE(open_home());
    tap("BtnDiscover");
    EXPECT_TRUE(wait_for_scene<pelko::LoadingScreen>(1.0));
    Decouvrir* book = wait_for_scene<Decouvrir>(10.0);
    ASSERT_TRUE(book) << gui.tree.get_current_scene()->get_name();
    tap("Category_animaux");
    tap("Next");
    EXPECT_EQ(text_of("Title"), "Cochon");
    EXPECT_EQ(text_of("Meta"), "Rencontré – texte à trouver | Ferme");
    tap("Previous");
    EXPECT_EQ(text_of("Meta"), "Texte obtenu | Ferme");
    tap("Back");
    tap("Back");
    EXPECT_TRUE(wait_for_scene<pelko::TitleScreen>(10.0));
}

}  // namespace
}  // namespace pelko_test
