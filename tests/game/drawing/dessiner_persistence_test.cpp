// Where colourings are kept: file names, the confinement of stored paths, torn and failed
// writes, the pending save of one template, the adoption of older files and the new game.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/io/faulty_file_system.h"
#include "engine/io/file_system.h"
#include "tests/game/drawing/dessiner_fixture.h"

namespace pelko_test {
namespace {

namespace files = pelko::coloring_files;

// Checks that colourings survive failed writes, damaged files, odd records and changes of screen,
// and that a new game removes them. The first tests call the file helpers directly; the later ones
// open the screen, stroke the canvas, let frames pass and compare files with records. A save
// follows a stroke after a short wait: it has not come after 0.1 s and is done after 0.5 s.
// Removing the current scene and opening it again gives a fresh screen that depends on what was
// stored. This macro returns from the test body when the pictures are not built.
#define REQUIRE_CONTENT() ASSERT_TRUE(coloring_content_built()) << "contenu non construit"

TEST(ColoringFiles, KeysHashesAndNames) {
    const std::pair<const char*, const char*> keys[] = {
        {"animaux:chat", "animaux_chat"},
        {" :Chat ", "chat"},
        {"poisson--clown!", "poisson_clown"},
        {"habits:écharpe bleue", "habits_echarpe_bleue"},
        {"objets:cœur", "objets_coeur"},
        {"Àéîõü çñ æ", "aeiou_cn_ae"},
        {"-- !! --", ""},
    };
    // Normalising lowers case, folds accents and ligatures, turns a run of other characters into
    // one underscore and leaves none at the ends. So "poisson--clown!" gives one underscore and no
    // trailing one, and a key of punctuation alone becomes empty.
    for (const auto& [in, out] : keys) EXPECT_EQ(files::normalize_key(in), out) << in;
    // Pinned: files written by one build must be found by every later one.
    EXPECT_EQ(files::path_hash("assets/coloriages/vache.png"), 1958560452u);
    // Spaces around the path are dropped before hashing, so both spellings lead to the same file.
    EXPECT_EQ(files::path_hash("  assets/coloriages/vache.png "), 1958560452u);
    // This value and the next are the standard 32-bit FNV-1a results for no input and for the
    // single byte "a". They pin the algorithm itself, apart from any template path.
    EXPECT_EQ(files::path_hash(""), 2166136261u);
    EXPECT_EQ(files::path_hash("a"), 3826002220u);
    EXPECT_EQ(files::file_name("animaux:vache", "assets/coloriages/vache.png"),
              "animaux_vache_1958560452.png");
    // A key that normalises to nothing is replaced by the template's own file name, normalised the
    // same way: "Vache Rose" becomes vache_rose. The hash still comes from the path as given, with
    // its capitals and space.
    EXPECT_EQ(files::file_name("--", "assets/coloriages/Vache Rose.png"),
              "vache_rose_" + std::to_string(files::path_hash("assets/coloriages/Vache Rose.png")) +
                  ".png");
    EXPECT_EQ(files::drawing_path("a", "t.png").substr(0, 23), "user://pelko_drawings/a");
    EXPECT_EQ(files::thumbnail_path("a", "t.png").substr(0, 33),
              "user://pelko_drawing_thumbnails/a");
}

TEST(ColoringFiles, OnlyFilesDirectlyInsideTheFolderAreAccepted) {
    const std::pair<const char*, bool> cases[] = {
        {"user://pelko_drawings/a_1.png", true},
        {"user://pelko_drawings/../pelko.json", false},
        {"user://pelko_drawings/sub/a.png", false},
        {"user://pelko_drawings/", false},
        {"/etc/passwd", false},
        {"user://pelko_drawing_thumbnails/a_1.png", false},
        {"res://assets/coloriages/vache.png", false},
    };
    for (const auto& [path, ok] : cases)
        EXPECT_EQ(files::is_inside(path, files::DRAWING_DIR), ok) << path;
}

TEST_F(DessinerFixture, ANewGameRemovesTheColouringFilesOfBothFolders) {
    engine::FileSystem& fs = engine::files();
    fs.make_dirs(files::DRAWING_DIR);
    fs.make_dirs(files::THUMBNAIL_DIR);
    for (const std::string& p : {std::string(files::DRAWING_DIR) + "/a_1.png",
                                 std::string(files::THUMBNAIL_DIR) + "/a_1.png",
                                 std::string(files::DRAWING_DIR) + "/notes.txt"}) {
        auto w = fs.open_write(p);
        ASSERT_TRUE(w && w->write("x") && w->close());
    }
    // The count covers both folders, one picture in each. The text file is neither counted nor
    // removed.
    EXPECT_EQ(files::remove_all_colourings(), 2);
    EXPECT_FALSE(fs.exists(std::string(files::DRAWING_DIR) + "/a_1.png"));
    EXPECT_FALSE(fs.exists(std::string(files::THUMBNAIL_DIR) + "/a_1.png"));
    EXPECT_TRUE(fs.exists(std::string(files::DRAWING_DIR) + "/notes.txt"));
}

TEST_F(DessinerFixture, AtStartOnlyTheLeftoversOfInterruptedWritesGo) {
    engine::FileSystem& fs = engine::files();
    const std::string drawings = files::DRAWING_DIR, thumbs = files::THUMBNAIL_DIR;
    // The second name ends in ".PNG.tmp", so the match on the extension must ignore case.
    const std::vector<std::string> stray = {drawings + "/a_1.png.tmp", thumbs + "/a_1.PNG.tmp"};
    // The save store reads its own recovery files at start; other names are not ours to take.
    const std::vector<std::string> kept = {
        drawings + "/a_1.png",         thumbs + "/a_1.png",
        drawings + "/notes.tmp",       drawings + "/a.tmp.png",
        "user://savegame.tmp.json",    "user://savegame.backup.pending.json",
        "user://savegame.backup.json", "user://other.png.tmp"};
    for (const std::string& p : stray)
        ASSERT_TRUE(fs.open_write(p)) << p;  // 0 bytes, as a full disk leaves them
    for (const std::string& p : kept) {
        auto w = fs.open_write(p);
        ASSERT_TRUE(w && w->write("{}") && w->close()) << p;
    }
    // The capture has to exist before the call whose message it is asked for.
    engine::LogCapture log;
    EXPECT_EQ(files::remove_interrupted_writes(), 2);
    for (const std::string& p : stray) EXPECT_FALSE(fs.exists(p)) << p;
    for (const std::string& p : kept) EXPECT_TRUE(fs.exists(p)) << p;
    EXPECT_TRUE(log.contains("Dessiner: fichiers temporaires d'ecritures interrompues retires: 2"));
    // A second run finds nothing left, so the cleanup can be repeated at each start.
    EXPECT_EQ(files::remove_interrupted_writes(), 0);
}

// The choice is held by value, as the catalogue described it before any stroke. It stays usable
// after the screen is gone and serves as the blank state to compare with later.
struct SavedChoice {
    pelko::ColoringChoice choice;
    std::string layer, thumb;
};

/// Opens the screen, closes the chooser and names the files of the template on the canvas.
SavedChoice open_and_name(DessinerFixture& f) {
    // Without a screen the names stay empty, and the callers' later file checks fail.
    pelko::Dessiner* d = f.open_drawing();
    SavedChoice s;
    if (!d) return s;
    f.tap("CloseButton");
    s.choice = d->catalog().choice_for_path(d->selected_coloring_path());
    // The names are computed from the choice, not read from a record, so they are known before
    // anything has been saved.
    s.layer = files::drawing_path(s.choice.choice_id, s.choice.path);
    s.thumb = files::thumbnail_path(s.choice.choice_id, s.choice.path);
    return s;
}

// A missing file and an empty one both give an empty string. Tests that compare contents therefore
// first assert that the earlier bytes were not empty.
std::string bytes_of(const std::string& path) {
    auto b = engine::files().read_bytes(path);
    return b ? std::string(b->begin(), b->end()) : std::string();
}

TEST_F(DessinerFixture, ATornLayerWriteKeepsTheOldFileAndNeverImportsTheThumbnail) {
    REQUIRE_CONTENT();
    add_services();
    const SavedChoice s = open_and_name(*this);
    stroke();
    step(0.5);
    const std::string good = bytes_of(s.layer);
    ASSERT_FALSE(good.empty());

    // The wrapper is declared before the scope that installs it. Locals are destroyed in reverse
    // order, so the engine stops using the wrapper before it goes away.
    engine::FaultyFileSystem faulty(fs);
    engine::ScopedFileSystem use_faulty(faulty);
    // The trailing slash and the "s" matter: "pelko_drawings/" does not occur in
    // "pelko_drawing_thumbnails/", so thumbnails can still be written.
    faulty.fail({engine::FileOp::Write, 0, "pelko_drawings/"});
    engine::LogCapture log;
    stroke(40);
    step(0.5);
    EXPECT_TRUE(log.contains("Dessiner: impossible de sauver le dessin Pelko: " + s.layer));
    // The whole previous layer must remain, byte for byte, not a shortened or mixed file.
    EXPECT_EQ(bytes_of(s.layer), good);
    const engine::Dictionary record =
        pelko::SaveGame::get_coloring_drawings().get(s.choice.choice_id).dictionary();
    EXPECT_EQ(record.get("thumbnail_path").as_string(), s.thumb);

    // The next visit paints from the layer file, never from the 256 px thumbnail.
    faulty.clear_faults();
    // Taking the scene out of the tree makes open_drawing build a new screen, so the strokes
    // cannot come from the old canvas.
    gui.tree.get_root()->remove_child(gui.tree.get_current_scene());
    ASSERT_TRUE(open_drawing());
    EXPECT_TRUE(area()->has_player_drawing());
}

TEST_F(DessinerFixture, AFailedThumbnailWriteWritesNoRecordAndIsRetriedAtTheNextFlush) {
    REQUIRE_CONTENT();
    add_services();
    const SavedChoice s = open_and_name(*this);
    {
        // The inner block limits the fault to the first save. After it, the engine writes to the
        // fixture's own file system again.
        engine::FaultyFileSystem faulty(fs);
        engine::ScopedFileSystem use_faulty(faulty);
        faulty.fail({engine::FileOp::Write, 0, "pelko_drawing_thumbnails/"});
        stroke();
        step(0.5);
        EXPECT_FALSE(user_file(s.thumb));
        // A record is written only once its thumbnail exists. Until then the change stays pending,
        // which is what lets the next flush try again.
        EXPECT_FALSE(pelko::SaveGame::get_coloring_drawings().has(s.choice.choice_id));
        EXPECT_TRUE(screen()->save_pending());
    }
    tap("BackButton");  // a flush point
    EXPECT_TRUE(user_file(s.thumb));
    EXPECT_TRUE(pelko::SaveGame::get_coloring_drawings().has(s.choice.choice_id));
}

TEST_F(DessinerFixture, APathOutsideTheTwoFoldersInTheSaveIsNotFollowed) {
    REQUIRE_CONTENT();
    add_services();
    SavedChoice s = open_and_name(*this);
    stroke();
    step(0.5);
    // Move the good layer away and point the record at it, as a hand-edited save would.
    const std::string elsewhere = "user://elsewhere.png";
    // The moved layer is still a good picture. Only its place is wrong, so a blank canvas below
    // proves that the path was refused, not that loading failed.
    ASSERT_TRUE(fs.rename(s.layer, elsewhere));
    engine::Dictionary record =
        pelko::SaveGame::get_coloring_drawings().get(s.choice.choice_id).dictionary();
    record.set("drawing_path", elsewhere);
    // The edited record has to be stored again, since the next screen reads it from the save.
    ASSERT_TRUE(pelko::SaveGame::record_coloring_drawing(record));
    gui.tree.get_root()->remove_child(gui.tree.get_current_scene());
    ASSERT_TRUE(open_drawing());
    EXPECT_FALSE(area()->has_player_drawing());
}

TEST_F(DessinerFixture, AWaitingChangeIsNeverAppliedToAnotherTemplate) {
    REQUIRE_CONTENT();
    add_services();
    pelko::Dessiner* d = nullptr;
    const SavedChoice a = open_and_name(*this);
    d = screen();
    // The test needs a second card, and the index 1 below is valid only with two visible entries.
    ASSERT_GE(d->catalog().visible().size(), 2u);
    const pelko::ColoringChoice b = d->catalog().visible()[1];
    const std::string b_thumb = files::thumbnail_path(b.choice_id, b.path);
    // B has a record and a thumbnail but no layer file: it opens blank.
    fs.make_dirs(files::THUMBNAIL_DIR);
    {
        auto w = fs.open_write(b_thumb);
        ASSERT_TRUE(w && w->write("png") && w->close());
    }
    ASSERT_TRUE(
        pelko::SaveGame::record_coloring_drawing(engine::Dictionary{{"choice_id", b.choice_id},
                                                                    {"template_path", b.path},
                                                                    {"thumbnail_path", b_thumb},
                                                                    {"drawing_path", b_thumb}}));
    engine::FaultyFileSystem faulty(fs);
    engine::ScopedFileSystem use_faulty(faulty);
    // The fault names A's thumbnail file alone, so A's save stays pending while B's files can be
    // written normally.
    faulty.fail(
        {engine::FileOp::Write, 0,
         "pelko_drawing_thumbnails/" + files::file_name(a.choice.choice_id, a.choice.path)});
    stroke();
    step(0.5);
    ASSERT_TRUE(d->save_pending());
    tap("ChooseAnimalButton");
    // Card_1 is the slot of visible()[1], so this tap opens B while A's change is still waiting.
    tap("Card_1");
    gui.frame();
    EXPECT_EQ(d->selected_coloring_path(), b.path);
    step(1.0);
    tap("BackButton");  // a flush: A's waiting change must not be taken for blank B's
    // B's canvas is blank. If A's waiting change were saved under B's name, B would count as an
    // emptied drawing and could lose its thumbnail and record; both must still be there.
    EXPECT_TRUE(user_file(b_thumb));
    EXPECT_TRUE(pelko::SaveGame::get_coloring_drawings().has(b.choice_id));
}

TEST_F(DessinerFixture, ChoosingTheSameCardAgainKeepsTheLastStrokes) {
    REQUIRE_CONTENT();
    add_services();
    const SavedChoice s = open_and_name(*this);
    stroke();
    // A tenth of a second is six frames, too short for the delayed save, as the next check
    // confirms.
    step(0.1);
    EXPECT_FALSE(user_file(s.layer));
    tap("ChooseAnimalButton");
    tap("Card_0");
    gui.frame();
    // The file appears one frame after the tap, so choosing a card saved the stroke without the
    // usual wait. The canvas must then still show it, though the template was chosen anew.
    EXPECT_TRUE(user_file(s.layer));
    EXPECT_TRUE(area()->has_player_drawing());
}

TEST_F(DessinerFixture, OlderFilesAreAdoptedOnceAndAGoneThumbnailDropsItsRecord) {
    REQUIRE_CONTENT();
    add_services();
    // The first visit only learns the names; nothing is stored yet.
    SavedChoice first = open_and_name(*this);
    pelko::Dessiner* d = screen();
    const pelko::ColoringChoice second = d->catalog().visible()[1];
    gui.tree.get_root()->remove_child(gui.tree.get_current_scene());
    // The visit has already cleared the flag, although there was nothing to adopt. That is why the
    // test has to set it back by hand.
    EXPECT_FALSE(pelko::SaveGame::is_coloring_legacy_migration_pending());

    // Files left by an older build: adopted only while the flag is pending.
    const engine::Image png = engine::Image::create(8, 8, engine::Color(1, 0, 0, 1));
    fs.make_dirs(files::THUMBNAIL_DIR);
    ASSERT_TRUE(engine::save_png(png, first.thumb));
    ASSERT_TRUE(engine::save_png(png, files::thumbnail_path(second.choice_id, second.path)));
    // The whole save is loaded, one flag is changed and the whole is stored again, so the other
    // entries keep their values.
    engine::Dictionary data = pelko::SaveGame::load_or_default();
    data["coloring_collection"].dictionary_mut().set("legacy_user_files_migrated", false);
    ASSERT_TRUE(pelko::SaveGame::save_data(data));
    ASSERT_TRUE(open_drawing());
    const engine::Dictionary records = pelko::SaveGame::get_coloring_drawings();
    // No record was written for this file, only a thumbnail under its computed name. Adoption
    // finds it by that name, and the flag is cleared in the same opening so that it happens once.
    EXPECT_TRUE(records.has(second.choice_id));
    EXPECT_EQ(records.get(second.choice_id).dictionary().get("thumbnail_path").as_string(),
              files::thumbnail_path(second.choice_id, second.path));
    EXPECT_FALSE(pelko::SaveGame::is_coloring_legacy_migration_pending());
    gui.tree.get_root()->remove_child(gui.tree.get_current_scene());

    // The thumbnail removed outside the game: its record goes at the next build.
    ASSERT_TRUE(fs.remove(files::thumbnail_path(second.choice_id, second.path)));
    // The flag is no longer pending here, so dropping a record with no thumbnail is part of an
    // ordinary opening and not of the adoption.
    ASSERT_TRUE(open_drawing());
    EXPECT_FALSE(pelko::SaveGame::get_coloring_drawings().has(second.choice_id));
}

TEST_F(DessinerFixture, TheSettingsPanelsNewGameForgetsEveryColouring) {
    REQUIRE_CONTENT();
    add_services();
    const SavedChoice s = open_and_name(*this);
    stroke();
    step(0.5);
    // Files and record must exist first, or their absence after the reset would prove nothing.
    ASSERT_TRUE(user_file(s.layer));
    ASSERT_TRUE(user_file(s.thumb));
    ASSERT_TRUE(pelko::SaveGame::get_coloring_drawings().has(s.choice.choice_id));

    ASSERT_TRUE(open_home());
    tap("BtnSetup");
    tap("NewSaveButton");
    // The confirmation is held for 1.1 s rather than tapped.
    hold("ConfirmNewSaveButton", 1.1);
    ASSERT_EQ(text_of("SaveStatusLabel"), "Sauvegarde remise à zéro.");
    EXPECT_FALSE(user_file(s.layer));
    EXPECT_FALSE(user_file(s.thumb));
    EXPECT_FALSE(pelko::SaveGame::get_coloring_drawings().has(s.choice.choice_id));

    // The template opens blank and its card shows the blank template again.
    ASSERT_TRUE(open_drawing());
    EXPECT_EQ(screen()->selected_coloring_path(), s.choice.path);
    EXPECT_FALSE(area()->has_player_drawing());
    const pelko::ColoringChoice now = screen()->catalog().choice_for_path(s.choice.path);
    // The neutral preview comes from the choice copied before the stroke, so the card is compared
    // with its look before any colouring.
    EXPECT_EQ(now.thumbnail_preview_path, s.choice.neutral_thumbnail_preview_path);
    EXPECT_EQ(now.user_drawing_path, "");
}

TEST_F(DessinerFixture, ADamagedThumbnailShowsTheBlankTemplateUntilItIsWrittenAgain) {
    REQUIRE_CONTENT();
    add_services();
    const SavedChoice s = open_and_name(*this);
    stroke();
    step(0.5);
    ASSERT_TRUE(user_file(s.thumb));
    // What a power cut may leave of a thumbnail written without a sync.
    {
        auto w = fs.open_write(s.thumb);
        // The bytes start like a PNG and then break off, so the file exists but cannot be decoded.
        // Checking for existence alone would not notice the damage.
        ASSERT_TRUE(w && w->write("\x89PNG torn") && w->close());
    }
    gui.tree.get_root()->remove_child(gui.tree.get_current_scene());
    // Clearing the cache keeps a picture loaded earlier from standing in for the damaged file.
    pelko::PelkoTextureCache::clear();
    ASSERT_TRUE(open_drawing());
    // The layer is a separate file, so a bad thumbnail costs the card its picture but not the
    // child's drawing.
    EXPECT_TRUE(area()->has_player_drawing());
    auto* icon = dynamic_cast<engine::TextureRect*>(node("Card_0")->get_node("Icon"));
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->get_texture());
    tap("CloseButton");
    stroke(30);
    step(0.5);
    // A non-empty image means that the next save replaced the damaged file with one that decodes.
    EXPECT_FALSE(engine::load_image(s.thumb).is_empty());
}

TEST_F(DessinerFixture, TheLayerIsSyncedBeforeItReplacesTheOldOneTheThumbnailIsNot) {
    REQUIRE_CONTENT();
    add_services();
    const SavedChoice s = open_and_name(*this);
    stroke();
    step(0.5);
    const std::string layer = bytes_of(s.layer), thumb = bytes_of(s.thumb);
    ASSERT_FALSE(layer.empty());
    engine::FaultyFileSystem faulty(fs);
    engine::ScopedFileSystem use_faulty(faulty);
    // This fault is a detector: it would trip if a thumbnail were ever synced. Zero failures,
    // together with changed bytes in both files, show that the thumbnail was written without a
    // sync.
    faulty.fail({engine::FileOp::Sync, 0, "pelko_drawing_thumbnails/"});
    stroke(30);
    step(0.5);
    EXPECT_EQ(faulty.failures(), 0);
    EXPECT_NE(bytes_of(s.thumb), thumb);
    EXPECT_NE(bytes_of(s.layer), layer);

    // The baseline is taken again because the stroke at 30 has just changed the layer.
    const std::string synced = bytes_of(s.layer);
    // Now the layer's own sync fails. The old bytes must remain, so the sync has to come before
    // the new file takes the old one's place.
    faulty.fail({engine::FileOp::Sync, 0, "pelko_drawings/"});
    engine::LogCapture log;
    stroke(60);
    step(0.5);
    EXPECT_TRUE(log.contains("Dessiner: impossible de sauver le dessin Pelko: " + s.layer));
    EXPECT_EQ(bytes_of(s.layer), synced);
}

TEST_F(DessinerFixture, PauseFocusLossAndCloseEachSaveAtOnce) {
    REQUIRE_CONTENT();
    add_services();
    const SavedChoice s = open_and_name(*this);
    const engine::Notification events[] = {engine::Notification::ApplicationPaused,
                                           engine::Notification::ApplicationFocusOut,
                                           engine::Notification::WmCloseRequest};
    double dy = 0;
    for (const engine::Notification what : events) {
        // The file from the previous round is removed, so that finding it later proves this event
        // wrote it. The first round has none, since opening the screen stores nothing.
        if (fs.exists(s.layer)) {
            ASSERT_TRUE(fs.remove(s.layer));
        }
        // The offset grows to 30, 60 and 90, so each round draws a new stroke.
        stroke(dy += 30);
        gui.frame();
        // The delayed save must not have run yet, or it could be mistaken for the one the
        // notification makes.
        ASSERT_FALSE(user_file(s.layer));
        gui.tree.propagate_notification(what);
        EXPECT_TRUE(user_file(s.layer)) << int(what);
        EXPECT_FALSE(screen()->save_pending());
    }
}

TEST_F(DessinerFixture, ARecordWhoseLayerIsTheThumbnailOpensBlank) {
    REQUIRE_CONTENT();
    add_services();
    const SavedChoice s = open_and_name(*this);
    stroke();
    step(0.5);
    // As an older build wrote it when the layer could not be saved.
    ASSERT_TRUE(fs.remove(s.layer));
    engine::Dictionary record =
        pelko::SaveGame::get_coloring_drawings().get(s.choice.choice_id).dictionary();
    record.set("drawing_path", s.thumb);
    ASSERT_TRUE(pelko::SaveGame::record_coloring_drawing(record));
    gui.tree.get_root()->remove_child(gui.tree.get_current_scene());
    ASSERT_TRUE(open_drawing());
    // A thumbnail is a small preview and must not be loaded as paint, even when the record names
    // it as the drawing.
    EXPECT_FALSE(area()->has_player_drawing());
    EXPECT_TRUE(user_file(s.thumb));  // still the card's picture
}

// Pictures another screen sends: the picture book's kraken page (a chooser card too, so its
// record carries the card's id) and a template that no catalogue entry names (its record is
// keyed by its path). Each is kept and comes back when sent again.
TEST_F(DessinerFixture, ASentTemplateIsKeptAndComesBackWhenSentAgain) {
    REQUIRE_CONTENT();
    add_services();
    engine::FileSystem& files_now = engine::files();
    // A small line art page in the user folder stands for a template outside the catalogue.
    engine::Image page = engine::Image::create(96, 96, engine::Color(0, 0, 0, 0));
    // The two loops draw a closed black frame one pixel wide, from (8, 8) to (87, 87), on a
    // transparent page.
    for (int i = 8; i < 88; ++i)
        for (int j : {8, 87}) {
            page.set_pixel(i, j, engine::Color(0, 0, 0, 1));
            page.set_pixel(j, i, engine::Color(0, 0, 0, 1));
        }
    ASSERT_TRUE(engine::save_png(page, "user://page.png"));
    struct Case {
        const char* template_path;
        const char* record_key;
    };
    for (const Case& c : {Case{"assets/coloriages/kraken.png", "animaux:kraken"},
                          Case{"user://page.png", "user://page.png"}}) {
        // The trace adds the template's path to a failure message, which tells the two rounds
        // apart.
        SCOPED_TRACE(c.template_path);
        // The path must be set before the screen opens, because that is how the template is sent
        // to it.
        gui.tree.set_meta("coloring_image_path", std::string(c.template_path));
        pelko::Dessiner* d = open_drawing();
        ASSERT_TRUE(d);
        ASSERT_EQ(d->selected_coloring_path(), c.template_path);
        stroke();
        step(0.5);
        const engine::Dictionary records = pelko::SaveGame::get_coloring_drawings();
        ASSERT_TRUE(records.has(c.record_key));
        const engine::Dictionary record = records.get(c.record_key).dictionary();
        EXPECT_EQ(record.get("template_path").as_string(), c.template_path);
        // The layer's name is read from the record, not computed, so the folder check covers the
        // path that was really stored.
        const std::string layer = record.get("drawing_path").as_string();
        EXPECT_TRUE(files::is_inside(layer, files::DRAWING_DIR)) << layer;
        EXPECT_TRUE(files_now.exists(layer)) << layer;
        EXPECT_TRUE(files_now.exists(record.get("thumbnail_path").as_string()));
        gui.tree.get_root()->remove_child(gui.tree.get_current_scene());

        // The template is sent again for the second visit, so the canvas is restored for this same
        // path and not for a default choice.
        gui.tree.set_meta("coloring_image_path", std::string(c.template_path));
        ASSERT_TRUE(open_drawing());
        EXPECT_TRUE(area()->has_player_drawing());
        gui.tree.get_root()->remove_child(gui.tree.get_current_scene());
    }
}

}  // namespace
}  // namespace pelko_test
