// The tests' private folder: made under $TMPDIR, removed afterwards, and never a shared folder
// in its place when none can be made.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "support/temp_folder.h"

namespace {

using pelko_test::TempFolder;

TEST(TempFolder, IsPrivateAndRemovedWithItsContent) {
    std::string root;
    {
        TempFolder folder;
        root = folder.root();
        EXPECT_NE(root, "/tmp");
        folder.put(folder.user("a/b.txt"), "x");
        EXPECT_EQ(TempFolder::get(folder.user("a/b.txt")), "x");
    }
    EXPECT_FALSE(TempFolder::present(root));
}

TEST(TempFolderDeathTest, WithoutAPrivateFolderTheTestStopsAndNothingIsRemoved) {
    TempFolder outside;  // a tree that must survive the failed one
    outside.put(outside.user("keep.txt"), "kept");
    const std::string missing = outside.root() + "/no/such/base";
    EXPECT_DEATH(
        {
            ::setenv("TMPDIR", missing.c_str(), 1);
            TempFolder failed;
        },
        "TempFolder: aucun dossier prive");
    EXPECT_EQ(TempFolder::get(outside.user("keep.txt")), "kept");
}

}  // namespace
