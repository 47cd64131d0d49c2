// What users of a desktop program expect where the window's rules leave room:
// the wheel pans, the Delete key deletes, quick accelerators all count, the
// list never loses its highlight, and the glyphs suit a dark palette.
#include <QAccessible>
#include <QApplication>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "WindowFixture.h"

using platform::MessageButton;

namespace {

class DesktopHabits : public testsupport::WindowFixture {
protected:
    void Wheel(QPoint angle, Qt::KeyboardModifiers modifiers = {}) {
        const QPointF at(20, 20);
        QWheelEvent e(at, C().iPic->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(C().iPic, &e);
    }
};

TEST_F(DesktopHabits, TheWheelPansACroppedPictureByPageSteps) {
    AddPictures({{"eq1.bmp", 1024, 768}});
    Start();
    int changes = 0;
    const auto before = C().pVScroll->OnChange;
    C().pVScroll->OnChange = [&] { ++changes, before(); };
    Wheel({0, 120});  // scaled: the wheel does nothing
    EXPECT_EQ(C().pVScroll->Position(), 0);
    C().xScale->setChecked(false);
    const struct {
        QPoint angle;
        Qt::KeyboardModifiers modifiers;
        QPoint position;  // horizontal, vertical, afterwards
    } turns[] = {
        {{0, -120}, {}, {0, 48}},                  // one notch down: one vertical page
        {{0, -240}, {}, {0, 144}},                 // two notches
        {{0, -60}, {}, {0, 144}},                  // half a notch waits for the other half
        {{0, -60}, {}, {0, 192}},
        {{0, 120}, {}, {0, 144}},                  // and back up
        {{0, -120}, Qt::ShiftModifier, {64, 144}}, // Shift: sideways, a horizontal page
        {{-120, 0}, {}, {128, 144}},               // a horizontal wheel
        {{0, 12000}, {}, {128, 0}},                // held at the top, as the bar holds it
    };
    for (const auto& t : turns) {
        Wheel(t.angle, t.modifiers);
        EXPECT_EQ(QPoint(C().pHScroll->Position(), C().pVScroll->Position()), t.position)
            << t.angle.x() << "," << t.angle.y();
    }
    EXPECT_EQ(C().iPic->pos(), QPoint(-128, 0));  // the change events moved the picture
    EXPECT_GT(changes, 0);
}

TEST_F(DesktopHabits, TheDeleteKeyInTheListAsksFirst) {
    AddPictures({{"eq1.bmp"}, {"eq2.bmp"}});
    Start();
    dialogs.messageAnswers = {MessageButton::Yes};
    QTest::keyClick(C().cFile, Qt::Key_Delete);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Delete eq1.bmp?");
    EXPECT_FALSE(QFile::exists(PicDir() + "eq1.bmp"));
}

TEST_F(DesktopHabits, TheUserCannotEmptyTheSelection) {
    AddPictures({{"eq1.bmp", 10, 10}, {"eq2.bmp", 20, 20}});
    Start();
    ClickListRow(1);
    ASSERT_EQ(C().iPic->Picture().width(), 20);
    auto* list = C().cFile;
    const QPoint under(10, list->viewport()->height() - 4);  // below the two entries
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, under);
    const QRect second = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, second.center());
    QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_TRUE(list->selectionModel()->isSelected(list->model()->index(1, 0)));
    EXPECT_EQ(C().iPic->Picture().width(), 20);
    // Ctrl+Up moves the current entry; it is selected and shown with it.
    QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_TRUE(list->selectionModel()->isSelected(list->model()->index(0, 0)));
    EXPECT_EQ(C().iPic->Picture().width(), 10);
}

TEST_F(DesktopHabits, QuickAcceleratorsAllCount) {
    std::vector<testsupport::Shot> shots;
    for (int i = 0; i < 25; ++i) shots.push_back({QString("eq%1.bmp").arg(i, 2, 10, QChar('0'))});
    AddPictures(shots);
    Start();
    for (int i = 0; i < 20; ++i) QTest::keyClick(&W(), Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(C().cFile->ItemIndex(), 20);
}

TEST_F(DesktopHabits, GlyphsStayVisibleOnADarkPalette) {
    Start();
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    W().setPalette(dark);
    const QColor button = dark.color(QPalette::Button);
    for (QPushButton* b : {C().bExit, C().bFirst}) {
        const QIcon::Mode mode = b->isEnabled() ? QIcon::Normal : QIcon::Disabled;
        const QImage glyph = b->icon().pixmap(16, 16, mode).toImage().convertToFormat(QImage::Format_ARGB32);
        int strongest = 0;  // the glyph's most visible pixel against the button
        for (int y = 0; y < glyph.height(); ++y)
            for (int x = 0; x < glyph.width(); ++x) {
                const QColor c = glyph.pixelColor(x, y);
                if (c.alpha() < 200) continue;
                strongest = std::max(strongest, std::abs(c.lightness() - button.lightness()));
            }
        EXPECT_GT(strongest, 60) << b->objectName().toStdString();
    }
}

}  // namespace

namespace {

TEST_F(DesktopHabits, AScreenReaderReadsWhatIsShown) {
    AddPictures({{"eq1.bmp", 10, 10}, {"eq2.bmp", 20, 20}});
    Start();
    const auto a = [](QObject* o) { return QAccessible::queryAccessibleInterface(o); };
    EXPECT_EQ(a(&W())->role(), QAccessible::Window);
    EXPECT_EQ(a(&W())->text(QAccessible::Name), "Lumivale 1.3");

    QAccessibleInterface* status = a(C().Status);
    EXPECT_EQ(status->role(), QAccessible::StatusBar);
    C().Status->SetSimpleText(" ERROR: EverQuest directory not found!", platform::TStatusBar::Kind::Alert);
    EXPECT_EQ(status->text(QAccessible::Name), " ERROR: EverQuest directory not found!");
    ASSERT_NE(status->textInterface(), nullptr);
    EXPECT_EQ(status->textInterface()->text(0, status->textInterface()->characterCount()),
              " ERROR: EverQuest directory not found!");

    // The view's panel speaks its caption; the other panels are unnamed groupings.
    EXPECT_EQ(a(C().Panel1)->role(), QAccessible::Grouping);
    for (platform::TPanel* p : {C().Panel2, C().Panel3, C().Panel5}) EXPECT_EQ(a(p)->text(QAccessible::Name), "");
    C().cFile->SetItemIndex(-1);
    W().cFileChange();
    EXPECT_EQ(a(C().Panel1)->text(QAccessible::Name), "No Image Selected");

    QAccessibleInterface* list = a(C().cFile);
    const auto labels = list->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].first->object(), C().Label1);
    ASSERT_EQ(list->childCount(), 2);
    QAccessibleInterface* second = list->child(1);
    EXPECT_EQ(second->role(), QAccessible::ListItem);
    EXPECT_EQ(second->text(QAccessible::Name), "eq2.bmp");
    ASSERT_NE(second->actionInterface(), nullptr);
    second->actionInterface()->doAction(second->actionInterface()->actionNames().value(0));
    EXPECT_EQ(C().cFile->ItemIndex(), 1);
    EXPECT_EQ(C().iPic->Picture().width(), 20);  // the change event ran: the picture is shown
    EXPECT_TRUE(second->state().selected);
    for (auto* bar : {C().pHScroll, C().pVScroll}) EXPECT_FALSE(a(bar)->text(QAccessible::Name).isEmpty());
}

}  // namespace
