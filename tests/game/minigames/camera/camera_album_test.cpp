// The album index: the three forms it reads, the exact text it writes, the copies a damaged
// or missing index is taken from, failed writes and kills at every step, the cap on its size,
// the safe-path rule, ids and display sizes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/io/faulty_file_system.h"
#include "engine/io/posix_file_system.h"
#include "game/minigames/camera/camera_album.h"
#include "support/temp_folder.h"

namespace pelko_test {
namespace {

using pelko::camera::CameraAlbum;

// Members are built in the order listed and destroyed in reverse: fs needs the path from folder,
// and scoped needs fs. CameraAlbum is handed no file system, so scoped has to stand for as long as
// a test uses an album.
struct AlbumIndex : ::testing::Test {
    TempFolder folder;
    engine::PosixFileSystem fs{engine::FileRoots{PELKO_RES_BUILD_DIR, folder.root() + "/user"}};
    engine::ScopedFileSystem scoped{fs};
    AlbumIndex() { fs.make_dirs(folder.root() + "/user"); }
    void put(const char* name, const std::string& text) { folder.put(folder.user(name), text); }
    std::string get(const char* name) { return TempFolder::get(folder.user(name)); }
    // Asks the disk itself instead of the scoped file system, so a fault injected there cannot
    // change the answer.
    bool exists(const char* name) { return std::filesystem::exists(folder.user(name)); }
};

// Gives the literals the same type as order(), so that both can be compared with ==; ids({})
// stands for an empty album.
std::vector<std::string> ids(std::initializer_list<const char*> l) {
    return std::vector<std::string>(l.begin(), l.end());
}

TEST_F(AlbumIndex, OlderFormsAreReadInTheirOrderAndRewrittenAsVersionThree) {
    struct Case {
        const char* file;
        std::string text;
        std::vector<std::string> order;
        bool rewritten;
    };
    // Version 2 lists the oldest first, so A, B and then the unlisted C come out as C, B, A.
    // Version 3 keeps its listed order, trims " A " to A and puts the unlisted light last. A
    // version of 2.9 counts as 2, so B, A is turned round to A, B and the file is rewritten.
    const Case cases[] = {
        {"vandrel_camera_album.json",
         R"({"photo_1_2": "user://a.png", "free": "user://b.png", "colors": "user://c.jpg"})",
         ids({"colors", "free", "photo_1_2"}), true},
        {"camera_album.json",
         R"({"version": 2, "order": ["A", "B"],
             "photos": {"A": "user://a.png", "B": "user://b.png", "C": "user://c.png"}})",
         ids({"C", "B", "A"}), true},
        {"camera_album.json",
         R"({"version": 3, "order": ["B", " A "],
             "photos": {"A": "user://a.png", "B": "user://b.png", "light": "user://l.png"}})",
         ids({"B", "A", "light"}), false},
        // The version is read as a whole number, however large.
        {"camera_album.json",
         R"({"version": 1e300, "order": ["B", "A"],
             "photos": {"A": "user://a.png", "B": "user://b.png"}})",
         ids({"B", "A"}), false},
        {"camera_album.json",
         R"({"version": 2.9, "order": ["B", "A"],
             "photos": {"A": "user://a.png", "B": "user://b.png"}})",
         ids({"A", "B"}), true},
        // Every entry refused: still written once, empty, so the older file is never read again.
        {"vandrel_camera_album.json", R"({"x": "user://x.gif", "": "user://y.png"})", ids({}),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Cases share one folder, so the files of the case before must go, or its index or backup
        // could be read in place of the text under test.
        for (const char* f : {"camera_album.json", "vandrel_camera_album.json",
                              "camera_album.backup.json", "camera_album.tmp.json"})
            std::filesystem::remove(folder.user(f));
        put(c.file, c.text);
        CameraAlbum album;
        ASSERT_TRUE(album.load());
        EXPECT_EQ(album.order(), c.order);
        if (c.rewritten) {
            EXPECT_EQ(get("camera_album.json"), album.index_text());
            // An index rewritten under its own name would lose its old bytes, so these move to the
            // backup. A file under the older name is not written over and serves as its own copy.
            EXPECT_EQ(get(c.file == std::string("camera_album.json") ? "camera_album.backup.json"
                                                                     : c.file),
                      c.text)
                << "the older file is kept as it was";
        } else {
            EXPECT_EQ(get("camera_album.json"), c.text) << "a version 3 file is not rewritten";
        }
    }
}

