#pragma once
// The real main window, offscreen, over a generated game folder and a test's
// own settings, with its boxes and dialogs answered by a script.
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

#include "main_window/TfMain.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestEnvironment.h"

namespace testsupport {

struct Shot {
    QString name;
    int width = 64;
    int height = 48;
};

class WindowFixture : public ::testing::Test {
protected:
    WindowFixture();
    ~WindowFixture() override;

    // Makes the game folder anew in folder, which must lie on a tmpfs (such
    // as /dev/shm) and not on the home's disk: a disk without a Trash, on
    // which nothing may pass for trashed. Before Start.
    void PlaceGameOnTmpfs(const QString& folder);
    // Writes pictures into the game's Screenshots folder.
    void AddPictures(const std::vector<Shot>& shots);
    void AddFile(const QString& name, const QByteArray& bytes);
    // Creates the window, shows it and waits for its first activation.
    void Start(bool withGameFolder = true);
    // The same with another folder on the command line (a path as bytes carry it).
    void StartAt(const QString& launchPath);
    // As Start(), with the first picture found and decoded ahead as the
    // program's start does (or with other searches).
    void StartWithFirstAhead(
        std::function<QByteArray()> locate = &main_window::TfMain::ExpectedPictureFolder,
        std::function<QByteArray(const QByteArray&)> first = &main_window::TfMain::FirstPictureIn);
    void Stop();

    main_window::TfMain& W() { return *window_; }
    main_window::TfMainControls& C() { return window_->ControlsForTests(); }
    QString PicDir() const { return game_ + "/Screenshots/"; }
    QString Label2() const;
    std::vector<bool> PictureCommands();  // buttons then menu items, in the table's order
    void ClickListRow(int row);

    ScopedUserFolders folders;
    ScriptedDialogs dialogs;
    QString game_;

private:
    std::unique_ptr<main_window::TfMain> window_;
};

}  // namespace testsupport
