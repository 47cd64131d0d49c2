// Where the keyboard's focus is after each command and box: where the user
// left it, in the picture list, never on Exit or the next button along.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "platform/widgets/FocusStyle.h"
#include "tests/support/ScopedSeams.h"

using platform::MessageButton;

namespace {

class Focus : public testsupport::WindowFixture {
protected:
    void StartInTheList(int pictures, int width = 64, int height = 48) {
        std::vector<testsupport::Shot> shots;
        for (int i = 0; i < pictures; ++i) shots.push_back({QString("eq%1.bmp").arg(i, 2, 10, QChar('0')), width, height});
        AddPictures(shots);
        Start();
        C().cFile->setFocus();
        ASSERT_TRUE(C().cFile->hasFocus());
    }
    QWidget* Focused() const { return QApplication::focusWidget(); }
    std::string FocusName() const { return Focused() ? Focused()->objectName().toStdString() : "nothing"; }
};

// A box that, as a real one does, takes the focus while it is open.
class FocusTakingDialogs : public testsupport::ScriptedDialogs {
public:
    QWidget* taker = nullptr;
    platform::MessageButton Message(const platform::MessageRequest& r) override {
        if (taker) taker->setFocus();
        return ScriptedDialogs::Message(r);
    }
    std::optional<QString> Save(const platform::SaveRequest& r) override {
        if (taker) taker->setFocus();
        return ScriptedDialogs::Save(r);
    }
};

TEST_F(Focus, AcceleratorsClickAndLeaveTheFocusWhereItWas) {
    StartInTheList(5);
    for (const Qt::Key key : {Qt::Key_N, Qt::Key_L, Qt::Key_B, Qt::Key_F, Qt::Key_N}) {
        SCOPED_TRACE(testsupport::KeyName(key));
        QTest::keyClick(&W(), key, Qt::AltModifier);
        EXPECT_EQ(Focused(), C().cFile) << FocusName();
    }
    EXPECT_EQ(C().cFile->ItemIndex(), 1);
    // Alt+L leaves Last disabled; Space in the list does not press anything.
    QTest::keyClick(&W(), Qt::Key_L, Qt::AltModifier);
    QTest::keyClick(Focused(), Qt::Key_Space);
    EXPECT_TRUE(C().xScale->isChecked());
    EXPECT_EQ(Focused(), C().cFile) << FocusName();
}

TEST_F(Focus, AButtonDisabledWhileItHoldsTheFocusHandsItToTheList) {
    StartInTheList(3);
    C().bNext->setFocus();
    QTest::keyClick(C().bNext, Qt::Key_Space);  // to the second
    EXPECT_EQ(Focused(), C().bNext);
    QTest::keyClick(C().bNext, Qt::Key_Space);  // to the last: Next goes off
    EXPECT_FALSE(C().bNext->isEnabled());
    EXPECT_EQ(Focused(), C().cFile) << FocusName();
}

TEST_F(Focus, AfterEveryBoxTheFocusIsWhereItWas) {
    FocusTakingDialogs boxes;
    StartInTheList(4);
    boxes.taker = C().bExit;
    // Down, Alt+D, No, Down: the next picture.
    QTest::keyClick(C().cFile, Qt::Key_Down);
    ASSERT_EQ(C().cFile->ItemIndex(), 1);
    boxes.messageAnswers = {MessageButton::No};
    QTest::keyClick(&W(), Qt::Key_D, Qt::AltModifier);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(Focused(), C().cFile) << FocusName();
    QTest::keyClick(Focused(), Qt::Key_Down);
    EXPECT_EQ(C().cFile->ItemIndex(), 2);
    // Yes deletes, and the focus stays in the list all the same.
    boxes.messageAnswers = {MessageButton::Yes};
    QTest::keyClick(&W(), Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(C().cFile->Count(), 3);
    EXPECT_EQ(Focused(), C().cFile) << FocusName();
    // A cancelled save dialog, from the Move command.
    QTest::keyClick(&W(), Qt::Key_M, Qt::AltModifier);
    ASSERT_EQ(boxes.saves.size(), 1u);
    EXPECT_EQ(Focused(), C().cFile) << FocusName();
}

TEST_F(Focus, TheBarsAreTabStopsThatPanByKeys) {
    StartInTheList(1, 1024, 768);
    C().xScale->setChecked(false);  // cropped: both bars show
    ASSERT_TRUE(C().pHScroll->isVisible() && C().pVScroll->isVisible());
    // From the list, Tab reaches the horizontal bar, then the vertical one.
    QTest::keyClick(C().cFile, Qt::Key_Tab);
    EXPECT_EQ(Focused(), C().pHScroll) << FocusName();
    const struct { Qt::Key key; int position; } horizontal[] = {
        {Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_PageDown, 66}, {Qt::Key_Left, 65},
        {Qt::Key_PageUp, 1}, {Qt::Key_End, C().pHScroll->Max()}, {Qt::Key_Home, 0},
    };
    for (const auto& k : horizontal) {
        QTest::keyClick(C().pHScroll, k.key);
        EXPECT_EQ(C().pHScroll->Position(), k.position) << testsupport::KeyName(k.key);
        EXPECT_EQ(C().iPic->x(), -k.position);  // the picture follows
    }
    QTest::keyClick(C().pHScroll, Qt::Key_Tab);
    EXPECT_EQ(Focused(), C().pVScroll) << FocusName();
    QTest::keyClick(C().pVScroll, Qt::Key_PageDown);
    EXPECT_EQ(C().pVScroll->Position(), 48);
    EXPECT_EQ(C().iPic->y(), -48);
    QTest::keyClick(C().pVScroll, Qt::Key_Down);
    EXPECT_EQ(C().pVScroll->Position(), 49);
    // Scaled again, the bars hide and Tab passes them by.
    C().xScale->setChecked(true);
    C().cFile->setFocus();
    QTest::keyClick(C().cFile, Qt::Key_Tab);
    EXPECT_NE(Focused(), C().pHScroll);
    EXPECT_NE(Focused(), C().pVScroll);
}

int HighlightPixels(QWidget* w) {
    const QImage shot = w->grab().toImage();
    const QRgb ring = w->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) n += shot.pixel(x, y) == ring;
    return n;
}

TEST_F(Focus, TheFocusedControlWearsARingPlainToSee) {
    StartInTheList(1, 1024, 768);
    C().xScale->setChecked(false);
    platform::FocusStyle style;
    QPalette dark = W().palette();
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
    for (const QPalette& palette : {W().palette(), dark}) {
        for (QWidget* control : std::initializer_list<QWidget*>{C().bExit, C().xScale, C().pHScroll}) {
            SCOPED_TRACE(control->objectName().toStdString());
            control->setStyle(&style);
            control->setPalette(palette);
            C().cFile->setFocus();
            const int without = HighlightPixels(control);
            control->setFocus();
            ASSERT_TRUE(control->hasFocus());
            const int with = HighlightPixels(control);
            // Two pixels all round a 75x25 button is some 380 of them; a check box's ring circles its text.
            EXPECT_GE(with - without, 2 * (control->width() / 3)) << without << " -> " << with;
            control->setStyle(nullptr);
        }
    }
}

TEST_F(Focus, LeftAndRightStepWhereverTheFocusIsButInAFocusedBar) {
    StartInTheList(3, 1024, 768);
    QTest::keyClick(C().cFile, Qt::Key_Right);
    EXPECT_EQ(C().cFile->ItemIndex(), 1);
    C().bExit->setFocus();
    QTest::keyClick(C().bExit, Qt::Key_Right);
    EXPECT_EQ(C().cFile->ItemIndex(), 2);
    QTest::keyClick(C().bExit, Qt::Key_Right);  // the last: nothing
    EXPECT_EQ(C().cFile->ItemIndex(), 2);
    C().xScale->setFocus();
    QTest::keyClick(C().xScale, Qt::Key_Left);
    EXPECT_EQ(C().cFile->ItemIndex(), 1);
    // A focused bar keeps its arrows: the picture pans, the selection stays.
    C().xScale->setChecked(false);
    C().pHScroll->setFocus();
    QTest::keyClick(C().pHScroll, Qt::Key_Right);
    EXPECT_EQ(C().cFile->ItemIndex(), 1);
    EXPECT_EQ(C().pHScroll->Position(), 1);
}

TEST_F(Focus, CtrlCCopiesTheShownPictureAsAnImageAndAsTheFile) {
    StartInTheList(2, 40, 30);
    QApplication::clipboard()->clear();
    QTest::keyClick(C().cFile, Qt::Key_Down);
    QTest::keyClick(C().cFile, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* got = QApplication::clipboard()->mimeData();
    ASSERT_NE(got, nullptr);
    ASSERT_TRUE(got->hasImage());
    EXPECT_EQ(qvariant_cast<QImage>(got->imageData()).size(), QSize(40, 30));
    ASSERT_EQ(got->urls().size(), 1);
    EXPECT_EQ(got->urls()[0].toLocalFile(), PicDir() + "eq01.bmp");
    // A file manager's paste takes it as a file copied there: the verb, then the URI.
    EXPECT_EQ(got->data("x-special/gnome-copied-files"), "copy\n" + got->urls()[0].toEncoded());
    EXPECT_EQ(C().Status->SimpleText(), " Copied eq01.bmp to the clipboard.");
    EXPECT_NE(got->text(), "eq01.bmp");  // not the list's copy of the name
    // From elsewhere in the window, the same.
    QApplication::clipboard()->clear();
    C().bExit->setFocus();
    QTest::keyClick(C().bExit, Qt::Key_C, Qt::ControlModifier);
    ASSERT_NE(QApplication::clipboard()->mimeData(), nullptr);
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasImage());
}

TEST_F(Focus, AnEntryDraggedOutOffersItsFile) {
    StartInTheList(2);
    EXPECT_TRUE(C().cFile->dragEnabled());
    EXPECT_EQ(C().cFile->dragDropMode(), QAbstractItemView::DragOnly);
    const std::unique_ptr<QMimeData> carried(C().cFile->DragData(1));
    ASSERT_NE(carried, nullptr);
    ASSERT_EQ(carried->urls().size(), 1);
    EXPECT_EQ(carried->urls()[0].toLocalFile(), PicDir() + "eq01.bmp");
    EXPECT_TRUE(carried->formats().contains("text/uri-list"));
    EXPECT_EQ(C().cFile->DragData(2), nullptr);
}

TEST_F(Focus, FromARelativeGameFolderADragOffersAnAbsoluteUri) {
    const testsupport::ScopedCurrentFolder home(folders.Root());
    game_ = "EverQuest";  // as in: cd ~; vantrel -p EverQuest
    StartInTheList(1);
    const std::unique_ptr<QMimeData> carried(C().cFile->DragData(0));
    ASSERT_NE(carried, nullptr);
    ASSERT_EQ(carried->urls().size(), 1);
    const QUrl url = carried->urls()[0];
    EXPECT_TRUE(url.host().isEmpty()) << url.toString().toStdString();  // not file://EverQuest/...
    EXPECT_EQ(url.toLocalFile(), folders.Root() + "/EverQuest/Screenshots/eq00.bmp");
    EXPECT_TRUE(QFile::exists(url.toLocalFile()));
}

}  // namespace
