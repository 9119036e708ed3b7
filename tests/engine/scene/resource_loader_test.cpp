/*
 * Checks ResourceLoader against files written into a temporary folder: how paths are cleaned, how
 * each kind loads, how long cached entries live and how failures are remembered and logged. The
 * fixture puts a read-counting file system in place, so a test can tell a cache hit from a second
 * read. Loader state is static and shared by the whole process, which is why the fixture clears it
 * before and after each test. Most tests load a path, change the file or drop the result, and load
 * again to see which object comes back.
 */
#include "engine/scene/resource_loader.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/log.h"
#include "tests/engine/scene/resource_fixture.h"

using engine::FaultRule;
using engine::FileOp;
using engine::LogCapture;
using engine::LogLevel;
using engine::ResourceKind;
using engine::ResourceLoader;
using Mode = engine::ResourceLoader::CacheMode;
using resources_test::png_bytes;
using resources_test::ResourceFixture;
using resources_test::svg_text;
using resources_test::wav_bytes;

namespace {

// True only if the command exits with status 0; its output is thrown away. A tool that is not
// installed makes the shell return another status, so it counts as a failure too.
bool run(const std::string& cmd) {
    return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(ResourcePath, CleaningAndKinds) {
    struct Case {
        const char* in;
        const char* clean;  // nullptr: refused
        ResourceKind kind;
    };
    // Cleaning gives each resource one spelling. In "/assets/./c/../d.svg" the leading slash and
    // the dot go, and ".." cancels "c", leaving "assets/d.svg". In "a/../../b.png" the first ".."
    // cancels "a" and the second would climb out of the folder, so the path is refused. Scenes
    // lose their extension, which makes both Title rows the same resource. Letter case is kept,
    // but the kind is recognised in upper case as well.
    const Case cases[] = {
        {" res://assets/a.png ", "assets/a.png", ResourceKind::Texture},
        {"assets\\ui\\\\b.JPG", "assets/ui/b.JPG", ResourceKind::Texture},
        {"/assets/./c/../d.svg", "assets/d.svg", ResourceKind::Texture},
        {"music/t.OGG", "music/t.OGG", ResourceKind::Audio},
        {"sounds/moo.wav", "sounds/moo.wav", ResourceKind::Audio},
        {"sounds/x.mp3", "sounds/x.mp3", ResourceKind::Audio},
        {"scenes/app/Title.scene", "scenes/app/Title", ResourceKind::Scene},
        {"scenes/app/Title", "scenes/app/Title", ResourceKind::Scene},
        {"data/animals.json", "data/animals.json", ResourceKind::Unknown},
        {"", nullptr, ResourceKind::Unknown},
        {"  /// ", nullptr, ResourceKind::Unknown},
        {"../etc/passwd.png", nullptr, ResourceKind::Unknown},
        {"a/../../b.png", nullptr, ResourceKind::Unknown},
        {"user://thumbs/a.png", nullptr, ResourceKind::Unknown},
    };
    for (const auto& c : cases) {
        std::string out;
        const bool ok = engine::clean_resource_path(c.in, out);
        ASSERT_EQ(ok, c.clean != nullptr) << c.in;
        // Refused paths have no cleaned form to classify, so the kind in those rows is not
        // checked.
        if (!ok) continue;
        EXPECT_EQ(out, c.clean) << c.in;
        EXPECT_EQ(engine::resource_kind_of(out), c.kind) << c.in;
    }
    // The address puts back the extension that cleaning took off a scene.
    EXPECT_EQ(engine::resource_address("scenes/app/Title"), "res://scenes/app/Title.scene");
    EXPECT_EQ(engine::resource_address("assets/a.png"), "res://assets/a.png");
}

TEST_F(ResourceFixture, SyncLoadsOfEachKind) {
    put("assets/a.png", png_bytes(12, 7));
    put("assets/icon.svg", svg_text(20, 10));
    put("sounds/moo.wav", wav_bytes(22050, 2));
    put("scenes/farm.scene", R"({"name": "Farm", "children": [{"name": "Barn"}]})");

    auto png = ResourceLoader::load_texture("assets/a.png");
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->width(), 12);
    EXPECT_EQ(png->height(), 7);

    auto svg = ResourceLoader::load_texture("assets/icon.svg");
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(svg->width(), 20);
    EXPECT_EQ(svg->height(), 10);

    auto wav = ResourceLoader::load_audio("sounds/moo.wav");
    ASSERT_NE(wav, nullptr);
    EXPECT_EQ(wav->get_channels(), 2);
    // 22050 frames at the default rate of 22050 per second last one second; a second channel adds
    // samples but no time.
    EXPECT_NEAR(wav->get_length(), 1.0, 1e-6);
    EXPECT_EQ(wav->get_format_name(), "wav");
    EXPECT_NE(wav->instantiate_playback(), nullptr);

    auto scene = ResourceLoader::load_scene("res://scenes/farm.scene");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->root().name, "Farm");

