// Separable resampling for Image::resize. The build-time tools link the same code, so a
// picture scaled at build time and one scaled by the game come out byte for byte the same.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/image/image.h"

namespace engine {

namespace {

constexpr double LANCZOS_LOBES = 3.0;

double sinc(double x) {
    if (x == 0.0) return 1.0;
    const double px = PI * x;
    return std::sin(px) / px;
}

double filter_support(Interpolation f) {
    return f == Interpolation::Lanczos ? LANCZOS_LOBES : 1.0;
}

double filter_weight(Interpolation f, double x) {
    x = std::fabs(x);
    if (f == Interpolation::Lanczos)
        return x < LANCZOS_LOBES ? sinc(x) * sinc(x / LANCZOS_LOBES) : 0.0;
    return x < 1.0 ? 1.0 - x : 0.0;
}

// Precomputed contributions of source pixels to each destination pixel along one axis.
struct Taps {
    int stride = 0;             // weights per destination pixel (the widest window)
    std::vector<int> start;     // first source pixel
    std::vector<int> count;     // number of source pixels
    std::vector<float> weight;  // stride weights per destination pixel, normalised
};

// The window follows the usual definition: destination pixel centres map back to
// (i + 0.5) / factor, and when shrinking the filter is stretched by 1 / factor so every
// source pixel contributes (no aliasing); near the edges the window is cut and renormalised.
Taps make_taps(int src_len, int dst_len, Interpolation f) {
    Taps t;
    const double factor = double(dst_len) / src_len;
    const double scale = std::max(1.0 / factor, 1.0);
    const double support = scale * filter_support(f);
    const double inv_scale = 1.0 / scale;
    t.stride = std::min(src_len, int(std::ceil(2.0 * support)) + 2);
    t.start.resize(dst_len);
    t.count.resize(dst_len);
    t.weight.assign(size_t(dst_len) * t.stride, 0.0f);
    std::vector<double> w(t.stride);
    for (int i = 0; i < dst_len; ++i) {
        const double centre = (i + 0.5) / factor;
        int first = std::max(0, int(centre - support + 0.5));
        int stop = std::min(src_len, int(centre + support + 0.5));
        if (stop - first > t.stride) stop = first + t.stride;
        double total = 0.0;
        for (int n = first; n < stop; ++n) {
            w[n - first] = filter_weight(f, (n - centre + 0.5) * inv_scale);
            total += w[n - first];
        }
        if (stop <= first || total == 0.0) {
            // Degenerate window: take the nearest source pixel.
            first = std::clamp(int(centre), 0, src_len - 1);
            stop = first + 1;
            w[0] = total = 1.0;
        }
        t.start[i] = first;
        t.count[i] = stop - first;
        float* out = &t.weight[size_t(i) * t.stride];
        for (int n = 0; n < stop - first; ++n) out[n] = float(w[n] / total);
    }
    return t;
}

// One source row of RGBA8 as premultiplied floats: colour 0..255 times alpha 0..1, alpha 0..1.
void premultiplied_row(const uint8_t* src, int width, float* out) {
    constexpr float INV255 = 1.0f / 255.0f;
    for (int x = 0; x < width; ++x, src += 4, out += 4) {
        const float a = src[3] * INV255;
        out[0] = src[0] * a;
        out[1] = src[1] * a;
        out[2] = src[2] * a;
        out[3] = a;
    }
}

// Lanczos lobes overshoot at hard edges; an intermediate pixel is clamped to what a pixel can
// hold (straight colour 0..255, alpha 0..1), as an 8- or 16-bit pipeline would, so the second
// pass does not amplify the ringing.
inline void store_clamped(float s0, float s1, float s2, float s3, float* out) {
    if (s3 <= 0.0f) {
        out[0] = out[1] = out[2] = out[3] = 0.0f;
        return;
    }
    const float a = std::min(s3, 1.0f), k = a / s3;
    const float top = 255.0f * s3;
    out[0] = std::clamp(s0, 0.0f, top) * k;
    out[1] = std::clamp(s1, 0.0f, top) * k;
    out[2] = std::clamp(s2, 0.0f, top) * k;
    out[3] = a;
}

using Pixel4 = float __attribute__((vector_size(16)));

// Horizontal pass over one row of premultiplied pixels.
void filter_row(const float* in, const Taps& t, int dst_w, float* out, bool clamp) {
    for (int x = 0; x < dst_w; ++x, out += 4) {
        const float* w = &t.weight[size_t(x) * t.stride];
        const float* p = in + size_t(t.start[x]) * 4;
        // One pixel's four channels as one vector: a single multiply-add per tap.
        Pixel4 sum = {0, 0, 0, 0};
        for (int k = 0, n = t.count[x]; k < n; ++k, p += 4) {
            Pixel4 px;
            std::memcpy(&px, p, sizeof px);
            sum += w[k] * px;
        }
        const float s0 = sum[0], s1 = sum[1], s2 = sum[2], s3 = sum[3];
        if (clamp) {
            store_clamped(s0, s1, s2, s3, out);
        } else {
            out[0] = s0;
            out[1] = s1;
            out[2] = s2;
            out[3] = s3;
        }
    }
}

uint8_t to_byte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

}  // namespace

Image Image::resized(int width, int height, Interpolation interpolation) const {
    if (is_empty()) {
        log_error("Image: redimensionnement d'une image vide");
        return {};
    }
    if (!is_valid_size(width, height, format_) || !is_valid_size(width, height)) {
        log_error("Image: taille de redimensionnement invalide: " + std::to_string(width) + "x" +
                  std::to_string(height));
        return {};
    }
    if (width == width_ && height == height_) return *this;

    const ImageFormat original = format_;
    Image rgba;
    if (format_ != ImageFormat::RGBA8) rgba = converted(ImageFormat::RGBA8);
    const Image& src = format_ == ImageFormat::RGBA8 ? *this : rgba;
    const bool opaque = !src.has_transparency();
    const Taps tx = make_taps(width_, width, interpolation);
    const Taps ty = make_taps(height_, height, interpolation);

    // The pass order decides where the intermediate clamp happens; this is the order of
    // ImageMagick's resize, so results agree with it to within rounding.
    const bool horizontal_first =
        int64_t(width) * (int64_t(height_) + height) > int64_t(height) * (int64_t(width_) + width);

    const int ring_w = horizontal_first ? width : width_;
    const size_t row_floats = size_t(ring_w) * 4;
    const size_t out_stride = size_t(width) * 4;
    std::vector<float> scratch(size_t(width_) * 4);
    std::vector<float> line(out_stride);
    std::vector<uint8_t> out(size_t(width) * height * 4);

    // A source row as it enters the vertical pass: filtered horizontally (horizontal first)
    // or only premultiplied.
    auto produce = [&](int r, float* dst) {
        if (horizontal_first) {
            premultiplied_row(src.row(r), width_, scratch.data());
            filter_row(scratch.data(), tx, width, dst, true);
        } else {
            premultiplied_row(src.row(r), width_, dst);
        }
    };
    // A finished vertical sum becomes destination row y.
    auto finish = [&](int y, float* acc) {
        const float* result = acc;
        if (!horizontal_first) {
            for (size_t i = 0; i < row_floats; i += 4)
                store_clamped(acc[i], acc[i + 1], acc[i + 2], acc[i + 3], &acc[i]);
            filter_row(acc, tx, width, line.data(), false);
            result = line.data();
        }
        uint8_t* d = out.data() + size_t(y) * out_stride;
        if (opaque) {
            for (size_t i = 0; i < out_stride; i += 4) {
                d[i] = to_byte(result[i]);
                d[i + 1] = to_byte(result[i + 1]);
                d[i + 2] = to_byte(result[i + 2]);
                d[i + 3] = 255;
            }
            return;
        }
        for (size_t i = 0; i < out_stride; i += 4) {
            const float a = result[i + 3];
            const uint8_t a8 = to_byte(a * 255.0f);
            if (a8 == 0) {
                d[i] = d[i + 1] = d[i + 2] = d[i + 3] = 0;
                continue;
            }
            const float inv = 1.0f / a;
            d[i] = to_byte(result[i] * inv);
            d[i + 1] = to_byte(result[i + 1] * inv);
            d[i + 2] = to_byte(result[i + 2] * inv);
            d[i + 3] = a8;
        }
    };
    auto add_scaled = [row_floats](float* acc, const float* row, float w) {
        for (size_t i = 0; i < row_floats; ++i) acc[i] += w * row[i];
    };

    // Windows only move down, so the vertical pass streams. Gathering keeps the last rows in a
    // ring as deep as the widest window; scattering adds each row into the destination rows
    // whose windows are open. Gathering is cheap when enlarging, scattering when a strong
    // reduction makes windows deep (an 8192-row window would need a ring of 8192 rows).
    int open_max = 0;
    for (int r = 0, lo = 0, hi = 0; r < height_; ++r) {
        while (hi < height && ty.start[hi] <= r) ++hi;
        while (lo < hi && ty.start[lo] + ty.count[lo] <= r) ++lo;
        open_max = std::max(open_max, hi - lo);
    }
    std::vector<float> acc(row_floats);
    if (ty.stride <= std::max(open_max, 1) * 2) {
        const int ring_rows = ty.stride;
        std::vector<float> ring(size_t(ring_rows) * row_floats);
        int next_row = 0;
        for (int y = 0; y < height; ++y) {
            const int first = ty.start[y], n = ty.count[y];
            for (; next_row < first + n; ++next_row)
                produce(next_row, &ring[size_t(next_row % ring_rows) * row_floats]);
            std::fill(acc.begin(), acc.end(), 0.0f);
            const float* w = &ty.weight[size_t(y) * ty.stride];
            for (int k = 0; k < n; ++k)
                add_scaled(acc.data(), &ring[size_t((first + k) % ring_rows) * row_floats], w[k]);
            finish(y, acc.data());
        }
    } else {
        const int slots = std::max(open_max, 1);
        std::vector<float> sums(size_t(slots) * row_floats);
        auto sum = [&](int y) { return &sums[size_t(y % slots) * row_floats]; };
        int lo = 0, hi = 0;  // destination rows [lo, hi) are open
        for (int r = 0; r < height_; ++r) {
            while (hi < height && ty.start[hi] <= r) std::fill_n(sum(hi++), row_floats, 0.0f);
            produce(r, acc.data());
            for (int y = lo; y < hi; ++y) {
                const int k = r - ty.start[y];
                if (k < ty.count[y])
                    add_scaled(sum(y), acc.data(), ty.weight[size_t(y) * ty.stride + k]);
            }
            while (lo < hi && ty.start[lo] + ty.count[lo] <= r + 1) {
                finish(lo, sum(lo));
                ++lo;
            }
        }
        // Only degenerate windows can be left open; they hold every row they will get.
        for (; lo < hi; ++lo) finish(lo, sum(lo));
    }
    Image result;
    result.width_ = width;
    result.height_ = height;
    result.data_ = std::move(out);
    result.convert(original);
    return result;
}

bool Image::resize(int width, int height, Interpolation interpolation) {
    Image result = resized(width, height, interpolation);
    if (result.is_empty()) return false;
    *this = std::move(result);
    return true;
}

}  // namespace engine
