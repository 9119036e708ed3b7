// Background loads: progress, several requests, requests that complete at once, cancelling,
// and the preloading of a scene's pictures and sounds on the scene worker.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "engine/core/log.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_tree.h"
#include "tests/engine/scene/resource_fixture.h"

using engine::LogCapture;
using engine::ResourceKind;
using engine::ResourceLoader;
using engine::ThreadLoadStatus;
using resources_test::png_bytes;
using resources_test::ResourceFixture;
using resources_test::wav_bytes;

namespace {

// The gate holds the worker inside the file read, so the state of an unfinished load can be
// checked without a race. Opening it lets the load run to its end, and collecting the result then
// closes the request.
TEST_F(ResourceFixture, BackgroundLoadProgressesFromZeroToOne) {
    put("assets/big.png", png_bytes(64, 32));
    gated.hold("big.png");
    ASSERT_TRUE(ResourceLoader::load_threaded_request("assets/big.png"));
    EXPECT_TRUE(ResourceLoader::load_threaded_request("res://assets/big.png"));  // under way
    // Without this wait the worker might not have reached the file yet. Once one read is held, the
    // load has begun and cannot end before the release.
    gated.wait_for_held(1);
    // Starts outside the range 0 to 1, so a status call that left it untouched would fail the
    // comparison with 0.0.
    double progress = -1.0;
    EXPECT_EQ(ResourceLoader::load_threaded_get_status("assets/big.png", &progress),
              ThreadLoadStatus::InProgress);
    EXPECT_EQ(progress, 0.0);
    gated.release();

    std::vector<double> seen;
    ASSERT_EQ(poll("assets/big.png", &seen), ThreadLoadStatus::Loaded);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 1.0);
    for (double p : seen) EXPECT_TRUE(p >= 0.0 && p <= 1.0) << p;

    auto r = ResourceLoader::load_threaded_get("assets/big.png");
    ASSERT_NE(r.texture, nullptr);
    EXPECT_EQ(r.kind, ResourceKind::Texture);
    EXPECT_EQ(r.texture->width(), 64);
    // The result is the cached object, and the request is forgotten.
    EXPECT_EQ(ResourceLoader::load_texture("assets/big.png"), r.texture);
    EXPECT_EQ(gated.reads("assets/big.png"), 1);
    EXPECT_EQ(ResourceLoader::load_threaded_get_status("assets/big.png"),
              ThreadLoadStatus::InvalidResource);
    LogCapture log;
    // The first collection used the request up. A second one gives a result that converts to false
    // and logs the path.
    EXPECT_FALSE(ResourceLoader::load_threaded_get("assets/big.png"));
    EXPECT_TRUE(log.contains("ResourceLoader: aucun chargement demande pour assets/big.png"));
}

TEST_F(ResourceFixture, ALoadOfAPictureUnderWayWaitsForItInsteadOfDecodingAgain) {
    put("assets/big.png", png_bytes(64, 32));
    gated.hold("big.png");
    ASSERT_TRUE(ResourceLoader::load_threaded_request("assets/big.png"));
    gated.wait_for_held(1);
    std::shared_ptr<engine::Texture> loaded;
    // The thread may reach the load before or after the gate opens. In the first case it waits for
    // the pending request, in the second it can use the finished one, and either way the file is
    // read once.
    std::thread main_load([&] { loaded = ResourceLoader::load_texture("assets/big.png"); });
    gated.release();
    main_load.join();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(gated.reads("assets/big.png"), 1);
    // The request is still there for whoever made it, holding the same object.
    EXPECT_EQ(ResourceLoader::load_threaded_get("assets/big.png").texture, loaded);
    // A cancelled request is not waited for: the load reads the file itself.
    put("assets/other.png", png_bytes(8, 8));
    gated.hold("other.png");
    ASSERT_TRUE(ResourceLoader::load_threaded_request("assets/other.png"));
    gated.wait_for_held(1);
    ResourceLoader::load_threaded_cancel("assets/other.png");
    std::thread second([&] { loaded = ResourceLoader::load_texture("assets/other.png"); });
    // Two readers must now be held on one file: the worker, which the cancel did not pull out of
    // its read, and the thread reading for itself. If the load waited for the cancelled request,
    // the second reader would not arrive.
    gated.wait_for_held(2);
    gated.release();
    second.join();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->width(), 8);
    EXPECT_EQ(gated.reads("assets/other.png"), 2);
}

