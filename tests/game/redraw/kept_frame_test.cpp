// Every screen as the player sees it, through the kept frame that draws again only what
// changed, against the same state drawn whole: after every frame of a screen's own motion and
// a scripted tap or drag, the two window pictures are the same to the last pixel. A real window
// (Xvfb in CI); skipped without a display. A failing frame is written under
// <build>/screenshots (seen, whole and the differing pixels in red).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_server.h"
#include "engine/gui/control.h"
#include "engine/gui/viewport.h"
#include "engine/image/image.h"
#include "engine/io/posix_file_system.h"
#include "engine/platform/window.h"
#include "engine/render/renderer2d.h"
#include "engine/render3d/renderer3d.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_loader.h"
#include "game/app/app_frame.h"
#include "game/app/node_types.h"
#include "game/core/pelko_texture_cache.h"
#include "game/core/scene_paths.h"
#include "game/data/item_catalog.h"
#include "game/minigames/cooking/cooking_oven.h"
#include "game/minigames/decouvrir/decouvrir.h"
#include "game/minigames/puzzle/puzzle_game.h"
#include "game/ui/cooking_drag_card.h"
#include "game/ui/cooking_drop_slot.h"
#include "game/world/dialogue_panel.h"
#include "game/world/world_map.h"
#include "support/screen_fixture.h"
#include "support/temp_folder.h"
#include "support/window_sizes.h"
#include "tests/engine/gui/gui_fixture.h"

namespace pelko_test {
namespace {

using engine::Vector2;
using engine::Vector3;

// One window, one tree and the game's renderers, each frame drawn twice: the way the game
// draws it (only what changed, on the window or into the kept frame) and then whole. The
// whole drawing leaves the window holding what it drew; since the two pictures are compared
// at every frame, it then holds exactly what the game's own drawing left there.
class TwoWays {
  public:
    TwoWays(const WindowSize& size, const std::string& save) {
        if (!save.empty()) folder_.put(folder_.user("savegame.json"), save);
        pelko::ItemCatalog::clear_icon_cache();
        engine::ResourceLoader::clear_exists_cache();
        engine::SceneLoader::clear_cache();
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
        ok_ = window_.open(test_window_settings(size.width, size.height)) && renderer_.init_gl();
        renderer_.set_window_shown_in_parts(window_.presents_in_parts());
        gui_ = std::make_unique<GuiFixture>();
        gui_->viewport.set_size(window_.get_window_size());
        pelko::create_pelko_services(gui_->tree);
    }
    ~TwoWays() {
        if (engine::Node* s = gui_->tree.get_current_scene())
            gui_->tree.get_root()->remove_child(s);
        gui_.reset();
        renderer3d_.shutdown_gl();
        renderer_.shutdown_gl();
        // Their textures belong to this window's context.
        pelko::PelkoTextureCache::clear();
        pelko::ItemCatalog::clear_icon_cache();
    }
    bool ok() const { return ok_; }
    GuiFixture& gui() { return *gui_; }
    engine::Node* scene() { return gui_->tree.get_current_scene(); }
    Vector2 size() const { return gui_->viewport.get_size(); }
    void open(const std::string& path) { gui_->tree.change_scene_to_file(path); }
    /// Steps the tree without drawing (setting a state up).
    void steps(int n) {
        for (int i = 0; i < n; ++i) gui_->frame();
    }
    /// One frame stepped and drawn both ways; a failure (with the pictures written) when the
    /// window's two pictures differ.
    ::testing::AssertionResult frame(const std::string& tag, int index) {
        gui_->frame();
        const engine::Image seen = draw(false);
        const engine::Image whole = draw(true);
        // Shown as the game shows it: where the window can, in parts, and the next frame is
        // then drawn on the back buffer that still holds this one.
        renderer_.set_window_holds_frame(window_.present(renderer_.window_parts()));
        if (seen.is_empty() || seen.width() != whole.width() || seen.height() != whole.height())
            return ::testing::AssertionFailure() << "frame " << index << ": no picture";
        return compare(seen, whole, tag, index);
    }

  private:
    // The game window's frame as the player sees it (the back buffer before the swap).
    engine::Image draw(bool whole) {
        renderer_.set_full_redraw(whole);
        pelko::draw_app_frame(gui_->tree, gui_->viewport, renderer_, renderer3d_,
                              window_.get_drawable_size());
        return renderer_.capture_frame();
    }
    static ::testing::AssertionResult compare(const engine::Image& seen, const engine::Image& whole,
                                              const std::string& tag, int index) {
        if (std::memcmp(seen.data().data(), whole.data().data(), seen.data().size()) == 0)
            return ::testing::AssertionSuccess();
        engine::Image diff = whole;
        int differing = 0;
        engine::ClipRect where;
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x) {
                if (seen.get_pixel_rgba32(x, y) == whole.get_pixel_rgba32(x, y)) continue;
                ++differing;
                where = where.merged({x, y, 1, 1});
                diff.set_pixel(x, y, engine::Color(1, 0, 0, 1));
            }
        const std::string name = "kept_frame_" + tag + "_" + std::to_string(index);
        save_screenshot(seen, name + "_seen.png");
        save_screenshot(whole, name + "_whole.png");
        save_screenshot(diff, name + "_diff.png");
        return ::testing::AssertionFailure()
               << "frame " << index << ": " << differing << " pixels differ in " << where.x << ","
               << where.y << " " << where.width << "x" << where.height << " (screenshots/" << name
               << "_*.png)";
    }

