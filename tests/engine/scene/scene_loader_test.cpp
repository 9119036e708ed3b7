/*
 * Checks how JSON scene files become packed scenes and node trees, using files written to a
 * temporary folder that stands in for the game's resources. A test writes its files, loads them
 * either at once or by request, polling and collection, then instantiates the result with a
 * registry that maps type names to node classes. The loader's cache, its preloaders and the
 * remembered existence answers are static state shared between tests, so the fixture clears them
 * before and after each one. Expected problems are read back from a log capture, which has to
 * exist before the call that logs.
 */
#include "engine/scene/scene_loader.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

#include "engine/core/log.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_tree.h"
#include "support/temp_folder.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::Node;
using engine::NodeRegistry;
using engine::PackedScene;
using engine::ResourceLoader;
using engine::SceneLoader;
using engine::SceneTree;
using engine::ThreadLoadStatus;
using engine::Variant;

namespace {

// Node type with one text and one integer value, so a test can see which JSON values reached a
// node and how they were converted.
class Card : public Node {
  public:
    std::string label;
    int64_t count = 0;
    // Returns true when the key and the kind of value both fit. Everything else goes to the base
    // class, so a known key with the wrong kind, such as "count": "many", ends in the same
    // unknown-value warning as a key that does not exist.
    bool set_value(const std::string& key, const Variant& v) override {
        if (key == "label" && v.is_string()) {
            label = v.string();
            return true;
        }
        if (key == "count" && v.is_number()) {
            // Reals pass is_number() too, and as_int() drops the fraction: 3.9 is stored as 3.
            count = v.as_int();
            return true;
        }
        return Node::set_value(key, v);
    }
};

// Member order matters: scoped is built from tmp.fs(), so tmp has to be declared before it and is
// destroyed after it.
struct LoaderFixture : ::testing::Test {
    pelko_test::TempFolder tmp;
    engine::ScopedFileSystem scoped{tmp.fs()};
    NodeRegistry registry;

    LoaderFixture() {
        SceneLoader::clear_cache();
        SceneLoader::clear_preloaders();
        ResourceLoader::clear_exists_cache();
        // The "type" strings in the JSON are looked up under this name. A type that is not
        // registered becomes a plain Node with a warning.
        registry.add<Card>("Card");
    }
    ~LoaderFixture() override {
        // A destructor body runs before the members are destroyed, so the loader lets go of its
        // work while the folder is still there.
        SceneLoader::clear_cache();
        // A preloader may hold references to locals of the test that added it. Those locals are
        // gone by now, so it must not stay registered for the next test.
        SceneLoader::clear_preloaders();
        ResourceLoader::clear_exists_cache();
    }
    // Takes the path without its extension. Writing the same path again replaces the content,
    // which is how the cache tests tell a remembered scene from a fresh read.
    void scene(const std::string& path, const std::string& json) {
        tmp.put(tmp.res(path + ".scene"), json);
    }
    // Polls like a loading screen would, once per "frame", until the load settles.
    ThreadLoadStatus poll_until_settled(const std::string& path, std::vector<double>* seen) {
        // Any status but InProgress ends the loop, so a path that was never requested returns
        // InvalidResource on the first poll.
        for (;;) {
            // Starts outside the valid range 0 to 1, so a status call that leaves the progress
            // unwritten is caught by the caller's range check.
            double progress = -1.0;
            ThreadLoadStatus s = SceneLoader::load_threaded_get_status(path, &progress);
            // Recorded before the status is tested, so the last entry belongs to the poll that saw
            // the load settle.
            if (seen) seen->push_back(progress);
            if (s != ThreadLoadStatus::InProgress) return s;
            std::this_thread::yield();
        }
    }
};

// Covers several cases at once: a real given for an integer value, metadata, a typed node below a
// plain one, and a last child without a name.
const char* kMenu = R"({
  "type": "Card", "name": "Menu", "groups": ["screens"],
  "values": {"label": "Bonjour", "count": 3.9, "meta": {"origin": "file"}},
  "children": [
    {"type": "Node", "name": "Buttons", "children": [{"type": "Card", "name": "Play",
      "values": {"label": "Jouer"}}]},
    {"type": "Card"}
  ]
})";

}  // namespace

