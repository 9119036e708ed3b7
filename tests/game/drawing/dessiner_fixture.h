#pragma once
// The colouring screen headless: its scene over the built resources, a private user folder,
// the text and navigation services (navigation over a recording backend), a stepped clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/image/image_codec.h"
#include "game/core/save_game.h"
#include "game/core/scene_paths.h"
#include "game/drawing/coloring_files.h"
#include "game/drawing/coloring_region_cache.h"
#include "game/drawing/dessiner.h"
#include "game/drawing/draw_area.h"
#include "tests/game/app/home_fixture.h"

namespace pelko {

/// Reaches the card press and the screen's own cache of card pictures.
struct DessinerProbe {
    static void press_card(Dessiner& d, const std::string& path, const std::string& choice_id,
                           const std::string& animal_id) {
        d.on_card_pressed(path, choice_id, animal_id);
    }
    /// Paths of the cached card pictures, least recently used first.
    static std::vector<std::string> cached_cards(const Dessiner& d) { return d.thumbnail_order_; }
    static size_t cached_pictures(const Dessiner& d) { return d.thumbnail_cache_.size(); }
};

}  // namespace pelko

namespace pelko_test {

inline bool coloring_content_built() {
    return std::filesystem::exists(std::string(PELKO_RES_BUILD_DIR) +
                                   "/assets/coloriages/vache.png");
}

struct DessinerFixture : HomeFixture {
    DessinerFixture() { pelko::ColoringRegionCache::reset_loaded_cache(); }
    ~DessinerFixture() override {
        // Leave the scene while the folder still exists, so the last save lands in it.
        if (engine::Node* scene = gui.tree.get_current_scene())
            gui.tree.get_root()->remove_child(scene);
        pelko::ColoringRegionCache::reset_loaded_cache();
    }

    pelko::Dessiner* open_drawing(engine::Vector2 size = {1280, 720}) {
        gui.viewport.set_size(size);
        return dynamic_cast<pelko::Dessiner*>(open(pelko::scene_paths::DRAW));
    }
    pelko::Dessiner* screen() {
        return dynamic_cast<pelko::Dessiner*>(gui.tree.get_current_scene());
    }
    pelko::DrawArea* area() { return node<pelko::DrawArea>("DrawArea"); }
    void step(double seconds) {
        for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0) gui.frame();
    }
    bool visible(const char* name) {
        auto* c = node<engine::CanvasItem>(name);
        return c && c->is_visible();
    }
    /// A short finger stroke across the middle of the canvas.
    void stroke(double dy = 0.0) {
        gui.layout();
        const engine::Rect2 r = area()->get_global_rect();
        const engine::Vector2 a = r.position + r.size * 0.5 + engine::Vector2(-60, dy);
        gui.touch(0, a, true);
        for (int i = 1; i <= 6; ++i) {
            gui.drag(0, a + engine::Vector2(20.0 * i, 4.0 * i));
            gui.frame();
        }
        gui.touch(0, a + engine::Vector2(120, 24), false);
        gui.frame();
    }
    /// Files of a template under their computed names (user:// form).
    static std::string layer_file(const std::string& choice, const std::string& templ) {
        return pelko::coloring_files::drawing_path(choice, templ);
    }
    static std::string thumb_file(const std::string& choice, const std::string& templ) {
        return pelko::coloring_files::thumbnail_path(choice, templ);
    }
    bool user_file(const std::string& path) { return engine::files().exists(path); }
};

}  // namespace pelko_test
