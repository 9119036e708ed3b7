// The text service against real files in a private resource and user folder.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/faulty_file_system.h"
#include "engine/platform/os.h"
#include "engine/scene/scene_tree.h"
#include "game/core/loc_text.h"
#include "game/core/pelko_localization.h"
#include "game/core/pelko_texts.h"
#include "support/temp_folder.h"

using engine::LogCapture;
using engine::LogLevel;
using pelko::PelkoLocalization;

namespace {

// Builds the exact bytes the service writes to its setting file: tab indent, a space after the
// colon and no newline at the end. The tests compare whole files with it, so a change in the
// writer's layout must be copied here. The code goes in unescaped, which is fine for plain codes
// such as "sq".
std::string setting(const std::string& code) {
    return "{\n\t\"locale\": \"" + code + "\"\n}";
}

class LocalizationTest : public ::testing::Test {
  protected:
    // The engine's locale is process-wide: each case starts from a value no run would set.
    void SetUp() override { engine::OS::set_locale("xx"); }
    // Leaves a real code behind, so a later test in the same process doesn't inherit "xx".
    void TearDown() override { engine::OS::set_locale("fr"); }
    // Call this before started(): the tables load once, at start-up or at the first lookup, and
    // each test here puts its files in place first.
    void put_res(const std::string& rel, const std::string& text) {
        files.put(files.res(rel), text);
    }
    void put_user(const std::string& rel, const std::string& text) {
        files.put(files.user(rel), text);
    }
    // Gives the text "<absent>" for a file that does not exist, so one EXPECT_EQ can check either
    // the content or the absence.
    std::string user_file(const std::string& rel) const { return files.get(files.user(rel)); }

    /// A started service that records every locale_changed it sends.
    std::unique_ptr<PelkoLocalization> started() {
        auto loc = std::make_unique<PelkoLocalization>();
        // Connected before start(), so a signal sent during start-up would be recorded too. The
        // exact lists expected below therefore also prove that start-up sends none. The lambda
        // holds the fixture's address, so the service must not outlive the test body.
        loc->locale_changed.connect([this](std::string code) { signals.push_back(code); });
        loc->start();
        return loc;
    }

    pelko_test::ScopedTempFiles files;
    LogCapture log;
    // Shared by each service that started() makes within one test, in the order the signals were
    // sent.
    std::vector<std::string> signals;
};

}  // namespace

TEST_F(LocalizationTest, FirstRunIsFrenchAndWritesOnlyOnAChange) {
    auto loc = started();
    EXPECT_EQ(loc->get_locale(), "fr");
    EXPECT_EQ(engine::OS::get_locale(), "fr");
    EXPECT_EQ(user_file("pelko_locale.json"), "<absent>");
    EXPECT_EQ(loc->text("settings.title"), "Paramètres");

    // The listener already sees the new language while set_locale is still running.
    std::string seen_in_handler;
    // This second listener reads the text back through the service instead of trusting the
    // signal's argument. It would see "Paramètres" if the signal were sent before the current
    // language was switched.
    loc->locale_changed.connect(
        [&](const std::string&) { seen_in_handler = loc->text("settings.title"); });
    loc->set_locale("sq");
    EXPECT_EQ(seen_in_handler, "Cilësimet");
    EXPECT_EQ(signals, std::vector<std::string>{"sq"});
    EXPECT_EQ(user_file("pelko_locale.json"), setting("sq"));
    EXPECT_EQ(engine::OS::get_locale(), "sq");
    // The setting is written to the .tmp file and then renamed over the real one, so a successful
    // save leaves no .tmp behind.
    EXPECT_EQ(user_file("pelko_locale.json.tmp"), "<absent>");

    // Puts the process-wide value out of step again. Without this the last set_locale would have
    // left "sq" there, and the check after the second start would pass even if start-up handed
    // nothing over.
    engine::OS::set_locale("xx");
    auto next_run = started();
    EXPECT_EQ(next_run->get_locale(), "sq");
    EXPECT_EQ(engine::OS::get_locale(), "sq");  // start-up hands the stored choice over
    EXPECT_EQ(log.count(LogLevel::Warning), 0u);
}

