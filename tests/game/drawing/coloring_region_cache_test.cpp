/*
 * Exercises the cache that stores the regions a colour fill can paint in a template picture, as
 * run lists spread over a manifest and shard files. The first tests check the separate steps:
 * widening runs, packing lists, finding ink, choosing the working size and naming shards. The
 * fixture tests then make entries from a drawn template, write the cache and look entries up by
 * path. The reader keeps its state between static calls, so a change made directly on disk can
 * stay unseen until a reset, a new write or the shard's eviction.
 */
#include "game/drawing/coloring_region_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "engine/core/log.h"
#include "engine/image/image_codec.h"
#include "engine/io/dictionary_container.h"
#include "engine/io/faulty_file_system.h"
#include "engine/io/md5.h"
#include "game/drawing/flood_fill_tool.h"
#include "game/drawing/region_cache_shard.h"
#include "game/drawing/run_list_codec.h"
#include "support/temp_folder.h"
#include "tests/game/drawing/mask_fixtures.h"

namespace {

using engine::Dictionary;
using engine::Image;
using engine::LogCapture;
using engine::LogLevel;
using engine::Variant;
using pelko::ColoringRegionCache;
using pelko::CompactRegionIndex;
using pelko::FloodFillTool;
using pelko::RegionCacheEntry;
using pelko::RegionIndex;
using pelko::RunList;
using pelko::RunSequence;

// A run is a triple of row, left and right, both ends included. build_paint_runs widens it by two
// pixels up, down, left and right, so {5, 10, 20} becomes columns 8 to 22 on rows 3 to 7, and then
// joins spans that meet on a row.
TEST(ColoringPaintRuns, WidenAndMergePerRow) {
    struct Case {
        const char* name;
        RunSequence runs;
        RunSequence expected;
    };
    // Spans 10-20 and 23-30 widen to 8-22 and 21-32, which overlap and become 8-32. With 26
    // instead of 23 the second starts at 24, column 23 stays free and both spans remain. At the
    // edges the result is clipped, so a run on row 0 covers rows 0 to 2 and one on row 99 covers
    // 97 to 99.
    const std::vector<Case> cases = {
        {"single run", {5, 10, 20}, {3, 8, 22, 4, 8, 22, 5, 8, 22, 6, 8, 22, 7, 8, 22}},
        {"clipped at the corner", {0, 0, 1}, {0, 0, 3, 1, 0, 3, 2, 0, 3}},
        {"touching spans merge",
         {10, 10, 20, 10, 23, 30},
         {8, 8, 32, 9, 8, 32, 10, 8, 32, 11, 8, 32, 12, 8, 32}},
        {"separate spans stay apart",
         {10, 10, 20, 10, 26, 30},
         {8,  8,  22, 8,  24, 32, 9,  8,  22, 9,  24, 32, 10, 8,  22,
          10, 24, 32, 11, 8,  22, 11, 24, 32, 12, 8,  22, 12, 24, 32}},
        {"clipped at the far edge", {99, 97, 99}, {97, 95, 99, 98, 95, 99, 99, 95, 99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunList out = ColoringRegionCache::build_paint_runs({c.runs}, 100, 100);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], c.expected);
    }
}

TEST(ColoringPaintRuns, CompactKeepsExistingPaintRuns) {
    CompactRegionIndex given;
    given.width = 10;
    given.height = 10;
    given.region_runs = std::make_shared<const RunList>(RunList{{1, 1, 1}});
    // {7, 7, 7} is not what widening {1, 1, 1} would give, so finding it in the result proves that
    // the given runs were kept rather than computed again.
    given.paint_runs = std::make_shared<const RunList>(RunList{{7, 7, 7}});
    given.row_runs = std::make_shared<const RunList>(RunList(10));
    const CompactRegionIndex out = ColoringRegionCache::compact_region_index(given);
    // These compare shared pointers, not contents: the result must share the given lists instead
    // of copying them.
    EXPECT_EQ(out.paint_runs, given.paint_runs);
    EXPECT_EQ(out.region_runs, given.region_runs);
    given.paint_runs = nullptr;
    const CompactRegionIndex computed = ColoringRegionCache::compact_region_index(given);
    ASSERT_TRUE(computed.paint_runs);
    // Widening {1, 1, 1} by two reaches row -1 and column -1, which are clipped to 0, leaving rows
    // 0 to 3 and columns 0 to 3.
    EXPECT_EQ(*computed.paint_runs, (RunList{{0, 0, 3, 1, 0, 3, 2, 0, 3, 3, 0, 3}}));
    // A default index comes out with three empty lists in place of null pointers.
    const CompactRegionIndex none = ColoringRegionCache::compact_region_index(CompactRegionIndex{});
    ASSERT_TRUE(none.region_runs && none.row_runs && none.paint_runs);
    EXPECT_TRUE(none.region_runs->empty() && none.row_runs->empty() && none.paint_runs->empty());
}

TEST(ColoringRunListCodec, RoundTripAndDamage) {
    // The codec carries plain integer lists, not run triples, so both int limits, empty lists and
    // lengths that are not multiples of three must survive.
    const RunList list = {{1, -2, 2147483647}, {}, {-2147483647 - 1}, {0, 0, 0, 5, 6, 7}};
    const std::string text = pelko::pack_run_list(list);
    const std::shared_ptr<const RunList> back = pelko::unpack_run_list(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, list);
    // An empty list unpacks to an empty list; null is kept for refused text.
    ASSERT_TRUE(pelko::unpack_run_list(pelko::pack_run_list({})));
    EXPECT_TRUE(pelko::unpack_run_list(pelko::pack_run_list({}))->empty());
    std::string bad_char = text;
    bad_char[5] = '!';
    std::string early_pad = text;
    early_pad[4] = '=';
    // Cutting the text after 16 characters leaves its counts promising more numbers than follow,
    // which must be refused rather than read past the end.
    const std::string counts_too_big = pelko::pack_run_list({{1, 2, 3}}).substr(0, 16);
    for (const std::string& t : {std::string(), bad_char, early_pad, text.substr(1), counts_too_big,
                                 std::string("////////")}) {
        EXPECT_FALSE(pelko::unpack_run_list(t)) << t;
    }
}

// An ink pixel marks its 3x3 neighbourhood. The one at (4, 2) covers columns 3 to 5 on rows 1 to
// 3, while the corner pixel is clipped to a 2x2 square. The limit between ink and paper lies
// between grey 183 and grey 185, and black at alpha 20 is too transparent to count.
TEST(ColoringBoundaryMask, DarkInkGrowsByOnePixel) {
    Image img = Image::create(6, 4, engine::Color(1, 1, 1, 1));
    img.set_pixel_rgba32(0, 0, 0x000000FF);  // corner: clipped square
    img.set_pixel_rgba32(4, 2, 0xB7B7B7FF);  // grey 183: ink
    img.set_pixel_rgba32(2, 3, 0xB9B9B9FF);  // grey 185: paper
    img.set_pixel_rgba32(3, 0, 0x00000014);  // alpha 20: transparent
    const std::vector<uint8_t> mask = ColoringRegionCache::build_boundary_mask_for_image(img);
    const std::vector<uint8_t> expected = {
        1, 1, 0, 0, 0, 0,  //
        1, 1, 0, 1, 1, 1,  //
        0, 0, 0, 1, 1, 1,  //
        0, 0, 0, 1, 1, 1,  //
    };
    EXPECT_EQ(mask, expected);
    EXPECT_TRUE(ColoringRegionCache::build_boundary_mask_for_image(Image()).empty());
}

TEST(ColoringWorkingSize, LongerSideAtMost768) {
    struct Case {
        int w, h, ew, eh;
    };
    for (const Case c :
         {Case{1024, 1536, 512, 768}, Case{2000, 1000, 768, 384}, Case{768, 700, 768, 700},
          Case{3000, 1, 768, 1}, Case{769, 385, 768, 384}, Case{1536, 1, 768, 1}}) {
        int w = 0, h = 0;
        ColoringRegionCache::working_size(c.w, c.h, w, h);
        EXPECT_EQ(w, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.eh) << c.w << "x" << c.h;
    }
    Image img = Image::create(1024, 1536, engine::Color(1, 1, 1, 1));
    ColoringRegionCache::resize_coloring_image_for_work(img);
    EXPECT_EQ(img.width(), 512);
    EXPECT_EQ(img.height(), 768);
}

// A shard is named by one hexadecimal digit taken from the path alone, so there are at most 16
// shard files.
TEST(ColoringShardId, FirstDigitOfTheMd5) {
    EXPECT_EQ(ColoringRegionCache::shard_id_for_path(""), "0");
    for (const char* p : {"assets/coloriages/vache.png", "a", "assets/Véhicules/x.png"})
        EXPECT_EQ(ColoringRegionCache::shard_id_for_path(p), engine::md5_hex(p).substr(0, 1));
    EXPECT_EQ(ColoringRegionCache::normalize_path("  a\\b\\c.png \n"), "a/b/c.png");
}

/// A small template: a frame with a cross inside, as line art on a transparent background.
Image drawn_template(int w, int h) {
    // Black lines run along row 0, row h/2 and column w/3. At 24x16 these are rows 0 and 8 and
    // column 8; with ink grown by one pixel, rows 2 to 6 and 10 to 15 stay open on columns 0 to 6
    // and 10 to 23, which makes four regions.
    Image img = Image::create(w, h, engine::Color(1, 1, 1, 0));
    for (int x = 0; x < w; ++x) {
        img.set_pixel_rgba32(x, 0, 0x000000FF);
        img.set_pixel_rgba32(x, h / 2, 0x000000FF);
    }
    for (int y = 0; y < h; ++y) img.set_pixel_rgba32(w / 3, y, 0x000000FF);
    return img;
}

/// Template paths whose shards are all different, the first `count` found.
std::vector<std::string> paths_in_distinct_shards(size_t count) {
    std::vector<std::string> out;
    std::vector<std::string> ids;
    // At most 16 ids exist, so a larger count cannot be met; the limit of 1000 tries then ends the
    // loop with a shorter list.
    for (int i = 0; out.size() < count && i < 1000; ++i) {
        const std::string p = "assets/coloriages/t" + std::to_string(i) + ".png";
        const std::string id = ColoringRegionCache::shard_id_for_path(p);
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
        ids.push_back(id);
        out.push_back(p);
    }
    return out;
}

// Gives each test a temporary resource folder and a reader with nothing loaded. The helpers fall
// into two groups: add_template and write go through the cache's own code, while store,
// store_shard and edit_entry change files directly, without the reader being told.
class ColoringRegionCacheTest : public ::testing::Test {
  public:
    void SetUp() override {
        // Loaded manifests and shards outlive a test; without this reset a lookup could answer
        // from an earlier test's folder.
        ColoringRegionCache::reset_loaded_cache();
        ColoringRegionCache::set_development_run(false);
    }
    void TearDown() override {
        ColoringRegionCache::reset_loaded_cache();
        ColoringRegionCache::set_development_run(std::nullopt);
    }