TEST_F(LoaderFixture, SyncLoadBuildsTheTree) {
    scene("scenes/app/Menu", kMenu);
    // Opened before the load, so the zero-warnings check below covers both loading and
    // instantiating.
    LogCapture log;
    auto packed = SceneLoader::load("scenes/app/Menu");
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->get_path(), "scenes/app/Menu");
    auto root = packed->instantiate(registry);
    // root owns the whole tree; menu and play are plain pointers into it and are valid only as
    // long as root is.
    auto* menu = dynamic_cast<Card*>(root.get());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->get_name(), "Menu");
    EXPECT_EQ(menu->label, "Bonjour");
    EXPECT_EQ(menu->count, 3);  // a real from JSON, truncated
    EXPECT_EQ(menu->get_meta("origin").as_string(), "file");
    EXPECT_TRUE(menu->is_in_group("screens"));
    EXPECT_EQ(menu->get_scene_file_path(), "scenes/app/Menu");
    auto* play = menu->get_node_as<Card>("Buttons/Play");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->label, "Jouer");
    EXPECT_NE(menu->get_node_as<Card>("Card"), nullptr);  // unnamed: named after its type
    EXPECT_EQ(log.count(LogLevel::Warning), 0u);

    // Each instantiation is a fresh tree; other spellings of the path reach the same file.
    auto again = packed->instantiate(registry);
    EXPECT_NE(again.get(), root.get());
    // Compares handles, not contents: the prefix, the extension, the leading slash and the outer
    // spaces are all dropped before the cache is searched, so each spelling finds the same object.
    EXPECT_EQ(SceneLoader::load("res://scenes/app/Menu.scene"), packed);
    EXPECT_EQ(SceneLoader::load("  /scenes/app/Menu "), packed);
}

// Odd content costs a warning and the part concerned, not the scene: the load still succeeds and
// the rest of the tree is built.
TEST_F(LoaderFixture, UnknownTypesValuesAndFieldsWarn) {
    scene("scenes/odd", R"({"type": "Dragon", "name": "Odd", "colour": 1,
        "values": {"label": "x", "wings": 2},
        "groups": ["ok", 5], "children": [3, {"type": "Card", "values": {"count": "many"}}]})");
    LogCapture log;
    auto packed = SceneLoader::load("scenes/odd");
    ASSERT_NE(packed, nullptr);
    auto root = packed->instantiate(registry);
    ASSERT_NE(root, nullptr);
    // typeid asks for the exact class. A dynamic_cast to Node would also accept a Card and prove
    // nothing.
    EXPECT_EQ(typeid(*root), typeid(Node));  // a plain node in the dragon's place
    EXPECT_EQ(root->get_name(), "Odd");
    EXPECT_TRUE(root->is_in_group("ok"));
    // Of the two child entries, the number 3 is skipped and the Card is kept.
    EXPECT_EQ(root->get_child_count(), 1);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "type inconnu \"Dragon\""));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "valeur inconnue \"wings\" pour le noeud \"Odd\""));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "valeur inconnue \"label\""));  // Node has none
    // The child has no name of its own, so the warning calls it by its type.
    EXPECT_TRUE(
        log.contains(LogLevel::Warning, "valeur inconnue \"count\" pour le noeud \"Card\""));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "champ inconnu \"colour\""));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "enfant ignore"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "scenes/odd"));
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
}

// A file that cannot be used at all gives a null scene and an error, unlike the odd fields above,
// which only warn.
TEST_F(LoaderFixture, FailuresAreCleanAndNamed) {
    scene("scenes/bad_json", "{\"type\": ");
    scene("scenes/array", "[1, 2]");
    struct Case {
        const char* path;
        const char* message;
    };
    // The path of three spaces counts as empty once trimmed. For the path that leaves the root
    // only the message prefix is checked.
    const Case cases[] = {
        {"scenes/missing", "SceneLoader: scene introuvable: scenes/missing"},
        {"scenes/bad_json", "SceneLoader: JSON invalide"},
        {"scenes/array", "SceneLoader: la scene n'est pas un objet JSON: scenes/array"},
        {"   ", "SceneLoader: chemin de scene vide"},
        {"../outside", "SceneLoader:"},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so a message logged for an earlier path cannot satisfy a
        // later check.
        LogCapture log;
        EXPECT_EQ(SceneLoader::load(c.path), nullptr) << c.path;
        EXPECT_TRUE(log.contains(LogLevel::Error, c.message)) << c.path;
    }
}

