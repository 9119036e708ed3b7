#pragma once
// The hand-off to the colouring game: a few named values left on the scene tree, which the
// colouring screen reads and removes when it starts, then the colouring scene opened through
// the navigation service (loading title "common.draw"), else by a direct scene change. Used by
// every screen with a pencil button (shadow game, counting game, picture book).
#include <string>
#include <string_view>

#include "engine/core/variant.h"

namespace engine {
class SceneTree;
}

namespace pelko {

/// Names of the request's values on the scene tree.
namespace drawing_request_keys {
inline constexpr const char* IMAGE_PATH = "coloring_image_path";
inline constexpr const char* ANIMAL_ID = "coloring_animal_id";
inline constexpr const char* ITEM = "coloring_item";
inline constexpr const char* RETURN_SCENE = "drawing_return_scene_path";
inline constexpr const char* ALL[] = {IMAGE_PATH, ANIMAL_ID, ITEM, RETURN_SCENE};
}  // namespace drawing_request_keys

/// What one sender hands over; blank texts and an empty item are not written.
struct DrawingRequest {
    std::string image_path;         ///< a colouring template or a coloured picture
    std::string animal_id;          ///< the animal whose template to open
    engine::Dictionary item;        ///< copy of the sender's record, without loaded pictures
    bool has_item = false;          ///< write `item` (even when it is empty)
    std::string return_scene_path;  ///< the sender's own scene, to come back to
};

/// How a request ended.
enum class DrawingRequestResult {
    Sent,             ///< values written and the colouring scene asked for
    NothingToColour,  ///< neither a picture path nor an animal id: nothing written
    SceneMissing,     ///< no colouring scene: logged, nothing left on the tree
    NoTree,           ///< the sender is outside any tree
};

/// Removes every value of a request from the tree (a null tree is ignored).
void clear_drawing_request(engine::SceneTree* tree);

/// True when the colouring scene exists: through the navigation service's own test when the
/// tree has the service, else as a packaged resource.
bool coloring_scene_exists(engine::SceneTree* tree);

/// Writes a request without leaving: first removes every value an earlier request may have
/// left, tests that the colouring scene exists (else logs "<component>: scene Dessiner
/// introuvable: <path>" and writes nothing), then writes the values. `Sent` when written.
DrawingRequestResult write_drawing_request(engine::SceneTree* tree, const DrawingRequest& request,
                                           std::string_view component);

/// Sends a request: first removes every value an earlier request may have left, tests that
/// the colouring scene exists (else logs "<component>: scene Dessiner introuvable: <path>"),
/// only then writes the values and routes. When the routing refuses, what was written is
/// removed again, so a later request never opens this one's picture.
DrawingRequestResult send_drawing_request(engine::SceneTree* tree, const DrawingRequest& request,
                                          std::string_view component);

}  // namespace pelko
