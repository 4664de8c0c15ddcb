// The header icon on a screen of twice the pixel density: as sharp as the text beside it.
#include "app/app.h"
#include "app/desktop/desktop_regions.h"
#include "test_support.h"
#include "window_fixture.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace quillory::ui;

namespace {

// Set before main creates the application: this whole program runs at a ratio of 2.
[[maybe_unused]] const bool twice_the_density = qputenv("QT_SCALE_FACTOR", "2");

}  // namespace

TEST(HeaderIconAt2x, ResampledAtTheScreensRatioNotUpscaled) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
    const testsupport::TestWindow w;
    auto* label = w.root->findChild<QLabel*>("header_icon");
    ASSERT_TRUE(label);
    w.root->show();  // the icon is made once the window shows
    ASSERT_TRUE(testsupport::waited_for("the header icon", [&] { return !label->pixmap().isNull(); }));
    const QPixmap shown = label->pixmap();
    EXPECT_EQ(shown.devicePixelRatio(), 2.0);
    EXPECT_EQ(shown.size(), QSize(96, 96));
    EXPECT_EQ(label->size(), QSize(48, 48));

    // Not the 48-pixel image blown up: each pixel of that would be a block of four.
    const QImage at_1x = header_icon_image(icon_image(icon_folder()()), 1);
    ASSERT_EQ(at_1x.size(), QSize(48, 48));
    const QImage upscaled = at_1x.scaled(96, 96, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage sharp = shown.toImage().convertToFormat(upscaled.format());
    int differing = 0, blocks_with_detail = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) differing += sharp.pixel(x, y) != upscaled.pixel(x, y);
    for (int y = 0; y < 96; y += 2)
        for (int x = 0; x < 96; x += 2) {
            const QRgb p = sharp.pixel(x, y);
            blocks_with_detail += sharp.pixel(x + 1, y) != p || sharp.pixel(x, y + 1) != p || sharp.pixel(x + 1, y + 1) != p;
        }
    EXPECT_GT(differing, 0);
    EXPECT_GT(blocks_with_detail, 0);
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}
