#pragma once
// Small hand-drawn masks and an independent labelling to check the region index against.
#include <cstdint>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace coloring_test {

/// A boundary mask drawn as text rows: '#' is a line pixel, anything else paintable.
struct DrawnMask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;
};

inline DrawnMask draw_mask(const std::vector<std::string>& rows) {
    DrawnMask m;
    m.height = int(rows.size());
    m.width = rows.empty() ? 0 : int(rows[0].size());
    for (const std::string& r : rows)
        for (char c : r) m.bytes.push_back(c == '#' ? 1 : 0);
    return m;
}

/// A random mask with a given share of line pixels and a few long strokes, fixed seed.
inline DrawnMask random_mask(int width, int height, unsigned seed, double line_share) {
    DrawnMask m{width, height, std::vector<uint8_t>(size_t(width) * size_t(height), 0)};
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (auto& b : m.bytes) b = u(rng) < line_share ? 1 : 0;
    for (int k = 0; k < 4; ++k) {
        const int row = int(u(rng) * height);
        const int col = int(u(rng) * width);
        for (int x = 0; x < width; ++x) m.bytes[size_t(row) * width + x] = 1;
        for (int y = 0; y < height; ++y) m.bytes[size_t(y) * width + col] = 1;
    }
    return m;
}

/// Reference labelling by breadth-first search: ids by first pixel in index order.
inline std::vector<int32_t> reference_labels(const DrawnMask& m) {
    std::vector<int32_t> ids(m.bytes.size(), -1);
    int32_t next = 0;
    for (size_t start = 0; start < ids.size(); ++start) {
        if (m.bytes[start] || ids[start] != -1) continue;
        std::queue<size_t> q;
        q.push(start);
        ids[start] = next;
        while (!q.empty()) {
            const size_t p = q.front();
            q.pop();
            const int x = int(p % m.width), y = int(p / m.width);
            const int dx[] = {-1, 1, 0, 0}, dy[] = {0, 0, -1, 1};
            for (int k = 0; k < 4; ++k) {
                const int nx = x + dx[k], ny = y + dy[k];
                if (nx < 0 || ny < 0 || nx >= m.width || ny >= m.height) continue;
                const size_t n = size_t(ny) * m.width + nx;
                if (m.bytes[n] || ids[n] != -1) continue;
                ids[n] = next;
                q.push(n);
            }
        }
        ++next;
    }
    return ids;
}

}  // namespace coloring_test