    // The generic load dispatches by kind.
    auto any = ResourceLoader::load("assets/a.png");
    EXPECT_EQ(any.kind, ResourceKind::Texture);
    // Equal pointers show that the generic and the typed loads share one cache entry. The same
    // goes for the scene below, asked for without prefix or extension.
    EXPECT_EQ(any.texture, png);
    auto sc = ResourceLoader::load("scenes/farm");
    EXPECT_EQ(sc.kind, ResourceKind::Scene);
    EXPECT_EQ(sc.scene, scene);
}

TEST_F(ResourceFixture, JpegOggAndMp3FromTools) {
    put("assets/a.png", png_bytes(9, 5));
    put("music/t.wav", wav_bytes(22050));
    // The chain stops at the first tool that fails and the test is skipped, since these encoders
    // may be absent from the machine. Sox makes its own half-second tone; the other two convert
    // the files written above.
    if (!run("convert '" + tmp.res("assets/a.png") + "' '" + tmp.res("assets/b.jpg") + "'") ||
        !run("sox -n -r 44100 -c 2 '" + tmp.res("music/t.ogg") + "' synth 0.5 sine 440 vol 0.5") ||
        !run("lame --quiet -b 64 '" + tmp.res("music/t.wav") + "' '" + tmp.res("music/t.mp3") +
             "'"))
        GTEST_SKIP() << "ImageMagick, sox or lame missing";
    auto jpg = ResourceLoader::load_texture("assets/b.jpg");
    ASSERT_NE(jpg, nullptr);
    EXPECT_EQ(jpg->width(), 9);
    auto ogg = ResourceLoader::load_audio("music/t.ogg");
    ASSERT_NE(ogg, nullptr);
    EXPECT_EQ(ogg->get_format_name(), "ogg");
    EXPECT_NEAR(ogg->get_length(), 0.5, 0.01);
    auto mp3 = ResourceLoader::load_audio("music/t.mp3");
    ASSERT_NE(mp3, nullptr);
    EXPECT_EQ(mp3->get_format_name(), "mp3");
    // The margin is wider than for Ogg because MP3 is stored in whole frames and encoders add
    // padding, so the length is not exactly one second.
    EXPECT_NEAR(mp3->get_length(), 1.0, 0.1);
}

