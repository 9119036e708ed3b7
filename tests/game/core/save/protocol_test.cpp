// The save file protocol: verified write, recovery order, fault injection, migration.
#include "engine/io/faulty_file_system.h"
#include "save_fixture.h"

using namespace pelko;
using engine::FaultRule;
using engine::FaultyFileSystem;
using engine::FileOp;
using engine::LogLevel;

namespace {
// Saving and loading are run against a private folder in which files are planted, removed or made
// to fail at a chosen step. A saved state is recognised by its ble count, and an extra unknown key
// shows that the whole dictionary survived. A save writes and checks a temp file, puts the
// previous content in a pending file, renames temp to main, verifies main and then renames pending
// to backup. Loading uses a good main and otherwise tries pending, backup and temp in that order.
// Most tests build on the files left by the calls before, so their steps cannot be reordered.
Dictionary state(int n) {
    Dictionary d = SaveGame::default_data();
    d["inventory"].dictionary_mut().set("ble", n);
    d.set("extra", "kept");
    return d;
}
// The fallback of -1 keeps a missing count apart from the genuine 0 of state(0), so an empty load
// cannot pass for an old state.
int ble_of(const Dictionary& d) {
    return int(d.get("inventory").dictionary().get("ble").as_int(-1));
}
}  // namespace

using SaveProtocol = pelko_test::SaveTest;

TEST_F(SaveProtocol, NoFilesGivesDefaultsAndWritesNothing) {
    // load_data reports missing files with an empty dictionary, and load_or_default turns that
    // into defaults in memory. Neither may create a file.
    EXPECT_TRUE(SaveGame::load_data().empty());
    Dictionary d = SaveGame::load_or_default();
    EXPECT_EQ(d, SaveGame::default_data());
    EXPECT_EQ(d.get("version").as_int(), 1);
    EXPECT_FALSE(SaveGame::exists());
    EXPECT_FALSE(present("savegame.json"));
    EXPECT_FALSE(present("savegame.corrupt.json"));
    // A first start is a normal situation, so it must not leave warnings or errors in the log.
    EXPECT_EQ(log.count(LogLevel::Error) + log.count(LogLevel::Warning), 0u);
}

TEST_F(SaveProtocol, SaveKeepsThePreviousContentAsBackup) {
    // An empty dictionary is what load_data returns when it has nothing, so saving one is refused
    // before it can replace real content.
    EXPECT_FALSE(SaveGame::save_data({}));
    EXPECT_FALSE(present("savegame.json"));
    ASSERT_TRUE(SaveGame::save_data(state(1)));
    EXPECT_FALSE(present("savegame.backup.json")) << "no previous content, no backup";
    ASSERT_TRUE(SaveGame::save_data(state(2)));
    EXPECT_EQ(ble_of(parse_dict(bytes("savegame.json"))), 2);
    EXPECT_EQ(ble_of(parse_dict(bytes("savegame.backup.json"))), 1);
    EXPECT_FALSE(present("savegame.tmp.json"));
    EXPECT_FALSE(present("savegame.backup.pending.json"));
    // Compact, sorted JSON as the writer gives it.
    EXPECT_EQ(bytes("savegame.json"), engine::json_write(Variant(state(2))));
    EXPECT_TRUE(SaveGame::exists());
}