TEST_F(AlbumIndex, TheWrittenTextIsTabIndentedWithSortedKeys) {
    CameraAlbum album;
    // Both the id and the path are trimmed on the way in, as the exact text below shows.
    ASSERT_TRUE(album.accept(" b ", " user://b.png "));
    ASSERT_TRUE(album.accept("a", "user://a.png"));
    ASSERT_TRUE(album.save());
    // a was accepted last and therefore comes first in order. The top-level keys run order,
    // photos, version, and no newline follows the last brace. Any change of spacing or key order
    // in the writer fails here.
    EXPECT_EQ(get("camera_album.json"),
              "{\n\t\"order\": [\n\t\t\"a\",\n\t\t\"b\"\n\t],\n\t\"photos\": {\n\t\t\"a\": "
              "\"user://a.png\",\n\t\t\"b\": \"user://b.png\"\n\t},\n\t\"version\": 3\n}");
}

TEST_F(AlbumIndex, ADamagedIndexFallsBackToItsBackupNotToAnEmptyAlbum) {
    CameraAlbum album;
    album.accept("a", "user://a.png");
    ASSERT_TRUE(album.save());
    album.accept("b", "user://b.png");
    ASSERT_TRUE(album.save());  // the index with a alone becomes the backup
    // The index is now cut off in the middle, while the backup from the second save still holds a
    // alone.
    put("camera_album.json", "{\"version\": 3, \"photos\": {");
    // This older file is whole as well, yet the expected album is a and not old: the backup is
    // preferred to it.
    put("vandrel_camera_album.json", R"({"old": "user://old.png"})");
    engine::LogCapture log;
    CameraAlbum again;
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.order(), ids({"a"}));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "CameraGame:"));
}

TEST_F(AlbumIndex, ADamagedIndexWithoutAWholeCopyIsKeptAsideAndSaysSo) {
    const std::string whole = R"({"version": 3, "order": ["a"], "photos": {"a": "user://a.png"}})";
    // In turn: a text cut short, a whole index followed by more text, an array at the top, an
    // escape for half a surrogate pair, a byte sequence that is not UTF-8, a raw zero byte, and
    // arrays nested 600 deep. The zero byte is joined on as a char because a string built from a
    // plain literal would end at it.
    const std::string damaged[] = {
        "{\"version\": 3, \"photos\": {",
        whole + " {}",
        "[" + whole + "]",
        R"({"version": 3, "photos": {"a": "user://a\ud800.png"}})",
        "{\"version\": 3, \"photos\": {\"a\": \"user://\xC3(.png\"}}",
        std::string("{\"version\": 3, \"photos\": {\"a\": \"user://a") + '\0' + ".png\"}}",
        "{\"version\": 3, \"x\": " + std::string(600, '[') + std::string(600, ']') + "}",
    };
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text.substr(0, 60));
        // Removed before each case, so that the copy compared below can only come from this load.
        std::filesystem::remove(folder.user("camera_album.corrupt.json"));
        put("camera_album.json", text);
        // The backup is cut short too, which leaves no whole copy to restore from.
        put("camera_album.backup.json", "{\"order\": [");
        engine::LogCapture log;
        CameraAlbum album;
        // Loading still succeeds, with an empty album, so the player can go on taking photos.
        ASSERT_TRUE(album.load());
        EXPECT_EQ(album.size(), 0u);
        EXPECT_FALSE(log.contains(engine::LogLevel::Warning, "copie de secours utilisee"));
        EXPECT_TRUE(log.contains(engine::LogLevel::Warning,
                                 "CameraGame: album photo illisible et sans copie entiere"));
        // The damaged file is moved and not just copied, so the next load does not meet it again.
        EXPECT_FALSE(exists("camera_album.json"));
        EXPECT_EQ(get("camera_album.corrupt.json"), text);
        // The next photo starts a readable index; the damaged bytes stay aside.
        ASSERT_TRUE(album.accept("a", "user://a.png"));
        ASSERT_TRUE(album.save());
        CameraAlbum again;
        ASSERT_TRUE(again.load());
        EXPECT_EQ(again.order(), ids({"a"}));
        EXPECT_EQ(get("camera_album.corrupt.json"), text);
        std::filesystem::remove(folder.user("camera_album.json"));
    }
}

