#pragma once
// Shared by the content checks: the picture manifest as the tests read it, and paths into the
// built resource folder.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pelko_test {

/// One manifest line: what is made, at which size, where.
struct ManifestPicture {
    std::string kind;
    int width = 0;
    int height = 0;
    std::string source;
    std::string options;
    std::string path;
    int line = 0;
};

inline std::string manifest_path() {
    return PELKO_SOURCE_DIR "/tools/content/manifest.txt";
}
inline std::string built(const std::string& rel) {
    return PELKO_RES_BUILD_DIR "/" + rel;
}

/// Reads the manifest independently of the pipeline: KIND SIZE SOURCE OPTIONS PATH, where the
/// path is the rest of the line. Malformed lines come back with an empty kind.
inline std::vector<ManifestPicture> read_manifest() {
    std::vector<ManifestPicture> out;
    std::ifstream in(manifest_path());
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream fields(line);
        ManifestPicture p;
        std::string size;
        fields >> p.kind >> size >> p.source >> p.options;
        std::getline(fields, p.path);
        p.path.erase(0, p.path.find_first_not_of(" \t"));
        p.line = number;
        size_t x = size.find('x');
        try {
            p.width = std::stoi(size.substr(0, x));
            p.height = x == std::string::npos ? p.width : std::stoi(size.substr(x + 1));
        } catch (...) {
            p.kind.clear();
        }
        if (p.path.empty()) p.kind.clear();
        out.push_back(p);
    }
    return out;
}

}  // namespace pelko_test