TEST_F(SaveProtocol, RecoveryOrderIsPendingBackupTemp) {
    // A null entry means no main file at all. "{}" parses correctly but counts as unusable, just
    // like an array, a bare string or cut-off text.
    const char* broken_mains[] = {nullptr, "{}", "[1,2]", "{\"a\":", "\"text\""};
    for (const char* main : broken_mains) {
        struct Step {
            const char* file;
            int ble;
        } order[] = {{"savegame.backup.pending.json", 7},
                     {"savegame.backup.json", 8},
                     {"savegame.tmp.json", 9}};
        // Each round plants the candidates from this position on, so the first one present must
        // win. With first = 1 there is no pending file, and 8 from the backup must be chosen over
        // 9 from the temp file.
        for (size_t first = 0; first < 3; ++first) {
            // The previous round restored a main file and may have left backups, any of which
            // would change which candidate is used here.
            for (const char* f : {"savegame.json", "savegame.backup.pending.json",
                                  "savegame.backup.json", "savegame.tmp.json"})
                ::remove(native(f).c_str());
            if (main) plant("savegame.json", main);
            for (size_t i = first; i < 3; ++i)
                plant(order[i].file, engine::json_write(Variant(state(order[i].ble))));
            // Without this, a warning from an earlier round could satisfy the check on the restore
            // message.
            log.clear();
            Dictionary got = SaveGame::load_data();
            EXPECT_EQ(ble_of(got), order[first].ble) << (main ? main : "absent") << " " << first;
            EXPECT_TRUE(log.contains(LogLevel::Warning,
                                     std::string("SaveGame.load_data: principal restaure depuis ") +
                                         "user://" + order[first].file));
            // Recovery also repairs the disk: the main file must hold the chosen content, not just
            // the returned dictionary.
            EXPECT_EQ(ble_of(parse_dict(bytes("savegame.json"))), order[first].ble);
            // A backup stays in place; a temp file is itself what becomes the main file.
            EXPECT_EQ(present(order[first].file), first < 2) << order[first].file;
        }
    }
}

TEST_F(SaveProtocol, UnreadableMainLoadsEmptyAndLogsInvalidJson) {
    // With no pending, backup or temp file to fall back on, the outcome is an empty dictionary and
    // an error, not a restore warning.
    plant("savegame.json", "not json");
    EXPECT_TRUE(SaveGame::load_data().empty());
    EXPECT_TRUE(
        log.contains(LogLevel::Error, "SaveGame.load_data: JSON invalide (pas un Dictionary)"));
}

TEST_F(SaveProtocol, UnrecoverableMainIsKeptBeforeDefaultsOverwriteIt) {
    const std::string damaged = "{\"inventory\":{\"ble\":40},\"player\":";
    plant("savegame.json", damaged);
    Dictionary d = SaveGame::load_or_default();
    EXPECT_EQ(d, SaveGame::default_data());
    // Kept byte for byte, because the damaged text can still show progress, here 40 ble, that the
    // defaults do not have.
    EXPECT_EQ(bytes("savegame.corrupt.json"), damaged);
    EXPECT_TRUE(log.contains(LogLevel::Warning,
                             "SaveGame.load_data: fichier illisible conserve dans "
                             "user://savegame.corrupt.json"));
    // The next start writes the defaults; the damaged bytes stay available.
    bool saved = false;
    // Used for its side effect: the file has no valid day yet, so asking for it stores a complete
    // save over the damaged main.
    SaveGame::get_world_day(&saved);
    ASSERT_TRUE(saved);
    EXPECT_EQ(bytes("savegame.corrupt.json"), damaged);
    EXPECT_TRUE(parsed("savegame.json").is_dictionary());
    // A newer damaged main replaces the older copy.
    plant("savegame.json", "garbage 2");
    ::remove(native("savegame.backup.json").c_str());
    // The backup is gone and the main is unreadable again, so this load goes down the
    // unrecoverable path a second time and replaces the kept copy.
    SaveGame::load_data();
    EXPECT_EQ(bytes("savegame.corrupt.json"), "garbage 2");
}

TEST_F(SaveProtocol, DamagedMainReplacedByABackupIsKeptToo) {
    // A truncated main holds newer progress than the backup that replaces it.
    const std::string damaged = "{\"inventory\":{\"ble\":41},\"world_day\":{\"day_in";
    plant("savegame.json", damaged);
    plant("savegame.backup.json", engine::json_write(Variant(state(5))));
    EXPECT_EQ(ble_of(SaveGame::load_data()), 5);
    // The backup holds 5 ble and the torn main 41. The restore overwrites the main, so the torn
    // bytes must be set aside first.
    EXPECT_EQ(bytes("savegame.corrupt.json"), damaged);
    EXPECT_EQ(ble_of(parse_dict(bytes("savegame.json"))), 5);
    EXPECT_TRUE(
        log.contains(LogLevel::Warning, "principal restaure depuis user://savegame.backup.json"));
    // A good main is never copied aside.
    ::remove(native("savegame.corrupt.json").c_str());
    // The main was repaired by the load before, so this one has no damage to preserve and must not
    // create the copy again.
    EXPECT_EQ(ble_of(SaveGame::load_data()), 5);
    EXPECT_FALSE(present("savegame.corrupt.json"));
}