// Names and paths with escapes are read decoded; names that trimming makes equal are one
// photo, at the first place, with the last of its paths that is safe.
TEST_F(AlbumIndex, HandEditedNamesAreDecodedAndTrimmedAndTheLastSafePathCounts) {
    // The raw string leaves the escapes for the JSON reader to decode. Three keys trim to b, with
    // the paths b.png, b2.png and b.gif in that order; the GIF is refused, so b2.png stands. The
    // unlisted c goes last.
    put("camera_album.json", R"({"version": 3, "order": ["b", "photo\u005f1 "],
        "photos": {"photo_1": "user:\/\/caf\u00e9.png", " b": "user://b.png",
                   "\u0020b": "user://b2.png", "b ": "user://b.gif", "c": "user://c.png"}})");
    CameraAlbum album;
    ASSERT_TRUE(album.load());
    EXPECT_EQ(album.order(), ids({"b", "photo_1", "c"}));
    EXPECT_EQ(album.path_of("photo_1"), "user://caf\xC3\xA9.png");
    EXPECT_EQ(album.path_of("b"), "user://b2.png");
}

TEST_F(AlbumIndex, AWriteFailingAtAnyStepLeavesThePreviousIndexReadable) {
    CameraAlbum album;
    album.accept("a", "user://a.png");
    ASSERT_TRUE(album.save());
    const std::string before = get("camera_album.json");
    for (engine::FileOp op : {engine::FileOp::Open, engine::FileOp::Write, engine::FileOp::Flush,
                              engine::FileOp::Sync, engine::FileOp::Close, engine::FileOp::Remove,
                              engine::FileOp::Link, engine::FileOp::Rename}) {
        // The second round lets the first call of that kind through. Where a save makes no second
        // one, nothing fails and the checks for a successful save apply.
        for (int nth : {1, 2}) {
            engine::FaultyFileSystem faulty(fs);
            faulty.fail({op, nth, ""});
            engine::ScopedFileSystem use(faulty);
            // A copy takes the second photo, so album keeps only a and can put the index back
            // after each case.
            CameraAlbum next = album;
            next.accept("b", "user://b.png");
            engine::LogCapture log;
            const bool saved = next.save();
            // Laid over the faulty file system, so the load and the restoring save below run
            // without injected faults.
            engine::ScopedFileSystem plain(fs);
            CameraAlbum read;
            read.load();
            // Either result is accepted, but the disk has to agree with it: a reported failure
            // leaves a alone, and a reported success gives both photos, newest first.
            if (!saved) {
                EXPECT_TRUE(log.contains("CameraGame: impossible de sauvegarder l'album photo."));
                EXPECT_EQ(read.order(), ids({"a"})) << int(op) << "/" << nth;
            } else {
                EXPECT_EQ(read.order(), ids({"b", "a"})) << int(op) << "/" << nth;
                // Linked or, where that failed, copied: the backup is the index before.
                EXPECT_EQ(get("camera_album.backup.json"), before) << int(op) << "/" << nth;
            }
            // Back to the one-photo index for the next case.
            ASSERT_TRUE(album.save());
        }
    }
    EXPECT_EQ(get("camera_album.json"), before);
}

