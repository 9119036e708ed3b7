#pragma once
// A private resource folder for loader tests, with pictures, sounds and scenes written at test
// time, and a file system that counts reads per path and can hold reads back until released.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/image/image_codec.h"
#include "engine/io/faulty_file_system.h"
#include "engine/scene/resource_loader.h"
#include "support/temp_folder.h"

namespace resources_test {

/// Counts reads by path; reads of paths containing `held_text` wait until `release()`.
class GatedFileSystem : public engine::FaultyFileSystem {
  public:
    using FaultyFileSystem::FaultyFileSystem;

    std::optional<std::string> read_text(std::string_view path) override {
        {
            std::unique_lock lock(mutex_);
            ++reads_[std::string(path)];
            if (!held_text_.empty() && path.find(held_text_) != std::string_view::npos) {
                ++waiting_;
                changed_.notify_all();
                changed_.wait(lock, [&] { return held_text_.empty(); });
                --waiting_;
            }
        }
        // The fault counters below are not made for two threads at once.
        std::lock_guard inner(inner_mutex_);
        return FaultyFileSystem::read_text(path);
    }
    /// Holds back reads of paths that contain `text`.
    void hold(std::string text) {
        std::lock_guard lock(mutex_);
        held_text_ = std::move(text);
    }
    void release() {
        std::lock_guard lock(mutex_);
        held_text_.clear();
        changed_.notify_all();
    }
    /// Blocks until `n` reads are held back.
    void wait_for_held(int n) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_ >= n; });
    }
    /// Reads of the address "res://<path>" so far.
    int reads(const std::string& path) {
        std::lock_guard lock(mutex_);
        return reads_["res://" + path];
    }

  private:
    std::mutex mutex_;
    std::mutex inner_mutex_;
    std::condition_variable changed_;
    std::string held_text_;
    int waiting_ = 0;
    std::map<std::string, int> reads_;
};

/// 16-bit PCM WAV bytes of `frames` frames of a square wave.
inline std::string wav_bytes(int frames, int channels = 1, int rate = 22050) {
    std::string out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&](uint16_t v) {
        out += char(v & 0xff);
        out += char(v >> 8);
    };
    const uint32_t data = uint32_t(frames * channels * 2);
    out += "RIFF";
    u32(36 + data);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate * channels * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    out += "data";
    u32(data);
    for (int i = 0; i < frames * channels; ++i) u16(uint16_t((i / 50) % 2 ? 8000 : -8000));
    return out;
}

/// PNG bytes of a w x h picture.
inline std::string png_bytes(int w, int h) {
    std::vector<uint8_t> png =
        engine::encode_png(engine::Image::create(w, h, engine::Color(0.2, 0.6, 0.9)));
    return std::string(png.begin(), png.end());
}

inline std::string svg_text(int w, int h) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) +
           "\" height=\"" + std::to_string(h) + "\"><rect width=\"100%\" height=\"100%\" " +
           "fill=\"#3a8\"/></svg>";
}

struct ResourceFixture : ::testing::Test {
    pelko_test::TempFolder tmp;
    GatedFileSystem gated{tmp.fs()};
    engine::ScopedFileSystem scoped{gated};

    ResourceFixture() {
        engine::ResourceLoader::clear_cache();
        engine::SceneLoader::clear_preloaders();
    }
    ~ResourceFixture() override {
        gated.release();
        engine::ResourceLoader::clear_cache();
        engine::SceneLoader::clear_preloaders();
    }
    /// Writes a file of the resource folder.
    void put(const std::string& rel, const std::string& bytes) { tmp.put(tmp.res(rel), bytes); }

    /// Polls as a loading screen would, once per "frame", until the load settles. The deadline
    /// only keeps a broken loader from hanging the run; no result depends on speed.
    engine::ThreadLoadStatus poll(const std::string& path, std::vector<double>* seen = nullptr) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            double progress = -1.0;
            auto s = engine::ResourceLoader::load_threaded_get_status(path, &progress);
            if (seen) seen->push_back(progress);
            if (s != engine::ThreadLoadStatus::InProgress) return s;
            if (std::chrono::steady_clock::now() > give_up) return s;
            std::this_thread::yield();
        }
    }
};

}  // namespace resources_test
