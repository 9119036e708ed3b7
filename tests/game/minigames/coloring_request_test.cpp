// The colouring hand-off as the counting game and the picture book will use it: without the
// navigation service, through a direct scene change to a stand-in colouring scene.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/gui/viewport.h"
#include "engine/scene/scene_tree.h"
#include "game/minigames/coloring_request.h"
#include "support/minigame_fixture.h"

namespace pelko_test {
namespace {

namespace keys = pelko::drawing_request_keys;
using pelko::DrawingRequest;
using pelko::DrawingRequestResult;

// Members are built in this order and destroyed in reverse, so the tree goes while the fixture
// file system is still installed. The constructor clears the cache of existence checks because it
// outlives a test and could hold answers from another file system.
struct BareTree : ::testing::Test {
    TempFolder folder;
    FixtureFileSystem fs{engine::FileRoots{PELKO_RES_BUILD_DIR, folder.root() + "/user"}};
    engine::ScopedFileSystem scoped{fs};
    engine::SceneTree tree;
    BareTree() {
        engine::ResourceLoader::clear_exists_cache();
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
    }
};

TEST_F(BareTree, NothingToColourOrNoTreeWritesNothing) {
    EXPECT_EQ(pelko::send_drawing_request(nullptr, {"", "lion"}, "CountingGame"),
              DrawingRequestResult::NoTree);
    DrawingRequest blank;
    // Two spaces count as no animal, and there is no image path either, so nothing is left to
    // colour.
    blank.animal_id = "  ";
    EXPECT_EQ(pelko::send_drawing_request(&tree, blank, "CountingGame"),
              DrawingRequestResult::NothingToColour);
    for (const char* k : keys::ALL) EXPECT_FALSE(tree.has_meta(k));
}

TEST_F(BareTree, AMissingColouringSceneLeavesNoValueEvenAnEarlierOne) {
    // Planted as if left by an earlier request; the failed one must remove it too.
    tree.set_meta(keys::IMAGE_PATH, "assets/coloriages/chat.png");
    engine::LogCapture log;
    DrawingRequest r;
    r.animal_id = "lion";
    r.return_scene_path = "MiniGames/Counting/CountingGame";
    EXPECT_EQ(pelko::send_drawing_request(&tree, r, "CountingGame"),
              DrawingRequestResult::SceneMissing);
    EXPECT_TRUE(
        log.contains(engine::LogLevel::Error,
                     "CountingGame: scene Dessiner introuvable: MiniGames/Dessiner/Dessiner"));
    for (const char* k : keys::ALL) EXPECT_FALSE(tree.has_meta(k)) << k;
}

TEST_F(BareTree, WithoutNavigationTheSceneChangesDirectlyAndALaterRequestLeavesNoStalePath) {
    fs.coloring_scene = true;
    engine::ResourceLoader::clear_exists_cache();
    DrawingRequest book;
    // The spaces around the path are trimmed before it is stored, as the check on the metadata
    // below shows.
    book.image_path = " assets/coloriages/chat.png ";
    book.item = engine::Dictionary{{"title", "Chat"}};
    book.has_item = true;
    book.return_scene_path = "MiniGames/Decouvrir/Decouvrir";
    ASSERT_EQ(pelko::send_drawing_request(&tree, book, "Decouvrir"), DrawingRequestResult::Sent);
    EXPECT_EQ(tree.get_meta(keys::IMAGE_PATH).as_string(), "assets/coloriages/chat.png");
    EXPECT_FALSE(tree.has_meta(keys::ANIMAL_ID));
    tree.step(1.0 / 60.0);
    ASSERT_TRUE(tree.get_current_scene());
    EXPECT_EQ(tree.get_current_scene()->get_name(), "ColoringStandIn");

    // Names an animal and nothing else, so the image path and the item still stored from the book
    // request must be dropped; otherwise the colouring scene would be handed two subjects.
    DrawingRequest counting;
    counting.animal_id = "lion";
    ASSERT_EQ(pelko::send_drawing_request(&tree, counting, "CountingGame"),
              DrawingRequestResult::Sent);
    EXPECT_FALSE(tree.has_meta(keys::IMAGE_PATH));
    EXPECT_FALSE(tree.has_meta(keys::ITEM));
    EXPECT_EQ(tree.get_meta(keys::ANIMAL_ID).as_string(), "lion");
    tree.get_root()->remove_child(tree.get_current_scene());
}

}  // namespace
}  // namespace pelko_test
