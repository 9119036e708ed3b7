// What the game tells the engine at start: its fonts and the licence list shown when the
// packaged one is missing.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/posix_file_system.h"
#include "engine/platform/os.h"
#include "game/app/engine_setup.h"

namespace pelko_test {
namespace {

TEST(EngineSetup, TheEngineDrawsWithPelkosFontsAndShowsItsLicenceList) {
    pelko::configure_engine_for_pelko();
    EXPECT_EQ(engine::FontLibrary::font_files(), pelko::pelko_font_files());
    const auto regular = engine::FontLibrary::default_font();
    ASSERT_TRUE(regular);
    EXPECT_EQ(regular->face_count(), 2u);
    // Set again: the fonts already handed out stay the shared ones.
    pelko::configure_engine_for_pelko();
    EXPECT_EQ(engine::FontLibrary::default_font(), regular);

    const auto dir = std::filesystem::path(PELKO_BINARY_DIR) / "engine_setup_test_res";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::PosixFileSystem fs(engine::FileRoots{dir.string(), (dir / "user").string()});
    engine::ScopedFileSystem scoped(fs);
    const std::string licences = engine::OS::get_license_text();
    EXPECT_EQ(licences, pelko::pelko_built_in_licenses());
    for (const char* name : {"FreeType", "SDL2", "Quicksand", "DejaVu"})
        EXPECT_NE(licences.find(name), std::string::npos) << name;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pelko_test
