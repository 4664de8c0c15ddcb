/*
 * Checks lanczos_resize through small synthetic images whose right result is known beforehand.
 * Between them they cover flat colour at several sizes, fine stripes, transparency around an
 * opaque square, and an empty source.
 */
#include "app/desktop/lanczos.h"

#include <gtest/gtest.h>

using quillory::ui::lanczos_resize;

namespace {

// Sums in double, so the division keeps its fraction; an image without pixels would give NaN.
double mean_gray(const QImage& img) {
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) sum += qGray(img.pixel(x, y));
    return sum / (img.width() * img.height());
}

}  // namespace

TEST(Lanczos, ConstantImageStaysConstant) {
    // One even shrink, one to odd and unequal sides, and one enlargement.
    for (const QSize target : {QSize(48, 48), QSize(7, 13), QSize(300, 300)}) {
        QImage src(256, 256, QImage::Format_ARGB32);
        src.fill(QColor(200, 60, 17));
        const QImage out = lanczos_resize(src, target.width(), target.height());
        ASSERT_EQ(out.size(), target);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) ASSERT_EQ(out.pixel(x, y), qRgb(200, 60, 17)) << x << "," << y;
    }
}

TEST(Lanczos, DownscaledStripesKeepTheirMeanAndDoNotAlias) {
    // One-pixel black and white columns: a naive nearest-pixel shrink by 2 gives all black.
    QImage src(96, 96, QImage::Format_ARGB32);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) src.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const QImage out = lanczos_resize(src, 48, 48);
    EXPECT_NEAR(mean_gray(out), 127.5, 1.0);
    // Columns 0 to 2 and 45 to 47 are left out, so only the inner stripes must be even.
    for (int x = 3; x < 45; ++x) EXPECT_NEAR(qGray(out.pixel(x, 24)), 127.5, 3.0) << x;
}

TEST(Lanczos, TransparentBorderDoesNotDarkenOpaqueColour) {
    QImage src(64, 64, QImage::Format_ARGB32);
    src.fill(Qt::transparent);
    for (int y = 16; y < 48; ++y)
        for (int x = 16; x < 48; ++x) src.setPixel(x, y, qRgba(250, 200, 0, 255));
    // Halving puts the opaque square, 16 to 47, at 8 to 23: (16, 16) lies well inside it, (0, 0)
    // well outside.
    const QImage out = lanczos_resize(src, 32, 32);
    const QRgb centre = out.pixel(16, 16);
    EXPECT_EQ(qAlpha(centre), 255);
    EXPECT_EQ(qRed(centre), 250);
    EXPECT_EQ(qAlpha(out.pixel(0, 0)), 0);
}

TEST(Lanczos, EmptyInputGivesNullImage) {
    EXPECT_TRUE(lanczos_resize(QImage(), 48, 48).isNull());
}