TEST_F(AlbumIndex, AMissingIndexIsTakenFromTheNewestWholeCopy) {
    CameraAlbum one, two;
    one.accept("a", "user://a.png");
    two.accept("a", "user://a.png");
    two.accept("b", "user://b.png");
    // Twenty characters end just after the first listed id and its comma, so this is the start of
    // a real index and not valid JSON.
    const std::string torn = two.index_text().substr(0, 20);
    struct Case {
        const char* name;
        std::string temp, backup;
        // Decides which of the two files gets the later modification time, whatever order they are
        // written in.
        bool temp_newer;
        std::vector<std::string> order;
        const char* used;
    };
    // The later file wins only if it is whole: the torn temporary file is newer and is still
    // passed over for the backup. The stale case holds two whole files, so there the time alone
    // decides.
    const Case cases[] = {
        {"kill between the renames", two.index_text(), one.index_text(), true, ids({"b", "a"}),
         "user://camera_album.tmp.json"},
        {"torn temporary file", torn, one.index_text(), true, ids({"a"}),
         "user://camera_album.backup.json"},
        {"stale temporary file", one.index_text(), two.index_text(), false, ids({"b", "a"}),
         "user://camera_album.backup.json"},
        {"backup alone", "", two.index_text(), false, ids({"b", "a"}),
         "user://camera_album.backup.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* f :
             {"camera_album.json", "camera_album.tmp.json", "camera_album.backup.json"})
            std::filesystem::remove(folder.user(f));
        if (!c.temp.empty()) put("camera_album.tmp.json", c.temp);
        put("camera_album.backup.json", c.backup);
        // Times a second apart, whatever the clock's resolution.
        const auto now = std::filesystem::file_time_type::clock::now();
        // The times are set by hand because both files are written within moments of each other,
        // the temporary one first, which would not follow temp_newer.
        const auto older = now - std::chrono::seconds(10), newer = now - std::chrono::seconds(5);
        // The backup-only case has no temporary file, and setting the time of a missing file would
        // throw.
        if (!c.temp.empty())
            std::filesystem::last_write_time(folder.user("camera_album.tmp.json"),
                                             c.temp_newer ? newer : older);
        std::filesystem::last_write_time(folder.user("camera_album.backup.json"),
                                         c.temp_newer ? older : newer);
        engine::LogCapture log;
        CameraAlbum album;
        ASSERT_TRUE(album.load());
        EXPECT_EQ(album.order(), c.order);
        EXPECT_TRUE(log.contains(engine::LogLevel::Warning,
                                 std::string("CameraGame: album photo restaure depuis ") + c.used));
        // The index is back in place, and the next visit reads it without any recovery.
        EXPECT_EQ(get("camera_album.json"), album.index_text());
        // The temporary file is gone even when the backup was used, so a stale one cannot be taken
        // up by a later recovery.
        EXPECT_FALSE(exists("camera_album.tmp.json"));
        // A second capture starts empty, so the warning from the recovery above is not counted
        // against this load.
        engine::LogCapture quiet;
        CameraAlbum again;
        ASSERT_TRUE(again.load());
        EXPECT_EQ(again.order(), c.order);
        EXPECT_EQ(quiet.count(engine::LogLevel::Warning), 0u);
    }
}

TEST_F(AlbumIndex, AKillAtAnyStepOfAWriteLosesNoPhoto) {
    CameraAlbum album;
    album.accept("a", "user://a.png");
    CameraAlbum next = album;
    next.accept("b", "user://b.png");
    int kill = 1;
    // There is no fixed number of steps: each round kills one change later, until a save runs to
    // its end without meeting the kill. Steps added to the writer are covered without touching
    // this test.
    for (;; ++kill) {
        SCOPED_TRACE("killed at change " + std::to_string(kill));
        for (const char* f :
             {"camera_album.json", "camera_album.tmp.json", "camera_album.backup.json"})
            std::filesystem::remove(folder.user(f));
        // The first save creates the index, and the second finds one to turn into the backup.
        ASSERT_TRUE(album.save());
        ASSERT_TRUE(album.save());  // with a backup in place too
        bool reached = false;
        {
            // The block ends before the album is read again, so the load goes through the plain
            // file system, as after a restart.
            engine::FaultyFileSystem faulty(fs);
            faulty.kill_at(kill);
            engine::ScopedFileSystem use(faulty);
            engine::LogCapture silence;
            // The result is ignored because a killed program never sees it; only what is left on
            // disk counts.
            next.save();
            reached = faulty.killed();
        }
        CameraAlbum read;
        engine::LogCapture log;
        read.load();
        const bool old_album = read.order() == ids({"a"});
        EXPECT_TRUE(old_album || read.order() == ids({"b", "a"})) << read.order().size();
        // The write itself, once through, no longer reaches the kill.
        if (!reached) {
            // A save that was not killed must have stored the new photo, so the old album is no
            // longer an acceptable answer.
            EXPECT_FALSE(old_album);
            break;
        }
        // The next photo's index still holds every earlier one.
        read.accept("c", "user://c.png");
        // Saving on top of whatever the kill left behind must work too, with two or three photos
        // according to which album survived.
        ASSERT_TRUE(read.save());
        CameraAlbum after;
        after.load();
        EXPECT_EQ(after.order().size(), read.order().size());
    }
    // Guards against a loop that ends too soon and proves little: a final value of 5 means that
    // kills 1 to 4 were all reached.
    EXPECT_GT(kill, 4) << "the write has several steps to be killed at";
}