TEST_F(SaveProtocol, RestoreThatCannotWriteStillAnswersTheRecoveredContent) {
    plant("savegame.backup.json", engine::json_write(Variant(state(5))));
    FaultyFileSystem faulty(files.fs());
    engine::ScopedFileSystem scope(faulty);
    // A count of 0 makes every matching open fail, not just one, so no attempt to write the
    // restored main through the temp file can succeed.
    faulty.fail({FileOp::Open, 0, "tmp.json"});
    // The player's data matters more than the repair: the recovered content is returned even
    // though it could not be written back.
    EXPECT_EQ(ble_of(SaveGame::load_data()), 5);
    EXPECT_TRUE(log.contains(LogLevel::Warning,
                             "SaveGame.load_data: restauration sur disque impossible, copie de "
                             "secours conservee."));
    EXPECT_FALSE(present("savegame.json"));
    // The rule stays active until it is cleared, and it would also stop the save below.
    faulty.clear_faults();
    // The next save has no usable previous content, so no backup step.
    ASSERT_TRUE(SaveGame::save_data(state(6)));
    // There is no main whose content could become the new backup. The old backup with 5 must stay,
    // not be replaced by nothing.
    EXPECT_EQ(ble_of(parse_dict(bytes("savegame.backup.json"))), 5);
    EXPECT_FALSE(present("savegame.backup.pending.json"));
}

// A failure at each step of save_data leaves files from which load_data gives the old or the
// new content in full, also when the main file is damaged afterwards.
TEST_F(SaveProtocol, FaultAtEveryStepLeavesOldOrNew) {
    struct Case {
        const char* step;
        // A rule names the operation, which matching call fails, and a part of the path. Renames
        // are matched by the file being moved: "tmp.json" hits the step that replaces the main
        // file, "pending" the one that produces the backup.
        FaultRule rule;
        // The result does not always tell which state is on disk. A failed verification read
        // returns false although the rename has already put 2 in the main file. A failed backup
        // rename returns true, because the new main is complete and the old content is still in
        // the pending file.
        bool result;
        int expect_ble;  // what the next load_data gives
    } cases[] = {
        {"temp open", {FileOp::Open, 1, "tmp.json"}, false, 1},
        {"temp write", {FileOp::Write, 1, "tmp.json"}, false, 1},
        {"temp flush", {FileOp::Flush, 1, "tmp.json"}, false, 1},
        {"temp fsync", {FileOp::Sync, 1, "tmp.json"}, false, 1},
        {"temp read-back", {FileOp::Read, 1, "tmp.json"}, false, 1},
        {"pending open", {FileOp::Open, 1, "pending"}, false, 1},
        {"pending write", {FileOp::Write, 1, "pending"}, false, 1},
        {"pending fsync", {FileOp::Sync, 1, "pending"}, false, 1},
        {"main rename", {FileOp::Rename, 1, "tmp.json"}, false, 1},
        {"verification read", {FileOp::Read, 2, "//savegame.json"}, false, 2},
        {"backup rename", {FileOp::Rename, 1, "pending"}, true, 2},
    };
    for (const auto& c : cases) {
        for (const char* f : {"savegame.json", "savegame.backup.pending.json",
                              "savegame.backup.json", "savegame.tmp.json"})
            ::remove(native(f).c_str());
        // Two saves are needed before the fault: they leave 1 in the main file and 0 in the
        // backup, so old, older and new content can be told apart.
        ASSERT_TRUE(SaveGame::save_data(state(0)));
        ASSERT_TRUE(SaveGame::save_data(state(1)));
        {
            // The inner block ends before load_data runs, so the load meets the leftover files
            // with a working file system.
            FaultyFileSystem faulty(files.fs());
            engine::ScopedFileSystem scope(faulty);
            faulty.fail(c.rule);
            EXPECT_EQ(SaveGame::save_data(state(2)), c.result) << c.step;
            // Guards the table itself. If a path part or call number no longer matched a step, a
            // row could pass without having tested any failure.
            EXPECT_EQ(faulty.failures(), 1) << c.step << ": the fault must have fired";
        }
        Dictionary next = SaveGame::load_data();
        EXPECT_EQ(ble_of(next), c.expect_ble) << c.step;
        EXPECT_EQ(next.get("extra").as_string(), "kept") << c.step;

        // The same files with the main file torn: recovery still gives one whole state.
        plant("savegame.json", "{\"inv");
        Dictionary recovered = SaveGame::load_data();
        int ble = ble_of(recovered);
        // Which copy answers depends on the step that failed, so each of the three whole states is
        // accepted. A result of -1 would mean that recovery found nothing.
        EXPECT_TRUE(ble == 0 || ble == 1 || ble == 2) << c.step << " gave " << ble;
        EXPECT_EQ(recovered.get("extra").as_string(), "kept") << c.step;
    }
    // The failed write said so in the log.
    EXPECT_TRUE(
        log.contains(LogLevel::Error, "SaveGame: ecriture incomplete user://savegame.tmp.json"));
    EXPECT_TRUE(
        log.contains(LogLevel::Error, "SaveGame: impossible d'ouvrir user://savegame.tmp.json"));
    // The log is not cleared between rows, so these messages may come from whichever row failed at
    // that step.
    EXPECT_TRUE(log.contains(LogLevel::Error, "SaveGame.save_data: remplacement impossible."));
    EXPECT_TRUE(
        log.contains(LogLevel::Error, "SaveGame.save_data: verification du principal impossible."));
    EXPECT_TRUE(log.contains(LogLevel::Warning,
                             "SaveGame.save_data: backup conserve dans le fichier pending."));
}