// Only a missing new file lets the older one be read. An older file that parses as an object is
// carried over even when its code is missing or unsupported, and the fallback "fr" is then
// written; one that does not parse, or is a list, causes no write. Once the new file exists it
// decides alone, even when it is broken, and start-up never rewrites it.
TEST_F(LocalizationTest, StoredChoiceAndOneTimeMoveFromTheOlderFile) {
    struct Case {
        const char* name;
        // An empty optional means the file is not created at all, which differs from a file with
        // bad content.
        std::optional<std::string> current;
        std::optional<std::string> legacy;
        const char* expected_locale;
        // nullptr means the service must have written the file itself, so the content is compared
        // with setting(expected_locale). For the row with older code "de" that is the setting for
        // "fr", not for "de".
        const char* expected_current_after;  // "<absent>" when nothing was written
    } cases[] = {
        {"nothing stored", {}, {}, "fr", "<absent>"},
        {"older file moves over", {}, R"({"locale": "sq", "other": 1})", "sq", nullptr},
        {"older file malformed", {}, "{\"locale\": ", "fr", "<absent>"},
        {"older file not an object", {}, R"(["sq"])", "fr", "<absent>"},
        {"older object without locale", {}, "{}", "fr", nullptr},
        {"older code unsupported", {}, R"({"locale": "de"})", "fr", nullptr},
        {"new file blanks and case", R"({"locale": "  SQ "})", R"({"locale": "fr"})", "sq",
         R"({"locale": "  SQ "})"},
        {"new file unsupported keeps its code",
         R"({"locale": "de"})",
         {},
         "fr",
         R"({"locale": "de"})"},
        {"new file malformed hides the older one", "not json", R"({"locale": "sq"})", "fr",
         "not json"},
        {"new file not text", R"({"locale": 7})", {}, "fr", R"({"locale": 7})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh folders for each row, in place of the fixture's. A new file written by one row
        // would otherwise hide the older file of the next.
        pelko_test::ScopedTempFiles scope;
        if (c.current) scope.put(scope.user("pelko_locale.json"), *c.current);
        if (c.legacy) scope.put(scope.user("vandrel_locale.json"), *c.legacy);
        LogCapture quiet;
        PelkoLocalization loc;
        loc.start();
        EXPECT_EQ(loc.get_locale(), c.expected_locale);
        const std::string after = scope.get(scope.user("pelko_locale.json"));
        EXPECT_EQ(after, c.expected_current_after ? std::string(c.expected_current_after)
                                                  : setting(c.expected_locale));
        if (c.legacy) {
            // The move is a copy: the older file keeps its bytes.
            EXPECT_EQ(scope.get(scope.user("vandrel_locale.json")), *c.legacy);
        }
        // No line of any level is expected, so even malformed settings fall back to French
        // silently, unlike broken translation files, which warn.
        EXPECT_EQ(quiet.lines().size(), 0u);
    }
}

TEST_F(LocalizationTest, SetLocaleWritesAndSignalsOnlyOnARealChange) {
    auto loc = started();
    // The code is trimmed and lower-cased before it is compared: " FR " becomes "fr", which is
    // already current, so nothing is written or sent.
    loc->set_locale(" FR ");
    EXPECT_TRUE(signals.empty());
    EXPECT_EQ(user_file("pelko_locale.json"), "<absent>");

    loc->set_locale("Sq\t");
    EXPECT_EQ(loc->get_locale(), "sq");
    // Equal to "sq" once cleaned up, so the signal list below still holds one entry.
    loc->set_locale(" SQ");
    EXPECT_EQ(signals, std::vector<std::string>{"sq"});

    // An unsupported code falls back to French, which is a change while Albanian is current.
    loc->set_locale("klingon");
    EXPECT_EQ(loc->get_locale(), "fr");
    EXPECT_EQ(signals, (std::vector<std::string>{"sq", "fr"}));
    EXPECT_EQ(user_file("pelko_locale.json"), setting("fr"));
}

// The language in memory and the signal do not depend on the disk. When the setting can't be
// opened for writing, the choice holds for this run only and nothing is logged.
TEST_F(LocalizationTest, AFailedSettingWriteStillChangesTheLanguage) {
    engine::FaultyFileSystem faulty(files.fs());
    faulty.fail({engine::FileOp::Open, 0, "pelko_locale"});
    // Declared after the faulty file system it installs, so it is destroyed first and the wrapper
    // is never left installed after its end. It must also stand before started(), so that the
    // service works through it.
    engine::ScopedFileSystem scope(faulty);
    auto loc = started();
    loc->set_locale("sq");
    EXPECT_EQ(loc->get_locale(), "sq");
    EXPECT_EQ(signals, std::vector<std::string>{"sq"});
    EXPECT_EQ(user_file("pelko_locale.json"), "<absent>");
    EXPECT_EQ(log.lines().size(), 0u);
}

// The new content goes to the .tmp file, and only the rename touches the real setting. A failure
// at either step must therefore leave the old bytes intact and also clear away the .tmp file.
TEST_F(LocalizationTest, AFailedSyncOrRenameLeavesTheOldSettingWhole) {
    for (engine::FileOp op : {engine::FileOp::Sync, engine::FileOp::Rename}) {
        SCOPED_TRACE(int(op));
        put_user("pelko_locale.json", setting("sq"));
        engine::FaultyFileSystem faulty(files.fs());
        faulty.fail({op, 0, "pelko_locale"});
        engine::ScopedFileSystem scope(faulty);
        auto loc = started();
        // Has to differ from the stored "sq". Asking for the current language would return without
        // a write, and the injected failure would never be reached.
        loc->set_locale("fr");
        EXPECT_EQ(user_file("pelko_locale.json"), setting("sq"));
        EXPECT_EQ(user_file("pelko_locale.json.tmp"), "<absent>");
    }
}

// The clean-up is a static call that needs no started service. It returns true when it removed a
// leftover and false when there was none, and it leaves the real setting alone.
TEST_F(LocalizationTest, AWriteCutShortIsRemovedAtStart) {
    put_user("pelko_locale.json", setting("sq"));
    // Half a document, as left by a process that stopped in the middle of a write.
    put_user("pelko_locale.json.tmp", "{\n\t\"loc");
    EXPECT_TRUE(PelkoLocalization::remove_interrupted_write());
    EXPECT_EQ(user_file("pelko_locale.json.tmp"), "<absent>");
    EXPECT_EQ(user_file("pelko_locale.json"), setting("sq"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Info,
                             "PelkoLocalization: fichier temporaire d'une ecriture interrompue "
                             "retire: user://pelko_locale.json.tmp"));
    EXPECT_FALSE(PelkoLocalization::remove_interrupted_write());
}

// A lookup tries the current language, then French, then the caller's fallback, and last the
// trimmed key itself. So "  nowhere.key  " with an empty fallback gives "nowhere.key". Keys are
// trimmed but texts are not: " dhe " keeps the blanks that join two words.
TEST_F(LocalizationTest, TextLookupOrderAndFallbacks) {
    put_res("data/localization/fr.json", R"({"only.french": "Seulement en francais"})");
    // An empty text counts as found, so "blank.text" ends the search in Albanian and the fallback
    // is not used.
    put_res("data/localization/sq.json", R"({"blank.text": "", "menu.world": "Bota e madhe"})");
    auto loc = started();
    loc->set_locale("sq");
    struct Case {
        const char* key;
        const char* fallback;
        const char* expected;
    } cases[] = {
        {"menu.world", "Le monde", "Bota e madhe"},  // the code's own file wins
        {"  settings.close \n", "Fermer", "Mbyll"},  // keys are trimmed
        {"Settings.close", "Fermer", "Fermer"},      // but compared with their case
        {"only.french", "x", "Seulement en francais"},
        {"blank.text", "fallback", ""},  // an empty text is still a text
        {"nowhere.key", "Repli", "Repli"},
        {"  nowhere.key  ", "", "nowhere.key"},
        {"common.and", "", " dhe "},
        {"", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(loc->text(c.key, c.fallback), c.expected) << c.key;
    // The category id is trimmed like any key, and the second argument is returned when no title
    // is found.
    EXPECT_EQ(loc->category_title(" habits "), "Rrobat");
    EXPECT_EQ(loc->category_title("inconnue", "Inconnue"), "Inconnue");
}

// start() is never called here. The first text() loads the tables by itself, so a caller that runs
// early gets real text, in French because no choice has been read yet.
TEST_F(LocalizationTest, TablesLoadOnFirstUseBeforeStartUp) {
    PelkoLocalization loc;
    EXPECT_FALSE(loc.tables_loaded());
    EXPECT_EQ(loc.text("menu.world"), "Monde");
    EXPECT_TRUE(loc.tables_loaded());
    EXPECT_EQ(loc.get_locale(), "fr");
}

TEST_F(LocalizationTest, LocaleFilesMergeWithoutTouchingTheBuiltInTable) {
    // Keys that begin with an underscore or are blank are skipped, the others are trimmed, and a
    // number is stored as its text: 3 becomes "3".
    put_res("data/localization/fr.json",
            R"({"_note": "ignored", "  ": "blank", " common.back ": "Arriere", "n": 3})");
    auto loc = started();
    EXPECT_EQ(loc->text("common.back"), "Arriere");
    EXPECT_EQ(loc->text("_note", "none"), "none");
    EXPECT_EQ(loc->text("n"), "3");
    loc->set_locale("sq");
    EXPECT_EQ(loc->text("common.back"), "Kthehu");  // the other language keeps its text
    // Reads the built-in table directly to show that the merge went into the service's own copy. A
    // merge into the shared table would leak "Arriere" into each service created later in the
    // process.
    EXPECT_EQ(pelko::builtin_texts().find("fr")->dictionary().get("common.back").as_string(),
              "Retour");
    // Keys that a French file adds are what Albanian now lacks.
    EXPECT_EQ(loc->missing_keys("sq"), std::vector<std::string>{"n"});
}

// Each bad file costs one warning and is skipped as a whole. A list is valid JSON but not a table
// of texts, so sq.json counts as invalid as well. Without a usable locales.json the built-in two
// languages remain.
TEST_F(LocalizationTest, BrokenFilesWarnAndTheRestStillMerges) {
    put_res("data/localization/locales.json", "[not json");
    put_res("data/localization/sq.json", R"(["a list"])");
    put_res("data/localization/fr.json", R"({"common.back": "Arriere"})");
    auto loc = started();
    EXPECT_TRUE(log.contains(LogLevel::Warning, "PelkoLocalization: locales.json invalide."));
    EXPECT_TRUE(log.contains(LogLevel::Warning,
                             "PelkoLocalization: fichier de traduction invalide: "
                             "res://data/localization/sq.json"));
    EXPECT_EQ(log.count(LogLevel::Warning), 2u);
    EXPECT_EQ(loc->text("common.back"), "Arriere");
    EXPECT_EQ(loc->supported_locale_codes(), (std::vector<std::string>{"fr", "sq"}));
}

TEST_F(LocalizationTest, ConfigEntriesAddLocalesNamesAndFiles) {
    // An entry names its language by "code" or "locale", and " DE " is cleaned up to "de". A blank
    // code or an entry that is not an object is skipped without stopping the rest of the list.
    // Entries for "fr" and "sq" refer to the languages already there and do not add them twice.
    put_res("data/localization/locales.json", R"({"locales": [
        {"code": " DE ", "file": "de.json"},
        {"locale": "it", "name": "Italiano", "file": "shared.json"},
        {"code": "es", "file": "shared.json"},
        {"code": "fr"},
        {"code": "sq", "name": "   "},
        {"code": "   ", "name": "blank"},
        "not an entry",
        {"code": "xx", "file": "bad.json"},
        {"code": "yy", "file": "bad.json"}
    ]})");
    put_res("data/localization/de.json", R"({"menu.world": "Welt"})");
    put_res("data/localization/shared.json", R"({"menu.world": "Mondo"})");
    put_res("data/localization/bad.json", "{");
    // Start-up has to read locales.json before it judges the stored choice; in the other order
    // "de" would count as unsupported and fall back to French.
    put_user("pelko_locale.json", setting("de"));
    auto loc = started();
    // A code the configuration adds survives a restart.
    EXPECT_EQ(loc->get_locale(), "de");
    EXPECT_EQ(loc->text("menu.world"), "Welt");
    // The built-in languages come first and the added ones follow in the order of the
    // configuration.
    EXPECT_EQ(loc->supported_locale_codes(),
              (std::vector<std::string>{"fr", "sq", "de", "it", "es", "xx", "yy"}));
    EXPECT_EQ(loc->locale_name("de"), "de");
    EXPECT_EQ(loc->locale_name("it"), "Italiano");
    EXPECT_EQ(loc->locale_name("fr"), "fr");     // absent name: the code itself
    EXPECT_EQ(loc->locale_name("sq"), "Shqip");  // blank name: unchanged
    EXPECT_EQ(loc->locale_name("IT"), "IT");     // exact code only
    // A file is merged once, into the first code that names it.
    EXPECT_TRUE(loc->missing_keys("it").size() < loc->missing_keys("es").size());
    // "es" got nothing from shared.json because "it" had already taken it, so it lacks every
    // built-in key, while "it" lacks one fewer thanks to "menu.world".
    EXPECT_EQ(loc->missing_keys("es").size(), pelko::builtin_text_rows().size());
    // A broken file is not recorded as merged, so each reference warns.
    size_t bad_warnings = 0;
    // Counts the lines that name the file, not all warnings: one for "xx" and one for "yy".
    for (const auto& line : log.lines())
        bad_warnings += line.text.find("bad.json") != std::string::npos;
    EXPECT_EQ(bad_warnings, 2u);
}

// With an object, the key serves as the code unless the entry has its own: "zz" with an inner "en"
// registers only "en". A value that is not an object still registers its key, as "de" shows,
// whereas a plain string in the list form is dropped.
TEST_F(LocalizationTest, ConfigAsObjectKeepsFileOrderAndInnerCodeWins) {
    put_res("data/localization/locales.json", R"({"locales": {
        "zz": {"code": "en", "name": "English"},
        "de": "just a code",
        "sq": {"file": "user://extra_sq.json"}
    }})");
    put_user("extra_sq.json", R"({"menu.world": "Bota nga perdoruesi"})");
    put_res("data/localization/sq.json", R"({"menu.world": "Bota e paketuar"})");
    auto loc = started();
    EXPECT_EQ(loc->supported_locale_codes(), (std::vector<std::string>{"fr", "sq", "en", "de"}));
    EXPECT_EQ(loc->locale_name("en"), "English");
    // "zz" was never registered, and an unknown code is returned as its own name.
    EXPECT_EQ(loc->locale_name("zz"), "zz");
    loc->set_locale("sq");
    EXPECT_EQ(loc->text("menu.world"), "Bota e paketuar");  // the own file merges last
}

