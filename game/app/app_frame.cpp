#include "game/app/app_frame.h"

#include <optional>
#include <string>

#include "engine/canvas/canvas_item.h"
#include "engine/core/log.h"
#include "engine/gui/viewport.h"
#include "engine/render/renderer2d.h"
#include "engine/render3d/renderer3d.h"
#include "engine/render3d/scene_gather3d.h"
#include "engine/scene/scene_tree.h"
#include "engine/world3d/nodes/camera3d.h"
#include "game/core/day_cycle_manager.h"
#include "game/core/music_manager.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"

namespace pelko {

// The four services live under the root for the whole run; they call nothing of each other
// while they start, so their order is free.
void create_pelko_services(engine::SceneTree& tree) {
    engine::Node* root = tree.get_root();
    root->add_new_child<PelkoLocalization>();
    // The navigation service changes the scenes of the tree it lives in.
    root->add_new_child<NavigationContext>();
    root->add_new_child<MusicManager>();
    root->add_new_child<DayCycleManager>();
}

// Draws the viewport, scaled when the drawable has more pixels than the view (high-DPI).
void draw_viewport_frame(engine::Viewport& viewport, engine::Renderer2D& r,
                         engine::Vector2 drawable, engine::Color clear) {
    const engine::Vector2 view = viewport.get_size();
    r.begin_frame(drawable, clear);
    if (view.x <= 0 || view.y <= 0 || (drawable.x == view.x && drawable.y == view.y)) {
        viewport.draw(r);
    } else {
        const engine::Vector2 s(drawable.x / view.x, drawable.y / view.y);
        const engine::Transform2D scale = engine::Transform2D::scaling(s);
        for (const engine::CanvasDrawItem& d : viewport.collect_draw_items()) {
            const engine::DrawList& list = d.item->get_draw_list();
            if (list.empty()) continue;
            std::optional<engine::Rect2> clip;
            if (d.has_clip)
                clip = engine::Rect2(d.clip.position.x * s.x, d.clip.position.y * s.y,
                                     d.clip.size.x * s.x, d.clip.size.y * s.y);
            r.add(list, scale * d.transform, d.modulate, clip);
        }
    }
    r.end_frame();
}

engine::Camera3D* current_world_camera(const engine::SceneTree& tree) {
    return engine::find_current_camera(tree.get_current_scene());
}

void draw_app_frame(engine::SceneTree& tree, engine::Viewport& viewport, engine::Renderer2D& r,
                    engine::Renderer3D& r3, engine::Vector2 drawable, bool world_changed) {
    engine::Camera3D* camera = current_world_camera(tree);
    if (camera && !r3.has_gl() && !r3.init_gl()) {
        static bool warned = false;
        if (!warned) engine::log_warning("pelko: rendu 3D indisponible, interface seule");
        warned = true;
    }
    if (!camera || !r3.has_gl()) {
        // Several window-sized buffers: a 2D screen has no use for them. The programs stay,
        // so coming back to a world costs no compile.
        if (r3.has_targets()) r3.release_targets();
        draw_viewport_frame(viewport, r, drawable);
        return;
    }
    camera->viewport_size = viewport.get_size();
    if (world_changed || !r3.has_targets()) {
        engine::RenderWorld3D world;
        engine::gather_render_world(tree.get_current_scene(), world);
        r3.render(world, camera->get_view(), drawable);
    }
    // The interface mostly stands still over a moving world: what it drew last is kept.
    if (r3.begin_overlay()) r.reuse_target_frame();
    draw_viewport_frame(viewport, r, drawable, engine::Color(0, 0, 0, 0));
    // Where the interface drew; the rest of the overlay stays transparent.
    r3.end_overlay(engine::overlay_areas(r.drawn_areas()));
    r3.present();
}

}  // namespace pelko
