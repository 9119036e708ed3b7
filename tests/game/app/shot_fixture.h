#pragma once
// A real window (Xvfb in CI) around one scene tree: frames are drawn, captured and written to
// the build folder as PNG files for a person to look at. Tests skip without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/audio/audio_server.h"
#include "engine/gui/control.h"
#include "engine/gui/viewport.h"
#include "engine/image/image_codec.h"
#include "engine/io/posix_file_system.h"
#include "engine/platform/window.h"
#include "engine/render/renderer2d.h"
#include "engine/render3d/renderer3d.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_tree.h"
#include "game/app/app_frame.h"
#include "game/app/node_types.h"
#include "game/app/scene_load_backend.h"
#include "game/core/pelko_texture_cache.h"
#include "game/data/item_catalog.h"
#include "support/temp_folder.h"
#include "support/window_sizes.h"

namespace pelko_test {

using engine::Color;
using engine::Vector2;

inline bool near(const Color& a, const Color& b, double tol = 0.06) {
    return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol &&
           std::fabs(a.b - b.b) <= tol;
}

inline std::string describe(const Color& c) {
    return std::to_string(c.r8()) + "," + std::to_string(c.g8()) + "," + std::to_string(c.b8());
}

// A load that stays under way at 45 %, so the loading screen can be looked at.
class HeldLoad : public pelko::SceneLoadBackend {
  public:
    bool exists(const std::string&) override { return true; }
    bool request(const std::string&) override { return true; }
    engine::ThreadLoadStatus status(const std::string&, double* progress) override {
        if (progress) *progress = 0.45;
        return engine::ThreadLoadStatus::InProgress;
    }
    std::shared_ptr<const engine::PackedScene> fetch(const std::string&) override { return {}; }
    std::shared_ptr<const engine::PackedScene> load_now(const std::string&) override { return {}; }
    bool change_to(engine::SceneTree&, const std::shared_ptr<const engine::PackedScene>&) override {
        return false;
    }
    bool change_to_file(engine::SceneTree&, const std::string&) override { return false; }
};

class Shot {
  public:
    /// `save` (JSON) is the save file the scene finds, when given.
    Shot(Vector2 size, const std::string& locale, const std::string& save = "") {
        if (!locale.empty())
            folder_.put(folder_.user("pelko_locale.json"), "{\"locale\":\"" + locale + "\"}");
        if (!save.empty()) folder_.put(folder_.user("savegame.json"), save);
        pelko::ItemCatalog::clear_icon_cache();
        engine::ResourceLoader::clear_exists_cache();
        engine::SceneLoader::clear_cache();
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
        engine::WindowSettings ws;
        ws.width = int(size.x);
        ws.height = int(size.y);
        ws.resizable = false;
        ws.high_dpi = false;
        ok_ = window_.open(ws) && renderer_.init_gl();
        viewport_ = std::make_unique<engine::Viewport>(tree_, window_.get_window_size());
        pelko::create_pelko_services(tree_);
    }
    ~Shot() {
        tree_.get_root()->remove_child(tree_.get_current_scene());
        renderer3d_.shutdown_gl();
        renderer_.shutdown_gl();
        // Their textures belong to this window's context.
        pelko::PelkoTextureCache::clear();
        pelko::ItemCatalog::clear_icon_cache();
    }
    bool ok() const { return ok_; }
    engine::SceneTree& tree() { return tree_; }
    engine::Node* open(const std::string& path) {
        tree_.change_scene_to_file(path);
        frames(2);
        return tree_.get_current_scene();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            tree_.step(1.0 / 60.0);
            viewport_->update_layout();
        }
    }
    /// Draws (a 3D scene's world under its interface), captures and writes the frame; the
    /// image is empty when GL is missing.
    engine::Image capture(const std::string& name) {
        pelko::draw_app_frame(tree_, *viewport_, renderer_, renderer3d_,
                              window_.get_drawable_size());
        engine::Image img = renderer_.capture_frame();
        window_.swap();
        engine::save_png(img, std::string(PELKO_BINARY_DIR) + "/" + name);
        return img;
    }
    /// Draws one frame of the game window without keeping it.
    void draw() {
        pelko::draw_app_frame(tree_, *viewport_, renderer_, renderer3d_,
                              window_.get_drawable_size());
        window_.swap();
    }
    const engine::Renderer3D& renderer3d() const { return renderer3d_; }
    engine::Renderer3D& renderer3d() { return renderer3d_; }
    engine::Rect2 rect_of(const char* name) {
        auto* c = dynamic_cast<engine::Control*>(tree_.get_current_scene()->find_child(name));
        return c ? c->get_global_rect() : engine::Rect2();
    }

  private:
    TempFolder folder_;
    engine::PosixFileSystem fs_{engine::FileRoots{PELKO_RES_BUILD_DIR, folder_.root() + "/user"}};
    engine::ScopedFileSystem scoped_{fs_};
    engine::Window window_;
    engine::Renderer2D renderer_;
    engine::Renderer3D renderer3d_;  // started by the first 3D frame
    engine::SceneTree tree_;
    std::unique_ptr<engine::Viewport> viewport_;
    bool ok_ = false;
};

struct ScreenshotTest : ::testing::Test {
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display";
        engine::AudioServer::init(engine::AudioServer::Mode::Manual);
    }
    void TearDown() override { engine::AudioServer::shutdown(); }
};

/// The mean colour of one pixel row: a scene's ground, whatever flowers stand on it.
inline Color row_average(const engine::Image& img, int y) {
    Color sum(0, 0, 0, 0);
    for (int x = 0; x < img.width(); ++x) {
        const Color c = img.get_pixel(x, y);
        sum = Color(sum.r + c.r, sum.g + c.g, sum.b + c.b, 1.0);
    }
    const double n = std::max(1, img.width());
    return Color(sum.r / n, sum.g / n, sum.b / n, 1.0);
}

inline std::string size_tag(Vector2 size) {
    return std::to_string(int(size.x)) + "x" + std::to_string(int(size.y));
}

}  // namespace pelko_test