// The save trusts a main that holds exactly what it last wrote; any other content, even
// from a moment ago, is checked again before it may become the backup.
TEST_F(SaveProtocol, MainChangedBehindTheSaveIsCheckedAgain) {
    ASSERT_TRUE(SaveGame::save_data(state(1)));
    ASSERT_TRUE(SaveGame::save_data(state(2)));
    EXPECT_EQ(bytes("savegame.backup.json"), engine::json_write(Variant(state(1))));
    // Valid JSON, but with spaces the writer would not produce, so it cannot be mistaken for the
    // content last saved.
    plant("savegame.json", "{ \"inventory\": {\"ble\": 7}, \"extra\": \"kept\" }");
    ASSERT_TRUE(SaveGame::save_data(state(3)));
    // The backup is the parsed content written out again in compact form, not a copy of the
    // planted bytes.
    EXPECT_EQ(bytes("savegame.backup.json"),
              engine::json_write(Variant(parse_dict(R"({"inventory":{"ble":7},"extra":"kept"})"))));
    const std::string backup = bytes("savegame.backup.json");
    plant("savegame.json", "{\"inv");
    // The torn main is skipped as a backup source and the save still succeeds, so the backup keeps
    // the 7 from the step before.
    ASSERT_TRUE(SaveGame::save_data(state(4)));
    EXPECT_EQ(bytes("savegame.backup.json"), backup) << "a torn main never becomes the backup";
    EXPECT_FALSE(present("savegame.backup.pending.json"));
    EXPECT_EQ(ble_of(SaveGame::load_data()), 4);
}

TEST_F(SaveProtocol, BackupRenameFailureKeepsPendingUntilTheNextSave) {
    ASSERT_TRUE(SaveGame::save_data(state(1)));
    FaultyFileSystem faulty(files.fs());
    engine::ScopedFileSystem scope(faulty);
    // A count of 1 breaks only the first matching rename. The next save runs under the same rule
    // and must complete its backup step.
    faulty.fail({FileOp::Rename, 1, "pending"});
    ASSERT_TRUE(SaveGame::save_data(state(2)));
    EXPECT_EQ(ble_of(parse_dict(bytes("savegame.backup.pending.json"))), 1);
    ASSERT_TRUE(SaveGame::save_data(state(3)));
    EXPECT_FALSE(present("savegame.backup.pending.json"));
    // The backup goes straight to 2, the main content before the last save; the 1 that was waiting
    // in the pending file is superseded.
    EXPECT_EQ(ble_of(parse_dict(bytes("savegame.backup.json"))), 2);
}

