// The picture folder followed while the program runs: what the game writes
// appears, what others remove goes, and nothing the user looks at moves.
#include <QDir>
#include <QFile>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "WindowFixture.h"
#include "tools/bmpwriter/MakeBmp.h"

namespace {

class LiveFolder : public testsupport::WindowFixture {
protected:
    void Write(const QString& name, int width) {
        bmpwriter::BmpSpec spec;
        spec.width = width;
        bmpwriter::WriteBytes(QFile::encodeName(PicDir() + name).toStdString(), bmpwriter::MakeBmp(spec));
    }
    QStringList Names() {
        QStringList names;
        for (int i = 0; i < C().cFile->Count(); ++i) names << C().cFile->Item(i);
        return names;
    }
    // A deadline, not a pause: returns as soon as the list holds names.
    bool ListBecomes(const QStringList& names) {
        return QTest::qWaitFor([&] { return Names() == names; }, 5000);
    }
};

TEST_F(LiveFolder, ANewScreenshotTakesItsPlaceAndNothingElseMoves) {
    AddPictures({{"eq02.bmp", 20, 10}, {"eq04.bmp", 40, 10}, {"eq06.bmp", 60, 10}});
    Start();
    C().bLast->click();  // the last: Next and Last are off
    C().xScale->setChecked(false);
    ASSERT_EQ(C().iPic->Picture().width(), 60);
    ASSERT_FALSE(C().bNext->isEnabled());
    const bool viewBefore = C().bView->isEnabled();

    Write("eq07.bmp", 70);
    ASSERT_TRUE(ListBecomes({"eq02.bmp", "eq04.bmp", "eq06.bmp", "eq07.bmp"}));
    EXPECT_EQ(C().cFile->ItemIndex(), 2);
    EXPECT_EQ(C().iPic->Picture().width(), 60);  // not loaded again, not another
    EXPECT_TRUE(C().bNext->isEnabled());        // there is a later one now
    EXPECT_TRUE(C().Last1->isEnabled());
    EXPECT_EQ(C().bView->isEnabled(), viewBefore);
    C().bNext->click();
    EXPECT_EQ(C().iPic->Picture().width(), 70);

    // One before it: the selection follows its entry.
    Write("eq01.bmp", 10);
    ASSERT_TRUE(ListBecomes({"eq01.bmp", "eq02.bmp", "eq04.bmp", "eq06.bmp", "eq07.bmp"}));
    EXPECT_EQ(C().cFile->ItemIndex(), 4);
    EXPECT_EQ(C().cFile->Item(C().cFile->ItemIndex()), "eq07.bmp");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(LiveFolder, AFileStillBeingWrittenWaitsAndRemovedOnesGo) {
    AddPictures({{"eq02.bmp", 20, 10}, {"eq04.bmp", 40, 10}});
    Start();
    // Opened and part written, not closed: not listed, so never loaded half-way.
    const QByteArray path = QFile::encodeName(PicDir() + "eq03.bmp");
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "BM", 2), 2);
    Write("eq05.bmp", 50);  // a complete one, so that a change is known to have come
    ASSERT_TRUE(ListBecomes({"eq02.bmp", "eq04.bmp", "eq05.bmp"}));
    const std::vector<std::uint8_t> rest = bmpwriter::MakeBmp({});
    ASSERT_EQ(::write(fd, rest.data() + 2, rest.size() - 2), ssize_t(rest.size() - 2));
    ::close(fd);
    ASSERT_TRUE(ListBecomes({"eq02.bmp", "eq03.bmp", "eq04.bmp", "eq05.bmp"}));

    // Another program removes one that is not shown: it leaves; the shown one
    // stays listed and shown until the user moves.
    C().cFile->SelectAsUser(1);
    ASSERT_EQ(C().iPic->Picture().width(), 4);
    QFile::remove(PicDir() + "eq04.bmp");
    QFile::remove(PicDir() + "eq03.bmp");
    ASSERT_TRUE(ListBecomes({"eq02.bmp", "eq03.bmp", "eq05.bmp"}));
    EXPECT_EQ(C().cFile->Item(C().cFile->ItemIndex()), "eq03.bmp");
    EXPECT_EQ(C().iPic->Picture().width(), 4);
    C().bNext->click();
    EXPECT_EQ(C().iPic->Picture().width(), 50);
}

}  // namespace
