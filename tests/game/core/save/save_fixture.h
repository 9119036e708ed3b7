#pragma once
// Shared set-up of the save tests: a private user folder installed as the file system, a
// small animal data file, a log capture and helpers to read and plant protocol files.
#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "game/core/pelko_texture_cache.h"
#include "game/core/save_game.h"
#include "game/data/animal_gameplay_database.h"
#include "support/temp_folder.h"

namespace pelko_test {

inline const char* ANIMAL_DATA = R"({"animals":[
  {"id":"poisson_clown","group":"Aquatic"},
  {"id":"dauphin","group":"mammal","groups":["Mammal"," AQUATIC "]},
  {"id":"renard","group":"forest"}
]})";

class SaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        files.put(files.res("data/animals/animal_gameplay_data.json"), ANIMAL_DATA);
        pelko::AnimalGameplayDatabase::reset_process_cache();
        pelko::PelkoTextureCache::clear();
    }
    void TearDown() override { pelko::AnimalGameplayDatabase::reset_process_cache(); }

    /// Native path of a protocol file ("savegame.json" …).
    std::string native(const std::string& name) const { return files.user(name); }
    std::string bytes(const std::string& name) const { return TempFolder::get(native(name)); }
    bool present(const std::string& name) const { return TempFolder::present(native(name)); }
    void plant(const std::string& name, const std::string& text) { files.put(native(name), text); }
    /// The parsed content of a protocol file (nil when absent or broken).
    engine::Variant parsed(const std::string& name) const {
        auto r = engine::json_parse(bytes(name));
        return r.ok ? r.value : engine::Variant();
    }
    static engine::Dictionary parse_dict(const std::string& text) {
        return engine::json_parse(text).value.dictionary();
    }

    ScopedTempFiles files;
    engine::LogCapture log;
};

}  // namespace pelko_test
