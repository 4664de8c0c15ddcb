/*
 * Resizes an image in two passes, first along the rows into a buffer of doubles, then down the
 * columns into the result. For each axis make_taps() works out beforehand which input pixels feed
 * each output pixel and with what weight, so both passes are plain weighted sums. Rounding and
 * clamping wait until the second pass, so the first loses no precision.
 */
#include "app/desktop/lanczos.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace quillory::ui {
namespace {

constexpr double LOBES = 3.0;

// The kernel is 1 at distance 0, 0 at other whole distances and negative between 1 and 2, which
// keeps edges crisp.
double lanczos(double x) {
    x = std::abs(x);
    // The formula below would divide zero by zero here.
    if (x < 1e-12) return 1.0;
    if (x >= LOBES) return 0.0;
    const double px = std::numbers::pi * x;
    return LOBES * std::sin(px) * std::sin(px / LOBES) / (px * px);
}

// For every output position: the first input index and the normalised weights.
struct Taps {
    std::vector<int> first;
    std::vector<std::vector<double>> weights;
};

// Halving 96 pixels to 48 gives scale 2 and support 6; output 0 is centred at 0.5 and takes inputs
// -5 to 6. When enlarging, widen stays 1 and the support 3.
Taps make_taps(int in_size, int out_size) {
    Taps taps;
    const double scale = double(in_size) / out_size;
    const double widen = std::max(scale, 1.0);
    const double support = LOBES * widen;
    taps.first.resize(out_size);
    taps.weights.resize(out_size);
    for (int o = 0; o < out_size; ++o) {
        // Pixel centres lie at half positions, so the half is added before scaling and taken off
        // after; otherwise the image would shift.
        const double center = (o + 0.5) * scale - 0.5;
        const int lo = int(std::ceil(center - support));
        const int hi = int(std::floor(center + support));
        std::vector<double> w;
        double sum = 0.0;
        for (int i = lo; i <= hi; ++i) {
            const double v = lanczos((i - center) / widen);
            w.push_back(v);
            sum += v;
        }
        // Makes the weights add up to 1, so that an area of one colour keeps its value.
        for (double& v : w) v /= sum;
        taps.first[o] = lo;
        taps.weights[o] = std::move(w);
    }
    return taps;
}

// Channels as premultiplied floats, so that transparent pixels do not bleed colour.
using Plane = std::vector<double>;

}  // namespace

QImage lanczos_resize(const QImage& source, int width, int height) {
    if (source.isNull() || width <= 0 || height <= 0) return {};
    const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int sw = src.width(), sh = src.height();
    const Taps tx = make_taps(sw, width), ty = make_taps(sh, height);

    // Horizontal pass: sh rows × width columns × 4 channels.
    Plane mid(size_t(sh) * width * 4, 0.0);
    for (int y = 0; y < sh; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            double acc[4] = {0, 0, 0, 0};
            const auto& w = tx.weights[x];
            for (size_t k = 0; k < w.size(); ++k) {
                // Taps may reach past the image, as -5 does above; clamping repeats the edge
                // pixel.
                const QRgb p = row[std::clamp(tx.first[x] + int(k), 0, sw - 1)];
                acc[0] += w[k] * qAlpha(p);
                acc[1] += w[k] * qRed(p);
                acc[2] += w[k] * qGreen(p);
                acc[3] += w[k] * qBlue(p);
            }
            std::copy(acc, acc + 4, mid.begin() + (size_t(y) * width + x) * 4);
        }
    }

    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto& w = ty.weights[y];
        for (int x = 0; x < width; ++x) {
            double acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < w.size(); ++k) {
                const int sy = std::clamp(ty.first[y] + int(k), 0, sh - 1);
                const double* p = &mid[(size_t(sy) * width + x) * 4];
                for (int c = 0; c < 4; ++c) acc[c] += w[k] * p[c];
            }
            const int a = std::clamp(int(std::lround(acc[0])), 0, 255);
            // Negative weights can overshoot the range, and a premultiplied colour must not exceed
            // its alpha.
            auto channel = [a](double v) { return std::clamp(int(std::lround(v)), 0, a); };
            row[x] = qRgba(channel(acc[1]), channel(acc[2]), channel(acc[3]), a);
        }
    }
    return out.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace quillory::ui
