#include "engine/image/image_file.h"

#include <cstdio>
#include <fstream>

namespace engine {

bool read_image_file(const std::string& path, std::vector<uint8_t>& out, size_t max_bytes,
                     bool require_all) {
    out.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end < 0) return false;  // a folder or an unseekable stream
    in.seekg(0, std::ios::beg);
    size_t size = size_t(end);
    if (size > max_bytes) {
        if (require_all) return false;
        size = max_bytes;
    }
    out.resize(size);
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), std::streamsize(size))) {
        out.clear();
        return false;
    }
    return true;
}

bool write_image_file(const std::string& path, std::span<const uint8_t> bytes) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
