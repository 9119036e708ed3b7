// Build-time program: draws every letter of the tracing game from the game's own stroke
// geometry, as thick rounded strokes at the proportions of the tracing control, so that the
// letter a child sees and the path the game checks lie on each other.
//
//   pelko_letter_pictures --out <built resource folder> [--stamp <file>]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/strings.h"
#include "engine/image/image.h"
#include "engine/image/image_codec.h"
#include "game/minigames/letters/letter_alphabet.h"
#include "game/minigames/letters/letter_geometry.h"

namespace {

constexpr int W = 1224;
constexpr int H = 592;
constexpr double OUTLINE = 7.0;  // dark rim, pixels

const engine::Color COLORS[] = {engine::Color::html("#ea5a47"), engine::Color::html("#f4aa41"),
                                engine::Color::html("#61b2e4"), engine::Color::html("#b1cc33"),
                                engine::Color::html("#b399c8"), engine::Color::html("#e67a94")};

// Distance from every pixel to the nearest stroke, within `reach` of a stroke (else huge).
std::vector<float> distance_field(const pelko::letters::LetterGuide& guide, double reach) {
    std::vector<float> d(size_t(W) * H, 1e9f);
    auto stamp_segment = [&](engine::Vector2 a, engine::Vector2 b) {
        const int x0 = std::max(0, int(std::floor(std::min(a.x, b.x) - reach)));
        const int x1 = std::min(W - 1, int(std::ceil(std::max(a.x, b.x) + reach)));
        const int y0 = std::max(0, int(std::floor(std::min(a.y, b.y) - reach)));
        const int y1 = std::min(H - 1, int(std::ceil(std::max(a.y, b.y) + reach)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double dist =
                    engine::distance_to_segment(engine::Vector2(x + 0.5, y + 0.5), a, b);
                float& cell = d[size_t(y) * W + size_t(x)];
                cell = std::min(cell, float(dist));
            }
    };
    for (const auto& stroke : guide.guide_strokes) {
        if (stroke.size() == 1) stamp_segment(stroke[0], stroke[0]);
        for (size_t i = 1; i < stroke.size(); ++i) stamp_segment(stroke[i - 1], stroke[i]);
    }
    return d;
}

engine::Image draw_letter(const std::string& letter) {
    const auto guide = pelko::letters::LetterGeometry::build_guide(letter, {W, H}, nullptr);
    // As wide as the free-fill trace at this size, so filling the letter covers it.
    const double half = 0.119 * std::min(W, H) * 0.5 + OUTLINE;
    const std::vector<float> d = distance_field(guide, half + 2.0);
    int sum = 0;
    for (char32_t cp : engine::utf8_decode(letter)) sum += int(cp);
    const engine::Color fill = COLORS[size_t(sum) % std::size(COLORS)];
    const engine::Color ink(0.12, 0.12, 0.12, 1.0);
    engine::Image img = engine::Image::create(W, H, engine::Color::transparent());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const double dist = d[size_t(y) * W + size_t(x)];
            if (dist > half + 1.0) continue;
            const double alpha = std::clamp(half + 0.5 - dist, 0.0, 1.0);
            const double inner = std::clamp(half - OUTLINE + 0.5 - dist, 0.0, 1.0);
            engine::Color c(ink.r + (fill.r - ink.r) * inner, ink.g + (fill.g - ink.g) * inner,
                            ink.b + (fill.b - ink.b) * inner, alpha);
            img.set_pixel(x, y, c);
        }
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, stamp;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--out") out = argv[i + 1];
        if (flag == "--stamp") stamp = argv[i + 1];
    }
    if (out.empty()) {
        std::fprintf(stderr, "pelko_letter_pictures: --out manquant\n");
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::path(out) / "assets" / "Lettres";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::set<std::string> letters;
    for (const auto& l : pelko::letters::LetterAlphabet::french()) letters.insert(l);
    for (const auto& l : pelko::letters::LetterAlphabet::albanian()) letters.insert(l);
    for (const std::string& letter : letters) {
        const std::string path = (dir / (letter + ".png")).string();
        if (!engine::save_png(draw_letter(letter), path)) {
            std::fprintf(stderr, "pelko_letter_pictures: ecriture impossible: %s\n", path.c_str());
            return 1;
        }
    }
    if (!stamp.empty()) std::ofstream(stamp, std::ios::trunc) << "ok\n";
    return 0;
}