// "p" and a number, appended (GCC 12 warns about a literal joined to a temporary string).
std::string photo_id(size_t i) {
    std::string id("p");
    return id.append(std::to_string(i));
}

// An index of photos p0, p1, ... listed in that order.
std::string long_index(size_t n, int version) {
    std::string photos, order;
    for (size_t i = 0; i < n; ++i) {
        const std::string id = photo_id(i);
        photos.append(i ? ",\"" : "\"")
            .append(id)
            .append("\":\"user://")
            .append(id)
            .append(".png\"");
        order.append(i ? ",\"" : "\"").append(id).append("\"");
    }
    std::string text("{\"version\":");
    text.append(std::to_string(version)).append(",\"photos\":{").append(photos);
    return text.append("},\"order\":[").append(order).append("]}");
}

TEST_F(AlbumIndex, AnIndexHoldsAtMostTheNewestPhotos) {
    // Five entries too many: p0 to p9999 stay, and p10000 to p10004 are dropped from the old end.
    put("camera_album.json", long_index(CameraAlbum::MAX_PHOTOS + 5, 3));
    engine::LogCapture log;
    CameraAlbum album;
    ASSERT_TRUE(album.load());
    ASSERT_EQ(album.size(), CameraAlbum::MAX_PHOTOS);
    EXPECT_EQ(album.order().front(), "p0");
    EXPECT_EQ(album.order().back(), photo_id(CameraAlbum::MAX_PHOTOS - 1));
    EXPECT_FALSE(album.has(photo_id(CameraAlbum::MAX_PHOTOS)));
    // The count in this message is MAX_PHOTOS + 5 written out, so a change of the cap needs a
    // change here.
    EXPECT_TRUE(
        log.contains(engine::LogLevel::Warning, "CameraGame: album photo de 10005 entrees"));
    // A new photo pushes the oldest out.
    ASSERT_TRUE(album.accept("new", "user://new.png"));
    EXPECT_EQ(album.size(), CameraAlbum::MAX_PHOTOS);
    EXPECT_EQ(album.order().front(), "new");
    // The path has to go together with the id, or the stored paths would keep growing past the
    // cap.
    EXPECT_FALSE(album.has(photo_id(CameraAlbum::MAX_PHOTOS - 1)));
    EXPECT_EQ(album.path_of(photo_id(CameraAlbum::MAX_PHOTOS - 1)), "");
}

// An older index lists the oldest first: its newest are kept all the same, and only the paths
// of the ids kept are checked (each check asks the file system), whatever the version.
TEST_F(AlbumIndex, AHugeIndexOfAnyVersionChecksOnlyThePathsItKeeps) {
    struct CountingFileSystem : engine::PosixFileSystem {
        using engine::PosixFileSystem::PosixFileSystem;
        // Mutable because resolve is const. Only paths ending in .png are counted, which leaves
        // out the index's own JSON files.
        mutable size_t photo_resolves = 0;
        std::string resolve(std::string_view path) const override {
            photo_resolves += path.ends_with(".png");
            return engine::PosixFileSystem::resolve(path);
        }
    };
    const size_t n = 2 * CameraAlbum::MAX_PHOTOS;
    for (int version : {2, 3}) {
        SCOPED_TRACE(version);
        put("camera_album.json", long_index(n, version));
        // Built anew for each version, so the count starts from zero.
        CountingFileSystem counting{
            engine::FileRoots{PELKO_RES_BUILD_DIR, folder.root() + "/user"}};
        engine::ScopedFileSystem scope{counting};
        CameraAlbum album;
        ASSERT_TRUE(album.load());
        ASSERT_EQ(album.size(), CameraAlbum::MAX_PHOTOS);
        // With 20000 entries, version 3 keeps p0 to p9999 and version 2 keeps p19999 down to
        // p10000.
        const size_t newest = version >= 3 ? 0 : n - 1;
        const size_t oldest_kept =
            version >= 3 ? CameraAlbum::MAX_PHOTOS - 1 : n - CameraAlbum::MAX_PHOTOS;
        EXPECT_EQ(album.order().front(), photo_id(newest));
        EXPECT_EQ(album.order().back(), photo_id(oldest_kept));
        // Ten spare calls leave room for small changes, while checking all 20000 paths would go
        // far over the limit.
        EXPECT_LE(counting.photo_resolves, CameraAlbum::MAX_PHOTOS + 10);
    }
}

