// A region chosen over the picture with Shift+drag: copied alone to the
// clipboard and by Copy to, framed with its size, let go by Escape, a click
// or another picture, stepped by Shift+arrows; a plain drag still pans.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/picture/CopySize.h"
#include "WindowFixture.h"

namespace {

class Region : public testsupport::WindowFixture {
protected:
    void Show(int width, int height, int pictures = 1) {
        std::vector<testsupport::Shot> shots;
        // Names are zero-padded to six digits, eq000000.bmp first, the name the status text is
        // checked against.
        for (int i = 0; i < pictures; ++i) shots.push_back({QString("eq%1.bmp").arg(i, 6, 10, QChar('0')), width, height});
        AddPictures(shots);
        Start();
        if (C().cFile->ItemIndex() < 0) C().cFile->SetItemIndex(0);
        ASSERT_FALSE(C().iPic->Picture().isNull());
    }
    // Points are in the picture control's own coordinates, and both ends belong to the region.
    // mouseMove takes no modifier, so Shift goes with the press and the release.
    void ShiftDrag(QPoint from, QPoint to) {
        QTest::mousePress(C().iPic, Qt::LeftButton, Qt::ShiftModifier, from);
        QTest::mouseMove(C().iPic, to);
        QTest::mouseRelease(C().iPic, Qt::LeftButton, Qt::ShiftModifier, to);
    }
    // A null image, 0x0, stands for a clipboard without one, so a size check fails instead of
    // crashing.
    QImage Clipboard() const {
        const QMimeData* got = QApplication::clipboard()->mimeData();
        return got != nullptr && got->hasImage() ? qvariant_cast<QImage>(got->imageData()) : QImage();
    }
};

TEST_F(Region, AShiftDragOverAPictureAsItIsCopiesThosePixelsAlone) {
    Show(64, 48);
    C().xScale->setChecked(false);  // it fits: drawn as it is, a control pixel a picture pixel
    // Dragged from bottom right to top left, the region still gets its corner at the smaller
    // point: 49 - 10 + 1 = 40 wide, 34 - 5 + 1 = 30 high.
    ShiftDrag({49, 34}, {10, 5});
    EXPECT_EQ(C().iPic->Region(), QRect(10, 5, 40, 30));
    EXPECT_EQ(C().iPic->accessibleDescription(), QString::fromUtf8("Region 40 \xc3\x97 30"));
    // Emptied first, so that an image left by an earlier copy cannot pass for this one.
    QApplication::clipboard()->clear();
    QTest::keyClick(C().cFile, Qt::Key_C, Qt::ControlModifier);
    const QImage copied = Clipboard();
    ASSERT_EQ(copied.size(), QSize(40, 30));
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32),
              C().iPic->Picture().copy(10, 5, 40, 30).convertToFormat(QImage::Format_RGB32));
    // A part of a picture has no file to offer.
    EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasUrls());
    EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasFormat("x-special/gnome-copied-files"));
    EXPECT_EQ(C().Status->SimpleText(), QString::fromUtf8(" Copied 40 \xc3\x97 30 of eq000000.bmp."));
}

TEST_F(Region, AShiftDragOverAScaledPictureIsInThePicturesOwnPixels) {
    Show(1600, 1200);
    ASSERT_TRUE(C().xScale->isChecked());
    ASSERT_LT(C().iPic->width(), 1600);  // shrunk
    const QPoint last(C().iPic->width() - 1, C().iPic->height() - 1);
    // Past the control's corners, both ways: held to the picture's.
    ShiftDrag(last + QPoint(50, 50), {-5, -5});
    EXPECT_EQ(C().iPic->Region(), QRect(0, 0, 1600, 1200));
    ShiftDrag({C().iPic->width() / 2, C().iPic->height() / 2}, {-1, -1});
    // At about 408 wide, a control pixel covers 1600 / 408, some 3.9 picture pixels, so the middle
    // can only be hit to within 4.
    EXPECT_LE(std::abs(C().iPic->Region().width() - 800), 4);
    EXPECT_LE(std::abs(C().iPic->Region().height() - 600), 4);
}

