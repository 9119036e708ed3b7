/*
 * Runs PosixFileSystem against temporary folders and checks how addresses map to its two roots,
 * what may be read or written, and what is logged on refusal. Resources are read only, while the
 * user folder can be written. The last two tests wrap that file system in FaultyFileSystem, which
 * counts calls and makes chosen ones fail, so that the error paths of saving code can be reached
 * at will. Code that takes no file system argument goes through files(), which ScopedFileSystem
 * swaps for a while.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/io/faulty_file_system.h"
#include "support/temp_folder.h"

using namespace engine;
using pelko_test::TempFolder;

TEST(FileSystem, AddressesResolveUnderTheirRoots) {
    // Resource root first, user root second.
    PosixFileSystem fs({"/r", "/u"});
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"res://data/x.json", "/r/data/x.json"},
        {"data/x.json", "/r/data/x.json"},
        {"user://savegame.json", "/u/savegame.json"},
        {"/abs/file", "/abs/file"},
        {"user://a/../b", "/u/a/../b"},
        {"user://../escape", ""},
        {"res://a/../../escape", ""},
        {"", ""},
    };
    // An address without a scheme counts as a resource. ".." is accepted as long as it stays under
    // the root: "a/../b" passes unchanged, while "a/../../escape" climbs one level too far and
    // gives an empty path.
    for (const auto& c : cases) EXPECT_EQ(fs.resolve(c.in), c.out) << c.in;
    EXPECT_TRUE(fs.is_resource_path("data/x.json"));
    EXPECT_TRUE(fs.is_resource_path("res://x"));
    EXPECT_FALSE(fs.is_resource_path("user://x"));
    EXPECT_FALSE(fs.is_resource_path("/tmp/x"));
}

TEST(FileSystem, WriteReadRenameRemoveRoundTrip) {
    TempFolder t;
    auto& fs = t.fs();
    // The user folder is made on the first write, parents included.
    auto w = fs.open_write("user://deep/er/a.txt");
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->write("hello "));
    // The explicit length keeps the zero byte, which a plain C string would end at. With "hello "
    // that makes 6 + 5 = 11 bytes, the size checked further down.
    EXPECT_TRUE(w->write(std::string("w\0rld", 5)));
    EXPECT_TRUE(w->flush());
    EXPECT_TRUE(w->sync());
    EXPECT_TRUE(w->good());
    EXPECT_TRUE(w->close());
    EXPECT_EQ(fs.read_text("user://deep/er/a.txt"), std::string("hello w\0rld", 11));
    EXPECT_EQ(fs.read_prefix("user://deep/er/a.txt", 4), "hell");
    // Asking for more than the file holds is no error; the whole content comes back.
    EXPECT_EQ(fs.read_prefix("user://deep/er/a.txt", 400)->size(), 11u);

    // Rename replaces an existing target.
    t.put(t.user("b.txt"), "old");
    EXPECT_TRUE(fs.rename("user://deep/er/a.txt", "user://b.txt"));
    EXPECT_FALSE(fs.exists("user://deep/er/a.txt"));
    // 11 bytes and not the 3 of "old" show that the target was replaced.
    EXPECT_EQ(TempFolder::get(t.user("b.txt")).size(), 11u);

    EXPECT_TRUE(fs.remove("user://b.txt"));
    EXPECT_TRUE(fs.remove("user://b.txt")) << "an absent file is no failure";
    EXPECT_FALSE(fs.read_text("user://b.txt"));
    EXPECT_FALSE(fs.read_text("user://deep")) << "a folder is not a file";
}

// A FIFO blocks open() until a writer comes and /dev/zero never ends: both must be refused
// at once, with a log line, and nothing is read.
TEST(FileSystem, ReadsRefuseAnythingButARegularFile) {
    TempFolder t;
    // The pipe sits under an ordinary save name, so the path alone gives no hint; the kind of file
    // has to be looked at.
    ASSERT_EQ(::mkfifo(t.user("savegame.json").c_str(), 0644), 0);
    LogCapture log;
    // All three ways of reading are tried, because any one that skipped the check would hang on
    // the pipe or read without end.
    for (const char* path : {"user://savegame.json", "/dev/zero"}) {
        EXPECT_FALSE(t.fs().read_text(path)) << path;
        EXPECT_FALSE(t.fs().read_prefix(path, 16)) << path;
        EXPECT_FALSE(t.fs().read_bytes(path)) << path;
    }
    EXPECT_TRUE(log.contains(LogLevel::Warning,
                             "FileSystem: pas un fichier ordinaire, ignore: user://savegame.json"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "pas un fichier ordinaire, ignore: /dev/zero"));
}

TEST(FileSystem, ResourceFolderIsReadOnly) {
    TempFolder t;
    // The file is planted with put(), as the file system under test refuses to write there.
    t.put(t.res("data/a.json"), "{}");
    LogCapture log;
    EXPECT_EQ(t.fs().read_text("data/a.json"), "{}");
    EXPECT_FALSE(t.fs().open_write("res://data/a.json"));
    EXPECT_FALSE(t.fs().open_write("data/b.json"));
    EXPECT_FALSE(t.fs().remove("data/a.json"));
    // The refused calls must leave the file in place, not just return false.
    EXPECT_TRUE(t.fs().exists("data/a.json"));
    EXPECT_TRUE(
        log.contains(LogLevel::Error, "FileSystem: dossier des ressources en lecture seule"));
}

TEST(FileSystem, ListDirTellsFoldersAndComposesNames) {
    TempFolder t;
    t.put(t.res("pics/b.png"), "x");
    t.put(t.res("pics/sub/c.png"), "x");
    t.put(t.res("pics/e\xcc\x81t\xc3\xa9.png"), "x");  // "été" with a decomposed first accent
    auto entries = t.fs().list_dir("pics");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "b.png");
    EXPECT_FALSE(entries[0].is_dir);
    EXPECT_EQ(entries[1].name, "sub");
    EXPECT_TRUE(entries[1].is_dir);
    // The plain "e" followed by a combining accent comes back as the single composed letter, so
    // names compare equal to those typed in code. The order depends on it too: composed, the name
    // starts with byte 0xc3 and follows "sub"; decomposed, it would start with "e" and come before
    // it.
    EXPECT_EQ(entries[2].name, "\xc3\xa9t\xc3\xa9.png");
    // A missing folder gives an empty list, just as an empty folder would; is_dir() can tell them
    // apart.
    EXPECT_TRUE(t.fs().list_dir("missing").empty());
    EXPECT_TRUE(t.fs().is_dir("pics/sub"));
    EXPECT_FALSE(t.fs().is_dir("pics/b.png"));
}

TEST(FileSystem, ScopedReplacementRestoresThePrevious) {
    FileSystem* before = &files();
    {
        TempFolder t;
        // Declared after the folder and so destroyed before it, which means files() never points
        // at a file system that is already gone.
        ScopedFileSystem scope(t.fs());
        EXPECT_EQ(&files(), &t.fs());
    }
    EXPECT_EQ(&files(), before);
}

TEST(FileSystem, EnvironmentChoosesTheRoots) {
    ::setenv("PELKO_USER_DIR", "/tmp/pelko-user-x", 1);
    ::setenv("PELKO_RES_DIR", "/tmp/pelko-res-x", 1);
    // The two dedicated variables name the folders outright. They are unset below so that the
    // fallbacks can show: first XDG_DATA_HOME with "/pelko" added, then HOME with
    // "/.local/share/pelko". Each step has to clear the variable before it, or the earlier answer
    // would hide the later one.
    FileRoots r = FileRoots::from_environment();
    EXPECT_EQ(r.user_dir, "/tmp/pelko-user-x");
    EXPECT_EQ(r.res_dir, "/tmp/pelko-res-x");
    ::unsetenv("PELKO_USER_DIR");
    ::unsetenv("PELKO_RES_DIR");
    ::setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(FileRoots::from_environment().user_dir, "/tmp/xdg/pelko");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/home/kid", 1);
    EXPECT_EQ(FileRoots::from_environment().user_dir, "/home/kid/.local/share/pelko");
    EXPECT_TRUE(ends_with(FileRoots::from_environment().res_dir, "/res"));
}

TEST(FaultyFileSystem, FailsTheChosenCallOnly) {
    TempFolder t;
    FaultyFileSystem fs(t.fs());
    // The number says which matching call fails, counted from 1, and the name limits the rule to
    // matching paths. 0, as in the read rule below, makes all matching calls fail.
    fs.fail({FileOp::Write, 2, "b.txt"});
    fs.fail({FileOp::Rename, 1, "c.txt"});
    fs.fail({FileOp::Read, 0, "r.txt"});

    auto write = [&](const char* path, std::string_view bytes) {
        auto w = fs.open_write(path);
        bool ok = w && w->write(bytes) && w->flush() && w->sync();
        // close() comes before the look at ok, so a writer is closed even when an earlier step
        // failed.
        return w && w->close() && ok;
    };
    EXPECT_TRUE(write("user://a.txt", "aaaa"));
    EXPECT_TRUE(write("user://b.txt", "bbbb"));   // first b.txt write passes
    EXPECT_FALSE(write("user://b.txt", "BBBB"));  // second fails, torn in half
    // A failing write still stores the first half of its bytes, like a disk that fills up midway:
    // "BBBB" leaves "BB".
    EXPECT_EQ(TempFolder::get(t.user("b.txt")), "BB");
    EXPECT_TRUE(write("user://b.txt", "bbbb"));  // nth=2 fires once

    // The rule names the target, and the source does not match it, so both ends of a rename are
    // compared. The failed call moves nothing, which is why the same rename works on the second
    // try.
    EXPECT_FALSE(fs.rename("user://a.txt", "user://c.txt"));
    EXPECT_TRUE(fs.rename("user://a.txt", "user://c.txt"));

    t.put(t.user("r.txt"), "x");
    EXPECT_FALSE(fs.read_text("user://r.txt"));
    EXPECT_FALSE(fs.read_text("user://r.txt"));
    EXPECT_TRUE(fs.read_text("user://c.txt"));
    // One write, one rename and two reads. The call count below includes the rename that failed.
    EXPECT_EQ(fs.failures(), 4);
    EXPECT_EQ(fs.calls(FileOp::Rename), 2);
}

TEST(FaultyFileSystem, WriterFaultsAreSticky) {
    TempFolder t;
    for (FileOp op : {FileOp::Open, FileOp::Flush, FileOp::Sync, FileOp::Close}) {
        // A new wrapper for each operation keeps the rules and counts of one round out of the
        // next.
        FaultyFileSystem fs(t.fs());
        fs.fail({op, 1, ""});
        auto w = fs.open_write("user://x.txt");
        if (op == FileOp::Open) {
            // A failed open gives no writer, so the remaining steps do not apply.
            EXPECT_FALSE(w);
            continue;
        }
        ASSERT_TRUE(w);
        // The results are ignored on purpose: a caller that checks only at the end must still
        // learn of the fault.
        w->write("abc");
        w->flush();
        w->sync();
        bool closed = w->close();
        // Whichever step failed, close() or good() has to report it.
        EXPECT_FALSE(closed && w->good()) << int(op);
    }
}
