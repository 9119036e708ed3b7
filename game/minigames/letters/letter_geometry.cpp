/*
 * Builds the tracing guide of a letter for a control of a given size. The anchor strokes come from
 * a special shape, the supplied shapes or the built-in table, and two-character letters are
 * composed from the strokes of their halves. build_guide() then takes two paths from the same
 * anchors: a denser copy in pixels becomes the guide line, and the anchors themselves become the
 * numbered bubbles. Coordinates stay ratios of the control until that last step.
 */
#include "game/minigames/letters/letter_geometry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "engine/core/strings.h"

namespace pelko::letters {

using engine::Vector2;

namespace {

using Table = std::map<char, AnchorStrokes>;

// The last point repeats the first to close the ring; both O and Q use it.
AnchorStroke o_ring() {
    return {{0.5, 0.2},   {0.66, 0.28}, {0.72, 0.5},  {0.66, 0.72}, {0.5, 0.8},
            {0.34, 0.72}, {0.28, 0.5},  {0.34, 0.28}, {0.5, 0.2}};
}

// Ratios for the capitals A to Z, one entry each, built on the first call. Strokes that meet
// repeat the shared point, as at the corner of L, since each stroke is traced separately.
const Table& table() {
    static const Table t = {
        {'A',
         {{{0.36, 0.8}, {0.43, 0.55}, {0.5, 0.2}},
          {{0.5, 0.2}, {0.57, 0.55}, {0.64, 0.8}},
          {{0.43, 0.54}, {0.57, 0.54}}}},
        {'B',
         {{{0.36, 0.2}, {0.36, 0.8}},
          {{0.36, 0.2}, {0.62, 0.26}, {0.62, 0.44}, {0.36, 0.5}},
          {{0.36, 0.5}, {0.66, 0.56}, {0.64, 0.76}, {0.36, 0.8}}}},
        {'C', {{{0.66, 0.26}, {0.52, 0.2}, {0.34, 0.36}, {0.34, 0.64}, {0.52, 0.8}, {0.68, 0.72}}}},
        {'D', {{{0.36, 0.2}, {0.36, 0.8}}, {{0.36, 0.2}, {0.64, 0.32}, {0.66, 0.66}, {0.36, 0.8}}}},
        {'E',
         {{{0.38, 0.2}, {0.38, 0.8}},
          {{0.38, 0.2}, {0.64, 0.2}},
          {{0.38, 0.5}, {0.6, 0.5}},
          {{0.38, 0.8}, {0.66, 0.8}}}},
        {'F', {{{0.38, 0.2}, {0.38, 0.8}}, {{0.38, 0.2}, {0.64, 0.2}}, {{0.38, 0.5}, {0.6, 0.5}}}},
        {'G',
         {{{0.68, 0.28},
           {0.52, 0.2},
           {0.34, 0.38},
           {0.36, 0.68},
           {0.54, 0.8},
           {0.7, 0.62},
           {0.56, 0.62}}}},
        {'H', {{{0.36, 0.2}, {0.36, 0.8}}, {{0.64, 0.2}, {0.64, 0.8}}, {{0.36, 0.5}, {0.64, 0.5}}}},
        {'I', {{{0.36, 0.2}, {0.64, 0.2}}, {{0.5, 0.2}, {0.5, 0.8}}, {{0.36, 0.8}, {0.64, 0.8}}}},
        {'J', {{{0.42, 0.2}, {0.68, 0.2}}, {{0.58, 0.2}, {0.58, 0.64}, {0.48, 0.8}, {0.34, 0.72}}}},
        {'K',
         {{{0.36, 0.2}, {0.36, 0.8}}, {{0.64, 0.22}, {0.36, 0.5}}, {{0.36, 0.5}, {0.66, 0.8}}}},
        {'L', {{{0.38, 0.2}, {0.38, 0.8}}, {{0.38, 0.8}, {0.66, 0.8}}}},
        {'M', {{{0.3, 0.8}, {0.3, 0.2}, {0.5, 0.52}, {0.7, 0.2}, {0.7, 0.8}}}},
        {'N', {{{0.34, 0.8}, {0.34, 0.2}, {0.66, 0.8}, {0.66, 0.2}}}},
        {'O', {o_ring()}},
        {'P',
         {{{0.36, 0.8}, {0.36, 0.2}}, {{0.36, 0.2}, {0.64, 0.28}, {0.62, 0.48}, {0.36, 0.52}}}},
        {'Q', {o_ring(), {{0.58, 0.66}, {0.7, 0.82}}}},
        {'R',
         {{{0.36, 0.8}, {0.36, 0.2}},
          {{0.36, 0.2}, {0.64, 0.28}, {0.62, 0.48}, {0.36, 0.52}},
          {{0.42, 0.52}, {0.66, 0.8}}}},
        {'S', {{{0.66, 0.26}, {0.44, 0.22}, {0.34, 0.42}, {0.6, 0.54}, {0.66, 0.74}, {0.4, 0.78}}}},
        {'T', {{{0.32, 0.2}, {0.68, 0.2}}, {{0.5, 0.2}, {0.5, 0.8}}}},
        {'U', {{{0.36, 0.2}, {0.36, 0.64}, {0.5, 0.8}, {0.64, 0.64}, {0.64, 0.2}}}},
        {'V', {{{0.34, 0.2}, {0.5, 0.8}, {0.66, 0.2}}}},
        {'W', {{{0.28, 0.2}, {0.38, 0.8}, {0.5, 0.52}, {0.62, 0.8}, {0.72, 0.2}}}},
        {'X', {{{0.34, 0.22}, {0.66, 0.78}}, {{0.66, 0.22}, {0.34, 0.78}}}},
        {'Y', {{{0.34, 0.22}, {0.5, 0.5}}, {{0.66, 0.22}, {0.5, 0.5}}, {{0.5, 0.5}, {0.5, 0.8}}}},
        {'Z', {{{0.34, 0.22}, {0.66, 0.22}, {0.36, 0.78}, {0.66, 0.78}}}},
    };
    return t;
}

AnchorStrokes uv_strokes(const AnchorStrokes& uv, Vector2 size) {
    // The input is given in coordinates of a square image, so each point of this copy is converted
    // to control ratios.
    AnchorStrokes out = uv;
    for (auto& s : out)
        for (auto& p : s) p = LetterGeometry::image_uv_to_ratio(p, size);
    return out;
}

AnchorStrokes c_cedilla(Vector2 size) {
    AnchorStroke curve;
    for (int i = 0; i <= 12; ++i) {
        // Thirteen points run from -45 to -315 degrees. With y pointing down, the arc starts at
        // the upper right (0.68, 0.28), passes the left side at (0.27, 0.46) when i is 6, and ends
        // at the lower right (0.68, 0.64).
        double a = (-45.0 - 270.0 * i / 12.0) * std::numbers::pi / 180.0;
        curve.push_back({0.51 + 0.24 * std::cos(a), 0.46 + 0.26 * std::sin(a)});
    }
    AnchorStroke cedilla = {{0.52, 0.8},   {0.55, 0.82}, {0.56, 0.85},
                            {0.55, 0.875}, {0.51, 0.88}, {0.49, 0.87}};
    return uv_strokes({curve, cedilla}, size);
}

AnchorStrokes e_diaeresis(Vector2 size) {
    // Four bars of an E, followed by two one-point strokes for the dots above it.
    return uv_strokes({{{0.3, 0.34}, {0.3, 0.855}},
                       {{0.3, 0.34}, {0.7, 0.34}},
                       {{0.3, 0.59}, {0.67, 0.59}},
                       {{0.3, 0.855}, {0.71, 0.855}},
                       {{0.4, 0.16}},
                       {{0.62, 0.16}}},
                      size);
}

struct Ranges {
    double u0, u1, w0, w1;
};

Ranges digraph_ranges(const std::string& value) {
    static const std::map<std::string, Ranges> r = {
        {"DH", {0.14, 0.4, 0.58, 0.9}},   {"GJ", {0.11, 0.48, 0.66, 0.9}},
        {"LL", {0.14, 0.42, 0.61, 0.88}}, {"NJ", {0.1, 0.5, 0.66, 0.9}},
        {"RR", {0.1, 0.41, 0.59, 0.9}},   {"SH", {0.1, 0.42, 0.58, 0.9}},
        {"TH", {0.1, 0.43, 0.59, 0.9}},   {"XH", {0.1, 0.43, 0.59, 0.9}},
        {"ZH", {0.12, 0.43, 0.59, 0.9}}};
    auto it = r.find(value);
    // A pair not listed still gets usable left and right ranges.
    return it == r.end() ? Ranges{0.12, 0.43, 0.59, 0.9} : it->second;
}

}  // namespace

AnchorStrokes LetterGeometry::table_strokes(const std::string& letter) {
    // size() counts bytes, so digraphs, the empty string and multi-byte letters such as "Ç" are
    // all turned away before letter[0] is read.
    if (letter.size() != 1) return {};
    auto it = table().find(letter[0]);
    return it == table().end() ? AnchorStrokes{} : it->second;
}

Vector2 LetterGeometry::image_uv_to_ratio(Vector2 uv, Vector2 size) {
    // Treats the image as a square centred in the control with the shorter side as its edge. In a
    // 200 x 100 control, uv (1, 0) becomes (0.75, 0).
    double s = std::min(size.x, size.y);
    // The lower bound of 1 avoids a division by zero for a control without size; the point then
    // falls on the centre.
    return {0.5 + (uv.x - 0.5) * s / std::max(size.x, 1.0),
            0.5 + (uv.y - 0.5) * s / std::max(size.y, 1.0)};
}

AnchorStrokes LetterGeometry::guide_anchor_strokes_for_letter(const std::string& value,
                                                              Vector2 size,
                                                              const LetterShapeRoot* shapes) {
    // Counts characters, not bytes: "Ç" takes two bytes in UTF-8 and must not be treated as a
    // pair.
    if (engine::utf8_length(value) == 2) return compound_letter_strokes(value, size, shapes);
    if (value == "Ç") return c_cedilla(size);
    if (value == "Ë") return e_diaeresis(size);
    // Reached after Ç and Ë have returned, so supplied shapes do not replace those two. An empty
    // result falls through to the table.
    if (shapes) {
        AnchorStrokes authored = authored_letter_strokes(*shapes, value, size);
        if (!authored.empty()) return authored;
    }
    AnchorStrokes t = table_strokes(value);
    if (!t.empty()) return t;
    // A plain diagonal for characters without a shape, so the caller still has something to trace.
    return {{{0.36, 0.24}, {0.5, 0.5}, {0.64, 0.76}}};
}

AnchorStrokes LetterGeometry::compound_letter_strokes(const std::string& value, Vector2 size,
                                                      const LetterShapeRoot* shapes) {
    std::u32string chars = engine::utf8_decode(value);
    if (chars.size() != 2) return {};
    Ranges r = digraph_ranges(value);
    const double ranges[2][2] = {{r.u0, r.u1}, {r.w0, r.w1}};
    AnchorStrokes out;
    for (int half = 0; half < 2; ++half) {
        std::string one = engine::utf8_encode(std::u32string(1, chars[size_t(half)]));
        // Each half is a single character, so this call does not come back here and the recursion
        // ends after one level.
        AnchorStrokes part = guide_anchor_strokes_for_letter(one, size, shapes);
        // Starts inside out so that the first point sets all four edges of the bounding box.
        double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
        for (const auto& s : part)
            for (Vector2 p : s) {
                left = std::min(left, p.x);
                right = std::max(right, p.x);
                top = std::min(top, p.y);
                bottom = std::max(bottom, p.y);
            }
        // The minimum keeps the divisions below finite for a half with no width or height.
        double bw = std::max(0.01, right - left), bh = std::max(0.01, bottom - top);
        double u0 = ranges[half][0], u1 = ranges[half][1];
        for (auto& s : part) {
            // Stretches the half's bounding box onto its own range of u and onto 0.28 to 0.72 in
            // height. For "DH" with table strokes in a square control, the D spans x 0.36 to 0.66
            // and lands on 0.14 to 0.40; the H lands on 0.58 to 0.90.
            for (Vector2& p : s)
                p = image_uv_to_ratio(
                    {u0 + (u1 - u0) * (p.x - left) / bw, 0.28 + 0.44 * (p.y - top) / bh}, size);
            out.push_back(std::move(s));
        }
    }
    return out;
}

AnchorStrokes LetterGeometry::densify_anchor_strokes(const AnchorStrokes& strokes) {
    AnchorStrokes out;
    for (const auto& s : strokes) {
        // A dot has no segment to divide and passes through unchanged.
        if (s.size() <= 1) {
            out.push_back(s);
            continue;
        }
        AnchorStroke d{s.front()};
        for (size_t i = 1; i < s.size(); ++i) {
            Vector2 a = s[i - 1], b = s[i];
            // Aims at pieces of 0.18 or less, with at most four per segment. The stem of L is 0.6
            // long: 0.6 / 0.18 rounds up to 4 steps of 0.15. Two equal points give 0, raised to 1
            // so that the division by steps below stays valid.
            int steps = std::clamp(int(std::ceil(a.distance_to(b) / 0.18)), 1, 4);
            // Starts at 1 because the segment's first point is already in the list; adding it
            // again would double each joint.
            for (int k = 1; k <= steps; ++k) d.push_back(a + (b - a) * (double(k) / steps));
        }
        out.push_back(std::move(d));
    }
    return out;
}

std::vector<GuideBubble> LetterGeometry::build_guide_bubbles(const AnchorStrokes& strokes,
                                                             Vector2 size) {
    std::vector<GuideBubble> bubbles;
    int number = 1;
    for (size_t si = 0; si < strokes.size(); ++si)
        for (size_t pi = 0; pi < strokes[si].size(); ++pi)
            bubbles.push_back({strokes[si][pi] * size, number++, int(si), int(pi)});
    return bubbles;
}

LetterGuide LetterGeometry::build_guide(const std::string& letter, Vector2 size,
                                        const LetterShapeRoot* shapes) {
    LetterGuide g;
    AnchorStrokes anchors = guide_anchor_strokes_for_letter(letter, size, shapes);
    for (const auto& s : densify_anchor_strokes(anchors)) {
        if (s.empty()) continue;
        std::vector<Vector2> px;
        for (Vector2 p : s) px.push_back(p * size);
        // The copy into the flat list must come before the move on the next line, which gives the
        // points away.
        g.guide_points.insert(g.guide_points.end(), px.begin(), px.end());
        g.guide_strokes.push_back(std::move(px));
    }
    // Uses the original anchors, not the denser strokes, so that added points get no number. L has
    // 4 bubbles but 5 + 3 = 8 guide points, so a bubble's point_index is not an index into
    // guide_strokes.
    g.guide_bubbles = build_guide_bubbles(anchors, size);
    return g;
}

}  // namespace pelko::letters
