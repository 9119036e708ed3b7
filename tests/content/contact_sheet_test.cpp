// Every colouring template must offer closed regions to the paint pot. This test fills the
// largest enclosed region of each template the way the canvas sees it (dark ink grown by one
// pixel is the boundary), and lays every picture out on one contact sheet,
// content_contact_sheet.png in the build folder, for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/image/image_codec.h"
#include "tests/content/content_support.h"

namespace {

using pelko_test::built;
using pelko_test::ManifestPicture;

constexpr int TILE = 128;
constexpr int GAP = 4;
constexpr int COLUMNS = 18;
const engine::Color PAPER(1.0f, 0.98f, 0.92f, 1.0f);

// Boundary mask of a template: ink pixels (alpha above 20, luminance below 184) and their
// eight neighbours.
std::vector<uint8_t> boundary_mask(const engine::Image& img) {
    int w = img.width(), h = img.height();
    std::vector<uint8_t> mask(size_t(w) * h, 0);
    const auto& d = img.data();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            size_t i = (size_t(y) * w + x) * 4;
            double lum = 0.2126 * d[i] + 0.7152 * d[i + 1] + 0.0722 * d[i + 2];
            if (d[i + 3] <= 20 || lum >= 184.0) continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h) mask[size_t(ny) * w + nx] = 1;
                }
        }
    }
    return mask;
}

// Pixels of the largest region that does not reach the picture's edge; empty when none.
std::vector<size_t> largest_enclosed_region(const std::vector<uint8_t>& mask, int w, int h) {
    std::vector<int> label(mask.size(), -1);
    std::vector<size_t> best, current, stack;
    int next = 0;
    for (size_t start = 0; start < mask.size(); ++start) {
        if (mask[start] || label[start] >= 0) continue;
        current.clear();
        bool touches_edge = false;
        stack.assign(1, start);
        label[start] = next;
        while (!stack.empty()) {
            size_t i = stack.back();
            stack.pop_back();
            current.push_back(i);
            int x = int(i % w), y = int(i / w);
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) touches_edge = true;
            const int nx[4] = {x - 1, x + 1, x, x};
            const int ny[4] = {y, y, y - 1, y + 1};
            for (int k = 0; k < 4; ++k) {
                if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) continue;
                size_t j = size_t(ny[k]) * w + nx[k];
                if (!mask[j] && label[j] < 0) {
                    label[j] = next;
                    stack.push_back(j);
                }
            }
        }
        ++next;
        if (!touches_edge && current.size() > best.size()) best = current;
    }
    return best;
}

engine::Image fit_tile(const engine::Image& src) {
    double scale = std::min(double(TILE) / src.width(), double(TILE) / src.height());
    int w = std::max(1, int(src.width() * scale + 0.5));
    int h = std::max(1, int(src.height() * scale + 0.5));
    return src.resized(w, h, engine::Interpolation::Bilinear);
}

TEST(ContentContactSheet, EveryTemplateHasAnEnclosedRegionAndTheSheetIsWritten) {
    const engine::Color fills[] = {
        engine::Color(0.92f, 0.35f, 0.28f, 0.92f), engine::Color(0.38f, 0.7f, 0.89f, 0.92f),
        engine::Color(0.69f, 0.8f, 0.2f, 0.92f), engine::Color(0.96f, 0.67f, 0.25f, 0.92f),
        engine::Color(0.7f, 0.6f, 0.78f, 0.92f)};
    std::vector<std::vector<engine::Image>> sections(4);
    int templates = 0;
    for (const ManifestPicture& p : pelko_test::read_manifest()) {
        // Animals are shown by their miniatures, which repeat the full pictures smaller.
        if (p.kind == "color" && p.path.rfind("assets/Animaux coloriers/", 0) == 0 &&
            p.path.find("/_miniatures/") == std::string::npos)
            continue;
        engine::Image img = engine::load_image(built(p.path));
        ASSERT_FALSE(img.is_empty()) << p.path;
        img.convert(engine::ImageFormat::RGBA8);
        engine::Image tile = engine::Image::create(img.width(), img.height(), PAPER);
        if (p.kind == "outline") {
            SCOPED_TRACE(p.path);
            std::vector<uint8_t> mask = boundary_mask(img);
            std::vector<size_t> region = largest_enclosed_region(mask, img.width(), img.height());
            // A region the child can aim at: at least half a percent of the picture.
            EXPECT_GT(region.size(), mask.size() / 200);
            engine::Image paint = engine::Image::create(img.width(), img.height());
            const engine::Color& c = fills[templates % 5];
            for (size_t i : region) paint.set_pixel(int(i % img.width()), int(i / img.width()), c);
            tile.blend_rect(paint, paint.rect(), 0, 0);
            ++templates;
        }
        tile.blend_rect(img, img.rect(), 0, 0);
        int section = p.kind == "color"                               ? 0
                      : p.kind == "outline"                           ? 1
                      : (p.kind == "compose" || p.kind == "backdrop") ? 2
                                                                      : 3;
        sections[section].push_back(fit_tile(tile));
    }
    EXPECT_GE(templates, 100);

    int rows = 0;
    for (const auto& s : sections) rows += int((s.size() + COLUMNS - 1) / COLUMNS);
    const int cell = TILE + GAP;
    engine::Image sheet = engine::Image::create(COLUMNS * cell + GAP, rows * cell + GAP,
                                                engine::Color(0.55f, 0.55f, 0.6f, 1.0f));
    int row = 0;
    for (const auto& s : sections) {
        for (size_t i = 0; i < s.size(); ++i) {
            int x = GAP + int(i % COLUMNS) * cell, y = GAP + (row + int(i / COLUMNS)) * cell;
            sheet.blit_rect(s[i], s[i].rect(), x + (TILE - s[i].width()) / 2,
                            y + (TILE - s[i].height()) / 2);
        }
        row += int((s.size() + COLUMNS - 1) / COLUMNS);
    }
    std::string out = PELKO_BINARY_DIR "/content_contact_sheet.png";
    ASSERT_TRUE(engine::save_png(sheet, out));
    EXPECT_EQ(engine::png_size_from_file(out).width, sheet.width());
}

}  // namespace