TEST_F(LocalizationTest, MissingKeys) {
    auto loc = started();
    EXPECT_TRUE(loc->missing_keys("fr").empty());
    EXPECT_TRUE(loc->missing_keys(" SQ ").empty());
    // A code without a table lacks everything, so the whole key list comes back, sorted.
    const auto all = loc->missing_keys("xx");
    ASSERT_EQ(all.size(), pelko::builtin_text_rows().size());
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
}

// A table entry for the key wins over the title, as "Taxi" over "T". Without one, an animal key
// uses the record's title if it is readable, else a name made from the key. Other records fall
// back to the title, the id and the key, and an empty record gives an empty text.
TEST_F(LocalizationTest, ContentTitles) {
    put_res("data/localization/fr.json", R"({"animal.lion": "Lion"})");
    auto loc = started();
    using engine::Dictionary;
    // " animal._snow__owl_ " is trimmed, loses "animal.", splits at underscores with the empty
    // parts dropped, and gets capitals: "Snow Owl". With "animal.__" no part is left, so "__"
    // stays. The misdecoded title holds an é that was encoded to UTF-8 twice. Its literal is cut
    // after \xA9 because the following c is a hex digit and would be read into the escape.
    struct Case {
        const char* name;
        Dictionary record;
        const char* expected;
    } cases[] = {
        {"animal key with table entry",
         {{"translation_key", "animal.lion"}, {"title", "x"}},
         "Lion"},
        {"animal key, no title", {{"translation_key", "animal.red_fox"}}, "Red Fox"},
        {"animal key, blank title",
         {{"translation_key", " animal._snow__owl_ "}, {"title", " "}},
         "Snow Owl"},
        {"animal key, misdecoded title",
         {{"translation_key", "animal.ecureuil"},
          {"title",
           "\xC3\x83\xC2\xA9"
           "cureuil"}},
         "Ecureuil"},
        {"animal key, good title",
         {{"translation_key", "animal.ours"}, {"title", " Ours brun "}},
         "Ours brun"},
        {"animal key of underscores only", {{"translation_key", "animal.__"}}, "__"},
        {"title only", {{"title", " Voiture rouge "}}, "Voiture rouge"},
        {"id when no title", {{"id", "bateau"}}, "bateau"},
        {"nothing", {}, ""},
        {"other key, nothing else", {{"translation_key", "vehicule.unknown"}}, "vehicule.unknown"},
        {"other key in the table", {{"translation_key", "vehicule.taxi"}, {"title", "T"}}, "Taxi"},
    };
    for (const auto& c : cases) EXPECT_EQ(loc->content_title(c.record), c.expected) << c.name;
}

