#pragma once
// A headless find-the-animal screen over a private resource folder: the two real scene
// files, an animal list made for the test (tiny pictures, some of them broken on purpose),
// a private user folder with the real save store, the text and navigation services (the
// navigation over a recording backend) and a seeded generator.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/gui/viewport.h"
#include "engine/image/image.h"
#include "engine/image/image_codec.h"
#include "engine/io/posix_file_system.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_tree.h"
#include "game/app/node_types.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"
#include "game/core/pelko_texture_cache.h"
#include "game/data/animal_gameplay_database.h"
#include "game/minigames/find_animal/find_animal_game.h"
#include "tests/engine/gui/gui_fixture.h"
#include "tests/game/app/home_fixture.h"
#include "tests/support/temp_folder.h"

namespace pelko_test {

/// "prefix" followed by the number (built by appending, which the optimiser reads cleanly).
inline std::string numbered(const char* prefix, int n) {
    return std::string(prefix).append(std::to_string(n));
}

/// One animal of the test's list.
struct TestAnimal {
    std::string id;
    std::string group = "farm";
    std::string biome = "farm";
    bool broken_picture = false;                     // the file exists but is no picture
    std::optional<bool> faces_right = std::nullopt;  // written only when set
};

struct FindAnimalFixture : ::testing::Test {
    TempFolder folder;
    engine::PosixFileSystem fs{engine::FileRoots{folder.root() + "/res", folder.root() + "/user"}};
    engine::ScopedFileSystem scoped{fs};
    GuiFixture gui;
    std::shared_ptr<RecordingNavigationBackend> nav_backend =
        std::make_shared<RecordingNavigationBackend>();
    pelko::NavigationContext* nav = nullptr;
    pelko::PelkoLocalization* loc = nullptr;

    FindAnimalFixture() {
        for (const char* scene : {"TrouveAnimal.scene", "FindAnimalChoiceSpot.scene"})
            copy(std::string(PELKO_SOURCE_DIR) + "/res/MiniGames/TrouveAnimal/" + scene,
                 folder.res(std::string("MiniGames/TrouveAnimal/") + scene));
        copy(std::string(PELKO_RES_BUILD_DIR) + "/MiniGames/TrouveAnimal/Background_Foire.png",
             folder.res("MiniGames/TrouveAnimal/Background_Foire.png"));
        reset_caches();
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
        loc = gui.add<pelko::PelkoLocalization>();
        nav = gui.add<pelko::NavigationContext>(nav_backend);
    }
    ~FindAnimalFixture() override { reset_caches(); }

    static void reset_caches() {
        engine::ResourceLoader::clear_exists_cache();
        engine::SceneLoader::clear_cache();
        pelko::AnimalGameplayDatabase::reset_process_cache();
        pelko::PelkoTextureCache::clear();
    }
    void copy(const std::string& from, const std::string& to) {
        std::ifstream in(from, std::ios::binary);
        ASSERT_TRUE(in) << from;
        std::ostringstream s;
        s << in.rdbuf();
        folder.put(to, s.str());
    }

    /// Writes the animal list with a picture per animal (`w` x `h`, or broken bytes).
    void write_animals(const std::vector<TestAnimal>& animals, int w = 64, int h = 64) {
        nlohmann::json list = nlohmann::json::array();
        for (const TestAnimal& a : animals) {
            const std::string picture = "assets/animals/" + a.id + ".png";
            list.push_back(
                {{"id", a.id}, {"image_path", picture}, {"group", a.group}, {"biome", a.biome}});
            if (a.faces_right) list.back()["source_faces_right"] = *a.faces_right;
            if (a.broken_picture) {
                folder.put(folder.res(picture), "not a picture");
            } else {
                fs.make_dirs(folder.res("assets/animals"));
                engine::save_png(engine::Image::create(w, h, engine::Color(0.8, 0.4, 0.2)),
                                 folder.res(picture));
            }
        }
        folder.put(folder.res(pelko::AnimalGameplayDatabase::DATA_PATH),
                   nlohmann::json{{"version", 1}, {"animals", list}}.dump());
        reset_caches();
    }
    /// `n` animals named a0.., alternating farm and forest, all land animals.
    void write_many(int n) {
        std::vector<TestAnimal> list;
        for (int i = 0; i < n; ++i)
            list.push_back({numbered("a", i), i % 2 ? "forest" : "farm", "forest"});
        write_animals(list);
    }

    /// Opens the real scene with a seed; `values` are set on the root before it enters.
    pelko::find_animal::FindAnimalGame* open(
        std::vector<std::pair<std::string, engine::Variant>> values = {}, int64_t seed = 7,
        engine::Vector2 size = {1280, 720}) {
        gui.viewport.set_size(size);
        auto packed = engine::SceneLoader::load("MiniGames/TrouveAnimal/TrouveAnimal");
        EXPECT_TRUE(packed);
        if (!packed) return nullptr;
        std::unique_ptr<engine::Node> root = packed->instantiate();
        root->set_value("random_seed", seed);
        for (auto& [k, v] : values) root->set_value(k, v);
        gui.tree.change_scene_to_node(std::move(root));
        gui.frame();
        gui.frame();
        return dynamic_cast<pelko::find_animal::FindAnimalGame*>(gui.tree.get_current_scene());
    }
    void step(double seconds) {
        const int frames = int(std::lround(seconds * 60.0));
        for (int i = 0; i < frames; ++i) gui.frame();
    }
    nlohmann::json save() {
        const std::string text = TempFolder::get(folder.user("savegame.json"));
        if (text == "<absent>") return nlohmann::json::object();
        return nlohmann::json::parse(text, nullptr, false);
    }
    bool saved_encountered(const std::string& id) {
        nlohmann::json s = save();
        return s.contains("animal_collection") &&
               s["animal_collection"]["encountered"].contains(id);
    }
    bool saved_unlocked(const std::string& id) {
        nlohmann::json s = save();
        return s.contains("encyclopedia_pages") && s["encyclopedia_pages"]["unlocked"].contains(id);
    }
    /// Taps a canvas point with a synthetic touch.
    void tap(engine::Vector2 p) {
        gui.layout();
        gui.tap(p);
    }
};

}  // namespace pelko_test
