// The event rules the window relies on, held by the platform's controls.
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/widgets/Align.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/TFileListBox.h"
#include "platform/widgets/TScrollBar.h"
#include "platform/bitmap/BitmapErrors.h"
#include "platform/Exception.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;

namespace {

// Drives the platform's controls, error display, dialog builder and layout code directly, and
// checks which handlers run and what state results. Handlers are lambdas that count or record
// calls in locals of the test, so an expectation often depends on the steps before it. The error
// tests create a ScriptedDialogs object first, let Guard run code that throws, and then read the
// box it asked for from the recorded messages. The other tests compare a result with worked
// values.
TEST(ScrollBar, CodeRaisesChangeOnlyWhenTheValueDiffers) {
    TScrollBar bar(Qt::Horizontal, nullptr);
    int changes = 0;
    bar.OnChange = [&] { ++changes; };
    // The bar already stands at 0, so this sets no new value and the handler stays silent.
    bar.SetPosition(0);
    EXPECT_EQ(changes, 0);
    bar.SetPosition(30);
    EXPECT_EQ(changes, 1);
    bar.SetPosition(500);  // held at the maximum
    EXPECT_EQ(bar.Position(), 100);
    EXPECT_EQ(changes, 2);
    bar.SetMax(50);  // shrinking the range moves the position, which is a change
    EXPECT_EQ(bar.Position(), 50);
    EXPECT_EQ(changes, 3);
}

TEST(ScrollBar, UserActionsAskTheHandlerThenClampAndApply) {
    TScrollBar bar(Qt::Horizontal, nullptr);
    bar.SetMax(475);
    bar.SetPosition(460);
    std::vector<std::pair<TScrollCode, int>> asked;
    // The handler gets the proposed position by reference, so what it writes there replaces the
    // proposal before the bar applies it.
    bar.OnScroll = [&](TScrollCode code, int& position) {
        asked.emplace_back(code, position);
        // 460 + 48 = 508 lies past the maximum of 475, so the bar ends at 475 only if it clamps
        // after the handler has run.
        if (code == TScrollCode::PageDown) position += 48;
    };
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, TScrollCode::PageDown);
    EXPECT_EQ(asked[0].second, 460);  // no page size: the bar proposes staying put
    EXPECT_EQ(bar.Position(), 475);
    // The handler leaves this code alone, so the proposal of 475 - 1 = 474 is applied as it is.
    bar.triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(asked.back().first, TScrollCode::LineUp);
    EXPECT_EQ(bar.Position(), 474);
    EXPECT_EQ(bar.pageStep(), 0);
}