TEST_F(LocalizationTest, ScreensFindTheServiceOfTheirTreeOrFallBack) {
    engine::SceneTree tree;
    EXPECT_EQ(pelko::loc_text(nullptr, "menu.world", "Le monde"), "Le monde");
    EXPECT_EQ(pelko::loc_text(&tree, "menu.world", "Le monde"), "Le monde");
    EXPECT_EQ(pelko::content_title(&tree, {{"id", "taxi"}}), "taxi");
    // Adding the node runs its start-up, so start() is not called here.
    auto* loc = tree.get_root()->add_new_child<PelkoLocalization>();
    loc->set_locale("sq");
    EXPECT_EQ(pelko::loc_text(&tree, "menu.world", "Le monde"), "Bota");
    EXPECT_EQ(pelko::loc_text(&tree, "app.title", "Pelko"), "Pelko");
    EXPECT_EQ(pelko::content_title(&tree, {{"translation_key", "vehicule.taxi"}}), "Taksi");
    // The placeholder is filled after the lookup, so each language can put {name} where its
    // grammar needs it.
    const std::string line = pelko::fill_placeholder(
        pelko::loc_text(&tree, "common.talk_to", "Parler à {name}"), "name", "Mouton");
    EXPECT_EQ(line, "Fol me Mouton");
    // Another tree, or no tree, does not see this service.
    engine::SceneTree other;
    EXPECT_EQ(pelko::loc_text(&other, "menu.world", "Le monde"), "Le monde");
    EXPECT_EQ(pelko::loc_text(nullptr, "menu.world", "Le monde"), "Le monde");
}

TEST_F(LocalizationTest, AsAServiceNodeItStartsInTheTreeAndIsFoundByName) {
    put_user("pelko_locale.json", setting("sq"));
    engine::SceneTree tree;
    // Asked once before the service exists: the same call succeeds below, so a failed lookup must
    // not be remembered.
    EXPECT_EQ(pelko::loc_text(&tree, "menu.world", "Le monde"), "Le monde");
    auto* loc = tree.get_root()->add_new_child<PelkoLocalization>();
    ASSERT_NE(loc, nullptr);
    EXPECT_EQ(loc->get_name(), "PelkoLocalization");
    EXPECT_EQ(loc->get_locale(), "sq");  // start-up ran when the node joined the tree
    EXPECT_EQ(pelko::localization_service(&tree), loc);
    EXPECT_EQ(pelko::loc_text(&tree, "menu.world", "Le monde"), "Bota");
    loc->queue_free();
    // After this step the lookup no longer finds the node, so loc must not be used from here on.
    tree.step(0.0);
    EXPECT_EQ(pelko::loc_text(&tree, "menu.world", "Le monde"), "Le monde");
}
