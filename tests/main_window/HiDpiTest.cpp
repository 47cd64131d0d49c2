// On a scaled screen (two device pixels to a pixel, 800x600 of them here),
// the gallery's thumbnails are made at the screen's own pixels: a box of 128
// asks for the shared cache's large flavour, 256 long, never the normal one
// blown up.
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "main_window/GalleryThumbs.h"
#include "platform/picture/ThumbnailCache.h"
#include "platform/widgets/GalleryView.h"
#include "tests/support/QtPrinters.h"

namespace {

using platform::GalleryPictures;

class HiDpi : public testsupport::WindowFixture {};

TEST_F(HiDpi, TheGallerysThumbnailsAreMadeAtDevicePixels) {
    AddPictures({{"eq000001.bmp", 640, 360}, {"eq000002.bmp", 300, 200}});
    Start();
    ASSERT_EQ(W().devicePixelRatioF(), 2.0);
    ASSERT_EQ(W().screen()->geometry().size(), QSize(800, 600));
    QTest::keyClick(&W(), Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(W().GalleryShown());
    ASSERT_EQ(W().GalleryForTests()->Side(), 128);
    const GalleryPictures& pictures = *W().GalleryThumbsForTests();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return pictures.PictureOf(0).state == GalleryPictures::State::Ready &&
                   pictures.PictureOf(1).state == GalleryPictures::State::Ready;
        },
        20000));
    EXPECT_EQ(pictures.PictureOf(0).image->size(), QSize(256, 144));
    EXPECT_EQ(pictures.PictureOf(1).image->size(), QSize(256, 171));
    const platform::ThumbnailCache cache = platform::ThumbnailCache::ForUser();
    const auto source = platform::ThumbnailSource::Of(QFile::encodeName(PicDir() + "eq000001.bmp"));
    ASSERT_TRUE(source.has_value());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(cache.PathOf(*source, platform::ThumbnailFlavour::Large))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(cache.PathOf(*source, platform::ThumbnailFlavour::Normal))));
}

}  // namespace
