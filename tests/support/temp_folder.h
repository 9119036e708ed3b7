#pragma once
// A private folder for one test or benchmark, with a file system whose "res://" and "user://"
// roots lie inside it, installed as `engine::files()` for the owner's lifetime.
//
// When no folder can be made the program stops with the reason: every test runs in its own
// process, so that test fails, and nothing outside a folder this helper made is ever written
// to or deleted.
#include <errno.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/io/file_system.h"
#include "engine/io/posix_file_system.h"

namespace pelko_test {

class TempFolder {
  public:
    TempFolder() {
        const char* base = ::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/pelko-test-XXXXXX";
        if (!::mkdtemp(tmpl.data())) {
            ::fprintf(stderr, "TempFolder: aucun dossier prive %s: %s\n", tmpl.c_str(),
                      ::strerror(errno));
            ::abort();
        }
        root_ = tmpl;
        fs_ = std::make_unique<engine::PosixFileSystem>(
            engine::FileRoots{root_ + "/res", root_ + "/user"});
        fs_->make_dirs(root_ + "/res");
        fs_->make_dirs(root_ + "/user");
    }
    ~TempFolder() {
        ::nftw(
            root_.c_str(),
            [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& root() const { return root_; }
    std::string res(const std::string& rel) const { return root_ + "/res/" + rel; }
    std::string user(const std::string& rel) const { return root_ + "/user/" + rel; }
    engine::PosixFileSystem& fs() { return *fs_; }

    /// Writes a native file (creating folders), bypassing the seam.
    void put(const std::string& native, const std::string& bytes) {
        fs_->make_dirs(native.substr(0, native.rfind('/')));
        std::ofstream(native, std::ios::binary) << bytes;
    }
    /// Native file content, or "<absent>".
    static std::string get(const std::string& native) {
        std::ifstream in(native, std::ios::binary);
        if (!in) return "<absent>";
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static bool present(const std::string& native) { return ::access(native.c_str(), F_OK) == 0; }

  private:
    std::string root_;
    std::unique_ptr<engine::PosixFileSystem> fs_;
};

/// A TempFolder installed as the process-wide file system.
class ScopedTempFiles : public TempFolder {
  public:
    ScopedTempFiles() : scope_(fs()) {}

  private:
    engine::ScopedFileSystem scope_;
};

}  // namespace pelko_test