    /// Writes the template file and returns its entry made the way the tool makes it.
    RegionCacheEntry add_template(const std::string& path, int w = 24, int h = 16) {
        const Image img = drawn_template(w, h);
        // The file need not be a real PNG: the regions come from img, and make_entry records the
        // file's size and time. The file has to exist first, or the entry would hold the values
        // for an unknown source.
        files.put(files.res(path), "png bytes of " + path);
        const CompactRegionIndex index =
            ColoringRegionCache::build_compact_region_index_for_image(img);
        return ColoringRegionCache::make_entry(path, &img, index);
    }
    bool write(const std::vector<RegionCacheEntry>& entries) {
        Dictionary all;
        for (const RegionCacheEntry& e : entries) all.set(e.path, e.to_dictionary());
        Dictionary payload{{"tool", "test"}, {"entries", all}};
        return ColoringRegionCache::write_cache(payload);
    }
    /// Reads the manifest back as a dictionary.
    Dictionary read(const std::string& rel) {
        const std::string bytes = pelko_test::TempFolder::get(files.res(rel));
        return engine::unpack_dictionary(bytes).value;
    }
    void store(const std::string& rel, const Dictionary& d) {
        files.put(files.res(rel), engine::pack_dictionary(d));
    }
    /// Every stored entry of a shard file, unchecked.
    std::vector<RegionCacheEntry> read_shard(const std::string& rel, uint32_t* version = nullptr) {
        std::shared_ptr<pelko::RegionShard> shard =
            pelko::RegionShard::parse(pelko_test::TempFolder::get(files.res(rel)));
        std::vector<RegionCacheEntry> out;
        if (!shard) return out;
        if (version) *version = shard->version();
        for (const std::string& p : shard->paths()) out.push_back(*shard->stored_entry(p));
        return out;
    }
    void store_shard(const std::string& rel, const std::vector<RegionCacheEntry>& entries,
                     uint32_t version = ColoringRegionCache::CACHE_VERSION) {
        files.put(files.res(rel), pelko::encode_region_shard(entries, version));
    }
    /// Changes one stored entry of a shard.
    void edit_entry(const std::string& path, const std::function<void(RegionCacheEntry&)>& edit) {
        // Decoding and encoding the whole shard again keeps the container well formed, so a
        // refusal after the edit comes from the checks on the entry itself.
        std::vector<RegionCacheEntry> entries = read_shard(shard_file(path));
        for (RegionCacheEntry& e : entries)
            if (e.path == path) edit(e);
        store_shard(shard_file(path), entries);
    }
    std::string shard_file(const std::string& path) {
        return "data/coloring_region_cache/" + ColoringRegionCache::shard_id_for_path(path) +
               ".dat";
    }