TEST_F(SaveProtocol, DataIsSyncedBeforeEachRename) {
    ASSERT_TRUE(SaveGame::save_data(state(1)));
    // Created after the first save, so the counters cover only the second one, which has previous
    // content and therefore needs a pending file.
    FaultyFileSystem faulty(files.fs());
    engine::ScopedFileSystem scope(faulty);
    ASSERT_TRUE(SaveGame::save_data(state(2)));
    // Two files written (temp and pending), each synced; two renames.
    EXPECT_EQ(faulty.calls(FileOp::Open), 2);
    EXPECT_EQ(faulty.calls(FileOp::Sync), 2);
    EXPECT_EQ(faulty.calls(FileOp::Rename), 2);
}

TEST_F(SaveProtocol, MigrationWritesOnlyWhenItChangedSomething) {
    ASSERT_TRUE(SaveGame::save_data(state(1)));
    {
        FaultyFileSystem faulty(files.fs());
        engine::ScopedFileSystem scope(faulty);
        SaveGame::load_or_default();
        // Reading the file does not count as an Open, so 0 means that no file was opened for
        // writing.
        EXPECT_EQ(faulty.calls(FileOp::Open), 0) << "a clean file is not rewritten";
    }
    Dictionary old = state(1);
    old.set("encyclopedia_drawings", Dictionary{{"x", true}});
    // Dropping the version checks that migration does not invent one, while the obsolete section
    // gives it something to change and so a reason to write.
    old.erase("version");
    plant("savegame.json", engine::json_write(Variant(old)));
    Dictionary migrated = SaveGame::load_or_default();
    EXPECT_FALSE(migrated.has("encyclopedia_drawings"));
    EXPECT_FALSE(migrated.has("version")) << "a file without version keeps having none";
    Dictionary stored = parse_dict(bytes("savegame.json"));
    EXPECT_FALSE(stored.has("encyclopedia_drawings"));
    // The stats must be stored without a "_changed" key; finding one here would mean that working
    // data had leaked into the save.
    EXPECT_FALSE(stored.get("aquarium_stats").dictionary().has("_changed"));
    EXPECT_EQ(stored.get("extra").as_string(), "kept");
}

TEST_F(SaveProtocol, ResetLeavesOnlyTheMainFileWithDefaults) {
    ASSERT_TRUE(SaveGame::save_data(state(1)));
    ASSERT_TRUE(SaveGame::save_data(state(2)));
    // Leftovers have to go on reset, because recovery would prefer them to the defaults if the
    // main file were damaged later.
    plant("savegame.backup.pending.json", "{}");
    ASSERT_TRUE(SaveGame::reset_data());
    EXPECT_TRUE(present("savegame.json"));
    EXPECT_FALSE(present("savegame.backup.json"));
    EXPECT_FALSE(present("savegame.backup.pending.json"));
    EXPECT_FALSE(present("savegame.tmp.json"));
    EXPECT_EQ(parse_dict(bytes("savegame.json")), SaveGame::default_data());
    // A save made from defaults has no older drawings to bring over, so its migration counts as
    // done. A save without this flag is treated as pending.
    EXPECT_TRUE(SaveGame::load_or_default()
                    .get("coloring_collection")
                    .dictionary()
                    .get("legacy_user_files_migrated")
                    .as_bool());

    FaultyFileSystem faulty(files.fs());
    engine::ScopedFileSystem scope(faulty);
    // The reset left only a main file, so this save is what creates the backup that the failing
    // reset must spare.
    ASSERT_TRUE(SaveGame::save_data(state(3)));
    // Set after the save, so the first matching rename is the one made by the reset and not the
    // one just completed.
    faulty.fail({FileOp::Rename, 1, "tmp.json"});
    EXPECT_FALSE(SaveGame::reset_data());
    EXPECT_TRUE(present("savegame.backup.json")) << "a failed reset deletes nothing";
}
