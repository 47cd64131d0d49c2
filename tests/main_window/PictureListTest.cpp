/*
 * Drives the main window through its picture list and checks what the list, the picture view, the
 * labels and the command states show afterwards. Tests that need files write them to the picture
 * folder before Start, then step by button, menu action, direct handler call, list click or key.
 * Errors are read from the messages recorded in dialogs, so an empty record means that nothing was
 * reported. Files removed or damaged on purpose reveal whether a step loaded anything.
 */
#include <QFile>
#include <QScrollBar>
#include <functional>
#include <gtest/gtest.h>

#include "WindowFixture.h"

namespace {

class PictureList : public testsupport::WindowFixture {};

// Eighteen flags, because PictureCommands gives nine command states twice over, in the order of
// the column heads in CommandsFollowThePosition.
const std::vector<bool> kAllOff(18, false);

TEST_F(PictureList, EmptyFolderShowsNothingAndDisablesEveryPictureCommand) {
    Start();
    EXPECT_EQ(C().cFile->Count(), 0);
    EXPECT_EQ(C().cFile->ItemIndex(), -1);
    EXPECT_EQ(C().Panel1->Caption(), "No Image Selected");
    EXPECT_TRUE(C().iPic->isHidden());
    EXPECT_EQ(C().Label1->text(), "&Picture:");
    EXPECT_EQ(Label2(), "Preview:");
    EXPECT_EQ(PictureCommands(), kAllOff);
    EXPECT_TRUE(C().bExit->isEnabled());
    EXPECT_TRUE(C().xScale->isEnabled());
}

TEST_F(PictureList, CommandsFollowThePosition) {
    // Only eq1.bmp gets a size here, and it is the only entry for which View is expected on. That
    // column follows the picture, while First, Back, Next and Last follow the position.
    AddPictures({{"eq1.bmp", 1024, 768}, {"eq2.bmp"}, {"eq3.bmp"}});
    Start();
    using V = std::vector<bool>;
    //                 First  Back   Next  Last  View  Edit  Copy  Move  Delete
    const V first = {false, false, true, true, true, true, true, true, true};
    const V middle = {true, true, true, true, false, true, true, true, true};
    const V last = {true, true, false, false, false, true, true, true, true};
    // Repeats the nine flags to make the eighteen that PictureCommands returns, so both halves
    // must agree at every position.
    const auto both = [](V v) {
        V out = v;
        out.insert(out.end(), v.begin(), v.end());
        return out;
    };
    EXPECT_EQ(C().cFile->ItemIndex(), 0);
    EXPECT_EQ(PictureCommands(), both(first));
    C().bNext->click();
    EXPECT_EQ(PictureCommands(), both(middle));
    C().bLast->click();
    EXPECT_EQ(PictureCommands(), both(last));
}

TEST_F(PictureList, OneEntryHasNoNavigation) {
    AddPictures({{"eq1.bmp"}});
    Start();
    const std::vector<bool> expected = {false, false, false, false, false, true, true, true, true,
                                        false, false, false, false, false, true, true, true, true};
    EXPECT_EQ(PictureCommands(), expected);
}

TEST_F(PictureList, StepsPastTheEndsDoNothingNotEvenAReload) {
    AddPictures({{"eq1.bmp"}, {"eq2.bmp"}});
    Start();
    // With the files gone from disk, any reload would raise the loader's error.
    ASSERT_TRUE(QFile::remove(PicDir() + "eq1.bmp"));
    // The handlers are called directly because click() on a disabled button does nothing, which
    // would leave the handler's own check at the end of the list untested.
    W().bBackClick();
    W().bFirstClick();
    C().First1->trigger();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(C().cFile->ItemIndex(), 0);
    // The list shrinks from two entries to one during this step, so eq2.bmp moves from index 1 to
    // index 0, which is the index expected below.
    C().bLast->click();
    // Left behind, the gone first entry left the list.
    ASSERT_EQ(C().cFile->Count(), 1);
    ASSERT_TRUE(QFile::remove(PicDir() + "eq2.bmp"));
    W().bNextClick();
    W().bLastClick();
    C().Next1->trigger();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(C().cFile->ItemIndex(), 0);
    EXPECT_EQ(C().cFile->Item(0), "eq2.bmp");
}

TEST_F(PictureList, ClickingAnEntryAfterNextShowsIt) {
    // Each picture has its own width, so the width alone tells which one is shown.
    AddPictures({{"eq1.bmp", 10, 10}, {"eq2.bmp", 20, 20}, {"eq3.bmp", 30, 30}, {"eq4.bmp", 40, 40},
                 {"eq5.bmp", 50, 50}});
    Start();
    ClickListRow(3);
    EXPECT_EQ(C().iPic->Picture().width(), 40);
    C().bNext->click();
    EXPECT_EQ(C().iPic->Picture().width(), 50);
    // Row 3 was clicked before, but Next has since moved to row 4. The click must count as a
    // change again, taking the width from 50 back to 40.
    ClickListRow(3);
    EXPECT_EQ(C().cFile->ItemIndex(), 3);
    EXPECT_EQ(C().iPic->Picture().width(), 40);
    EXPECT_EQ(C().Label1->text(), "&Picture: (40x40)");
}

TEST_F(PictureList, ListsTheMaskWithoutRegardToCase) {
    AddPictures({{"eq000003.bmp"}, {"EQ000002.bmp"}, {"eq000001.bmp"}, {"EQ1.BMP"}});
    AddFile("eq1.bmp.txt", "x");
    AddFile(".eq2.bmp", "x");
    AddFile("notes.bmp", "x");
    Start();
    QStringList names;
    for (int i = 0; i < C().cFile->Count(); ++i) names << C().cFile->Item(i);
    // Order ignores case too: a case-sensitive sort would put both EQ names ahead of the eq ones.
    // EQ1.BMP comes last because its 1 sorts after the 0 that follows the prefix in the others.
    EXPECT_EQ(names, (QStringList{"eq000001.bmp", "EQ000002.bmp", "eq000003.bmp", "EQ1.BMP"}));
}

TEST_F(PictureList, PictureThatIsNotABitmapIsReportedAndTheViewKeepsThePrevious) {
    AddPictures({{"eq1.bmp", 30, 20}});
    AddFile("eq2.bmp", "this is no picture at all");
    Start();
    // Taken at index 0 of two entries. The failed load moves the selection to index 1 but must
    // leave these states alone, so they still describe the first position.
    const auto before = PictureCommands();
    const QString label2 = Label2();
    ClickListRow(1);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, "Lumivale");
    EXPECT_EQ(dialogs.messages[0].text, "Bitmap image is not valid.");
    EXPECT_EQ(dialogs.messages[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(C().cFile->ItemIndex(), 1);
    EXPECT_EQ(C().Panel1->Caption(), "");
    EXPECT_FALSE(C().iPic->isHidden());
    EXPECT_EQ(C().iPic->Picture().size(), QSize(30, 20));
    EXPECT_EQ(C().Label1->text(), "&Picture: (30x20)");
    EXPECT_EQ(Label2(), label2);
    EXPECT_EQ(PictureCommands(), before);
    ClickListRow(0);  // a later selection that loads works as usual
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(C().cFile->ItemIndex(), 0);
}

TEST_F(PictureList, ZeroByteFileIsAnEmptyPicture) {
    AddPictures({{"eq1.bmp", 30, 20}});
    // Unlike the text file in the previous test, a file with no bytes loads without a message and
    // gives a 0x0 picture.
    AddFile("eq2.bmp", "");
    Start();
    ClickListRow(1);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(C().Label1->text(), "&Picture: (0x0)");
}

TEST_F(PictureList, VanishedFileNamesItsPath) {
    AddPictures({{"eq1.bmp"}, {"eq2.bmp"}});
    Start();
    ASSERT_TRUE(QFile::remove(PicDir() + "eq2.bmp"));
    C().bNext->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The last full stop ends the message and is not part of the file name.
    EXPECT_EQ(dialogs.messages[0].text, "Cannot open file " + PicDir() + "eq2.bmp.");
}

}  // namespace

namespace {

// A folder larger than a screenful many times over; the time a folder of
// 100,000 takes is bench_view's to measure.
TEST_F(PictureList, ThousandsOfFilesListAndNavigate) {
    constexpr int kFiles = 3000;
    // Only the first file has a size, so 40x30 after First proves that its picture was loaded
    // again rather than an empty one left in view.
    AddPictures({{"eq000000.bmp", 40, 30}});
    for (int i = 1; i < kFiles; ++i) {
        // Padding to six digits makes name order equal number order: 2999 becomes eq002999.bmp and
        // is the last entry.
        QFile f(PicDir() + QStringLiteral("eq%1.bmp").arg(i, 6, 10, QChar(u'0')));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));  // empty files load as empty pictures
    }
    Start();
    EXPECT_EQ(C().cFile->Count(), kFiles);
    EXPECT_EQ(C().iPic->Picture().size(), QSize(40, 30));
    C().bLast->click();
    EXPECT_EQ(C().cFile->ItemIndex(), kFiles - 1);
    EXPECT_EQ(C().cFile->Item(kFiles - 1), "eq002999.bmp");
    C().bFirst->click();
    EXPECT_EQ(C().iPic->Picture().size(), QSize(40, 30));
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace

namespace {

// Stepped by a command or by the list's own keys, the entry gone to is
// shown whole in the list, which scrolls no more than that takes; the
// picture shown is that entry's.
TEST_F(PictureList, TheEntrySteppedToIsShownWholeAndTheListScrollsNoMoreThanThatTakes) {
    constexpr int kFiles = 120;
    for (int i = 0; i < kFiles; ++i) {
        QFile f(PicDir() + QStringLiteral("eq%1.bmp").arg(i, 6, 10, QChar(u'0')));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));  // empty files load as empty pictures
    }
    Start();
    platform::TFileListBox* list = C().cFile;
    const int shown = list->RowsShown();
    ASSERT_GT(shown, 2);
    // Keeps the rows below within the list: with fewer than 60 rows shown, shown + 10 is at most
    // 69 of 120 entries, and the tops of 10 and 11 can be reached by scrolling.
    ASSERT_LT(shown, kFiles / 2);
    // Each row gives the selected entry and top row before the step, then both after it. With 10
    // rows shown, Last ends at entry 119 with top 110, and Next from entry 9 goes to 10 with top
    // 1, a scroll of a single row.
    const struct {
        const char* what;
        int from, top;
        std::function<void()> step;
        int to, topAfter;
    } rows[] = {
        {"Last", 0, 0, [this] { C().bLast->click(); }, kFiles - 1, kFiles - shown},
        {"End in the list", 0, 0, [list] { QTest::keyClick(list, Qt::Key_End); }, kFiles - 1, kFiles - shown},
        {"Next from the last entry shown", shown - 1, 0, [this] { C().bNext->click(); }, shown, 1},
        {"Down in the list from the last entry shown", shown + 9, 10, [list] { QTest::keyClick(list, Qt::Key_Down); },
         shown + 10, 11},
        {"Page Down in the list", 0, 0, [list] { QTest::keyClick(list, Qt::Key_PageDown); }, shown, 1},
        {"First from the end", kFiles - 1, kFiles - shown, [this] { C().bFirst->click(); }, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        list->setFocus();
        list->SetItemIndex(row.from);
        W().cFileChange();
        // Set after the selection, since selecting an entry may itself scroll the list. The
        // assertion below confirms that the scroll bar counts in whole rows.
        list->verticalScrollBar()->setValue(row.top);
        ASSERT_EQ(list->TopRow(), row.top);
        row.step();
        EXPECT_EQ(list->ItemIndex(), row.to);
        // All the pictures are empty, so size cannot tell them apart; the accessible name shows
        // which entry was loaded.
        EXPECT_EQ(C().iPic->accessibleName(), list->Item(row.to));
        EXPECT_EQ(list->TopRow(), row.topAfter);
        // The top row alone would not reveal an entry cut off at the lower edge, so its whole
        // rectangle must lie inside the viewport.
        EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(list->model()->index(row.to, 0))));
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