    TempFolder folder_;
    engine::PosixFileSystem fs_{engine::FileRoots{PELKO_RES_BUILD_DIR, folder_.root() + "/user"}};
    engine::ScopedFileSystem scoped_{fs_};
    engine::Window window_;
    engine::Renderer2D renderer_;
    engine::Renderer3D renderer3d_;  // started by the first 3D frame
    std::unique_ptr<GuiFixture> gui_;
    bool ok_ = false;
};

Vector2 centre_of(engine::Node* scene, const char* name) {
    auto* c = scene ? dynamic_cast<engine::Control*>(scene->find_child(name)) : nullptr;
    return c ? c->get_global_rect().center() : Vector2(-1, -1);
}

// What a case does at a frame before it is stepped (frame 0 is the first drawn). Each run
// takes its own copy, so a script may keep state.
using Script = std::function<void(TwoWays&, int frame)>;

// A press at `from`, moved to `to` over the frames `start`..`start + span`, and let go there.
void mouse_drag(TwoWays& w, int frame, int start, int span, Vector2 from, Vector2 to) {
    if (frame == start) w.gui().mouse(from, true);
    if (frame > start && frame < start + span)
        w.gui().move(from + (to - from) * (double(frame - start) / span), engine::MouseMaskLeft);
    if (frame == start + span) w.gui().mouse(to, false);
}

// A finger held at a share of the window for `span` frames (the world walks towards it).
void hold_finger(TwoWays& w, int frame, int start, int span, Vector2 share) {
    const Vector2 at(w.size().x * share.x, w.size().y * share.y);
    if (frame == start) w.gui().touch(0, at, true);
    if (frame > start && frame < start + span) w.gui().drag(0, at);
    if (frame == start + span) w.gui().touch(0, at, false);
}

// Any screen: a tap in its middle and a drag across its lower half.
void tap_and_drag(TwoWays& w, int frame) {
    const Vector2 s = w.size();
    if (frame == 30) w.gui().tap(s * 0.5);
    mouse_drag(w, frame, 60, 30, Vector2(s.x * 0.25, s.y * 0.7), Vector2(s.x * 0.7, s.y * 0.65));
}

void walk_about(TwoWays& w, int frame) {
    hold_finger(w, frame, 5, 50, Vector2(0.8, 0.45));
    hold_finger(w, frame, 65, 40, Vector2(0.2, 0.7));
}

// The puzzle: a tilted tray piece dragged onto its own cell, another onto a cell not its own,
// then "+" cuts the picture again.
Script drag_puzzle_pieces() {
    return [from = Vector2(), to = Vector2()](TwoWays& w, int frame) mutable {
        auto* g = dynamic_cast<pelko::puzzle::PuzzleGame*>(w.scene());
        if (!g || g->board().piece_count() < 4) return;
        struct Move {
            int start;
            size_t piece, cell;
        };
        for (const Move m : {Move{10, 0, 0}, Move{50, 1, 3}}) {
            if (frame == m.start) {
                from = g->board().pieces()[m.piece].rect.center();
                to = g->board().targets()[m.cell].center();
            }
            mouse_drag(w, frame, m.start, 25, from, to);
        }
        if (frame == 100) w.gui().tap(centre_of(w.scene(), "MorePiecesButton"));
    };
}

// In the world beside the farmer, his dialogue open.
void stand_and_talk(TwoWays& w) {
    auto* world = dynamic_cast<pelko::WorldMap*>(w.scene());
    ASSERT_TRUE(world);
    w.steps(20);
    engine::Node* economy = world->find_child("Economy", false);
    auto* farmer =
        economy ? dynamic_cast<engine::Node3D*>(economy->find_child("Farmer", false)) : nullptr;
    ASSERT_TRUE(farmer);
    world->avatar()->set_global_position(farmer->get_global_position() + Vector3(0.3, 0, 1.0));
    w.steps(45);
    world->press_interaction_prompt();
    w.steps(4);
    ASSERT_TRUE(world->dialogue_panel() && world->dialogue_panel()->is_visible_in_tree());
}

// In the world with the bag opened by its button.
void open_the_bag(TwoWays& w) {
    w.steps(20);
    const Vector2 bag = centre_of(w.scene(), "BagButton");
    ASSERT_GE(bag.x, 0.0);
    w.gui().tap(bag);
    w.steps(2);
    auto* world = dynamic_cast<pelko::WorldMap*>(w.scene());
    ASSERT_TRUE(world && world->bag().is_window_open());
}

// The oven with an egg and a mushroom in its first two slots.
void fill_the_oven(TwoWays& w) {
    auto* oven = dynamic_cast<pelko::cooking::CookingOven*>(w.scene());
    ASSERT_TRUE(oven && oven->ingredient_card("oeuf") && oven->ingredient_card("champignon"));
    oven->ingredient_card("oeuf")->tapped.emit("oeuf", -1);
    oven->slot(0)->slot_pressed.emit(0);
    oven->ingredient_card("champignon")->tapped.emit("champignon", -1);
    oven->slot(1)->slot_pressed.emit(1);
}

struct Case {
    std::string name;
    std::string scene;
    /// The save file the screen starts with ("" for none).
    std::string save;
    /// After the scene opened, before the first drawn frame.
    std::function<void(TwoWays&)> prepare;
    Script script = tap_and_drag;
};

const char* WORLD_SAVE =
    "{\"version\":1,\"inventory\":{\"ble\":1,\"red_berry\":2,\"oeuf\":2,\"flour\":1},"
    "\"caught_animals\":{\"carpe_koi\":3}}";
const char* OVEN_SAVE =
    "{\"version\":1,\"inventory\":{\"oeuf\":2,\"champignon\":2,\"flour\":2,\"lait\":2,"
    "\"pomme\":2}}";

std::vector<Case> every_case() {
    std::vector<Case> out;
    // Every screen --scene opens, by the last part of its path.
    for (const std::string path : pelko::scene_paths::USER_SCREENS) {
        Case c{path.substr(path.find_last_of('/') + 1), path};
        if (path == pelko::scene_paths::PUZZLE) c.script = drag_puzzle_pieces();
        if (path == pelko::scene_paths::WORLD_MAP) c.script = walk_about;
        out.push_back(c);
    }
    out.push_back({"PictureBookPages", pelko::scene_paths::DISCOVER, "",
                   [](TwoWays& w) {
                       auto* book = dynamic_cast<pelko::decouvrir::Decouvrir*>(w.scene());
                       ASSERT_TRUE(book && book->open_category("animaux"));
                   },
                   [](TwoWays& w, int frame) {
                       auto* book = dynamic_cast<pelko::decouvrir::Decouvrir*>(w.scene());
                       if (book && (frame == 30 || frame == 70)) book->next_page();
                   }});
    out.push_back({"OvenWithCards", pelko::scene_paths::COOKING_OVEN, OVEN_SAVE, fill_the_oven});
    out.push_back({"WorldDialogue", pelko::scene_paths::WORLD_MAP, WORLD_SAVE, stand_and_talk,
                   [](TwoWays& w, int frame) {
                       if (frame == 60) w.gui().tap(w.size() * 0.5);
                   }});
    out.push_back({"WorldBag", pelko::scene_paths::WORLD_MAP, WORLD_SAVE, open_the_bag,
                   [](TwoWays& w, int frame) {
                       const Vector2 s = w.size();
                       mouse_drag(w, frame, 40, 30, Vector2(s.x * 0.5, s.y * 0.7),
                                  Vector2(s.x * 0.5, s.y * 0.35));
                   }});
    return out;
}

const std::vector<Case>& cases() {
    static const std::vector<Case> all = every_case();
    return all;
}

struct KeptFrame : ::testing::TestWithParam<std::tuple<size_t, size_t>> {
    void SetUp() override {
        if (!display_available()) GTEST_SKIP() << "no display";
        if (skipped_in_quick_run(size(), WINDOW_SIZES[0])) GTEST_SKIP() << "quick run";
        engine::AudioServer::init(engine::AudioServer::Mode::Manual);
    }
    void TearDown() override { engine::AudioServer::shutdown(); }
    const Case& the_case() const { return cases()[std::get<0>(GetParam())]; }
    WindowSize size() const { return WINDOW_SIZES[std::get<1>(GetParam())]; }
};

TEST_P(KeptFrame, EqualsAFullRedraw) {
    const Case& c = the_case();
    TwoWays w(size(), c.save);
    ASSERT_TRUE(w.ok());
    // Drawn from the first frame on, as the game draws it.
    w.open(c.scene);
    if (c.prepare) {
        w.steps(1);
        c.prepare(w);
        if (HasFatalFailure()) return;
    }
    const std::string tag =
        c.name + "_" + std::to_string(size().width) + "x" + std::to_string(size().height);
    Script script = c.script;
    for (int f = 0; f < 120; ++f) {
        script(w, f);
        ASSERT_TRUE(w.frame(tag, f));
        ASSERT_TRUE(w.scene()) << c.scene;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, KeptFrame,
                         ::testing::Combine(::testing::Range<size_t>(0, cases().size()),
                                            ::testing::Range<size_t>(0, std::size(WINDOW_SIZES))),
                         [](const ::testing::TestParamInfo<KeptFrame::ParamType>& info) {
                             const WindowSize& s = WINDOW_SIZES[std::get<1>(info.param)];
                             return cases()[std::get<0>(info.param)].name + "_" +
                                    std::to_string(s.width) + "x" + std::to_string(s.height);
                         });

}  // namespace
}  // namespace pelko_test
