// The album screen headless with a fake plug-in: reports and acknowledgements, reload
// attempts, the pager, layouts, presses on pictures, the preview and the language.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/io/faulty_file_system.h"
#include "game/core/pelko_localization.h"
#include "game/minigames/camera/camera_album.h"
#include "tests/game/minigames/camera/camera_fixture.h"

namespace pelko_test {
namespace {

using pelko::camera::CameraGame;

TEST_F(AlbumFixture, WithoutAPluginTheShutterSaysSoAndRecordsNothing) {
    open();
    EXPECT_EQ(album->page_label(), "Album vide");
    EXPECT_TRUE(dynamic_cast<engine::Button*>(control("PreviousPageButton"))->is_disabled());
    EXPECT_TRUE(dynamic_cast<engine::Button*>(control("NextPageButton"))->is_disabled());
    EXPECT_TRUE(album->cards().empty());
    EXPECT_EQ(dynamic_cast<engine::Label*>(control("PhotoTitleLabel"))->get_text(),
              "Nouvelle photo");
    tap(control("CameraPhotoFrame"));
    EXPECT_TRUE(album->preview_id().empty());
    tap(control("ShutterButton"));
    EXPECT_EQ(album->status_text(), "La caméra n’est pas disponible sur cet appareil.");
    EXPECT_EQ(album->album().size(), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder.user("camera_album.json")));
    // A plug-in that appears later is bound at the next press.
    with_camera();
    tap(control("ShutterButton"));
    EXPECT_TRUE(album->camera_bound());
    EXPECT_EQ(album->album().size(), 1u);
}

TEST_F(AlbumFixture, ReportsAreRecordedWrittenAndOnlyThenAcknowledged) {
    with_camera();
    camera->recover = true;
    open();
    EXPECT_EQ(camera->recoveries, 1);
    // A blank id: nothing recorded, nothing acknowledged.
    camera->photo_saved.emit("  ", "user://photos/x.png");
    EXPECT_EQ(album->status_text(), "Impossible de sauvegarder la photo.");
    EXPECT_TRUE(camera->acknowledged.empty());
    // A GIF: refused, but acknowledged so the plug-in forgets it.
    camera->photo_saved.emit("g", "user://photos/g.gif");
    EXPECT_EQ(album->status_text(), "Photo refusée : emplacement non protégé.");
    EXPECT_EQ(album->album().size(), 0u);
    EXPECT_EQ(camera->acknowledged, std::vector<std::string>{"g"});
    // A photo: the index holds it before the acknowledgement comes.
    tap(control("ShutterButton"));
    const std::string id = camera->taken.back();
    ASSERT_EQ(camera->acknowledged.size(), 2u);
    EXPECT_NE(camera->index_at_ack.back().find(id), std::string::npos)
        << "the index is written before the acknowledgement";
    EXPECT_EQ(album->selected_id(), id);
    EXPECT_EQ(album->photo_title(id), "Photo 1");
    EXPECT_EQ(album->status_text(), "Chargement de la photo…");
    frames(2);
    EXPECT_EQ(album->status_text(), "") << "the picture loaded at the first attempt";

    // An index that cannot be written: shown for this visit, not acknowledged.
    engine::FaultyFileSystem faulty(fs);
    faulty.fail({engine::FileOp::Open, 0, "camera_album"});
    {
        engine::ScopedFileSystem use(faulty);
        write_png(user() + "/photos/late.png");
        camera->photo_saved.emit("late", "user://photos/late.png");
    }
    EXPECT_EQ(album->album().position_of("late"), 1);
    EXPECT_EQ(camera->acknowledged.size(), 2u);
    EXPECT_EQ(index().find("late"), std::string::npos);
}

TEST_F(AlbumFixture, AReportedIdWithANewPathComesFirstAndTheOldReloadStops) {
    with_camera();
    open();
    camera->photo_saved.emit("a", "user://photos/missing_a.png");
    write_png(user() + "/photos/b.png");
    camera->photo_saved.emit("b", "user://photos/b.png");
    EXPECT_EQ(album->album().order(), (std::vector<std::string>{"b", "a"}));
    write_png(user() + "/photos/a2.png", 32, 32, engine::Color(1, 0, 0, 1));
    camera->photo_saved.emit(" a ", " user://photos/a2.png ");
    EXPECT_EQ(album->album().order(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(album->album().path_of("a"), "user://photos/a2.png") << "trimmed once, kept so";
    // An id is a key, never a raw node name: a plug-in's "/" or ":" cannot reach the tree.
    write_png(user() + "/photos/odd.png");
    camera->photo_saved.emit("../odd:id", "user://photos/odd.png");
    ASSERT_TRUE(album->card_for("../odd:id"));
    EXPECT_EQ(album->card_for("../odd:id")->get_name(), "Card____odd_id");
    // The first report's attempts find the path changed and leave the views alone; the new
    // one loads.
    write_png(user() + "/photos/missing_a.png");
    frames(30);
    EXPECT_EQ(album->status_text(), "");
    EXPECT_TRUE(album->texture_for("a"));
}

TEST_F(AlbumFixture, APictureReadableLateShowsAtTheNextAttemptAndEightFailuresSaySo) {
    with_camera();
    open();
    camera->photo_saved.emit("late", "user://photos/late.png");
    frames(1);  // attempt 1
    EXPECT_EQ(album->status_text(), "Chargement de la photo…");
    for (int i = 0; i < 20; ++i) gui.tree.step(0.05), gui.layout();  // past 0.5 s
    write_png(user() + "/photos/late.png");
    for (int i = 0; i < 10; ++i) gui.tree.step(0.05), gui.layout();
    EXPECT_EQ(album->status_text(), "");
    EXPECT_TRUE(dynamic_cast<engine::TextureRect*>(control("SelectedPhoto"))->is_visible());

    // Never readable: after eight attempts the wait text, but only while selected.
    camera->photo_saved.emit("never", "user://photos/never.png");
    for (int i = 0; i < 60; ++i) gui.tree.step(0.05), gui.layout();
    EXPECT_EQ(album->status_text(), "Photo sauvegardée. Elle apparaîtra dans un instant.");
    camera->photo_saved.emit("never2", "user://photos/never2.png");
    album->select("late");
    album->set_photo_status("");
    for (int i = 0; i < 60; ++i) gui.tree.step(0.05), gui.layout();
    EXPECT_EQ(album->status_text(), "");
}

TEST_F(AlbumFixture, PagerWithZeroSixAndSevenPhotosAndANewPhotoOnPageTwo) {
    with_camera();
    open();
    for (int i = 0; i < 6; ++i) tap(control("ShutterButton"));
    EXPECT_EQ(album->page_label(), "Page 1 / 1");
    EXPECT_TRUE(dynamic_cast<engine::Button*>(control("NextPageButton"))->is_disabled());
    tap(control("ShutterButton"));
    EXPECT_EQ(album->page_label(), "Page 1 / 2");
    auto* next = dynamic_cast<engine::Button*>(control("NextPageButton"));
    EXPECT_FALSE(next->is_disabled());
    const std::string selected = album->selected_id();
    tap(next);
    EXPECT_EQ(album->page(), 1);
    ASSERT_EQ(album->cards().size(), 1u);
    const std::string last = album->cards()[0]->get_meta("photo_id").as_string();
    EXPECT_EQ(album->photo_title(last), "Photo 7");
    EXPECT_EQ(album->selected_id(), selected);
    // Card looks come with the page, not only with the next selection.
    const auto look = album->cards()[0]->get_theme_stylebox("normal");
    ASSERT_TRUE(look);
    EXPECT_EQ(look->bg_color, pelko::camera::card_color_for(last));
    const std::string first = album->album().order().front();
    tap(control("ShutterButton"));
    EXPECT_EQ(album->page(), 0);
    EXPECT_EQ(album->cards()[0]->get_meta("photo_id").as_string(), album->selected_id());
    EXPECT_EQ(album->photo_title(album->selected_id()), "Photo 1");
    EXPECT_EQ(album->photo_title(first), "Photo 2");
}

TEST_F(AlbumFixture, LayoutsAtEachWindowShape) {
    struct Case {
        engine::Vector2 size;
        bool stacked;
        double panel, album_w;
        int columns;
    };
    // panel: width side by side, height stacked.
    const Case cases[] = {
        {{1280, 720}, false, 430, 814, 3},  {{900, 600}, false, 330, 534, 2},
        {{899, 600}, true, 295.8, 875, 3},  {{480, 800}, true, 384, 456, 1},
        {{720, 1280}, true, 614.4, 696, 2},
    };
    open();
    for (const Case& c : cases) {
        gui.viewport.set_size(c.size);
        gui.layout();
        gui.layout();
        const auto& l = album->layout();
        SCOPED_TRACE(std::to_string(int(c.size.x)) + "x" + std::to_string(int(c.size.y)));
        EXPECT_EQ(l.stacked, c.stacked);
        EXPECT_NEAR(c.stacked ? l.camera_panel.size.y : l.camera_panel.size.x, c.panel, 1e-6);
        EXPECT_NEAR(l.album.size.x, c.album_w, 1e-6);
        EXPECT_EQ(l.columns, c.columns);
        if (!c.stacked) {
            EXPECT_NEAR(l.camera_panel.position.x, c.size.x == 1280 ? 838 : 558, 1e-6);
        }
        // The shutter stays inside the panel (a finger can always reach it).
        const engine::Rect2 shutter = control("ShutterButton")->get_global_rect();
        EXPECT_LE(shutter.position.y + shutter.size.y,
                  l.camera_panel.position.y + l.camera_panel.size.y + 1e-6);
        EXPECT_GE(shutter.size.y, 54);
    }
}

TEST_F(AlbumFixture, PressesOnPicturesTheCardAndThePreview) {
    with_camera();
    open();
    tap(control("ShutterButton"));
    const std::string shown = album->selected_id();
    camera->photo_saved.emit("gone", "user://photos/gone.png");  // no file
    frames(1);
    ASSERT_EQ(album->selected_id(), "gone");
    engine::Button* card = album->card_for(shown);
    ASSERT_TRUE(card);
    // The picture of a card that loads: the preview opens, the selection stays.
    tap(dynamic_cast<engine::Control*>(card->find_child("PhotoFrame")));
    EXPECT_EQ(album->preview_id(), shown);
    EXPECT_EQ(album->selected_id(), "gone");
    // Nothing under the preview can be reached; its close button closes it.
    tap(album->card_for("gone"));
    EXPECT_EQ(album->selected_id(), "gone");
    tap(control("PhotoPreviewCloseButton"));
    EXPECT_TRUE(album->preview_id().empty());
    // The picture of a card whose file is missing selects it; the card selects too.
    tap(dynamic_cast<engine::Control*>(album->card_for(shown)->find_child("PhotoFrame")));
    EXPECT_EQ(album->preview_id(), shown);
    tap(control("PhotoPreviewCloseButton"));
    album->select("gone");
    {
        gui.layout();
        const engine::Rect2 r = album->card_for(shown)->get_global_rect();
        gui.tap(r.position + engine::Vector2(r.size.x * 0.5, r.size.y - 12));  // its name line
    }
    EXPECT_EQ(album->selected_id(), shown);
    EXPECT_TRUE(album->preview_id().empty()) << "the card's margin selects, no preview";
    // The panel's picture opens the preview; a vanished file closes it on return.
    tap(control("CameraPhotoFrame"));
    EXPECT_EQ(album->preview_id(), shown);
    std::filesystem::remove(user() + "/photos/" + shown + ".png");
    gui.tree.propagate_notification(engine::Notification::ApplicationResumed);
    EXPECT_EQ(album->preview_id(), shown) << "handled at the end of the frame";
    gui.frame();
    EXPECT_TRUE(album->preview_id().empty());
    EXPECT_TRUE(dynamic_cast<engine::Label*>(control("PhotoPlaceholder"))->is_visible());
}

// A label shows all of its text: unwrapped it is as wide as its line, wrapped as tall as its
// lines at the width it was given.
bool shows_whole_text(engine::Label& l) {
    if (l.get_autowrap_mode() != engine::TextWrap::None)
        return l.get_size().y + 0.5 >= l.get_minimum_size().y;
    const bool clip = l.is_clipping_text();
    l.set_clip_text(false);
    const double natural = l.get_minimum_size().x;
    l.set_clip_text(clip);
    return natural <= l.get_size().x + 0.5;
}

TEST_F(AlbumFixture, ThePanelSentencesShowWholeOnPhonesInBothLanguages) {
    auto* loc = gui.add<pelko::PelkoLocalization>();
    open();
    tap(control("ShutterButton"));  // no plug-in: the status line says so in a long sentence
    for (const char* locale : {"fr", "sq"}) {
        loc->set_locale(locale);
        tap(control("ShutterButton"));
        for (engine::Vector2 size : {engine::Vector2(360, 640), engine::Vector2(480, 800)}) {
            gui.viewport.set_size(size);
            gui.layout();
            gui.layout();
            SCOPED_TRACE(std::string(locale) + " " + std::to_string(int(size.x)));
            for (const char* name : {"PromptLabel", "PhotoStatusLabel"}) {
                auto* label = dynamic_cast<engine::Label*>(control(name));
                ASSERT_TRUE(label);
                EXPECT_TRUE(shows_whole_text(*label)) << name << ": " << label->get_text();
            }
            const engine::Rect2 panel = album->layout().camera_panel;
            const engine::Rect2 shutter = control("ShutterButton")->get_global_rect();
            EXPECT_LE(shutter.position.y + shutter.size.y, panel.position.y + panel.size.y + 1e-6);
        }
    }
}

TEST_F(AlbumFixture, ALanguageChangeRetitlesCardsKeepingTheirNumbers) {
    auto* loc = gui.add<pelko::PelkoLocalization>();
    with_camera();
    open();
    tap(control("ShutterButton"));
    tap(control("ShutterButton"));
    loc->set_locale("sq");
    for (engine::Button* card : album->cards()) {
        const std::string id = card->get_meta("photo_id").as_string();
        const std::string title = album->photo_title(id);
        EXPECT_EQ(title.substr(0, 5), "Foto ");
        EXPECT_EQ(card->get_tooltip_text(), title);
    }
    EXPECT_EQ(album->photo_title(album->album().order()[1]), "Foto 2");
    EXPECT_EQ(dynamic_cast<engine::Button*>(control("ShutterButton"))->get_text(), "Foto");
}

TEST_F(AlbumFixture, ThePictureCacheIsBoundedAndForgetsOnlyItsOwnId) {
    with_camera();
    open();
    for (int i = 0; i < 30; ++i) {
        // Appended piece by piece: GCC 12 warns (-Wrestrict) on "p" + std::to_string(...).
        std::string id = "p";
        id += std::to_string(i);
        write_png(user() + "/photos/" + id + ".png", 8, 8);
        camera->photo_saved.emit(id, "user://photos/" + id + ".png");
        album->texture_for(id);
    }
    EXPECT_LE(album->cached_textures(), CameraGame::PHOTO_TEXTURE_CACHE_LIMIT);
    album->texture_for("p1");
    album->texture_for("p10");
    const size_t before = album->cached_textures();
    album->forget_textures("p1");
    EXPECT_EQ(album->cached_textures(), before - 1);
}

}  // namespace
}  // namespace pelko_test
