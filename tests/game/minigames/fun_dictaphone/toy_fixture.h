#pragma once
// The music toy headless: the built resources, a private user folder, the manual mixer, a
// stepped clock, a faked system (name and permissions) and a fed microphone.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream_microphone.h"
#include "engine/core/clock.h"
#include "engine/io/posix_file_system.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_loader.h"
#include "game/app/node_types.h"
#include "game/core/pelko_localization.h"
#include "game/core/pelko_texture_cache.h"
#include "game/minigames/fun_dictaphone/fun_dictaphone_game.h"
#include "support/temp_folder.h"
#include "tests/engine/gui/gui_fixture.h"

namespace pelko_test {

class FakeRecorderPlatform : public pelko::fun_dictaphone::RecorderPlatform {
  public:
    std::string name = "Linux";
    std::optional<std::vector<std::string>> granted = std::vector<std::string>{};
    std::vector<std::string> requests;
    std::string system_name() const override { return name; }
    std::optional<std::vector<std::string>> granted_permissions() const override { return granted; }
    bool request_permission(const std::string& permission) override {
        requests.push_back(permission);
        return true;
    }
};

struct ToyFixture : ::testing::Test {
    TempFolder folder;
    engine::PosixFileSystem fs{engine::FileRoots{PELKO_RES_BUILD_DIR, folder.root() + "/user"}};
    engine::ScopedFileSystem scoped{fs};
    engine::ManualClock clock;
    engine::ScopedClock scoped_clock{clock};
    GuiFixture gui;
    std::shared_ptr<FakeRecorderPlatform> platform = std::make_shared<FakeRecorderPlatform>();
    std::shared_ptr<engine::AudioStreamMicrophone> mic;
    pelko::fun_dictaphone::FunDictaphoneGame* toy = nullptr;
    /// Level the fed microphone delivers; 0 feeds nothing (a device that gives no sound).
    float voice_level = 0.3f;

    ToyFixture() {
        fs.make_dirs(folder.root() + "/user");
        engine::AudioServer::init(engine::AudioServer::Mode::Manual);
        engine::ResourceLoader::clear_exists_cache();
        engine::SceneLoader::clear_cache();
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
        engine::AudioStreamMicrophone::Settings s;
        s.fed = true;
        s.buffer_seconds = 1.0;
        mic = std::make_shared<engine::AudioStreamMicrophone>(s);
    }
    ~ToyFixture() override {
        gui.tree.get_root()->remove_child(toy);
        pelko::PelkoTextureCache::clear();
        engine::AudioServer::shutdown();
    }

    /// Builds the toy (without a scene) at the viewport size and lets one frame pass.
    pelko::fun_dictaphone::FunDictaphoneGame* open(engine::Vector2 size = {1280, 800},
                                                   bool fed_microphone = true) {
        gui.viewport.set_size(size);
        auto made = std::make_unique<pelko::fun_dictaphone::FunDictaphoneGame>();
        made->set_platform(platform);
        if (fed_microphone) made->set_microphone(mic);
        toy = made.get();
        gui.tree.get_root()->add_child(std::move(made));
        step(1);
        return toy;
    }
    /// Frames of 1/60 s: the clock, the fed voice, the mixer, the signals and the tree.
    void step(int frames, double dt = 1.0 / 60.0) {
        for (int i = 0; i < frames; ++i) {
            clock.advance(dt);
            const int n = int(dt * 44100.0 + 0.5);
            if (voice_level > 0.0f) {
                std::vector<float> voice(size_t(n) * 2, voice_level);
                mic->feed(voice.data(), size_t(n));
            }
            engine::AudioServer::mix(n);
            engine::AudioServer::pump();
            gui.frame();
        }
    }
    void run(double seconds, double dt = 1.0 / 60.0) { step(int(seconds / dt + 0.5), dt); }

    engine::Button* button(const char* name) {
        return dynamic_cast<engine::Button*>(toy->find_child(name));
    }
    /// Taps a control's centre, as a finger would.
    void tap(engine::Control* c) {
        ASSERT_TRUE(c);
        gui.layout();
        const engine::Rect2 r = c->get_global_rect();
        gui.tap(r.position + r.size * 0.5);
    }
    void tap(const char* name) { tap(button(name)); }
    /// Presses a key with a finger and lifts it a frame later.
    void play_key(const std::string& id, int finger = 0) {
        engine::Button* b = toy->key_button(id);
        ASSERT_TRUE(b) << id;
        gui.layout();
        const engine::Rect2 r = b->get_global_rect();
        // Low on a white key, so the black keys above never take the touch.
        const engine::Vector2 at(
            r.position.x + r.size.x * 0.5,
            r.position.y + r.size.y * (id.find('S') != std::string::npos ? 0.5 : 0.85));
        gui.touch(finger, at, true);
        step(1);
        gui.touch(finger, at, false);
    }
};

}  // namespace pelko_test