TEST(FileListBox, CodeSelectsQuietlyUsersAndFillsRaiseChange) {
    testsupport::ScopedUserFolders folders;
    // Each file is left empty, as the list is filled by name alone. Sorted, the three names take
    // the indexes 0, 1 and 2.
    for (const char* name : {"eq1.bmp", "eq2.bmp", "eq3.bmp"}) {
        QFile f(folders.Root() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TFileListBox list(nullptr);
    std::vector<int> seen;
    // The index is read inside the handler, so the test sees the selection as a handler would find
    // it at that moment.
    list.OnChange = [&] { seen.push_back(list.ItemIndex()); };
    list.SetMask(folders.Root() + "/eq*.bmp");
    // Filling the list raises one change, with nothing selected yet.
    EXPECT_EQ(seen, std::vector<int>{-1});
    EXPECT_EQ(list.Count(), 3);
    list.SetItemIndex(1);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(list.ItemIndex(), 1);
    list.SetMask(folders.Root() + "/eq*.bmp");  // the same mask reads nothing
    EXPECT_EQ(seen.size(), 1u);
    // The list must be laid out and on screen before the key press and before visualRect gives a
    // place to click.
    list.resize(120, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // Down moves on from index 1, which code selected quietly above, so the user's change reports
    // 2.
    QTest::keyClick(list.viewport(), Qt::Key_Down);
    EXPECT_EQ(seen.back(), 2);
    const QRect first = list.visualRect(list.model()->index(0, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(seen.back(), 0);
    // Unlike setting the same mask again, this does fill the list anew: the selection is lost and
    // the change is raised with -1.
    list.Reread();
    EXPECT_EQ(seen.back(), -1);
    EXPECT_EQ(list.ItemIndex(), -1);
}

TEST(FileListBox, HeightIsWholeItems) {
    TFileListBox list(nullptr);
    list.SetItemHeight(16);
    list.SetBoundsHeight(327);
    // The height asked for is cut to whole rows plus the frame above and below. With a frame 1
    // wide, 325 / 16 gives 20 rows and a height of 322.
    EXPECT_EQ((list.height() - 2 * list.frameWidth()) % 16, 0);
    EXPECT_LE(list.height(), 327);
    EXPECT_GT(list.height(), 327 - 16);
}

TEST(CheckBox, CodeChangingTheStateRunsTheClickHandlerOnce) {
    // The window connects its click handler to the state change: the same rule for user and code.
    QCheckBox box;
    // Set before the handler is connected, so that the repeat below changes nothing and must not
    // count as a click.
    box.setChecked(true);
    int clicks = 0;
    QObject::connect(&box, &QCheckBox::toggled, [&] { ++clicks; });
    box.setChecked(true);
    EXPECT_EQ(clicks, 0);
    box.setChecked(false);
    EXPECT_EQ(clicks, 1);
}

TEST(ErrorDisplay, ShowsTheMessageWithAFullStopAfterLettersAndDigits) {
    // A full stop is added when the last character sorts after "." (46): "/" (47) and "?" (63) get
    // one, "," (44) and "." itself do not, and an empty text stays empty.
    const struct { const char* in; const char* out; } cases[] = {
        {"Bitmap image is not valid", "Bitmap image is not valid."},
        {"Stream read error", "Stream read error."},
        {"Value 7", "Value 7."},
        {"Done.", "Done."},
        {"Why?", "Why?."},  // "?" sorts after "." too
        {"Path /a/", "Path /a/."},
        {"Ends in comma,", "Ends in comma,"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(WithFullStop(c.in), c.out);

    testsupport::ScriptedDialogs dialogs;
    SetApplicationTitle("Lumivale");
    bool after = false;
    // Guard must swallow the exception, or the line after it would not run.
    Guard([] { throw bitmap::EInvalidGraphic(); });
    after = true;
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, "Lumivale");
    EXPECT_EQ(dialogs.messages[0].text, "Bitmap image is not valid.");
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
    EXPECT_TRUE(after);
}

TEST(ErrorDisplay, OnlyTheProgramsOwnWordsReachTheBox) {
    testsupport::ScriptedDialogs dialogs;
    // The program's own exceptions show their text, the two memory failures share one message, and
    // anything else is reduced to "Unknown error." The first text gets no full stop because a
    // quote mark (39) sorts before ".".
    const struct { const char* name; std::function<void()> raise; const char* shown; } cases[] = {
        {"a store error", [] { throw Exception("Invalid data type for 'Left'"); }, "Invalid data type for 'Left'"},
        {"a loader error", [] { throw bitmap::EReadError(); }, "Stream read error."},
        {"memory refused", [] { throw std::bad_alloc(); }, "Out of system resources."},
        {"a size past a container's", [] { throw std::length_error("basic_string::_M_create"); }, "Out of system resources."},
        {"a library's own error", [] { throw std::runtime_error("yaml-cpp: bad conversion"); }, "Unknown error."},
        {"not an exception at all", [] { throw 42; }, "Unknown error."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One recorder serves all the cases, so it is emptied to let the count of 1 hold for each.
        dialogs.messages.clear();
        Guard(c.raise);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, c.shown);
    }
}

TEST(Dialogs, TheRealBoxesAreSetUpAsAsked) {
    MessageRequest ask;
    ask.caption = "Confirm";
    ask.text = "Delete eq000123.bmp?";
    ask.icon = MessageIcon::Question;
    ask.buttons = {MessageButton::Yes, MessageButton::No};
    ask.defaultButton = MessageButton::Yes;
    ask.escapeButton = MessageButton::No;
    const auto box = BuildMessageBox(ask);
    EXPECT_EQ(box->windowTitle(), "Confirm");
    EXPECT_EQ(box->text(), "Delete eq000123.bmp?");
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
    EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::No));
    EXPECT_EQ(box->button(QMessageBox::Yes)->text(), "&Yes");
    EXPECT_EQ(box->button(QMessageBox::No)->text(), "&No");
    EXPECT_TRUE(box->isModal());

    // Only the caption and text are set, so the checks below show the request's defaults: an error
    // icon and a single button.
    MessageRequest error;
    error.caption = "Error";
    error.text = "x";
    const auto errorBox = BuildMessageBox(error);
    EXPECT_EQ(errorBox->icon(), QMessageBox::Critical);
    EXPECT_EQ(errorBox->buttons().size(), 1);
    EXPECT_EQ(errorBox->windowModality(), Qt::ApplicationModal);
}

TEST(Dialogs, DefaultExtensionIsAddedToANameTypedWithoutOne) {
    EXPECT_EQ(WithDefaultExtension("/a/shot", ".bmp"), "/a/shot.bmp");
    EXPECT_EQ(WithDefaultExtension("/a/shot.png", ".bmp"), "/a/shot.png");
    // A dot in a folder's name does not count as an extension; only the last part of the path is
    // looked at.
    EXPECT_EQ(WithDefaultExtension("/a.b/shot", ".bmp"), "/a.b/shot.bmp");
}

TEST(Align, ChildrenShareTheAreaTopBottomLeftRightThenClient) {
    QWidget parent;
    parent.resize(640, 480);
    // Created and aligned in an order unlike the layout's, so the result cannot come from the
    // order of the children.
    QWidget bottom(&parent), right(&parent), left(&parent), client(&parent), top(&parent);
    // Only the side a control keeps matters: the height for top and bottom, the width for left and
    // right. The tens are replaced by the layout.
    bottom.resize(10, 19), right.resize(90, 10), left.resize(140, 10), top.resize(10, 45);
    SetAlign(&bottom, TAlign::Bottom);
    SetAlign(&right, TAlign::Right);
    SetAlign(&left, TAlign::Left);
    SetAlign(&client, TAlign::Client);
    SetAlign(&top, TAlign::Top);
    // Top and bottom take the full width first, leaving 480 - 45 - 19 = 416 of height. Left and
    // right then take 140 and 90, leaving the client 640 - 230 = 410.
    AlignChildren(&parent);
    EXPECT_EQ(top.geometry(), QRect(0, 0, 640, 45));
    EXPECT_EQ(bottom.geometry(), QRect(0, 461, 640, 19));
    EXPECT_EQ(left.geometry(), QRect(0, 45, 140, 416));
    EXPECT_EQ(right.geometry(), QRect(550, 45, 90, 416));
    EXPECT_EQ(client.geometry(), QRect(140, 45, 410, 416));
}

}  // namespace
