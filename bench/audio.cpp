// Mixing cost: 16 players whose pitch changes every block, for one second of audio.
// Reports the time of that second as a fraction of real time (realtime_fraction).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream_file.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/audio/audio_stream_sample.h"

using namespace engine;

namespace {

// Writes two seconds of 16-bit samples, low byte first: 88200 samples, 176400 bytes. A
// whole-number frequency completes whole cycles in that time (220 Hz makes 440), so the wave meets
// itself where the loop restarts.
std::shared_ptr<AudioStreamSample> tone(double freq) {
    const int rate = 44100;
    std::vector<uint8_t> bytes(size_t(rate) * 2 * 2);
    for (int i = 0; i < rate * 2; ++i) {
        const double v = 0.2 * std::sin(2.0 * std::numbers::pi * freq * i / rate);
        // Going through uint16_t keeps the two's complement bits of negative samples: -2 becomes
        // 0xfffe and is stored as fe, ff.
        const auto s = uint16_t(int16_t(std::lround(v * 32767.0)));
        bytes[size_t(i) * 2] = uint8_t(s & 0xff);
        bytes[size_t(i) * 2 + 1] = uint8_t(s >> 8);
    }
    auto st = std::make_shared<AudioStreamSample>();
    st->set_mix_rate(rate);
    st->set_data(std::move(bytes));
    st->set_loop(true);
    return st;
}

// The benchmark pulls the audio itself through mix_into, so the measured time includes the mixing
// and the pitch changes, but not the building of tones and players.
void BM_Mix16PlayersLivePitchOneSecond(benchmark::State& state) {
    AudioServer::init(AudioServer::Mode::Manual);
    const int bus = AudioServer::add_bus();
    AudioServer::set_bus_name(bus, "Piano");
    std::vector<std::unique_ptr<AudioStreamPlayer>> players;
    for (int i = 0; i < 16; ++i) {
        auto p = std::make_unique<AudioStreamPlayer>();
        p->set_stream(tone(220.0 + 30.0 * i));
        // Odd players go to the added bus and even ones to Master, eight on each, so both routes
        // are mixed.
        p->set_bus(i % 2 ? "Piano" : "Master");
        p->set_volume_db(-12.0);
        p->play();
        players.push_back(std::move(p));
    }
    const int block = 512;
    const int frames = 44100;
    // Two floats per frame, one for each stereo channel.
    std::vector<float> out(size_t(block) * 2);
    double seconds = 0.0;
    int step = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int done = 0; done < frames; done += block) {
            // Counts blocks across iterations, so the pitch curves carry on instead of restarting
            // each second. Each player's scale moves between 0.25 and 1.25, shifted by its index
            // so that they differ.
            ++step;
            for (int i = 0; i < 16; ++i)
                players[size_t(i)]->set_pitch_scale(0.75 + 0.5 * std::sin(0.01 * step + i));
            // 44100 is not a multiple of 512: after 86 full blocks the last call asks for the
            // remaining 68 frames.
            AudioServer::mix_into(out.data(), std::min(block, frames - done));
        }
        benchmark::DoNotOptimize(out.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // Each iteration mixes one second of audio, so the mean time is already the fraction: 0.02 s
    // of work means 2% of real time.
    state.counters["realtime_fraction"] = seconds / double(state.iterations());
    // The players are destroyed while the server is still up.
    players.clear();
    AudioServer::shutdown();
}
BENCHMARK(BM_Mix16PlayersLivePitchOneSecond)->Unit(benchmark::kMillisecond);

// Decoding on the mixing thread: one compressed music track (OGG or MP3) for one second.
void mix_file_second(benchmark::State& state, const char* ext) {
    // The process id keeps the files of simultaneous runs apart.
    const std::string base = "/tmp/pelko_bench_audio_" + std::to_string(getpid());
    const std::string wav = base + ".wav", file = base + "." + ext;
    std::string make = "sox -n -r 44100 -c 2 '" + wav + "' synth 30 sine 440 vol 0.5";
    // Chained with && so that encoding starts only once the WAV exists; sox picks its output
    // format from the file extension.
    make += std::string(ext) == "mp3" ? " && lame --quiet '" + wav + "' '" + file + "'"
                                      : " && sox '" + wav + "' '" + file + "'";
    if (std::system((make + " 2>/dev/null").c_str()) != 0) {
        state.SkipWithError("sox or lame missing");
        return;
    }
    AudioServer::init(AudioServer::Mode::Manual);
    auto stream = AudioStreamFile::load_from_file(file);
    AudioStreamPlayer p;
    p.set_stream(stream);
    // The track lasts 30 seconds and each iteration consumes one, so without looping later
    // iterations would run past its end.
    if (stream) stream->set_loop(true);
    p.play();
    std::vector<float> out(size_t(44100) * 2);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        AudioServer::mix_into(out.data(), 44100);
        benchmark::DoNotOptimize(out.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["realtime_fraction"] = seconds / double(state.iterations());
    // The player is a local that outlives the shutdown call below, so it is stopped first.
    p.stop();
    AudioServer::shutdown();
    std::remove(wav.c_str());
    std::remove(file.c_str());
}
void BM_MixOggTrackOneSecond(benchmark::State& state) {
    mix_file_second(state, "ogg");
}
void BM_MixMp3TrackOneSecond(benchmark::State& state) {
    mix_file_second(state, "mp3");
}
BENCHMARK(BM_MixOggTrackOneSecond)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixMp3TrackOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
