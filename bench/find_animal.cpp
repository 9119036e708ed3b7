// One crowd build per round: the largest crowd (78 animals) must stay well inside a frame.
#include <benchmark/benchmark.h>

#include "game/minigames/find_animal/crowd_plan.h"

namespace {

void BM_BuildCrowdPlan(benchmark::State& state) {
    pelko::find_animal::CrowdLayout layout;
    pelko::find_animal::MotionKindPicker motion;
    pelko::find_animal::CrowdPlanInput input;
    static const char* groups[] = {"bird", "farm", "aquatic"};
    for (int i = 0; i < state.range(0); ++i) {
        engine::Dictionary d;
        d.set("id", std::string("a").append(std::to_string(i)));
        d.set("group", groups[i % 3]);
        input.choices.push_back(d);
    }
    input.motion_scene.route_count = 6;
    engine::Random rng(42);
    for (auto _ : state)
        benchmark::DoNotOptimize(pelko::find_animal::build_crowd_plan(layout, motion, input, rng));
}
BENCHMARK(BM_BuildCrowdPlan)->Arg(18)->Arg(78)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
