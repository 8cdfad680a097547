#include "resources/AppIcon.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <gtest/gtest.h>

namespace {

// A real picture on a transparent ground: 32 bits with alpha, some pixels clear, some solid.
void expectPictureWithTransparentGround(const QImage &image, int size)
{
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(size, size));
    EXPECT_EQ(image.depth(), 32);
    EXPECT_TRUE(image.hasAlphaChannel());
    int clear = 0;
    int solid = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = image.pixelColor(x, y).alpha();
            clear += alpha == 0;
            solid += alpha == 255;
        }
    }
    EXPECT_GT(clear, 0);
    EXPECT_GT(solid, size * size / 8);
}

TEST(AppIconTest, ProgramIconComesInFourSizesWithAlpha)
{
    const QIcon icon = programIcon();
    const QList<QSize> expected = {QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(64, 64)};
    EXPECT_EQ(icon.availableSizes(), expected);
    for (const QSize &size : expected) {
        SCOPED_TRACE(size.width());
        // Each size is drawn for itself, not scaled from another.
        expectPictureWithTransparentGround(icon.pixmap(size).toImage(), size.width());
    }
}

TEST(AppIconTest, AlertPictureIs48PixelsWithAlpha)
{
    expectPictureWithTransparentGround(alertPicture().toImage(), 48);
}

}   // namespace
