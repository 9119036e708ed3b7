// Cost of the built-in piano: one fill of 4096 frames (the most a frame pushes) with all
// thirteen keys held, the heaviest case the keyboard can make.
#include <benchmark/benchmark.h>

#include "game/minigames/fun_dictaphone/piano_notes.h"
#include "game/minigames/fun_dictaphone/piano_synth.h"

namespace {

void BM_PianoSynthThirteenVoices4096Frames(benchmark::State& state) {
    pelko::fun_dictaphone::PianoSynth synth;
    double sink = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        synth.clear_voices();
        for (const auto& n : pelko::fun_dictaphone::all_note_data())
            synth.start_note(n.id, n.frequency);
        state.ResumeTiming();
        for (int i = 0; i < 4096; ++i) sink += synth.next_sample();
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_PianoSynthThirteenVoices4096Frames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
