#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include "WindowFixture.h"
#include "tools/bmpwriter/MakeBmp.h"

namespace {

class Ahead : public testsupport::WindowFixture {
protected:
    // A picture of one colour, with a stripe of another so that a scaled copy
    // has edges to smooth.
    void Write(const QString& name, std::uint32_t colour, int w = 320, int h = 200) {
        bmpwriter::BmpSpec s;
        s.width = w;
        s.height = h;
        s.pixel = [colour](int x, int) { return x % 37 < 5 ? 0xFFFFFFu : colour; };
        bmpwriter::WriteBytes(QFile::encodeName(PicDir() + name).toStdString(), bmpwriter::MakeBmp(s));
    }
    platform::TPictureAhead& A() { return W().AheadForTests(); }
    int Prepared() { return A().PreparedTaken(); }
    QImage ViewGrab() { return C().iPic->grab().toImage(); }
};

std::uint32_t ColourAt(const QImage& picture) { return picture.pixel(10, 10) & 0xFFFFFF; }

TEST_F(Ahead, StepsOnInTheirDirectionFindTheNeighbourReadyAndShowWhatALoadWould) {
    Write("eq1.bmp", 0xFF0000);
    Write("eq2.bmp", 0x00FF00);
    Write("eq3.bmp", 0x0000FF);
    Start();
    A().WaitIdle();
    C().bNext->click();
    EXPECT_EQ(Prepared(), 1);
    EXPECT_EQ(ColourAt(C().iPic->Picture()), 0x00FF00u);
    EXPECT_EQ(C().Label1->text(), "&Picture: (320x200)");
    // The view as prepared, against the same picture scaled here and now.
    const int scaled = C().iPic->ScaleCount();
    const QImage prepared = ViewGrab();
    EXPECT_EQ(C().iPic->ScaleCount(), scaled);
    C().iPic->SetPicture(C().iPic->Picture());
    EXPECT_EQ(ViewGrab(), prepared);
    EXPECT_EQ(C().iPic->ScaleCount(), scaled + 1);

    A().WaitIdle();
    C().bNext->click();
    EXPECT_EQ(Prepared(), 2);
    EXPECT_EQ(ColourAt(C().iPic->Picture()), 0x0000FFu);
    // At the end the one before is made ready, and Back takes it.
    A().WaitIdle();
    C().bBack->click();
    EXPECT_EQ(Prepared(), 3);
    EXPECT_EQ(ColourAt(C().iPic->Picture()), 0x00FF00u);
    A().WaitIdle();
    C().bBack->click();
    EXPECT_EQ(Prepared(), 4);
    EXPECT_EQ(ColourAt(C().iPic->Picture()), 0xFF0000u);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Ahead, APictureChangedAfterItWasPreparedIsReadAgain) {
    Write("eq1.bmp", 0xFF0000);
    Write("eq2.bmp", 0x00FF00);
    Start();
    A().WaitIdle();
    Write("eq2.bmp", 0xFFFF00);
    // The same size, and a modification time that certainly differs.
    const QByteArray path = QFile::encodeName(PicDir() + "eq2.bmp");
    struct stat st {};
    ASSERT_EQ(::stat(path.constData(), &st), 0);
    const utimbuf later{st.st_atime, st.st_mtime + 10};
    ASSERT_EQ(::utime(path.constData(), &later), 0);
    C().bNext->click();
    EXPECT_EQ(Prepared(), 0);
    EXPECT_EQ(ColourAt(C().iPic->Picture()), 0xFFFF00u);
}

TEST_F(Ahead, ANeighbourOfAnotherSizeIsNotKept) {
    Write("eq1.bmp", 0xFF0000);
    Write("eq2.bmp", 0x00FF00, 300, 180);
    Start();
    A().WaitIdle();
    C().bNext->click();
    EXPECT_EQ(Prepared(), 0);
    EXPECT_EQ(C().iPic->Picture().size(), QSize(300, 180));
    EXPECT_EQ(ColourAt(C().iPic->Picture()), 0x00FF00u);
}

TEST_F(Ahead, AFileThatFailsGivesItsErrorWhenTheUserReachesIt) {
    Write("eq1.bmp", 0xFF0000);
    AddFile("eq2.bmp", "this is no picture at all");
    Start();
    A().WaitIdle();
    EXPECT_TRUE(dialogs.messages.empty());
    C().bNext->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Bitmap image is not valid.");
    EXPECT_EQ(ColourAt(C().iPic->Picture()), 0xFF0000u);  // the view keeps the previous picture
}

TEST_F(Ahead, AnyOtherCommandLetsTheWorkAheadGo) {
    Write("eq1.bmp", 0xFF0000);
    Write("eq2.bmp", 0x00FF00);
    Start();
    A().WaitIdle();
    C().xScale->click();
    C().bNext->click();
    EXPECT_EQ(Prepared(), 0);
    EXPECT_EQ(ColourAt(C().iPic->Picture()), 0x00FF00u);
}

}  // namespace
