#include <QFileDialog>
#include <QWidget>
#include <gtest/gtest.h>

#include "components/FolderDialog.h"
#include "tests/support/ScriptedDialogs.h"

using namespace components;

namespace {

TEST(FolderDialog, OptionsSetTheShellFlagsInTheirOrder) {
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
    EXPECT_EQ(d.Flags(), 0x0005u);
}

TEST(FolderDialog, ExecuteShowsTheTitleAndYieldsThePickedFolderOrNothing) {
    testsupport::ScriptedDialogs dialogs;
    QWidget owner;
    TBrowseForFolderDialog d(&owner);
    d.Title = "Please Select the Folder where EverQuest is Installed:";
    d.Options = {bfoDriveOnly};
    dialogs.folderAnswers = {QString("/games/EverQuest/"), std::nullopt};
    d.Execute();
    EXPECT_EQ(d.Folder(), "/games/EverQuest");
    EXPECT_EQ(d.DisplayName(), "EverQuest");
    ASSERT_EQ(dialogs.folders.size(), 1u);
    EXPECT_EQ(dialogs.folders[0].title, d.Title);
    EXPECT_EQ(dialogs.folders[0].owner, &owner);
    EXPECT_TRUE(dialogs.folders[0].fileSystemOnly);
    d.Execute();
    EXPECT_EQ(d.Folder(), "");
}

TEST(FolderDialog, TheRealPickerChoosesFileSystemFoldersOnly) {
    QWidget owner;
    const auto dialog = platform::BuildFolderDialog({&owner, "Pick it", true, {}});
    EXPECT_EQ(dialog->windowTitle(), "Pick it");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
    EXPECT_EQ(dialog->supportedSchemes(), QStringList{"file"});
    EXPECT_EQ(dialog->parentWidget(), &owner);
    EXPECT_NE(dialog->windowModality(), Qt::NonModal);
}

}  // namespace