// An instance entry builds the tree of another file, then lays its own name, values, groups and
// children over that tree's root.
TEST_F(LoaderFixture, InstancesOfOtherSceneFiles) {
    scene("scenes/ui/PortalPrompt", R"({"type": "Card", "name": "PortalPrompt",
        "values": {"label": "base", "count": 1}, "groups": ["prompts"],
        "children": [{"name": "Icon"}]})");
    // The three entries cover an instance with everything overridden, one used as it is, and one
    // whose file does not exist.
    scene("scenes/world", R"({"name": "World", "children": [
        {"instance": "scenes/ui/PortalPrompt", "name": "Prompt", "values": {"label": "over"},
         "groups": ["extra"], "children": [{"name": "Badge"}]},
        {"instance": "scenes/ui/PortalPrompt"},
        {"instance": "scenes/ui/Nowhere", "name": "Lost"}]})");
    LogCapture log;
    auto packed = SceneLoader::load("scenes/world");
    ASSERT_NE(packed, nullptr);
    auto world = packed->instantiate(registry);
    auto* prompt = world->get_node_as<Card>("Prompt");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->label, "over");  // the instance's own values win
    EXPECT_EQ(prompt->count, 1);       // the instanced file's values stay
    EXPECT_TRUE(prompt->is_in_group("prompts"));
    EXPECT_TRUE(prompt->is_in_group("extra"));
    EXPECT_TRUE(prompt->has_node("Icon"));
    EXPECT_TRUE(prompt->has_node("Badge"));
    // An instanced root remembers the file it came from, not the file that placed it.
    EXPECT_EQ(prompt->get_scene_file_path(), "scenes/ui/PortalPrompt");
    auto* plain = world->get_node_as<Card>("PortalPrompt");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->label, "base");
    // Both prompts come from one file but own separate nodes, so changing one leaves the other
    // alone.
    EXPECT_NE(plain->get_node("Icon"), prompt->get_node("Icon"));
    // A missing instance is logged as an error, yet world still loads and a node named "Lost"
    // stands where the instance would have been.
    ASSERT_NE(world->get_node("Lost"), nullptr);  // keeps its place
    EXPECT_TRUE(log.contains(LogLevel::Error, "scene introuvable: scenes/ui/Nowhere"));
}

// Without a cut, files that instance each other, or themselves, would recurse without end.
TEST_F(LoaderFixture, InstanceCyclesAreCut) {
    scene("scenes/a", R"({"name": "A", "children": [{"instance": "scenes/b"}]})");
    scene("scenes/b", R"({"name": "B", "children": [{"instance": "scenes/a"}]})");
    scene("scenes/self", R"({"name": "Self", "children": [{"instance": "scenes/self"}]})");
    LogCapture log;
    auto a = SceneLoader::load("scenes/a");
    ASSERT_NE(a, nullptr);
    auto tree_a = a->instantiate(registry);
    // The instance entry gives no name, so the node is called after the root inside the file, "B",
    // and not after the path "scenes/b".
    EXPECT_TRUE(tree_a->has_node("B"));
    // The message names the file that closes the loop: a places b, and b asks for a again.
    EXPECT_TRUE(log.contains(LogLevel::Error, "instance en boucle: scenes/a"));
    auto self = SceneLoader::load("scenes/self");
    ASSERT_NE(self, nullptr);
    // One instance entry still gives one child, and the call returning at all shows that the
    // recursion stops.
    EXPECT_EQ(self->instantiate(registry)->get_child_count(), 1);
}

// Walks the full background protocol: request, poll until settled, collect once. Collecting
// forgets the request, so a second collection fails.
TEST_F(LoaderFixture, BackgroundLoadPolledUntilDone) {
    scene("scenes/app/Menu", kMenu);
    // Without a request there is nothing to report on, even though the file exists.
    EXPECT_EQ(SceneLoader::load_threaded_get_status("scenes/app/Menu"),
              ThreadLoadStatus::InvalidResource);
    ASSERT_TRUE(SceneLoader::load_threaded_request("scenes/app/Menu"));
    EXPECT_TRUE(SceneLoader::load_threaded_request("scenes/app/Menu"));  // already under way
    std::vector<double> seen;
    EXPECT_EQ(poll_until_settled("scenes/app/Menu", &seen), ThreadLoadStatus::Loaded);
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_GE(seen[i], 0.0);
        EXPECT_LE(seen[i], 1.0);
        // Progress may stand still between two polls but must not go backwards; the first entry
        // has nothing to be compared with.
        if (i) {
            EXPECT_GE(seen[i], seen[i - 1]);
        }
    }
    EXPECT_EQ(seen.back(), 1.0);
    auto packed = SceneLoader::load_threaded_get("scenes/app/Menu");
    ASSERT_NE(packed, nullptr);
    auto root = packed->instantiate(registry);  // nodes are built here, on this thread
    EXPECT_EQ(root->get_name(), "Menu");

    LogCapture log;
    EXPECT_EQ(SceneLoader::load_threaded_get("scenes/app/Menu"), nullptr);  // forgotten
    EXPECT_TRUE(log.contains(LogLevel::Error, "aucun chargement"));
}

