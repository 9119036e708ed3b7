#pragma once
// Independent picture fixtures made at test time by ImageMagick, never by our own encoder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace pelko_test {

/// The real ImageMagick binary (a stand-in may shadow it earlier on PATH).
inline const char* MAGICK_CONVERT = "/usr/bin/convert";

inline bool magick_available() {
    return ::access(MAGICK_CONVERT, X_OK) == 0;
}

/// A private temporary folder, removed with the object.
class TempDir : public pelko_test::TempFolder {
  public:
    std::string file(const std::string& name) const { return root() + "/" + name; }
};

/// Runs `convert ARGS OUTPUT` (ARGS as shell words); true when it succeeded and wrote OUTPUT.
/// A last word ending in ':' (an output format such as "PNG32:") is glued to the output.
inline bool magick(const std::string& args, const std::string& output) {
    std::string head = args, format;
    if (!head.empty() && head.back() == ':') {
        size_t space = head.find_last_of(' ');
        format = space == std::string::npos ? head : head.substr(space + 1);
        head.resize(space == std::string::npos ? 0 : space);
    }
    std::string cmd =
        std::string(MAGICK_CONVERT) + " " + head + " " + format + "'" + output + "' 2>/dev/null";
    return std::system(cmd.c_str()) == 0 && std::filesystem::exists(output);
}

}  // namespace pelko_test

#define PELKO_REQUIRE_MAGICK()                                                      \
    do {                                                                            \
        if (!pelko_test::magick_available()) GTEST_SKIP() << "no /usr/bin/convert"; \
    } while (0)