// Requests of different kinds are queued together and polled in the same order. The broken one
// must fail without touching the others.
TEST_F(ResourceFixture, SeveralRequestsAtOnce) {
    put("assets/a.png", png_bytes(3, 3));
    put("assets/b.png", png_bytes(5, 5));
    put("assets/c.svg", resources_test::svg_text(7, 7));
    put("sounds/s.wav", wav_bytes(441));
    put("scenes/menu.scene", R"({"name": "Menu"})");
    // The file exists, so the request is accepted; the failure shows only in the status, once the
    // contents turn out not to be a picture.
    put("assets/broken.png", "nope");
    const std::vector<std::string> paths = {"assets/a.png", "assets/b.png", "assets/c.svg",
                                            "sounds/s.wav", "scenes/menu",  "assets/broken.png"};
    for (const auto& p : paths) ASSERT_TRUE(ResourceLoader::load_threaded_request(p)) << p;
    LogCapture log;
    for (const auto& p : paths) {
        const ThreadLoadStatus want =
            p == "assets/broken.png" ? ThreadLoadStatus::Failed : ThreadLoadStatus::Loaded;
        EXPECT_EQ(poll(p), want) << p;
    }
    // The sizes 3, 5 and 7 differ so that a result handed to the wrong path would show.
    EXPECT_EQ(ResourceLoader::load_threaded_get("assets/a.png").texture->width(), 3);
    EXPECT_EQ(ResourceLoader::load_threaded_get("assets/b.png").texture->width(), 5);
    EXPECT_EQ(ResourceLoader::load_threaded_get("assets/c.svg").texture->width(), 7);
    auto s = ResourceLoader::load_threaded_get("sounds/s.wav");
    ASSERT_NE(s.audio, nullptr);
    EXPECT_EQ(s.kind, ResourceKind::Audio);
    auto m = ResourceLoader::load_threaded_get("scenes/menu");
    ASSERT_NE(m.scene, nullptr);
    EXPECT_EQ(m.kind, ResourceKind::Scene);
    EXPECT_EQ(m.scene->root().name, "Menu");
    EXPECT_FALSE(ResourceLoader::load_threaded_get("assets/broken.png"));
}

TEST_F(ResourceFixture, CachedPathCompletesAtOnce) {
    put("assets/a.png", png_bytes(3, 3));
    // Keeping this pointer keeps the texture in use, so the cache can serve the request.
    auto held = ResourceLoader::load_texture("assets/a.png");
    ASSERT_NE(held, nullptr);
    gated.hold("a.png");  // a read now would block: the request must not need one
    ASSERT_TRUE(ResourceLoader::load_threaded_request("assets/a.png"));
    double progress = -1.0;
    // Asked once, with no polling: the request must already be settled when it returns.
    EXPECT_EQ(ResourceLoader::load_threaded_get_status("assets/a.png", &progress),
              ThreadLoadStatus::Loaded);
    EXPECT_EQ(progress, 1.0);
    EXPECT_EQ(ResourceLoader::load_threaded_get("assets/a.png").texture, held);
    EXPECT_EQ(gated.reads("assets/a.png"), 1);
}

// A path with no file is refused by the request itself on the first attempt, and leaves no entry
// behind to poll. A later attempt is accepted but has already failed, so a caller has to look at
// both the return value and the status.
TEST_F(ResourceFixture, RefusedRequests) {
    LogCapture log;
    EXPECT_FALSE(ResourceLoader::load_threaded_request("assets/none.png"));
    EXPECT_FALSE(ResourceLoader::load_threaded_request("scenes/none"));
    EXPECT_FALSE(ResourceLoader::load_threaded_request(""));
    EXPECT_EQ(ResourceLoader::load_threaded_get_status("assets/none.png"),
              ThreadLoadStatus::InvalidResource);
    EXPECT_TRUE(log.contains("ResourceLoader: ressource introuvable: assets/none.png"));
    EXPECT_TRUE(log.contains("SceneLoader: scene introuvable: scenes/none"));
    // Asked again, the remembered failure settles at once, quietly.
    const size_t lines = log.lines().size();
    for (const char* p : {"assets/none.png", "scenes/none"}) {
        ASSERT_TRUE(ResourceLoader::load_threaded_request(p)) << p;
        EXPECT_EQ(ResourceLoader::load_threaded_get_status(p), ThreadLoadStatus::Failed) << p;
        EXPECT_FALSE(ResourceLoader::load_threaded_get(p)) << p;
    }
    EXPECT_EQ(log.lines().size(), lines);
}

TEST_F(ResourceFixture, CancelledRequestIsNeverRead) {
    put("assets/first.png", png_bytes(2, 2));
    put("assets/second.png", png_bytes(2, 2));
    // Blocking the first picture keeps the second in the queue, so the cancel arrives before any
    // read of it.
    gated.hold("first.png");
    ASSERT_TRUE(ResourceLoader::load_threaded_request("assets/first.png"));
    ASSERT_TRUE(ResourceLoader::load_threaded_request("assets/second.png"));
    gated.wait_for_held(1);  // the worker is inside the first; the second waits its turn
    ResourceLoader::load_threaded_cancel("assets/second.png");
    EXPECT_EQ(ResourceLoader::load_threaded_get_status("assets/second.png"),
              ThreadLoadStatus::InvalidResource);
    gated.release();
    // No polling comes first: collecting a load that may still be running waits for its result.
    EXPECT_NE(ResourceLoader::load_threaded_get("assets/first.png").texture, nullptr);
    // Requests run in order, so once a later one is done the cancelled one was passed over.
    put("assets/third.png", png_bytes(2, 2));
    ASSERT_TRUE(ResourceLoader::load_threaded_request("assets/third.png"));
    EXPECT_NE(ResourceLoader::load_threaded_get("assets/third.png").texture, nullptr);
    EXPECT_EQ(gated.reads("assets/second.png"), 0);
    EXPECT_FALSE(ResourceLoader::has_cached("assets/second.png"));
}