// An absent file is refused by the request itself, while broken JSON is found only once the file
// is read, so that request succeeds and the failure shows in the status.
TEST_F(LoaderFixture, BackgroundFailures) {
    scene("scenes/broken", "{nope");
    LogCapture log;
    EXPECT_FALSE(SceneLoader::load_threaded_request("scenes/absent"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "scene introuvable: scenes/absent"));
    ASSERT_TRUE(SceneLoader::load_threaded_request("scenes/broken"));
    EXPECT_EQ(poll_until_settled("scenes/broken", nullptr), ThreadLoadStatus::Failed);
    double progress = -1;
    // Polling does not use up the result: the status stays Failed until the request is collected.
    EXPECT_EQ(SceneLoader::load_threaded_get_status("scenes/broken", &progress),
              ThreadLoadStatus::Failed);
    EXPECT_LT(progress, 1.0);  // a failure never looks complete
    EXPECT_EQ(SceneLoader::load_threaded_get("scenes/broken"), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error, "JSON invalide"));
    // The fresh synchronous attempt a loading screen makes after a failure.
    scene("scenes/broken", R"({"name": "Fixed"})");
    auto fixed = SceneLoader::load("scenes/broken", SceneLoader::CacheMode::Ignore);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->root().name, "Fixed");
}

TEST_F(LoaderFixture, PreloadersGetPicturesAndSounds) {
    scene("scenes/ui/Icon", R"({"values": {"texture": "assets/icon.png"}})");
    // Mixes the cases the search has to handle: resources inside arrays and nested objects, an
    // upper-case extension, barn.png named twice, and one picture reached only through an
    // instance.
    scene("scenes/farm", R"({"values": {"texture": "assets/barn.png", "label": "a.png.txt",
        "frames": ["assets/f1.PNG", {"deep": "sounds/moo.wav"}], "stream": "music.ogg"},
        "children": [{"values": {"texture": "assets/barn.png"}},
                     {"instance": "scenes/ui/Icon"}]})");
    // record runs on the loading thread while the test thread polls, so both containers are filled
    // under this lock.
    std::mutex m;
    // A multiset keeps duplicates, so a resource handed out twice would show up; a set would hide
    // it.
    std::multiset<std::string> got;
    std::set<std::thread::id> threads;
    auto record = [&](const std::string& p) {
        std::lock_guard lock(m);
        got.insert(p);
        threads.insert(std::this_thread::get_id());
    };
    // The extension may be registered with or without its dot and in either case: "png" matches
    // f1.PNG and ".WAV" matches moo.wav.
    SceneLoader::add_preloader("png", record);
    SceneLoader::add_preloader(".WAV", record);
    ASSERT_TRUE(SceneLoader::load_threaded_request("scenes/farm"));
    // The containers are read below without the lock, which relies on the preloaders being
    // finished once the status is Loaded.
    ASSERT_EQ(poll_until_settled("scenes/farm", nullptr), ThreadLoadStatus::Loaded);
    ASSERT_NE(SceneLoader::load_threaded_get("scenes/farm"), nullptr);
    // Each resource once; no preloader for .ogg; text that only contains ".png" is no picture.
    EXPECT_EQ(got, (std::multiset<std::string>{"assets/barn.png", "assets/f1.PNG", "sounds/moo.wav",
                                               "assets/icon.png"}));
    // Has to hold before begin() is dereferenced, as the set would otherwise be empty.
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());  // on the worker
}

// Rewriting a file does not drop its cached scene. Ignore skips the cache when reading but stores
// what it read, so later plain loads get the new scene.
TEST_F(LoaderFixture, CacheReuseAndBypass) {
    scene("scenes/c", R"({"name": "One"})");
    auto first = SceneLoader::load("scenes/c");
    ASSERT_NE(first, nullptr);
    scene("scenes/c", R"({"name": "Two"})");
    EXPECT_EQ(SceneLoader::load("scenes/c"), first);
    auto fresh = SceneLoader::load("scenes/c", SceneLoader::CacheMode::Ignore);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->root().name, "Two");
    EXPECT_EQ(SceneLoader::load("scenes/c"), fresh);  // the fresh read is kept
}

