// What the program says of a picture beside its name: the list entry's
// tooltip and description, the picture as an image to a screen reader, and I
// in full screen.
#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "platform/picture/PictureFacts.h"
#include "platform/widgets/FullScreenView.h"

namespace {

class Information : public testsupport::WindowFixture {
protected:
    // The expected text comes from the file on disk through the platform's own reader and
    // formatter, since its date part differs from run to run. A file that cannot be read gives a
    // text of its own, so a comparison with a real line fails.
    QString LineOf(const QString& name) {
        const auto facts = platform::ReadPictureFacts(QFile::encodeName(PicDir() + name));
        return facts ? platform::FactsLine(*facts) : QStringLiteral("(unreadable)");
    }
    QAccessibleInterface* Entry(int row) {
        return QAccessible::queryAccessibleInterface(C().cFile)->child(row);
    }
};

TEST_F(Information, AnEntrysTooltipAndDescriptionSayItsSizeBytesAndDate) {
    AddPictures({{"eq1.bmp", 1920, 1080}, {"eq2.bmp", 64, 48}});
    AddFile("eq3.bmp", "no picture");
    Start();
    const QString first = LineOf("eq1.bmp");
    // Only the start is spelled out, as the date changes. 1920 × 1080 pixels of three bytes are
    // 6,220,800 bytes, so 6.2 MB counts a megabyte as a million. This also shows that LineOf did
    // not fall back to its unreadable text.
    ASSERT_TRUE(first.startsWith(QStringLiteral("1920 \u00D7 1080 \u00B7 6.2 MB \u00B7 "))) << first.toStdString();
    EXPECT_EQ(Entry(0)->text(QAccessible::Description), first);
    EXPECT_EQ(Entry(1)->text(QAccessible::Description), LineOf("eq2.bmp"));
    // A file that is no picture says nothing beyond its name, and shows no box.
    EXPECT_EQ(Entry(2)->text(QAccessible::Description), QString());
    EXPECT_EQ(Entry(2)->text(QAccessible::Name), QStringLiteral("eq3.bmp"));

    QWidget* rows = C().cFile->viewport();
    // The row's centre in the viewport's coordinates, because the list handles its tooltips there.
    // The help event is sent by hand, so no hover delay has to pass.
    const QPoint onFirst = C().cFile->visualRect(C().cFile->model()->index(0, 0)).center();
    QHelpEvent asked(QEvent::ToolTip, onFirst, rows->mapToGlobal(onFirst));
    QApplication::sendEvent(rows, &asked);
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), first);
    // Listing eq3.bmp, which holds no picture, opened no error box either.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Information, ThePictureIsAnImageNamedAfterItsFile) {
    // A tab is 0x09 and its symbol is U+2409, that is 0x2400 + 0x09.
    AddPictures({{"eq1.bmp", 64, 48}, {"eq2\ttab.bmp", 64, 48}});
    Start();
    QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(C().iPic);
    EXPECT_EQ(picture->role(), QAccessible::Graphic);
    EXPECT_EQ(picture->text(QAccessible::Name), QStringLiteral("eq1.bmp"));
    // The interface fetched before the step is asked again after it, so its name has to follow the
    // picture shown.
    C().bNext->click();
    // Its control characters as their symbols, as the list's entry says it.
    EXPECT_EQ(picture->text(QAccessible::Name), QString::fromUtf8("eq2\u2409tab.bmp"));
    EXPECT_EQ(picture->text(QAccessible::Name), Entry(1)->text(QAccessible::Name));
}

TEST_F(Information, IInFullScreenShowsTheNameAndTheLineUntilIAgain) {
    AddPictures({{"eq1.bmp", 1600, 900}, {"eq2.bmp", 200, 100}});
    Start();
    QTest::keyClick(&W(), Qt::Key_F11);
    platform::FullScreenView* view = nullptr;
    // Full screen is a top-level widget of its own. A hidden one does not count.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<platform::FullScreenView*>(w); v != nullptr && v->isVisible()) view = v;
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(view));
    EXPECT_EQ(view->Information(), QString());
    QTest::keyClick(view, Qt::Key_I);
    EXPECT_EQ(view->Information(), QStringLiteral("eq1.bmp\n") + LineOf("eq1.bmp"));
    // The description holds the facts alone, as the accessible name already says the file.
    EXPECT_EQ(view->accessibleDescription(), LineOf("eq1.bmp"));
    // It follows the steps while it shows.
    QTest::keyClick(view, Qt::Key_Right);
    ASSERT_EQ(C().cFile->ItemIndex(), 1);
    EXPECT_EQ(view->accessibleName(), QStringLiteral("eq2.bmp"));
    EXPECT_EQ(view->Information(), QStringLiteral("eq2.bmp\n") + LineOf("eq2.bmp"));
    // Written out rather than taken from LineOf, so the size is checked against the picture as it
    // was made.
    EXPECT_TRUE(view->Information().contains(QStringLiteral("200 \u00D7 100")));
    QTest::keyClick(view, Qt::Key_I);
    EXPECT_EQ(view->Information(), QString());
    EXPECT_EQ(view->accessibleDescription(), QString());
    QTest::keyClick(view, Qt::Key_Escape);
}

}  // namespace