TEST_F(Region, EscapeAClickOrAnotherPictureLetItGoAndShiftArrowsStepIt) {
    Show(64, 48, 2);
    C().xScale->setChecked(false);
    ShiftDrag({10, 10}, {29, 19});
    ASSERT_EQ(C().iPic->Region(), QRect(10, 10, 20, 10));
    // Each step is 10 picture pixels and moves the right or bottom edge; the top left corner stays
    // at 10, 10.
    QTest::keyClick(C().cFile, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(C().iPic->Region(), QRect(10, 10, 30, 10));
    QTest::keyClick(C().cFile, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(C().iPic->Region(), QRect(10, 10, 30, 20));
    QTest::keyClick(C().cFile, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(C().cFile, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(C().iPic->Region(), QRect(10, 10, 20, 10));
    EXPECT_EQ(C().cFile->ItemIndex(), 0);  // Shift+arrows step the region, not the list
    QTest::keyClick(C().cFile, Qt::Key_Escape);
    EXPECT_TRUE(C().iPic->Region().isEmpty());
    EXPECT_TRUE(C().iPic->accessibleDescription().isEmpty());

    ShiftDrag({10, 10}, {29, 19});
    QTest::mouseClick(C().iPic, Qt::LeftButton, Qt::NoModifier, {5, 5});
    EXPECT_TRUE(C().iPic->Region().isEmpty());

    ShiftDrag({10, 10}, {29, 19});
    // Both pictures are 64x48, so the region would still fit the second; the change of picture
    // alone has to drop it.
    C().cFile->SetItemIndex(1);
    W().cFileChange();
    EXPECT_TRUE(C().iPic->Region().isEmpty());
    // With none, Ctrl+C is the whole picture and its file again.
    QApplication::clipboard()->clear();
    QTest::keyClick(C().cFile, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard().size(), QSize(64, 48));
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasUrls());
}

TEST_F(Region, APlainDragStillPansAndChoosesNothing) {
    Show(2000, 1500);
    C().xScale->setChecked(false);
    ASSERT_TRUE(C().pHScroll->isVisible());
    QTest::mousePress(C().iPic, Qt::LeftButton, Qt::NoModifier, {300, 200});
    QTest::mouseMove(C().iPic, {250, 170});
    QTest::mouseRelease(C().iPic, Qt::LeftButton, Qt::NoModifier, {250, 170});
    // The pan follows the mouse: 300 - 250 = 50 across, and 200 - 170 less the starting pixel = 29
    // down.
    EXPECT_EQ(C().pHScroll->Position(), 50);
    EXPECT_EQ(C().pVScroll->Position(), 29);  // the image began a pixel down, at its stored place
    EXPECT_TRUE(C().iPic->Region().isEmpty());
    // And a Shift+drag over the cropped picture chooses without panning.
    ShiftDrag({100, 100}, {50, 60});
    EXPECT_EQ(C().pHScroll->Position(), 50);
    // The control is as large as the picture and moves with the scroll, so its coordinates are
    // picture pixels already and the 50 scrolled is not added: 100 - 50 + 1 = 51 and 100 - 60 + 1
    // = 41.
    EXPECT_EQ(C().iPic->Region(), QRect(50, 60, 51, 41));
}

TEST_F(Region, CopyToWritesTheRegionAsANewPictureABitmapToo) {
    Show(64, 48);
    C().xScale->setChecked(false);
    ShiftDrag({10, 5}, {49, 34});
    const QString out = folders.Root();
    // The answers are used up in turn, the PNG by the first click and the bitmap by the second.
    dialogs.saveAnswers = {out + "/part.png", out + "/part.bmp"};
    C().bCopy->click();
    C().bCopy->click();
    for (const char* name : {"/part.png", "/part.bmp"}) {
        SCOPED_TRACE(name);
        // The copy need not be finished when the click returns, so this polls for up to ten
        // seconds until the file decodes at the region's size.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QImage(out + name).size() == QSize(40, 30); }, 10000));
        EXPECT_EQ(QImage(out + name).convertToFormat(QImage::Format_RGB32),
                  C().iPic->Picture().copy(10, 5, 40, 30).convertToFormat(QImage::Format_RGB32));
    }
    // Such names start with a dot, so without QDir::Hidden the list would be empty whatever was
    // there.
    EXPECT_TRUE(QDir(out).entryList({".lumivale-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(Region, ARegionCopiedAtASmallerSizeIsTheRegionShrunk) {
    Show(64, 48);
    C().xScale->setChecked(false);
    ShiftDrag({10, 5}, {50, 35});
    // An odd size shows the rounding: half of 41x31 is 20.5x15.5, written as 21x16.
    ASSERT_EQ(C().iPic->Region(), QRect(10, 5, 41, 31));
    const QString out = folders.Root();
    dialogs.saveAnswers = {out + "/part.bmp"};
    dialogs.sizeAnswers = {"Half size"};
    C().bCopy->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QImage(out + "/part.bmp").size() == QSize(21, 16); }, 10000));
    // The expected image comes from the same shrinking routine, so this checks that the region is
    // cut out before it is shrunk, not how good the shrinking is.
    EXPECT_EQ(QImage(out + "/part.bmp").convertToFormat(QImage::Format_RGB32),
              platform::ShrunkForCopy(C().iPic->Picture().copy(10, 5, 41, 31), {21, 16}));
    // The file can be readable before the status text is set, so the text gets a wait of its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return C().Status->SimpleText() == QString::fromUtf8(" Copied part.bmp as 21 \u00d7 16."); }, 10000))
        << C().Status->SimpleText().toStdString();
}

}  // namespace
