// Cost of the music toy's sound and of an album page. The piano: one fill of 4096 frames (the
// most a frame pushes) with all thirteen keys held; one 30 fps frame (1470 frames) with
// thirteen voices against thirteen plain sines over the same frames, and that frame's share
// of the 33 ms it has. The album: a page of six 4000 x 3000 JPEG photos decoded, reduced to
// 512 and made textures, against decoding them alone.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/image.h"
#include "engine/image/image_codec.h"
#include "engine/image/texture.h"
#include "game/minigames/camera/camera_album.h"
#include "game/minigames/fun_dictaphone/piano_notes.h"
#include "game/minigames/fun_dictaphone/piano_synth.h"

namespace {

using pelko::fun_dictaphone::PianoSynth;

void BM_PianoSynthThirteenVoices4096Frames(benchmark::State& state) {
    PianoSynth synth;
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

constexpr int kFrame30 = 1470;

/// An RGBA image as JPEG bytes (camera photos are JPEG files).
std::vector<uint8_t> encode_jpeg(const engine::Image& rgba, int quality) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(rgba.width());
    cinfo.image_height = JDIMENSION(rgba.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const engine::Image rgb = rgba.converted(engine::ImageFormat::RGB8);
    const uint8_t* data = rgb.data().data();
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(data + size_t(cinfo.next_scanline) * rgb.width() * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}

double seconds_of(const std::function<void()>& fn, int reps) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < reps; ++r) fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / reps;
}

/// One 30 fps frame of synthesis as a ratio to thirteen plain sines, and its share of the
/// frame, measured side by side in the same run.
void BM_PianoFrameAt30FpsAgainstThirteenSines(benchmark::State& state) {
    PianoSynth synth;
    for (const auto& n : pelko::fun_dictaphone::all_note_data())
        synth.start_note(n.id, n.frequency);
    std::vector<double> phases(13, 0.0), steps;
    for (const auto& n : pelko::fun_dictaphone::all_note_data())
        steps.push_back(6.283185307179586 * n.frequency / 44100.0);
    double sink = 0.0;
    double synth_s = 0.0, sines_s = 0.0;
    for (auto _ : state) {
        synth_s += seconds_of(
            [&] {
                for (int i = 0; i < kFrame30; ++i) sink += synth.next_sample();
            },
            1);
        sines_s += seconds_of(
            [&] {
                for (int i = 0; i < kFrame30; ++i) {
                    double s = 0.0;
                    for (size_t v = 0; v < phases.size(); ++v) {
                        phases[v] += steps[v];
                        s += std::sin(phases[v]);
                    }
                    sink += s;
                }
            },
            1);
    }
    benchmark::DoNotOptimize(sink);
    state.counters["ratio_to_sines"] = sines_s > 0 ? synth_s / sines_s : 0.0;
    state.counters["share_of_frame"] = synth_s / double(state.iterations()) / (1.0 / 30.0);
}
BENCHMARK(BM_PianoFrameAt30FpsAgainstThirteenSines)->Unit(benchmark::kMicrosecond);

/// A page of six camera-sized JPEG photos: decoded, reduced and made textures, as a ratio to
/// decoding alone.
void BM_AlbumPageOfSixLargePhotosAgainstDecoding(benchmark::State& state) {
    engine::Image photo = engine::Image::create(4000, 3000, engine::Color(0.4, 0.6, 0.8, 1));
    for (int y = 0; y < 3000; y += 50)
        photo.fill_rect(engine::Rect2i{0, y, 4000, 10}, engine::Color(0.9, 0.5, 0.3, 1));
    const std::vector<uint8_t> jpeg = encode_jpeg(photo, 85);
    if (jpeg.empty()) {
        state.SkipWithError("no JPEG encoder");
        return;
    }
    double page_s = 0.0, decode_s = 0.0;
    for (auto _ : state) {
        decode_s += seconds_of(
            [&] {
                for (int i = 0; i < 6; ++i) benchmark::DoNotOptimize(engine::decode_image(jpeg));
            },
            1);
        page_s += seconds_of(
            [&] {
                for (int i = 0; i < 6; ++i) {
                    engine::Image img = engine::decode_image(jpeg);
                    const auto size =
                        pelko::camera::CameraAlbum::display_size(img.width(), img.height());
                    img.resize(size.width, size.height, engine::Interpolation::Bilinear);
                    benchmark::DoNotOptimize(engine::Texture::create(std::move(img)));
                }
            },
            1);
    }
    state.counters["ratio_to_decoding"] = decode_s > 0 ? page_s / decode_s : 0.0;
}
BENCHMARK(BM_AlbumPageOfSixLargePhotosAgainstDecoding)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
