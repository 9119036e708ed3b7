#pragma once
// Merging a scene's still meshes at load: the mesh instances below a root that share a look
// (their colours aside: those go into a palette picture) and a square cell of ground become
// one mesh each (see static_batch3d.h). Bodies that move by themselves (character bodies),
// nodes in UNBATCHED_GROUP and hidden nodes are left as they are with everything below them,
// and so are blended and mirrored meshes.
#include "engine/scene/node.h"

namespace engine {

/// Scene group of nodes whose meshes, with everything below them, are never merged: what a
/// script moves, hides or re-tints.
inline constexpr const char* UNBATCHED_GROUP = "unbatched";

struct StaticBatchSettings {
    /// Side of the ground cells (units) the batches are cut into; the renderer culls each
    /// batch as a whole, then draws only its members in view. The farm is 56 units across:
    /// four cells, and a few draws each.
    double cell_size = 32.0;
};

struct StaticBatchReport {
    /// Mesh instances now drawn through a batch.
    size_t merged = 0;
    size_t batches = 0;
};

/// Forgets the batches below `root`, then merges what may be merged. Groups of one are left
/// alone. Collision shapes, areas and the nodes themselves are untouched.
StaticBatchReport bake_static_batches(Node* root, const StaticBatchSettings& settings = {});
/// Every mesh instance below `root` draws on its own again.
void clear_static_batches(Node* root);

}  // namespace engine