TEST_F(LoaderFixture, ExistsIsCachedForTheRun) {
    scene("scenes/here", "{}");
    tmp.put(tmp.res("assets/pic.png"), "x");
    EXPECT_TRUE(ResourceLoader::exists("scenes/here"));
    EXPECT_TRUE(ResourceLoader::exists("res://scenes/here.scene"));
    EXPECT_TRUE(ResourceLoader::exists("assets/pic.png"));
    // This "no" is remembered as well, which is why the file written below stays invisible until
    // the cache is cleared.
    EXPECT_FALSE(ResourceLoader::exists("scenes/later"));
    // The folder is there, since pic.png was put in it, but a folder is not a resource.
    EXPECT_FALSE(ResourceLoader::exists("assets"));
    EXPECT_FALSE(ResourceLoader::exists(""));
    EXPECT_FALSE(ResourceLoader::exists("../../etc/passwd"));
    scene("scenes/later", "{}");
    EXPECT_FALSE(ResourceLoader::exists("scenes/later"));  // the answer holds for the run
    ResourceLoader::clear_exists_cache();
    EXPECT_TRUE(ResourceLoader::exists("scenes/later"));
}

TEST_F(LoaderFixture, TreeChangesSceneByFile) {
    scene("scenes/app/Menu", kMenu);
    scene("scenes/app/Other", R"({"name": "Other"})");
    // The tree builds with the game's (global) registry.
    NodeRegistry::global().add<Card>("Card");
    // Undoes the global registration when the scope ends, including when a failed ASSERT returns
    // early, so other tests don't see Card.
    struct Unregister {
        ~Unregister() { NodeRegistry::global().remove("Card"); }
    } unregister;
    SceneTree tree;
    ASSERT_TRUE(tree.change_scene_to_file("scenes/app/Menu"));
    EXPECT_EQ(tree.get_current_scene(), nullptr);  // at the end of the frame
    tree.step(1.0 / 60.0);
    Node* menu = tree.get_current_scene();
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(dynamic_cast<Card*>(menu), nullptr);
    EXPECT_EQ(menu->get_path(), "/root/Menu");
    EXPECT_EQ(tree.get_nodes_in_group("screens"), (std::vector<Node*>{menu}));

    LogCapture log;
    // A failed change is reported at once and schedules nothing, so the step below leaves the
    // current scene in place.
    EXPECT_FALSE(tree.change_scene_to_file("scenes/app/Nowhere"));
    tree.step(1.0 / 60.0);
    EXPECT_EQ(tree.get_current_scene(), menu);  // stays
    EXPECT_TRUE(log.contains(LogLevel::Error, "scene introuvable: scenes/app/Nowhere"));

    // The reload destroys the old scene during the step, leaving menu dangling; the weak reference
    // can still be asked.
    engine::WeakRef<Node> old(menu);
    ASSERT_TRUE(tree.reload_current_scene());
    tree.step(1.0 / 60.0);
    EXPECT_FALSE(old);
    ASSERT_NE(tree.get_current_scene(), nullptr);
    EXPECT_EQ(tree.get_current_scene()->get_name(), "Menu");

    ASSERT_TRUE(tree.change_scene_to_packed(SceneLoader::load("scenes/app/Other")));
    tree.step(1.0 / 60.0);
    EXPECT_EQ(tree.get_current_scene()->get_name(), "Other");
    // The scene that was replaced is gone from under the root, so just the new one is left.
    EXPECT_EQ(tree.get_root()->get_child_count(), 1);
}

// Clearing with a request still open waits for the loading thread and then forgets the request, so
// nothing reads the folder after the fixture removes it.
TEST_F(LoaderFixture, UncollectedRequestIsWaitedForOnClear) {
    scene("scenes/app/Menu", kMenu);
    ASSERT_TRUE(SceneLoader::load_threaded_request("scenes/app/Menu"));
    SceneLoader::clear_cache();  // the fixture's folder may go right after this
    EXPECT_EQ(SceneLoader::load_threaded_get_status("scenes/app/Menu"),
              ThreadLoadStatus::InvalidResource);
}