TEST_F(ResourceFixture, CacheHitsBypassAndReplace) {
    put("assets/a.png", png_bytes(4, 4));
    put("sounds/s.wav", wav_bytes(100));
    auto first = ResourceLoader::load_texture("assets/a.png");
    ASSERT_NE(first, nullptr);
    // Every spelling of the path is one entry.
    EXPECT_EQ(ResourceLoader::load_texture("res://assets/a.png"), first);
    EXPECT_EQ(ResourceLoader::load_texture(" assets\\a.png"), first);
    EXPECT_EQ(ResourceLoader::load_texture("assets/./x/../a.png"), first);
    // Four loads under four spellings led to a single read.
    EXPECT_EQ(gated.reads("assets/a.png"), 1);

    // The picture on disk now differs in size from the cached one, so a width of 8 proves that the
    // file was read again.
    put("assets/a.png", png_bytes(8, 2));
    auto fresh = ResourceLoader::load_texture("assets/a.png", Mode::Ignore);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, first);
    EXPECT_EQ(fresh->width(), 8);
    EXPECT_EQ(ResourceLoader::load_texture("assets/a.png"), first);  // the bypass left it alone

    auto replaced = ResourceLoader::load_texture("assets/a.png", Mode::Replace);
    ASSERT_NE(replaced, nullptr);
    // The old texture is still held by first, so a new one cannot reuse its address and the
    // comparison of pointers is reliable.
    EXPECT_NE(replaced, first);
    EXPECT_EQ(ResourceLoader::load_texture("assets/a.png"), replaced);

    auto s1 = ResourceLoader::load_audio("sounds/s.wav");
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(ResourceLoader::load_audio("sounds/s.wav"), s1);
    auto s2 = ResourceLoader::load_audio("sounds/s.wav", Mode::Ignore);
    ASSERT_NE(s2, nullptr);
    EXPECT_NE(s2, s1);
    EXPECT_EQ(ResourceLoader::load_audio("sounds/s.wav"), s1);
}

TEST_F(ResourceFixture, EntriesLiveWhileUsed) {
    put("assets/a.png", png_bytes(4, 4));
    auto t = ResourceLoader::load_texture("assets/a.png");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(ResourceLoader::has_cached("assets/a.png"));
    // A weak_ptr watches the texture without keeping it alive, so the reset below drops the last
    // owner.
    std::weak_ptr<engine::Texture> watch = t;
    t.reset();
    // The cache alone keeps nothing alive: the memory went with the last user.
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(ResourceLoader::has_cached("assets/a.png"));
    EXPECT_NE(ResourceLoader::load_texture("assets/a.png"), nullptr);
    // One read for the first load and one for the load after the entry had expired.
    EXPECT_EQ(gated.reads("assets/a.png"), 2);
}

TEST_F(ResourceFixture, MissingFailsOnceAndIsRemembered) {
    LogCapture log;
    EXPECT_EQ(ResourceLoader::load_texture("assets/none.png"), nullptr);
    EXPECT_EQ(ResourceLoader::load_texture("assets/none.png"), nullptr);
    EXPECT_EQ(ResourceLoader::load("res://assets/none.png").texture, nullptr);
    // Three loads, one of them generic, share one log line. The ASSERT also guards the index used
    // next.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "ResourceLoader: ressource introuvable: assets/none.png");
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);

    // Remembered for the run, background requests included, even once the file appears.
    put("assets/none.png", png_bytes(3, 3));
    EXPECT_EQ(ResourceLoader::load_texture("assets/none.png"), nullptr);
    // The request itself is accepted; the remembered failure shows only in the status and in the
    // empty result.
    ASSERT_TRUE(ResourceLoader::load_threaded_request("assets/none.png"));
    EXPECT_EQ(ResourceLoader::load_threaded_get_status("assets/none.png"),
              engine::ThreadLoadStatus::Failed);
    EXPECT_FALSE(ResourceLoader::load_threaded_get("assets/none.png"));
    // Zero reads means that the absence was found without reading, and that none of the later
    // calls went to the file after it appeared.
    EXPECT_EQ(gated.reads("assets/none.png"), 0);
    EXPECT_EQ(log.lines().size(), 1u);

    // A fresh read is a real attempt; Replace also forgets the failure.
    EXPECT_NE(ResourceLoader::load_texture("assets/none.png", Mode::Ignore), nullptr);
    // Ignore loaded the file but left the remembered failure in place, so a plain load still gives
    // null until Replace clears it.
    EXPECT_EQ(ResourceLoader::load_texture("assets/none.png"), nullptr);
    auto t = ResourceLoader::load_texture("assets/none.png", Mode::Replace);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ResourceLoader::load_texture("assets/none.png"), t);

    // Sounds and scenes alike.
    log.clear();
    EXPECT_EQ(ResourceLoader::load_audio("sounds/none.wav"), nullptr);
    EXPECT_EQ(ResourceLoader::load_audio("sounds/none.wav"), nullptr);
    EXPECT_EQ(ResourceLoader::load_scene("scenes/none"), nullptr);
    EXPECT_EQ(ResourceLoader::load_scene("scenes/none.scene"), nullptr);
    // Four calls give two lines, because both spellings of the scene clean to the same path and
    // count as one failure.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].text, "ResourceLoader: ressource introuvable: sounds/none.wav");
    EXPECT_EQ(log.lines()[1].text, "SceneLoader: scene introuvable: scenes/none");
}

