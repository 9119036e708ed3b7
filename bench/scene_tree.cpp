// One main-loop step over a screen-sized tree, and building a scene from its parsed file.
#include <benchmark/benchmark.h>

#include "engine/core/json.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"

namespace {

// Times a main-loop step, a group lookup and the building of a scene from parsed text. The first
// two share a tree made by fill(), whose Ticker leaves do a trivial addition or subtraction per
// callback, so the engine's own traversal dominates. Setup stays outside the timed loops.
class Ticker : public engine::Node {
  public:
    double total = 0.0;

  protected:
    void _process(double delta) override { total += delta; }
    void _physics_process(double delta) override { total -= delta; }
};

// `count` nodes in rows of ten, a tenth of them in a group, with a few running tweens.
void fill(engine::SceneTree& tree, int count) {
    engine::Node* screen = tree.get_root()->add_new_child<engine::Node>("Screen");
    engine::Node* row = nullptr;
    for (int i = 0; i < count; ++i) {
        // Index 0 passes this test, so row is set before its first use below.
        if (i % 10 == 0) row = screen->add_new_child<engine::Node>("Row");
        auto* t = row->add_new_child<Ticker>();
        if (i % 10 == 0) t->add_to_group("cards");
        // A count of 200 gives 4 tweens, 2000 gives 40. The callback keeps a raw t, so the node
        // must outlive its tween.
        if (i % 50 == 0)
            t->create_tween()->set_loops(0).tween_method([t](double v) { t->total += v; }, 0.0, 1.0,
                                                         0.5);
    }
}

void BM_SceneTreeStep(benchmark::State& state) {
    engine::SceneTree tree;
    fill(tree, static_cast<int>(state.range(0)));
    for (auto _ : state) tree.step(1.0 / 60.0);
    // Counts Ticker nodes only: for 200, the 20 rows and the screen are left out.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SceneTreeStep)->Arg(200)->Arg(2000);

void BM_GroupQuery(benchmark::State& state) {
    engine::SceneTree tree;
    fill(tree, 2000);
    // 200 of the 2000 tickers match.
    for (auto _ : state) benchmark::DoNotOptimize(tree.get_nodes_in_group("cards"));
}
BENCHMARK(BM_GroupQuery);

void BM_InstantiateScene(benchmark::State& state) {
    std::string text = R"({"name": "Screen", "children": [)";
    for (int i = 0; i < 100; ++i) {
        if (i) text += ",";
        text += R"({"name": "Card", "values": {"meta": {"index": 1}}, "groups": ["cards"],
                    "children": [{"name": "Label"}, {"name": "Icon"}]})";
    }
    text += "]}";
    auto parsed = engine::parse_scene_text(text, "bench");
    engine::PackedScene packed("bench", parsed.root);
    for (auto _ : state) benchmark::DoNotOptimize(packed.instantiate());
    // One Screen plus 100 cards of three nodes each (Card, Label, Icon) makes 301.
    state.SetItemsProcessed(state.iterations() * 301);
}
BENCHMARK(BM_InstantiateScene);

}  // namespace

BENCHMARK_MAIN();
