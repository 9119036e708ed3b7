// libFuzzer target: arbitrary bytes as the save file (see save_fuzz_body.h). Built and run
// by tools/fuzz-save.sh with clang.
#include <stdlib.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/io/posix_file_system.h"
#include "save_fuzz_body.h"

namespace {
std::unique_ptr<engine::PosixFileSystem> g_files;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A memory-backed folder when there is one: the store syncs every write to disk.
    char tmpl[] = "/dev/shm/pelko-fuzz-XXXXXX";
    char tmpl2[] = "/tmp/pelko-fuzz-XXXXXX";
    char* dir = ::mkdtemp(tmpl);
    if (!dir) dir = ::mkdtemp(tmpl2);
    if (!dir) return 1;
    std::string root = dir;
    g_files =
        std::make_unique<engine::PosixFileSystem>(engine::FileRoots{root + "/res", root + "/user"});
    g_files->make_dirs(root + "/user");
    engine::set_files(g_files.get());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pelko_fuzz::run_save_input(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