    pelko_test::ScopedTempFiles files;
};

TEST_F(ColoringRegionCacheTest, WriteThenReadRoundTrip) {
    const std::vector<std::string> paths = paths_in_distinct_shards(2);
    RegionCacheEntry a = add_template(paths[0], 24, 16);
    a.extra.set("note", "kept");
    const RegionCacheEntry b = add_template(paths[1], 30, 12);
    ASSERT_TRUE(write({a, b}));

    const Dictionary manifest = read("data/coloring_region_cache.dat");
    EXPECT_EQ(manifest.get("version").as_int(), 3);
    EXPECT_EQ(manifest.get("entry_count").as_int(), 2);
    EXPECT_EQ(manifest.get("shard_count").as_int(), 2);
    EXPECT_EQ(manifest.get("shard_root").as_string(), "res://data/coloring_region_cache");
    EXPECT_EQ(manifest.get("tool").as_string(), "test");
    const Dictionary desc = manifest.get("entries").dictionary().get(paths[0]).dictionary();
    // The manifest holds descriptors without the runs, which live in the shard that the descriptor
    // names. Extra keys such as note are kept in both places.
    EXPECT_FALSE(desc.has("region_index"));
    EXPECT_EQ(desc.get("shard").as_string(), ColoringRegionCache::shard_id_for_path(paths[0]));
    EXPECT_EQ(desc.get("note").as_string(), "kept");
    EXPECT_EQ(desc.get("source_size").as_int(), int64_t(("png bytes of " + paths[0]).size()));

    const CompactRegionIndex got = ColoringRegionCache::region_index_for_path(paths[0], 24, 16);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(*got.region_runs, *a.region_index.region_runs);
    EXPECT_EQ(*got.paint_runs, *a.region_index.paint_runs);
    EXPECT_EQ(*got.row_runs, *a.region_index.row_runs);
    EXPECT_EQ(got.region_count(), 4u);  // the frame and the cross cut the page into four
    const RegionCacheEntry entry = ColoringRegionCache::cache_entry_for_path(" " + paths[0]);
    EXPECT_EQ(entry.path, paths[0]);
    EXPECT_EQ(entry.width, 24);
    EXPECT_GT(entry.source_modified, 0);
    EXPECT_EQ(entry.extra.get("note").as_string(), "kept");

    // A fill through the cached index paints like one through a fresh index.
    Image x = drawn_template(24, 16), y = x;
    const CompactRegionIndex fresh = ColoringRegionCache::build_compact_region_index_for_image(x);
    // Both images start equal. The fill begins at (20, 10), inside the lower right region, and the
    // returned box as well as the pixels must agree between the stored runs and freshly built
    // ones.
    EXPECT_EQ(FloodFillTool::fill_region_from_index(x, got, 20, 10, {0, 1, 0, 1}),
              FloodFillTool::fill_region_from_index(y, fresh, 20, 10, {0, 1, 0, 1}));
    EXPECT_TRUE(x == y);
}

TEST_F(ColoringRegionCacheTest, LookupsAskForTheExactWorkingSize) {
    // Runs are pixel positions for one picture size, so an index made for 512x768 would paint in
    // the wrong places at 768x512 or 511x768; the lookup returns nothing instead of scaling. An
    // unknown or blank path also gives an empty index.
    const RegionCacheEntry e = add_template("assets/coloriages/vache.png", 512, 768);
    ASSERT_TRUE(write({e}));
    EXPECT_TRUE(ColoringRegionCache::region_index_for_path(e.path, 768, 512).empty());
    EXPECT_TRUE(ColoringRegionCache::region_index_for_path(e.path, 511, 768).empty());
    EXPECT_FALSE(ColoringRegionCache::region_index_for_path(e.path, 512, 768).empty());
    EXPECT_TRUE(
        ColoringRegionCache::region_index_for_path("assets/coloriages/x.png", 512, 768).empty());
    EXPECT_TRUE(ColoringRegionCache::region_index_for_path("  ", 512, 768).empty());
}

TEST_F(ColoringRegionCacheTest, MissingManifestIsReadOncePerRunUntilAWrite) {
    const RegionCacheEntry e = add_template("assets/coloriages/vache.png");
    {
        LogCapture log;
        EXPECT_TRUE(ColoringRegionCache::cache_entry_for_path(e.path).empty());
        EXPECT_EQ(log.lines().size(), 0u);
    }
    Dictionary all{{e.path, e.to_dictionary()}};
    // This write leaves the shard root at its default, so the shards land in the usual folder and
    // the manifest alone is elsewhere. Copying that manifest into place later completes the cache,
    // so the empty result after the copy comes from the remembered miss.
    ASSERT_TRUE(
        ColoringRegionCache::write_cache(Dictionary{{"entries", all}}, "res://data/elsewhere.dat"));
    // The write reset the reader; make the manifest vanish again and look up: nothing.
    EXPECT_TRUE(ColoringRegionCache::cache_entry_for_path(e.path).empty());
    // Now the manifest appears, but the run already knows it is missing.
    files.put(files.res("data/coloring_region_cache.dat"),
              pelko_test::TempFolder::get(files.res("data/elsewhere.dat")));
    EXPECT_TRUE(ColoringRegionCache::cache_entry_for_path(e.path).empty());
    // A write resets the reader, which drops the remembered miss.
    ASSERT_TRUE(write({e}));
    EXPECT_FALSE(ColoringRegionCache::cache_entry_for_path(e.path).empty());
}

// Each case damages a cache that was valid a moment before. Another version, a missing shard or a
// manifest without usable entries is passed over in silence; unreadable bytes and entries that
// fail their checks leave a warning. The lookup gives an empty index in all of them, so a caller
// can treat the picture as one that was not cached.
TEST_F(ColoringRegionCacheTest, RefusedFilesFallBackToNothing) {
    const std::string path = "assets/coloriages/cochon.png";
    struct Case {
        const char* name;
        std::function<void(ColoringRegionCacheTest&, const std::string&)> damage;
        const char* warning;  // expected warning, or null for none
    };
    const std::vector<Case> cases = {
        {"manifest of version 2",
         [](ColoringRegionCacheTest& t, const std::string&) {
             Dictionary m = t.read("data/coloring_region_cache.dat");
             m.set("version", 2);
             t.store("data/coloring_region_cache.dat", m);
         },
         nullptr},
        {"shard of version 2",
         [](ColoringRegionCacheTest& t, const std::string& p) {
             t.store_shard(t.shard_file(p), t.read_shard(t.shard_file(p)), 2);
         },
         nullptr},
        {"shard in the older dictionary form",
         [](ColoringRegionCacheTest& t, const std::string& p) {
             Dictionary entries;
             for (const RegionCacheEntry& e : t.read_shard(t.shard_file(p)))
                 entries.set(e.path, e.to_dictionary());
             // The dictionary carries version 3, so it is the container format and not the version
             // that gets it refused.
             t.store(t.shard_file(p), Dictionary{{"version", 3}, {"entries", entries}});
         },
         "ColoringRegionCache: bloc illisible: res://data/coloring_region_cache/"},
        {"shard cut inside its table",
         [](ColoringRegionCacheTest& t, const std::string& p) {
             const std::string native = t.files.res(t.shard_file(p));
             t.files.put(native, pelko_test::TempFolder::get(native).substr(0, 30));
         },
         "ColoringRegionCache: bloc illisible: res://data/coloring_region_cache/"},
        {"truncated manifest",
         [](ColoringRegionCacheTest& t, const std::string&) {
             const std::string native = t.files.res("data/coloring_region_cache.dat");
             const std::string bytes = pelko_test::TempFolder::get(native);
             t.files.put(native, bytes.substr(0, bytes.size() / 2));
         },
         "ColoringRegionCache: manifeste illisible: res://data/coloring_region_cache.dat"},
        {"damaged shard",
         [](ColoringRegionCacheTest& t, const std::string& p) {
             const std::string native = t.files.res(t.shard_file(p));
             std::string bytes = pelko_test::TempFolder::get(native);
             // The first 20 bytes stay intact and from there one byte in seven is changed; XOR
             // with a non-zero value alters a byte whatever it held.
             for (size_t i = 20; i < bytes.size(); i += 7) bytes[i] = char(bytes[i] ^ 0x5A);
             t.files.put(native, bytes);
         },
         "ColoringRegionCache: bloc illisible: res://data/coloring_region_cache/"},
        {"missing shard",
         [](ColoringRegionCacheTest& t, const std::string& p) {
             std::remove(t.files.res(t.shard_file(p)).c_str());
         },
         nullptr},
        {"manifest not a dictionary of entries",
         [](ColoringRegionCacheTest& t, const std::string&) {
             t.store("data/coloring_region_cache.dat", Dictionary{{"version", 3}, {"entries", 5}});
         },
         nullptr},
        {"descriptor without shard",
         [](ColoringRegionCacheTest& t, const std::string& p) {
             Dictionary m = t.read("data/coloring_region_cache.dat");
             m["entries"].dictionary_mut()[p].dictionary_mut().set("shard", "  ");
             t.store("data/coloring_region_cache.dat", m);
         },
         nullptr},
        {"paint runs of another length",
         [](ColoringRegionCacheTest& t, const std::string& p) {
             t.edit_entry(p, [](RegionCacheEntry& e) {
                 // A region's number indexes its paint runs as well as its region runs, so both
                 // need the same number of lists; one fewer would leave the last region without
                 // paint runs.
                 RunList shorter = *e.region_index.paint_runs;
                 shorter.pop_back();
                 e.region_index.paint_runs = std::make_shared<const RunList>(shorter);
             });
         },
         "ColoringRegionCache: entree invalide: assets/coloriages/cochon.png"},
        {"fewer row runs than rows",
         [](ColoringRegionCacheTest& t, const std::string& p) {
             t.edit_entry(p, [](RegionCacheEntry& e) {
                 // There is one list per pixel row, 16 for this picture; with one missing, a
                 // lookup on the bottom row would go past the end.
                 RunList fewer = *e.region_index.row_runs;
                 fewer.pop_back();
                 e.region_index.row_runs = std::make_shared<const RunList>(fewer);
             });
         },
         "ColoringRegionCache: entree invalide: assets/coloriages/cochon.png"},
        {"no region runs",
         [](ColoringRegionCacheTest& t, const std::string& p) {
             t.edit_entry(p, [](RegionCacheEntry& e) {
                 // Both lists are emptied so that their lengths still agree; the entry is refused
                 // for having no region at all.
                 e.region_index.region_runs = std::make_shared<const RunList>();
                 e.region_index.paint_runs = std::make_shared<const RunList>();
             });
         },
         "ColoringRegionCache: entree invalide: assets/coloriages/cochon.png"},
        {"damaged compressed runs",
         [](ColoringRegionCacheTest& t, const std::string& p) {
             const std::string native = t.files.res(t.shard_file(p));
             std::string bytes = pelko_test::TempFolder::get(native);
             // The changed byte lies in the packed runs near the end, so the shard's table still
             // parses and the damage shows when this entry is unpacked. That is why the warning
             // names the entry and not the shard.
             bytes[bytes.size() - 6] = char(bytes[bytes.size() - 6] ^ 0x5A);
             t.files.put(native, bytes);
         },
         "ColoringRegionCache: entree invalide: assets/coloriages/cochon.png"},
        {"run beyond the width",
         [](ColoringRegionCacheTest& t, const std::string& p) {
             t.edit_entry(p, [](RegionCacheEntry& e) {
                 RunList runs = *e.region_index.paint_runs;
                 // The picture is 24 wide, so 23 is the last column and a right end of 24 is one
                 // too far.
                 runs[0].insert(runs[0].end(), {2, 20, 24});
                 e.region_index.paint_runs = std::make_shared<const RunList>(runs);
             });
         },
         "ColoringRegionCache: entree invalide: assets/coloriages/cochon.png"},
        {"run with left past right",
         [](ColoringRegionCacheTest& t, const std::string& p) {
             t.edit_entry(p, [](RegionCacheEntry& e) {
                 RunList runs = *e.region_index.region_runs;
                 runs[1] = {3, 9, 8};
                 e.region_index.region_runs = std::make_shared<const RunList>(runs);
             });
         },
         "ColoringRegionCache: entree invalide: assets/coloriages/cochon.png"},
        {"row naming a region that does not exist",
         [](ColoringRegionCacheTest& t, const std::string& p) {
             t.edit_entry(p, [](RegionCacheEntry& e) {
                 RunList rows = *e.region_index.row_runs;
                 // Row runs are triples of left, right and region number. This picture has regions
                 // 0 to 3, so 99 would index past the region lists.
                 rows[4].insert(rows[4].end(), {0, 0, 99});
                 e.region_index.row_runs = std::make_shared<const RunList>(rows);
             });
         },
         "ColoringRegionCache: entree invalide: assets/coloriages/cochon.png"},
        {"more rows than the height",
         [](ColoringRegionCacheTest& t, const std::string& p) {
             t.edit_entry(p, [](RegionCacheEntry& e) {
                 RunList rows = *e.region_index.row_runs;
                 // An extra row is refused even when empty: 17 lists against a height of 16.
                 rows.push_back({});
                 e.region_index.row_runs = std::make_shared<const RunList>(rows);
             });
         },
         "ColoringRegionCache: entree invalide: assets/coloriages/cochon.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writing again restores what the previous case damaged and resets the reader, so the
        // cases do not affect one another.
        ASSERT_TRUE(write({add_template(path)}));
        // This lookup must succeed, or the empty result after the damage would prove nothing. It
        // also leaves the manifest and shard in memory, hence the reset before the second lookup.
        ASSERT_FALSE(ColoringRegionCache::region_index_for_path(path, 24, 16).empty());
        c.damage(*this, path);
        ColoringRegionCache::reset_loaded_cache();
        LogCapture log;
        EXPECT_TRUE(ColoringRegionCache::region_index_for_path(path, 24, 16).empty());
        if (c.warning) {
            EXPECT_TRUE(log.contains(LogLevel::Warning, c.warning));
        } else {
            EXPECT_EQ(log.lines().size(), 0u);
        }
        ColoringRegionCache::reset_loaded_cache();
    }
}

// Damaged runs never reach the layer: the file's entry is refused whole, and an index made in
// memory with wild triples paints only inside the image.
TEST_F(ColoringRegionCacheTest, DamagedRunsNeverReachBeyondTheImage) {
    const std::string path = "assets/coloriages/poule.png";
    ASSERT_TRUE(write({add_template(path, 8, 6)}));
    edit_entry(path, [](RegionCacheEntry& e) {
        // The 8x6 template has ink on rows 0 and 3 and column 2; grown by one pixel, that leaves
        // just row 5 open, at column 0 and at columns 4 to 7. The two lists therefore match two
        // regions, and the entry is refused for its values, not for its length.
        e.region_index.paint_runs = std::make_shared<const RunList>(
            RunList{{}, {-5, -100, 2000000000, 3, 2, 900000000, 99, 0, 7}});
    });
    ColoringRegionCache::reset_loaded_cache();
    LogCapture log;
    EXPECT_TRUE(ColoringRegionCache::region_index_for_path(path, 8, 6).empty());
    EXPECT_TRUE(log.contains(LogLevel::Warning, "ColoringRegionCache: entree invalide: " + path));

    CompactRegionIndex wild =
        ColoringRegionCache::build_compact_region_index_for_image(drawn_template(8, 6));
    RunList runs = *wild.paint_runs;
    // The fill picks the paint runs by the region under its start pixel, so the wild triples have
    // to go into the list of the region at (5, 5).
    const int bottom_right = FloodFillTool::region_id_at(wild, 5, 5);
    ASSERT_GE(bottom_right, 0);
    // Rows -5 and 99 lie outside the picture and are skipped; the run on row 3 from 2 to 900000000
    // is cut at column 7.
    runs[size_t(bottom_right)] = {-5, -100, 2000000000, 3, 2, 900000000, 99, 0, 7};
    wild.paint_runs = std::make_shared<const RunList>(runs);
    Image img = Image::create(8, 6, engine::Color(0, 0, 0, 0));
    const engine::Rect2i r = FloodFillTool::fill_region_from_index(img, wild, 5, 5, {1, 0, 0, 1});
    // Only the in-range triple paints (row 3, 2..7); the box also holds the start pixel.
    EXPECT_EQ(r, engine::Rect2i(2, 3, 6, 3));
    EXPECT_EQ(img.get_pixel_rgba32(7, 3), 0xFF0000FFu);
    EXPECT_EQ(img.get_pixel_rgba32(5, 5), 0u);
}

TEST_F(ColoringRegionCacheTest, MissingShardIsRememberedWhileAmongTheThree) {
    const std::vector<std::string> paths = paths_in_distinct_shards(5);
    std::vector<RegionCacheEntry> entries;
    for (const std::string& p : paths) entries.push_back(add_template(p));
    ASSERT_TRUE(write(entries));
    // The bytes are saved before the removal so that the same valid shard can be put back; the
    // second empty lookup then shows that the miss was remembered.
    const std::string kept = pelko_test::TempFolder::get(files.res(shard_file(paths[0])));
    std::remove(files.res(shard_file(paths[0])).c_str());

    EXPECT_TRUE(ColoringRegionCache::cache_entry_for_path(paths[0]).empty());
    files.put(files.res(shard_file(paths[0])), kept);
    EXPECT_TRUE(ColoringRegionCache::cache_entry_for_path(paths[0]).empty());
    // Three other shards push it out; then its file is read again.
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(ColoringRegionCache::cache_entry_for_path(paths[i]).empty());
    // The missing shard takes one of the three places, as a loaded one does. Shards 1 and 2 fill
    // the others, shard 3 pushes out shard 0, and the list, oldest first, is 1, 2, 3.
    const std::vector<std::string> loaded = ColoringRegionCache::loaded_shard_ids();
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded.front(), ColoringRegionCache::shard_id_for_path(paths[1]));
    EXPECT_FALSE(ColoringRegionCache::cache_entry_for_path(paths[0]).empty());
}

TEST_F(ColoringRegionCacheTest, LeastRecentlyUsedShardIsDropped) {
    const std::vector<std::string> paths = paths_in_distinct_shards(4);
    std::vector<RegionCacheEntry> entries;
    for (const std::string& p : paths) entries.push_back(add_template(p));
    ASSERT_TRUE(write(entries));
    for (int i = 0; i < 3; ++i)
        ASSERT_FALSE(ColoringRegionCache::region_index_for_path(paths[i], 24, 16).empty());
    // Using the first again makes the second the oldest.
    const CompactRegionIndex held = ColoringRegionCache::region_index_for_path(paths[0], 24, 16);
    ASSERT_FALSE(ColoringRegionCache::region_index_for_path(paths[3], 24, 16).empty());
    std::vector<std::string> expected;
    // Loading 0, 1, 2 and using 0 again gives the order 1, 2, 0. Loading 3 then drops 1 and leaves
    // 2, 0, 3, oldest first.
    for (int i : {2, 0, 3}) expected.push_back(ColoringRegionCache::shard_id_for_path(paths[i]));
    EXPECT_EQ(ColoringRegionCache::loaded_shard_ids(), expected);
    // A dropped shard's file is read again: damage it and the lookup now refuses.
    files.put(files.res(shard_file(paths[1])), "garbage");
    LogCapture log;
    EXPECT_TRUE(ColoringRegionCache::region_index_for_path(paths[1], 24, 16).empty());
    EXPECT_TRUE(log.contains(LogLevel::Warning, "bloc illisible"));
    // Records handed out earlier outlive their shard.
    for (int i : {2, 3}) ColoringRegionCache::region_index_for_path(paths[i], 24, 16);
    // The held index shares ownership of its lists, so its runs stay valid whatever the reader
    // unloads.
    EXPECT_EQ(held.region_count(), 4u);
    EXPECT_EQ(held.paint_runs->size(), 4u);
}

TEST_F(ColoringRegionCacheTest, FreshnessOnlyInDevelopmentRuns) {
    const std::string path = "assets/coloriages/mouton.png";
    ASSERT_TRUE(write({add_template(path)}));
    // The new contents are 28 bytes long where the entry recorded 41, so the sizes differ.
    files.put(files.res(path), "a longer picture than before");
    EXPECT_FALSE(ColoringRegionCache::cache_entry_for_path(path).empty());  // packaged build

    ColoringRegionCache::set_development_run(true);
    EXPECT_TRUE(ColoringRegionCache::cache_entry_for_path(path).empty());

    // Unknown size (-1) and time (0) are not compared.
    Dictionary m = read("data/coloring_region_cache.dat");
    // d refers into m, so these changes reach the file when m is stored. Size and time are kept
    // both in the manifest and in the shard's entry, and both copies are set to the unknown
    // values.
    Dictionary& d = m["entries"].dictionary_mut()[path].dictionary_mut();
    d.set("source_size", -1);
    d.set("source_modified", 0);
    store("data/coloring_region_cache.dat", m);
    edit_entry(path, [](RegionCacheEntry& e) {
        e.source_size = -1;
        e.source_modified = 0;
    });
    ColoringRegionCache::reset_loaded_cache();
    EXPECT_FALSE(ColoringRegionCache::cache_entry_for_path(path).empty());

    // A changed time alone makes the entry stale too.
    ASSERT_TRUE(write({add_template(path)}));
    struct utimbuf times {
        1000000, 1000000
    };
    // utime changes the file's time without touching its contents, so the size still matches and
    // the time alone makes the lookup refuse.
    ASSERT_EQ(::utime(files.res(path).c_str(), &times), 0);
    EXPECT_TRUE(ColoringRegionCache::cache_entry_for_path(path).empty());
}

TEST_F(ColoringRegionCacheTest, WriteRefusesIncompletePayloads) {
    const RegionCacheEntry e = add_template("assets/coloriages/vache.png");
    Dictionary all{{e.path, e.to_dictionary()}};
    struct Case {
        const char* name;
        Dictionary payload;
        std::string output, root;
    };
    // The payload and both targets are checked before anything is written, so neither the manifest
    // nor the shard folder appears after a refusal. A blank name counts as empty.
    const std::vector<Case> cases = {
        {"no entries", Dictionary{{"entries", Dictionary{}}}, "res://data/c.dat", "res://data/c"},
        {"entries missing", Dictionary{}, "res://data/c.dat", "res://data/c"},
        {"empty output", Dictionary{{"entries", all}}, "  ", "res://data/c"},
        {"empty root", Dictionary{{"entries", all}}, "res://data/c.dat", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_FALSE(ColoringRegionCache::write_cache(c.payload, c.output, c.root));
        EXPECT_TRUE(
            log.contains(LogLevel::Error, "ColoringRegionCache: donnees de cache incompletes."));
        EXPECT_FALSE(pelko_test::TempFolder::present(files.res("data/c.dat")));
        EXPECT_FALSE(pelko_test::TempFolder::present(files.res("data/c")));
    }
}

// Every key is written under exactly the name the game asks for, or the write fails.
TEST_F(ColoringRegionCacheTest, WriteRefusesKeysThatNormalisingChanges) {
    const RegionCacheEntry e = add_template("assets/coloriages/vache.png");
    // Lookups normalise the path they are given, so an entry stored under either of these keys
    // could not be found again.
    for (const std::string key :
         {"assets\\coloriages\\vache.png", " assets/coloriages/vache.png"}) {
        SCOPED_TRACE(key);
        LogCapture log;
        EXPECT_FALSE(ColoringRegionCache::write_cache(
            Dictionary{{"entries", Dictionary{{key, e.to_dictionary()}}}}));
        EXPECT_TRUE(log.contains(LogLevel::Error,
                                 "ColoringRegionCache: cle de cache non normalisee: " + key));
        EXPECT_FALSE(pelko_test::TempFolder::present(files.res("data/coloring_region_cache.dat")));
    }
    LogCapture log;
    // A normalised key with an empty record is refused as incomplete too.
    EXPECT_FALSE(ColoringRegionCache::write_cache(
        Dictionary{{"entries", Dictionary{{e.path, Dictionary{}}}}}));
    EXPECT_TRUE(
        log.contains(LogLevel::Error, "ColoringRegionCache: donnees de cache incompletes."));
    EXPECT_FALSE(pelko_test::TempFolder::present(files.res("data/coloring_region_cache.dat")));
}

TEST_F(ColoringRegionCacheTest, WriteStopsAtTheFirstFileThatFails) {
    const std::vector<std::string> paths = paths_in_distinct_shards(3);
    std::vector<RegionCacheEntry> entries;
    for (const std::string& p : paths) entries.push_back(add_template(p));
    std::vector<std::string> ids;
    for (const std::string& p : paths) ids.push_back(ColoringRegionCache::shard_id_for_path(p));
    // Shards are written in the order of their ids, so sorting tells which file precedes the
    // failing one.
    std::sort(ids.begin(), ids.end());

    engine::FaultyFileSystem faulty(files.fs());
    engine::ScopedFileSystem scope(faulty);
    faulty.fail({engine::FileOp::Open, 1, "/" + ids[1] + ".dat"});
    LogCapture log;
    EXPECT_FALSE(write(entries));
    const std::string failed = "res://data/coloring_region_cache/" + ids[1] + ".dat";
    EXPECT_TRUE(log.contains(LogLevel::Error,
                             "ColoringRegionCache: impossible d'ecrire le cache: " + failed));
    // The shard before the failure is already on disk, but the manifest comes after the shards, so
    // this failed write does not leave a manifest naming absent files.
    EXPECT_TRUE(pelko_test::TempFolder::present(
        files.res("data/coloring_region_cache/" + ids[0] + ".dat")));
    EXPECT_FALSE(pelko_test::TempFolder::present(files.res("data/coloring_region_cache.dat")));

    // A root that cannot be a folder.
    files.put(files.res("data/blocked"), "a file");
    log.clear();
    // A plain file now sits where the shard folder should go, so this write fails at creating its
    // root.
    Dictionary all{{paths[0], entries[0].to_dictionary()}};
    EXPECT_FALSE(ColoringRegionCache::write_cache(Dictionary{{"entries", all}}, "res://data/x.dat",
                                                  "res://data/blocked/"));
    EXPECT_TRUE(
        log.contains(LogLevel::Error,
                     "ColoringRegionCache: impossible de creer le dossier: res://data/blocked"));
}

TEST_F(ColoringRegionCacheTest, BuilderLoadsTemplatesAtWorkingSize) {
    files.put(files.res("assets/coloriages/bad.png"), "not a picture");
    {
        LogCapture log;
        // Bytes that do not decode and a blank path give no image at all, rather than an empty
        // one.
        EXPECT_FALSE(
            ColoringRegionCache::load_coloring_image_for_cache("assets/coloriages/bad.png"));
        EXPECT_FALSE(ColoringRegionCache::load_coloring_image_for_cache("   "));
    }
    Image big = drawn_template(1000, 1500);
    const std::vector<uint8_t> png = engine::encode_png(big);
    files.put(files.res("assets/coloriages/grand.png"), std::string(png.begin(), png.end()));
    const std::optional<Image> loaded =
        ColoringRegionCache::load_coloring_image_for_cache("assets\\coloriages\\grand.png ");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width(), 512);
    EXPECT_EQ(loaded->height(), 768);
    EXPECT_EQ(loaded->format(), engine::ImageFormat::RGBA8);
    const RegionCacheEntry e = ColoringRegionCache::make_entry(
        "assets/coloriages/grand.png", &*loaded,
        ColoringRegionCache::build_compact_region_index_for_image(*loaded));
    // The recorded size is that of the PNG file, not of the scaled image, since freshness is
    // checked against the file.
    EXPECT_EQ(e.source_size, int64_t(png.size()));
    EXPECT_EQ(e.region_index.width, 512);
    EXPECT_GE(e.region_index.region_count(), 4u);
    // With no image and no file the entry holds size -1 and time 0, the unknown values that the
    // freshness check leaves out.
    const RegionCacheEntry none = ColoringRegionCache::make_entry("assets/none.png", nullptr, {});
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.source_size, -1);
    EXPECT_EQ(none.source_modified, 0);
    EXPECT_TRUE(ColoringRegionCache::build_compact_region_index_for_image(Image()).empty());
}

}  // namespace