TEST_F(ResourceFixture, UncollectedRequestsAreDroppedByClear) {
    put("assets/a.png", png_bytes(2, 2));
    // The scene names the picture that the first request is already loading, so the two workers
    // meet on the same file.
    put("scenes/s.scene", R"({"values": {"t": "assets/a.png"}})");
    ResourceLoader::install_preloaders();
    gated.hold("a.png");
    ASSERT_TRUE(ResourceLoader::load_threaded_request("assets/a.png"));
    ASSERT_TRUE(ResourceLoader::load_threaded_request("scenes/s"));
    gated.wait_for_held(1);
    // The gate has to open before the clear, which waits for the workers: one still held in a read
    // would keep it from returning.
    gated.release();
    ResourceLoader::clear_cache();  // waits for both workers; nothing is left behind
    EXPECT_EQ(ResourceLoader::load_threaded_get_status("assets/a.png"),
              ThreadLoadStatus::InvalidResource);
    EXPECT_EQ(ResourceLoader::preloaded_count(), 0u);
    EXPECT_FALSE(ResourceLoader::has_cached("assets/a.png"));
}

// A node that loads its picture synchronously when the value is set. Instancing a scene with it
// therefore calls load_texture on the calling thread, where a preloaded picture that had been lost
// would cost a second read.
struct Picture : engine::Node {
    std::shared_ptr<engine::Texture> texture;
    bool set_value(const std::string& key, const engine::Variant& v) override {
        if (key == "texture" && v.is_string()) {
            texture = ResourceLoader::load_texture(v.string());
            return true;
        }
        return Node::set_value(key, v);
    }
};

TEST_F(ResourceFixture, SceneBackgroundLoadPreloadsItsPictures) {
    put("assets/bg.png", png_bytes(40, 30));
    put("assets/icon.png", png_bytes(8, 8));
    put("sounds/moo.wav", wav_bytes(2205));
    put("scenes/ui/Icon.scene", R"({"type": "Picture", "values": {"texture": "assets/icon.png"}})");
    put("scenes/farm.scene", R"({"type": "Picture", "values": {"texture": "res://assets/bg.png"},
        "children": [{"values": {"sound": "sounds/moo.wav", "missing": "assets/none.png"}},
                     {"instance": "scenes/ui/Icon"}]})");
    // Installed before the request, since the scene's pictures and sounds are fetched while it
    // loads.
    ResourceLoader::install_preloaders();
    LogCapture log;
    ASSERT_TRUE(ResourceLoader::load_threaded_request("scenes/farm"));
    std::vector<double> seen;
    ASSERT_EQ(poll("scenes/farm", &seen), ThreadLoadStatus::Loaded);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 1.0);
    auto farm = ResourceLoader::load_threaded_get("scenes/farm").scene;
    ASSERT_NE(farm, nullptr);

    // Decoded on the worker and waiting for the main thread.
    EXPECT_TRUE(ResourceLoader::has_cached("assets/bg.png"));
    EXPECT_TRUE(ResourceLoader::has_cached("assets/icon.png"));
    EXPECT_TRUE(ResourceLoader::has_cached("sounds/moo.wav"));
    // bg.png, icon.png and moo.wav make three. The missing picture adds nothing and does not fail
    // the scene.
    EXPECT_EQ(ResourceLoader::preloaded_count(), 3u);
    EXPECT_TRUE(log.contains("ResourceLoader: ressource introuvable: assets/none.png"));

    engine::NodeRegistry registry;
    registry.add<Picture>("Picture");
    auto root = farm->instantiate(registry);
    auto* pic = dynamic_cast<Picture*>(root.get());
    ASSERT_NE(pic, nullptr);
    ASSERT_NE(pic->texture, nullptr);
    EXPECT_EQ(pic->texture->width(), 40);
    // Instancing found the pictures ready: no file was read on the main thread.
    EXPECT_EQ(gated.reads("assets/bg.png"), 1);
    EXPECT_EQ(gated.reads("assets/icon.png"), 1);
    EXPECT_EQ(ResourceLoader::preloaded_count(), 1u);  // only the sound is still waiting

    // The next scene load lets go of what the last one preloaded and nobody used.
    put("scenes/empty.scene", "{}");
    // The drop happens inside the request: the count is checked before any polling.
    ASSERT_TRUE(ResourceLoader::load_threaded_request("scenes/empty"));
    EXPECT_EQ(ResourceLoader::preloaded_count(), 0u);
    EXPECT_FALSE(ResourceLoader::has_cached("sounds/moo.wav"));
    EXPECT_TRUE(ResourceLoader::has_cached("assets/bg.png"));  // the node still shows it
    ASSERT_EQ(poll("scenes/empty"), ThreadLoadStatus::Loaded);
    EXPECT_NE(ResourceLoader::load_threaded_get("scenes/empty").scene, nullptr);
}

}  // namespace
