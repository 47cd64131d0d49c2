/*
 * Checks folder choosing at two levels: the TBrowseForFolderDialog component, fed prepared answers
 * by ScriptedDialogs, and the real picker widget with its tree and path field. Most picker tests
 * build the widget with BuildFolderDialog and show it without a modal loop, so they can press keys
 * and read its state directly. The tests that need a returned answer go through Dialogs() instead,
 * after SetDialogs(nullptr), and queue their key presses on a timer before the blocking call.
 * Picker tests begin with ScopedUserFolders and make their folders under its Home(), because the
 * expected listings and paths depend on what that home holds.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <gtest/gtest.h>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "components/FolderDialog.h"
#include "platform/system/PathBytes.h"
#include "platform/widgets/FolderPickerDialog.h"
#include "platform/widgets/FolderTree.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestEnvironment.h"

using namespace components;

namespace {

TEST(FolderDialog, OptionsSetTheShellFlagsInTheirOrder) {
    // Rows stand in the order of the enumerators, since the loop compares each enumerator's number
    // with its row index as well as its flag. Reordering the enum fails here even if every flag
    // stays right.
    const std::pair<TBrowseForFolderDialogOption, std::uint32_t> table[] = {
        {bfoDriveServerOnly, 0x0008}, {bfoDriveOnly, 0x0001},    {bfoDontGoBelowDomain, 0x0002},
        {bfoComputerOnly, 0x1000},    {bfoPrinterOnly, 0x2000}, {bfoStatusText, 0x0004}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(int(table[i].first), i);
        EXPECT_EQ(FlagOf(table[i].first), table[i].second);
    }
    TBrowseForFolderDialog d(nullptr);
    EXPECT_TRUE(d.Options.empty());
    d.Options = {bfoDriveOnly, bfoStatusText};
    // The flags of the set options are combined bit by bit: 0x0001 for bfoDriveOnly and 0x0004 for
    // bfoStatusText give 0x0005.
    EXPECT_EQ(d.Flags(), 0x0005u);
}

TEST(FolderDialog, ExecuteShowsTheTitleAndYieldsThePickedFolderOrNothing) {
    testsupport::ScriptedDialogs dialogs;
    QWidget owner;
    TBrowseForFolderDialog d(&owner);
    d.Title = "Please Select the Folder where EverQuest is Installed:";
    d.Options = {bfoDriveOnly};
    // One answer is used up by each Execute, in order: first a path with a trailing slash, then
    // nullopt, which stands for a cancelled dialog.
    dialogs.folderAnswers = {QString("/games/EverQuest/"), std::nullopt};
    d.Execute();
    // The trailing slash is gone from the stored folder, and the display name is its last
    // component.
    EXPECT_EQ(d.Folder(), "/games/EverQuest");
    EXPECT_EQ(d.DisplayName(), "EverQuest");
    ASSERT_EQ(dialogs.folders.size(), 1u);
    EXPECT_EQ(dialogs.folders[0].title, d.Title);
    EXPECT_EQ(dialogs.folders[0].owner, &owner);
    // This holds although Options asks only for bfoDriveOnly, so the request does not depend on an
    // option for it.
    EXPECT_TRUE(dialogs.folders[0].fileSystemOnly);
    d.Execute();
    // A cancelled run clears the folder of the run before, so a caller can take an empty Folder()
    // as "nothing picked".
    EXPECT_EQ(d.Folder(), "");
}

TEST(FolderDialog, TheRealPickerShowsItsTitleAboveATreeOfFolders) {
    testsupport::ScopedUserFolders folders;
    QDir().mkpath(folders.Home() + "/Games/EverQuest");
    QWidget owner;
    const QString title = "Please Select the Folder where EverQuest is Installed:";
    // An empty start exercises the fallback to home, and the second value a suggested folder below
    // it.
    for (const QString& start : {QString(), folders.Home() + "/Games"}) {
        SCOPED_TRACE(start.toStdString());
        const auto picker = platform::BuildFolderDialog({&owner, title, true, start});
        EXPECT_EQ(picker->parentWidget(), &owner);
        // The picker is shown here with show(), so its modality has to come from how it was built,
        // not from a modal run.
        EXPECT_NE(picker->windowModality(), Qt::NonModal);
        EXPECT_EQ(picker->TitleLine()->text(), title);
        // The geometry checks below need this first: Qt lays out a window's children when it is
        // shown.
        picker->show();
        // The line of text stands above the tree.
        EXPECT_LT(picker->TitleLine()->geometry().bottom(), picker->Tree()->geometry().top());
        // It opens at the suggested folder, else at home.
        EXPECT_EQ(picker->Folder(), start.isEmpty() ? folders.Home() : start);
        // Folders only: a file at home is not offered.
        auto* model = static_cast<platform::FolderTree*>(picker->Tree()->model());
        // The cast before this relies on the tree's model being the FolderTree itself. A proxy
        // model put between them would break it here and in the other tests that read rows.
        const QModelIndex home = model->IndexOf(folders.Home());
        QStringList names;
        for (int r = 0; r < model->rowCount(home); ++r) names << model->index(r, 0, home).data().toString();
        // EverQuest lies inside Games, so it must not turn up among home's own rows.
        EXPECT_EQ(names, QStringList{"Games"});
        picker->hide();
    }
}

TEST(FolderDialog, TheRealPickerReturnsTheChosenFolderOrNothing) {
    testsupport::ScopedUserFolders folders;
    QDir().mkpath(folders.Home() + "/Games/EverQuest");
    QWidget owner;
    platform::SetDialogs(nullptr);
    // Runs the real picker modally and lets act operate it. PickFolder blocks in its own event
    // loop, so the zero timer has to be set first and fires once that loop runs. Capturing act by
    // reference works because it lives until PickFolder has returned.
    const auto answer = [&](std::function<void(platform::FolderPickerDialog&)> act) {
        QTimer::singleShot(0, [&] {
            auto* picker = qobject_cast<platform::FolderPickerDialog*>(QApplication::activeModalWidget());
            if (picker == nullptr) return;
            act(*picker);
        });
        return platform::Dialogs().PickFolder({&owner, "Pick it", true, folders.Home() + "/Games"});
    };
    // From the keyboard: down into the tree, Enter for OK.
    EXPECT_EQ(answer([&](platform::FolderPickerDialog& p) {
                  p.SelectFolder(folders.Home() + "/Games/EverQuest");
                  QTest::keyClick(p.Tree(), Qt::Key_Return);
              }),
              folders.Home() + "/Games/EverQuest");
    // Escape pressed in the tree has to reach the dialog and cancel it, which comes back as
    // nullopt rather than as an empty path.
    EXPECT_EQ(answer([](platform::FolderPickerDialog& p) { QTest::keyClick(p.Tree(), Qt::Key_Escape); }), std::nullopt);
}

TEST(FolderDialog, TheRealPickerOffersAKindBesideTheFolderAndYieldsBoth) {
    testsupport::ScopedUserFolders folders;
    QDir().mkpath(folders.Home() + "/Games/EverQuest");
    QWidget owner;
    platform::SetDialogs(nullptr);
    const QStringList kinds{"Bitmaps, as they are", "PNG", "JPEG"};
    const platform::FolderRequest request{&owner, "Copy 3 screenshots to the folder:", true, folders.Home() + "/Games"};
    // Set only once the timer callback has found the picker with its kinds. Without it, a callback
    // that returned early would skip its checks unnoticed.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* picker = qobject_cast<platform::FolderPickerDialog*>(QApplication::activeModalWidget());
        if (picker == nullptr) return;
        if (picker->Kinds() == nullptr) {
            // Closing the dialog ends the modal loop, so the blocked call returns and the test
            // fails on its later checks instead of hanging.
            picker->reject();
            return;
        }
        seen = true;
        QStringList items;
        for (int i = 0; i < picker->Kinds()->count(); ++i) items << picker->Kinds()->itemText(i);
        EXPECT_EQ(items, kinds);
        EXPECT_EQ(picker->Kind(), 0);
        // Its label names it to a screen reader and gives it a key, and it stands below the tree.
        const auto labels = picker->findChildren<QLabel*>();
        const auto label = std::find_if(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == "Copy &as:"; });
        ASSERT_NE(label, labels.end());
        EXPECT_EQ((*label)->buddy(), picker->Kinds());
        EXPECT_GT(picker->Kinds()->geometry().top(), picker->Tree()->geometry().bottom());
        picker->Kinds()->setFocus();
        // Two presses move the choice from index 0 past "PNG" to index 2, "JPEG", which is the
        // kind expected in the answer.
        QTest::keyClick(picker->Kinds(), Qt::Key_Down);
        QTest::keyClick(picker->Kinds(), Qt::Key_Down);
        // The size below the kinds, after them in the tab order, the chosen one shown; a width typed.
        ASSERT_NE(picker->Size(), nullptr);
        // "Half size" is the second entry offered but the one named as chosen in the request, so
        // this tells a preset choice from a default to the first entry.
        EXPECT_EQ(picker->Size()->currentText(), "Half size");
        EXPECT_GT(picker->Size()->geometry().top(), picker->Kinds()->geometry().bottom());
        EXPECT_EQ(picker->Kinds()->nextInFocusChain(), picker->Size());
        EXPECT_EQ(picker->Size()->accessibleName(), "Size");
        // "800" is none of the offered entries. The size therefore has to come back as the text in
        // the box, not as an index into the list.
        picker->Size()->setEditText("800");
        picker->SelectFolder(folders.Home() + "/Games/EverQuest");
        QTest::keyClick(picker->Tree(), Qt::Key_Return);
    });
    // Blocks until the callback above has accepted or rejected the picker, so seen and the answer
    // are settled once it returns.
    const auto picked = platform::Dialogs().PickFolderAndKind(
        request, {"Copy &as:", kinds, {"Si&ze:", {"Full size", "Half size"}, "Half size", {}, {}}});
    EXPECT_TRUE(seen);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->folder, folders.Home() + "/Games/EverQuest");
    EXPECT_EQ(picked->kind, 2);
    EXPECT_EQ(picked->size, "800");
    // Without kinds the picker is as ever, and the answer's kind the first.
    const auto plain = platform::BuildFolderDialog({&owner, "Pick it", true, folders.Home()});
    // Both boxes are null when no kinds were asked for, so code using them has to check first,
    // while Kind() can still be called and gives 0.
    EXPECT_EQ(plain->Kinds(), nullptr);
    EXPECT_EQ(plain->Size(), nullptr);
    EXPECT_EQ(plain->Kind(), 0);
}

TEST(FolderDialog, TheRealPickerListsAndYieldsAFolderWhoseNameIsNotText) {
    testsupport::ScopedUserFolders folders;
    // A lone byte E9 at the end of a name is not valid UTF-8, so this name cannot be decoded as
    // ordinary text.
    const QByteArray odd = QFile::encodeName(folders.Home()) + "/gam\xe9";
    // The system call takes the name's bytes exactly as given.
    ASSERT_EQ(::mkdir(odd.constData(), 0755), 0);
    QWidget owner;
    const auto picker = platform::BuildFolderDialog({&owner, "Pick it", true, folders.Home()});
    picker->show();
    auto* model = static_cast<platform::FolderTree*>(picker->Tree()->model());
    const QModelIndex home = model->IndexOf(folders.Home());
    ASSERT_EQ(model->rowCount(home), 1);
    // The label shows one replacement character for the one undecodable byte.
    EXPECT_EQ(model->index(0, 0, home).data().toString(), QString("gam") + QChar(0xFFFD));
    picker->SelectFolder(platform::PathFromBytes(odd));
    // The path must carry the original byte through selection and back. A path rebuilt from the
    // label would encode U+FFFD as three other bytes and name a folder that does not exist.
    EXPECT_EQ(platform::PathToBytes(picker->Folder()), odd);
    picker->hide();
    ::rmdir(odd.constData());
}

TEST(FolderDialog, APathBegunInTheTreeGoesOnInThePathField) {
    testsupport::ScopedUserFolders folders;
    QDir().mkpath(folders.Home() + "/Visible/Game");
    QWidget owner;
    // The first character typed in the tree, then the rest as the field then has the focus.
    const struct {
        char first;
        // mid(1) drops the leading slash, which the first key press has already typed. For "~" the
        // rest starts with its own slash.
        QString rest;
    } cases[] = {{'/', (folders.Home() + "/Visible/Game").mid(1)}, {'~', "/Visible/Game"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.first));
        const auto picker = platform::BuildFolderDialog({&owner, "Pick it", true, folders.Home()});
        picker->show();
        picker->Tree()->setFocus();
        QTest::keyClick(picker->Tree(), c.first);
        EXPECT_EQ(picker->focusWidget(), picker->PathField());
        // The key that moves the focus must also arrive in the field, exactly once. The characters
        // that follow must add to it, not replace it, or the folder reached below would be wrong.
        EXPECT_EQ(picker->PathField()->text(), QString(QChar(c.first)));
        QTest::keyClicks(picker->PathField(), c.rest);
        QTest::keyClick(picker->PathField(), Qt::Key_Return);
        EXPECT_TRUE(picker->isVisible()) << "Enter in the field was taken for OK";
        EXPECT_EQ(picker->Folder(), folders.Home() + "/Visible/Game");
    }
}

// A home whose name is not text is still home: the picker opens there, and
// "~" typed in the field goes there, by the home's own bytes.
TEST(FolderDialog, AHomeWhoseNameIsNotTextIsWhereThePickerOpensAndWhereTildeGoes) {
    testsupport::ScopedUserFolders folders;
    // The hex escape ends at "m", which is not a hex digit, so the name holds the single byte E9
    // followed by "me".
    const QByteArray odd = QFile::encodeName(folders.Home()) + "/h\xe9me";
    ASSERT_EQ(::mkdir(odd.constData(), 0755), 0);
    ASSERT_EQ(::mkdir((odd + "/sub").constData(), 0755), 0);
    // Must come before the picker is built, because the empty start path below makes it open at
    // home.
    qputenv("HOME", odd);  // the folders put the old one back
    QWidget owner;
    const auto picker = platform::BuildFolderDialog({&owner, "Pick it", true, QString()});
    picker->show();
    EXPECT_EQ(platform::PathToBytes(picker->Folder()), odd);
    picker->PathField()->setFocus();
    QTest::keyClicks(picker->PathField(), "~/sub");
    QTest::keyClick(picker->PathField(), Qt::Key_Return);
    EXPECT_EQ(platform::PathToBytes(picker->Folder()), odd + "/sub");
    picker->hide();
    ::rmdir((odd + "/sub").constData());
    ::rmdir(odd.constData());
}

TEST(FolderDialog, TheRealPickerGoesToATypedPathAndShowsHiddenFoldersOnRequest) {
    testsupport::ScopedUserFolders folders;
    const QString prefix = folders.Home() + "/.wine/drive_c/EverQuest";
    QDir().mkpath(prefix);
    QDir().mkpath(folders.Home() + "/Visible");
    QWidget owner;
    const auto picker = platform::BuildFolderDialog({&owner, "Pick it", true, folders.Home()});
    picker->show();
    auto* model = static_cast<platform::FolderTree*>(picker->Tree()->model());
    // One cell a folder for a screen reader: the name alone.
    EXPECT_EQ(model->columnCount(model->IndexOf(folders.Home())), 1);
    // The model's state and the check box are checked as a pair here and after the typed path,
    // since either could change without the other.
    EXPECT_FALSE(model->ShowsHidden());
    EXPECT_FALSE(picker->HiddenFolders()->isChecked());
    // The title still stands above everything else, the field above the tree.
    EXPECT_LT(picker->TitleLine()->geometry().bottom(), picker->PathField()->geometry().top());
    EXPECT_LT(picker->PathField()->geometry().bottom(), picker->Tree()->geometry().top());

    // A typed path and Enter go there; a hidden one shows hidden folders, and OK is not pressed.
    picker->PathField()->setFocus();
    // The path runs through .wine, whose leading dot makes it hidden, so the tree can show the
    // target only after hidden folders are turned on.
    QTest::keyClicks(picker->PathField(), "~/.wine/drive_c/EverQuest");
    QTest::keyClick(picker->PathField(), Qt::Key_Return);
    EXPECT_TRUE(picker->isVisible()) << "Enter in the field was taken for OK";
    EXPECT_TRUE(picker->HiddenFolders()->isChecked());
    EXPECT_TRUE(model->ShowsHidden());
    EXPECT_EQ(picker->Folder(), prefix);
    EXPECT_EQ(picker->focusWidget(), picker->Tree());  // the focus goes on into the tree
    // A path that is not there changes nothing.
    picker->PathField()->setText(folders.Home() + "/nowhere");
    QTest::keyClick(picker->PathField(), Qt::Key_Return);
    // A failed lookup keeps the earlier choice, so Folder() still names an existing folder rather
    // than the mistyped path.
    EXPECT_EQ(picker->Folder(), prefix);
    // Hidden folders go again; the chosen folder stays chosen.
    picker->HiddenFolders()->setChecked(false);
    EXPECT_FALSE(model->ShowsHidden());
    // Visible has no leading dot, so it can still be selected with hidden folders turned off.
    picker->SelectFolder(folders.Home() + "/Visible");
    EXPECT_EQ(picker->Folder(), folders.Home() + "/Visible");
    picker->hide();
}

}  // namespace
