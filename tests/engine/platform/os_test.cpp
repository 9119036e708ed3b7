/*
 * Checks what OS answers on a Linux desktop, and how locale, plugins and licence text change at
 * run time. These are static settings shared by the whole process, so the tests that change them
 * put them back before they end.
 */
#include "engine/platform/os.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/io/posix_file_system.h"

using namespace engine;

TEST(OS, DesktopFacts) {
    EXPECT_EQ(OS::get_version(), PELKO_VERSION);
    EXPECT_EQ(OS::get_name(), "Linux");
    EXPECT_FALSE(OS::is_mobile());
    EXPECT_TRUE(OS::has_microphone_permission());
    EXPECT_TRUE(OS::request_permission("android.permission.RECORD_AUDIO"));
    EXPECT_FALSE(OS::has_plugin("PelkoCamera"));
    EXPECT_EQ(OS::get_plugin("PelkoCamera"), nullptr);
}

TEST(OS, LocaleAndPlugins) {
    const std::string before = OS::get_locale();
    OS::set_locale("sq");
    EXPECT_EQ(OS::get_locale(), "sq");
    OS::set_locale(before);

    auto cam = std::make_shared<Object>();
    OS::register_plugin("PelkoCamera", cam);
    EXPECT_EQ(OS::get_plugin("PelkoCamera"), cam);
    OS::unregister_plugin("PelkoCamera");
    EXPECT_FALSE(OS::has_plugin("PelkoCamera"));
}

TEST(OS, LicenceTextFromResourceFolderElseTheApplicationsList) {
    const auto dir = std::filesystem::path(PELKO_BINARY_DIR) / "os_test_res";
    // Clears what an interrupted run may have left: an old licences file would break the first
    // check, which expects an empty text.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    PosixFileSystem fs(FileRoots{dir.string(), (dir / "user").string()});
    // OS finds the licence file through the current file system, so this points it at the test
    // folder.
    ScopedFileSystem scoped(fs);
    EXPECT_EQ(OS::get_license_text(), "");
    OS::set_built_in_license_text("FreeType - FreeType licence\n");
    EXPECT_EQ(OS::get_license_text(), "FreeType - FreeType licence\n");
    std::filesystem::create_directories(dir / "data/credits");
    std::ofstream(dir / "data/credits/licenses.txt") << "Texte des licences\n";
    // Once the file exists it wins over the built-in text, which is still set.
    EXPECT_EQ(OS::get_license_text(), "Texte des licences\n");
    OS::set_built_in_license_text("");
    std::filesystem::remove_all(dir);
}