TEST_F(AlbumIndex, TheSafePathRule) {
    // The absolute cases need the folder's real path, since the temporary folder may itself lie
    // behind a symbolic link.
    const std::string user = std::filesystem::weakly_canonical(folder.root() + "/user").string();
    std::filesystem::create_directories(folder.root() + "/outside");
    std::filesystem::create_symlink(folder.root() + "/outside", folder.user("link"));
    // The link's target is a real picture, so escape.png can only be refused for where it leads
    // and not for a missing file.
    folder.put(folder.root() + "/outside/a.png", "picture");
    std::filesystem::create_symlink(folder.root() + "/outside/a.png", folder.user("escape.png"));
    struct Case {
        std::string path;
        bool safe;
    };
    // None of the accepted files exists, so the rule judges the path alone and a photo not yet
    // written can pass. The extension may be in either case, and spaces around the path are
    // ignored.
    const Case cases[] = {
        {"user://photos/a.png", true},
        {"user://photos/A.PNG", true},
        {user + "/b.jpeg", true},
        {"  user://c.jpg  ", true},
        {"user://a.gif", false},
        {"user://photos/noext", false},
        {"user://../a.png", false},
        {"user://photos/../../a.png", false},
        {folder.root() + "/outside/a.png", false},
        {"user://photos\\..\\..\\a.png", false},
        {"user://link/a.png", false},  // a symbolic link that leads out of the folder
        {"user://escape.png", false},  // a picture that is such a link itself
        {"photos/a.png", false},       // relative, not in the folder's notation
        {"res://a.png", false},
        {"   ", false},
        {user + "x/a.png", false},  // a sibling folder that only begins with the same name
    };
    for (const Case& c : cases)
        EXPECT_EQ(CameraAlbum::is_safe_photo_path(c.path), c.safe) << c.path;
}

TEST_F(AlbumIndex, IdsAndDisplaySizes) {
    CameraAlbum album;
    // The seconds are cut and not rounded, and the second number keeps its last six digits:
    // 12345678 gives 345678.
    EXPECT_EQ(album.new_photo_id(1700000000.9, 12345678), "photo_1700000000_345678");
    album.accept("photo_5_7", "user://a.png");
    album.accept("photo_5_7_2", "user://b.png");
    // 5.5 gives 5 and 1000007 gives 7, without leading zeros. photo_5_7 and photo_5_7_2 are both
    // taken, so the suffix moves on to 3.
    EXPECT_EQ(album.new_photo_id(5.5, 1000007), "photo_5_7_3");
    // Positions are the album's: a photo whose id begins with another is a different photo.
    album.accept("photo_1", "user://c.png");
    album.accept("photo_10", "user://d.png");
    // Positions count from 1 at the newest: photo_10 was accepted last, with photo_1 just before
    // it.
    EXPECT_EQ(album.position_of("photo_1"), 2);
    EXPECT_EQ(album.position_of("photo_10"), 1);

    struct Size {
        int w, h, rw, rh;
    };
    // The longer side is brought down to 512 and the other follows: 750 * 512 / 1000 = 384.
    // Smaller pictures are not enlarged. For 2000x1 the height would be 0.256, so it is held at 1
    // to keep the picture from vanishing.
    for (const Size& s : {Size{1000, 750, 512, 384}, Size{300, 200, 300, 200},
                          Size{2000, 1, 512, 1}, Size{1, 4000, 1, 512}}) {
        const auto d = CameraAlbum::display_size(s.w, s.h);
        EXPECT_EQ(d.width, s.rw) << s.w << "x" << s.h;
        EXPECT_EQ(d.height, s.rh) << s.w << "x" << s.h;
    }
}

}  // namespace
}  // namespace pelko_test