TEST_F(ResourceFixture, DamagedFilesFailCleanly) {
    const std::string png = png_bytes(16, 16);
    const std::string wav = wav_bytes(1000);
    struct Case {
        const char* path;
        std::string bytes;
        const char* line;  // start of the one expected log line
    };
    // The cut points fall inside the structure of the files. A PNG signature and header chunk take
    // 33 bytes, so 40 ends within the start of the next chunk. The WAV format chunk runs from byte
    // 12 to 36, so 30 ends in the middle of it.
    const Case cases[] = {
        {"assets/garbage.png", "not a picture at all, just text", "Image: "},
        {"assets/cut.png", png.substr(0, 40), "Image: "},
        {"assets/empty.png", "", "Image: "},
        {"assets/bad.svg", "<svg", "Image: "},
        {"assets/bad.jpg", "\xff\xd8\xff garbage", "Image: "},
        {"sounds/garbage.wav", "RIFF....WAVEjunkjunkjunkjunkjunkjunkjunkjunk", "AudioStreamFile: "},
        {"sounds/empty.ogg", "", "AudioStreamFile: "},
        {"sounds/cut.wav", wav.substr(0, 30), "AudioStreamFile: "},
    };
    for (const auto& c : cases) {
        put(c.path, c.bytes);
        // A new capture for each file keeps the count of one error separate from the files before
        // it.
        LogCapture log;
        auto r = ResourceLoader::load(c.path);
        EXPECT_FALSE(r) << c.path;
        EXPECT_FALSE(ResourceLoader::load(c.path)) << c.path;  // remembered, no second line
        ASSERT_EQ(log.count(LogLevel::Error), 1u) << c.path;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(log.lines()[0].text.rfind(c.line, 0), 0u) << log.lines()[0].text;
    }

    // A read that fails is no crash either.
    put("assets/ok.png", png);
    // The file exists and is intact; the rule makes its read fail, which must be reported as a
    // read error and not as a missing resource.
    gated.fail(FaultRule{FileOp::Read, 0, "ok.png"});
    LogCapture log;
    EXPECT_EQ(ResourceLoader::load_texture("assets/ok.png"), nullptr);
    EXPECT_TRUE(log.contains("ResourceLoader: lecture impossible: assets/ok.png"));
}

TEST_F(ResourceFixture, UnusablePathsAreLoggedOnce) {
    put("sounds/s.wav", wav_bytes(10));
    put("data/x.json", "{}");
    LogCapture log;
    // The second pass repeats every call and must add no lines.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(ResourceLoader::load(""));
        EXPECT_FALSE(ResourceLoader::load("../../etc/passwd.png"));
        EXPECT_FALSE(ResourceLoader::load("data/x.json"));
        EXPECT_EQ(ResourceLoader::load_texture("sounds/s.wav"), nullptr);
        EXPECT_FALSE(ResourceLoader::load_threaded_request("data/x.json"));
    }
    const auto lines = log.lines();
    // Each pass makes five calls but only four messages are distinct: data/x.json is refused with
    // the same line by the plain load and the background request.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "ResourceLoader: chemin invalide: \"\"");
    EXPECT_EQ(lines[1].text, "ResourceLoader: chemin invalide: \"../../etc/passwd.png\"");
    EXPECT_EQ(lines[2].text, "ResourceLoader: type de ressource inconnu: data/x.json");
    EXPECT_EQ(lines[3].text, "ResourceLoader: pas une image: sounds/s.wav");
    // The sound itself still loads as a sound.
    EXPECT_NE(ResourceLoader::load_audio("sounds/s.wav"), nullptr);
}

}  // namespace
