// GIO's headers first: the toolkit's "signals" keyword would rename a field of theirs.
#include "tests/support/ScopedGio.h"

// Delete, Copy to and Move to on several screenshots at once, as a view that
// selects several calls them: one question, then each file as the one
// selected would be, the copies and moves beside the window.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <sys/stat.h>

#include "platform/picture/PictureLoader.h"
#include "main_window/TransferWorker.h"
#include "tools/bmpwriter/MakeBmp.h"

#include "platform/picture/CopySize.h"
#include "WindowFixture.h"
#include "tests/support/ScopedSeams.h"

using platform::MessageButton;
using main_window::TransferWorker;

namespace {

// A worker act that holds each file until the test lets it go, as a slow
// disk would; everything is let go at the latest when the test ends.
class HeldTransfers {
public:
    TransferWorker::Act Act() {
        return [state = state_](const TransferWorker::Job& job) {
            {
                std::unique_lock lock(state->mutex);
                ++state->arrived;
                state->wake.wait(lock, [&] { return state->open || state->allowed > 0; });
                if (!state->open) --state->allowed;
            }
            return TransferWorker::Transfer(job);
        };
    }
    // The files that reached the worker, the one in hand among them.
    int Arrived() {
        const std::lock_guard lock(state_->mutex);
        return state_->arrived;
    }
    void Allow(int files) {
        const std::lock_guard lock(state_->mutex);
        state_->allowed += files;
        state_->wake.notify_all();
    }
    void Open() {
        const std::lock_guard lock(state_->mutex);
        state_->open = true;
        state_->wake.notify_all();
    }
    ~HeldTransfers() { Open(); }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        int arrived = 0;
        int allowed = 0;
        bool open = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Answers as the fixture's script does, and first changes the folder: what
// another program does while the box waits for the user.
class MeddlingDialogs : public testsupport::ScriptedDialogs {
public:
    std::function<void()> meddle;
    platform::MessageButton Message(const platform::MessageRequest& r) override {
        if (meddle) meddle();
        return ScriptedDialogs::Message(r);
    }
};

class SeveralFiles : public testsupport::WindowFixture {
protected:
    // Leaves out the fourth picture, so that one entry remains to be selected after a move or
    // delete.
    const std::vector<QByteArray> kThree{"eq1.bmp", "eq2.bmp", "eq3.bmp"};

    // Each picture has its own width, so the width of the one shown tells which it is: 13 means
    // eq3.bmp.
    void Four() {
        AddPictures({{"eq1.bmp", 11, 11}, {"eq2.bmp", 12, 12}, {"eq3.bmp", 13, 13}, {"eq4.bmp", 14, 14}});
        Start();
    }
    void Select(int index) {
        C().cFile->SetItemIndex(index);
        W().cFileChange();
    }
    // Creates the folder on first use and may be called again at any time. The path has no slash
    // at its end, unlike PicDir.
    QString Out() {
        const QString out = folders.Root() + "/out";
        QDir().mkpath(out);
        return out;
    }
    // Every entry of a folder, hidden ones and folders too.
    static QStringList Entries(const QString& folder) {
        // Listing hidden entries makes a leftover temporary file fail a comparison, and sorting by
        // name lets the result be compared with a written list.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    // A file that cannot be opened reads as empty, so two missing files compare equal. A test that
    // relies on equality alone must also check that there is content.
    static QByteArray Bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList Names() {
        QStringList out;
        for (int i = 0; i < C().cFile->Count(); ++i) out << C().cFile->Item(i);
        return out;
    }
    // Looked up by object name on each call, and null while no such dialog exists.
    QProgressDialog* Progress() { return W().findChild<QProgressDialog*>("severalProgress"); }
    bool ProgressShown() { return Progress() != nullptr && Progress()->isVisible(); }
    bool FileCommandsOn() {
        return C().bCopy->isEnabled() && C().bMove->isEnabled() && C().bDelete->isEnabled() &&
               C().Copyto1->isEnabled() && C().Moveto1->isEnabled() && C().Delete1->isEnabled();
    }
    // Not the negation of FileCommandsOn: if just some of the six are enabled, both return false.
    bool FileCommandsOff() {
        return !C().bCopy->isEnabled() && !C().bMove->isEnabled() && !C().bDelete->isEnabled() &&
               !C().Copyto1->isEnabled() && !C().Moveto1->isEnabled() && !C().Delete1->isEnabled();
    }
    // qWaitFor keeps the event loop running, which the window needs to take in results and hand
    // over the next file. A failed assertion here leaves this helper, not the calling test.
    void WaitForTheEnd() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !W().SeveralRunning(); }, 30000));
    }
    // Lets one test run several rows from the same start. The window is stopped before its files
    // go, and the recorded dialogs are cleared so that the next row can count its own.
    void ClearPictures() {
        Stop();
        for (const QString& name : Entries(PicDir())) {
            // A row may have turned a picture's name into a folder, which QFile::remove would not
            // delete.
            QFileInfo(PicDir() + name).isDir() ? QDir(PicDir() + name).removeRecursively() : QFile::remove(PicDir() + name);
        }
        QDir(Out()).removeRecursively();
        dialogs.messages.clear();
        dialogs.saves.clear();
        dialogs.folders.clear();
    }
};

TEST_F(SeveralFiles, DeleteAsksOnceByTheCountAndOnlyYesSendsThemAllToTheTrash) {
    const struct {
        const char* row;
        std::vector<QByteArray> names;
        std::optional<MessageButton> answer;  // none: Escape, or the box closed
        QString question;
        QStringList left;
    } rows[] = {
        {"Yes", {"eq2.bmp", "eq4.bmp", "eq1.bmp", "eq2.bmp"}, MessageButton::Yes, "Delete 3 screenshots?", {"eq3.bmp"}},
        {"No", {"eq2.bmp", "eq4.bmp", "eq1.bmp"}, MessageButton::No, "Delete 3 screenshots?",
         {"eq1.bmp", "eq2.bmp", "eq3.bmp", "eq4.bmp"}},
        {"Escape", {"eq2.bmp", "eq4.bmp", "eq1.bmp"}, std::nullopt, "Delete 3 screenshots?",
         {"eq1.bmp", "eq2.bmp", "eq3.bmp", "eq4.bmp"}},
        {"one name is asked about by its name", {"eq2.bmp"}, MessageButton::Yes, "Delete eq2.bmp?",
         {"eq1.bmp", "eq3.bmp", "eq4.bmp"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        Four();
        Select(1);  // eq2.bmp, among those deleted
        if (row.answer) dialogs.messageAnswers = {*row.answer};
        W().DeleteSeveral(row.names);
        WaitForTheEnd();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        const auto& ask = dialogs.messages[0];
        EXPECT_EQ(ask.caption, "Confirm");
        EXPECT_EQ(ask.text, row.question);
        EXPECT_EQ(ask.icon, platform::MessageIcon::Question);
        EXPECT_EQ(ask.defaultButton, MessageButton::Yes);
        EXPECT_EQ(ask.escapeButton, MessageButton::No);
        EXPECT_TRUE(ask.centreOnScreen);
        EXPECT_EQ(Entries(PicDir()), row.left);
        EXPECT_EQ(Names(), row.left);
        const QStringList trashed = Entries(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files");
        for (const QByteArray& name : row.names)
            EXPECT_EQ(trashed.contains(QString::fromLatin1(name)), row.left.size() < 4) << name.constData();
        if (row.left.size() < 4) {
            // The entry that followed the selected one is selected and shown, as after one Delete.
            EXPECT_EQ(C().cFile->Item(C().cFile->ItemIndex()), "eq3.bmp");
            EXPECT_EQ(C().iPic->Picture().width(), 13);
            EXPECT_EQ(C().Status->SimpleText(),
                      row.names.size() == 1 ? " Deleted 1 screenshot." : " Deleted 3 screenshots.");
        } else {
            EXPECT_EQ(C().cFile->ItemIndex(), 1);
        }
        ClearPictures();
        QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash").removeRecursively();
    }
}

TEST_F(SeveralFiles, OnADiskWithoutATrashTheQuestionSaysTheFilesGoForGood) {
    QTemporaryDir shm("/dev/shm/lumivale-delete-XXXXXX");
    ASSERT_TRUE(shm.isValid()) << "/dev/shm, a tmpfs, is needed for this test";
    PlaceGameOnTmpfs(shm.path());
    Four();
    dialogs.messageAnswers = {MessageButton::No, MessageButton::Yes};
    W().DeleteSeveral(kThree);
    W().DeleteSeveral(kThree);
    WaitForTheEnd();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    for (const auto& ask : dialogs.messages) {
        EXPECT_EQ(ask.text, "Delete 3 screenshots?\n\nThis disk has no Trash: the files will be removed for good.");
        EXPECT_EQ(ask.buttons, (std::vector<MessageButton>{MessageButton::Yes, MessageButton::No}));
        EXPECT_EQ(ask.defaultButton, MessageButton::Yes);
    }
    EXPECT_EQ(Entries(PicDir()), QStringList{"eq4.bmp"});
    EXPECT_EQ(C().Status->SimpleText(), " Deleted 3 screenshots for good.");
    Stop();
}

TEST_F(SeveralFiles, ANameGoneOrMadeAFolderMeanwhileIsLeftAloneAndSaid) {
    const struct {
        const char* row;
        int command;  // 0 Delete, 1 Copy to, 2 Move to
        QString note;
    } rows[] = {
        {"Delete", 0, " Deleted 1 of 3 screenshots: 2 not a file in the picture folder."},
        {"Copy to", 1, " Copied 1 of 3 screenshots: 2 not a file in the picture folder."},
        {"Move to", 2, " Moved 1 of 3 screenshots: 2 not a file in the picture folder."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        Four();
        const auto makeAFolder = [&] {
            ASSERT_TRUE(QFile::remove(PicDir() + "eq3.bmp"));
            ASSERT_TRUE(QDir().mkpath(PicDir() + "eq3.bmp"));
            AddFile("eq3.bmp/kept.bmp", "BM");
        };
        const auto remove = [&] { ASSERT_TRUE(QFile::remove(PicDir() + "eq2.bmp")); };
        const QByteArray eq1 = Bytes(PicDir() + "eq1.bmp");
        if (row.command == 0) {
            {
                MeddlingDialogs meddling;
                meddling.messageAnswers = {MessageButton::Yes};
                meddling.meddle = [&] {  // while the box asks
                    remove();
                    makeAFolder();
                };
                W().DeleteSeveral(kThree);
                WaitForTheEnd();
            }
            platform::SetDialogs(&dialogs);  // the fixture's script again, for what follows
            EXPECT_FALSE(QFile::exists(PicDir() + "eq1.bmp"));
        } else {
            HeldTransfers held;
            W().SetTransferWorkerForTests(std::make_unique<TransferWorker>(held.Act()));
            dialogs.folderAnswers = {Out()};
            W().TransferSeveral(kThree, row.command == 2);
            ASSERT_TRUE(QTest::qWaitFor([&] { return held.Arrived() == 1; }, 10000));
            makeAFolder();  // while the first file is in hand
            held.Allow(1);
            ASSERT_TRUE(QTest::qWaitFor([&] { return held.Arrived() == 2; }, 10000));
            remove();  // once the window has handed it over, before the worker acts on it
            held.Open();
            WaitForTheEnd();
            EXPECT_EQ(Entries(Out()), QStringList{"eq1.bmp"});
            EXPECT_EQ(Bytes(Out() + "/eq1.bmp"), eq1);
            EXPECT_EQ(QFile::exists(PicDir() + "eq1.bmp"), row.command == 1);
        }
        EXPECT_TRUE(QFile::exists(PicDir() + "eq3.bmp/kept.bmp"));
        EXPECT_TRUE(QFile::exists(PicDir() + "eq4.bmp"));
        EXPECT_EQ(C().Status->SimpleText(), row.note);
        EXPECT_TRUE(dialogs.messages.empty() || row.command == 0);  // no box for the files left alone
        EXPECT_TRUE(dialogs.saves.empty());
        ClearPictures();
    }
}

TEST_F(SeveralFiles, CopyToAFolderKeepsEveryFileAsASystemCopyDoes) {
    Four();
    // Gives one file a mode of its own, with nothing for others, so that a copy made with default
    // permissions would be likely to differ.
    ASSERT_TRUE(QFile::setPermissions(PicDir() + "eq2.bmp", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QString out = Out();
    dialogs.folderAnswers = {out};
    // The folder is asked for before this returns, while the copying goes on behind it. The
    // dialogs can therefore be checked at once, the files only after the wait.
    W().TransferSeveral(kThree, false);
    ASSERT_EQ(dialogs.folders.size(), 1u);
    EXPECT_EQ(dialogs.folders[0].title, "Copy 3 screenshots to the folder:");
    EXPECT_EQ(dialogs.folders[0].startFolder, PicDir());  // where the save dialog opens
    ASSERT_EQ(dialogs.kindChoices.size(), 1u);
    EXPECT_EQ(dialogs.kindChoices[0].label, "Copy &as:");
    // The order matters: an answer is an index into this list, 1 for PNG and 2 for JPEG.
    EXPECT_EQ(dialogs.kindChoices[0].kinds, (QStringList{"Bitmaps, as they are", "PNG (the same pixels, smaller)",
                                                     "JPEG (smaller still, not the same pixels)"}));
    WaitForTheEnd();
    EXPECT_EQ(Entries(out), (QStringList{"eq1.bmp", "eq2.bmp", "eq3.bmp"}));
    for (const QByteArray& name : kThree) {
        SCOPED_TRACE(name.constData());
        const QString from = PicDir() + QString::fromLatin1(name), to = out + '/' + QString::fromLatin1(name);
        EXPECT_EQ(Bytes(to), Bytes(from));
        // Guards the comparison above, which would also hold if both files were unreadable.
        EXPECT_FALSE(Bytes(to).isEmpty());
        EXPECT_EQ(QFileInfo(to).lastModified(), QFileInfo(from).lastModified());
        EXPECT_EQ(QFileInfo(to).permissions(), QFileInfo(from).permissions());
    }
    EXPECT_TRUE(dialogs.saves.empty());  // no name was taken
    EXPECT_EQ(Names().size(), 4);
    // Copying takes nothing out of the folder, so the list and its selection stay as they were.
    EXPECT_EQ(C().cFile->ItemIndex(), 0);
    EXPECT_EQ(C().Status->SimpleText(), " Copied 3 screenshots.");
    // The next copy starts where this one went.
    C().bCopy->click();
    ASSERT_EQ(dialogs.saves.size(), 1u);
    EXPECT_EQ(dialogs.saves[0].initialDir, out);
}

TEST_F(SeveralFiles, ANameTakenInTheTargetIsAskedForAndNeverReplacedUnasked) {
    const struct {
        const char* row;
        std::optional<QString> answer;  // relative to the target folder; none: cancelled
        QStringList entries;
        QByteArray eq2;  // what out/eq2.bmp holds after: "mine", or the source's bytes
        QString note;
    } rows[] = {
        {"cancelled: that file is let go", std::nullopt, {"eq1.bmp", "eq2.bmp", "eq3.bmp"}, "mine",
         " Copied 2 of 3 screenshots: 1 skipped."},
        {"another name", QString("eq2-again.bmp"), {"eq1.bmp", "eq2-again.bmp", "eq2.bmp", "eq3.bmp"}, "mine",
         " Copied 3 screenshots."},
        {"the same name, replacing it", QString("eq2.bmp"), {"eq1.bmp", "eq2.bmp", "eq3.bmp"}, {},
         " Copied 3 screenshots."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        Four();
        const QString out = Out();
        {
            // The block closes the file, so its content is on disk before the copy meets the name.
            QFile mine(out + "/eq2.bmp");
            ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
            mine.write("mine");
        }
        dialogs.folderAnswers = {out};
        // The cancelled row scripts no answer for the save dialog.
        if (row.answer) dialogs.saveAnswers = {out + '/' + *row.answer};
        W().TransferSeveral(kThree, false);
        WaitForTheEnd();
        // One question for three files: eq1.bmp and eq3.bmp find their names free and go through
        // unasked.
        ASSERT_EQ(dialogs.saves.size(), 1u);
        EXPECT_EQ(dialogs.saves[0].title, "Copy to");
        EXPECT_EQ(dialogs.saves[0].fileName, "eq2.bmp");
        EXPECT_EQ(dialogs.saves[0].initialDir, out + '/');
        EXPECT_EQ(dialogs.saves[0].filter, "Bitmaps (*.bmp)|*.bmp");
        EXPECT_EQ(dialogs.saves[0].defaultExt, ".bmp");
        EXPECT_TRUE(dialogs.saves[0].overwritePrompt);
        EXPECT_EQ(Entries(out), row.entries);
        // An empty expectation stands for the source's own bytes, the case in which the user chose
        // to replace the file.
        EXPECT_EQ(Bytes(out + "/eq2.bmp"), row.eq2.isEmpty() ? Bytes(PicDir() + "eq2.bmp") : row.eq2);
        if (row.entries.contains("eq2-again.bmp")) {
            EXPECT_EQ(Bytes(out + "/eq2-again.bmp"), Bytes(PicDir() + "eq2.bmp"));
        }
        EXPECT_EQ(Bytes(out + "/eq1.bmp"), Bytes(PicDir() + "eq1.bmp"));
        EXPECT_EQ(C().Status->SimpleText(), row.note);
        ClearPictures();
    }
}

// How far the pixels of a copy written in another format (format: told by
// its contents when null) stray from the screenshot's own at worst; 256 when
// its size is not the screenshot's.
int WorstDifference(const QString& copy, const char* format, const QString& screenshot) {
    const QImage decoded = QImage(copy, format).convertToFormat(QImage::Format_RGB32);
    const QImage source = platform::LoadPicture(screenshot);
    if (decoded.size() != source.size()) return 256;
    int worst = 0;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const QRgb a = decoded.pixel(x, y), b = source.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    return worst;
}

// The name given for a taken one says the format, as Copy to's name does.
TEST_F(SeveralFiles, ATakenNameAnsweredWithAnotherFormatsNameIsWrittenInThatFormat) {
    const struct {
        const char* row;
        int kind;         // as the batch was asked for
        QString taken;    // the name taken in the target folder
        QString answer;   // the name the user gives for it
        QByteArray magic; // what the copy begins with; empty: the screenshot's own bytes
        QString note;
    } rows[] = {
        {"bitmaps, one answered as .png", 0, "eq2.bmp", "x.png", "\x89PNG", " Copied 3 screenshots."},
        {"PNG, one answered as .bmp", 1, "eq2.png", "x.bmp", {}, " Copied 3 screenshots as PNG."},
        {"PNG, one answered as .JPG", 1, "eq2.png", "x.JPG", "\xFF\xD8\xFF", " Copied 3 screenshots as PNG."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        Four();
        {
            QFile mine(Out() + '/' + row.taken);
            ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
            mine.write("mine");
        }
        dialogs.folderAnswers = {Out()};
        dialogs.kindAnswers = {row.kind};
        dialogs.saveAnswers = {Out() + '/' + row.answer};
        W().TransferSeveral(kThree, false);
        WaitForTheEnd();
        ASSERT_EQ(dialogs.saves.size(), 1u);
        const QString copy = Out() + '/' + row.answer;
        EXPECT_EQ(Bytes(Out() + '/' + row.taken), "mine");
        if (row.magic.isEmpty()) {
            EXPECT_EQ(Bytes(copy), Bytes(PicDir() + "eq2.bmp"));
        } else {
            EXPECT_TRUE(Bytes(copy).startsWith(row.magic)) << Bytes(copy).left(4).toHex().constData();
            // PNG is the very pixels; JPEG of so small and sharp a picture only its size.
            EXPECT_LE(WorstDifference(copy, nullptr, PicDir() + "eq2.bmp"), row.magic.startsWith("\x89") ? 0 : 255);
        }
        EXPECT_EQ(C().Status->SimpleText(), row.note);
        ClearPictures();
    }
}

TEST_F(SeveralFiles, CopyAsOfSeveralAtASmallerSizeWritesEachShrunkAndRemembersTheSize) {
    AddPictures({{"eq1.bmp", 40, 20}, {"eq2.bmp", 25, 15}, {"eq3.bmp", 8, 6}});
    Start();
    dialogs.folderAnswers = {Out()};
    dialogs.kindAnswers = {1};
    dialogs.sizeAnswers = {"20"};
    W().TransferSeveral({"eq1.bmp", "eq2.bmp", "eq3.bmp"}, false);
    WaitForTheEnd();
    ASSERT_EQ(dialogs.kindChoices.size(), 1u);
    EXPECT_EQ(dialogs.kindChoices[0].size.label, "Si&ze:");
    EXPECT_EQ(dialogs.kindChoices[0].size.sizes, (QStringList{"Full size", "Half size", "1920 wide", "1280 wide"}));
    EXPECT_EQ(dialogs.kindChoices[0].size.chosen, "Full size");
    // Each no wider than asked, in proportion; one narrower already stays its size.
    const struct { const char* name; QSize size; } copies[] = {
        {"eq1", {20, 10}}, {"eq2", {20, 12}}, {"eq3", {8, 6}}};
    for (const auto& c : copies) {
        SCOPED_TRACE(c.name);
        const QImage copy(Out() + '/' + c.name + ".png", "png");
        ASSERT_EQ(copy.size(), c.size);
        const QImage source = platform::LoadPicture((PicDir() + c.name + ".bmp").toUtf8());
        EXPECT_EQ(copy.convertToFormat(QImage::Format_RGB32), platform::ShrunkForCopy(source, c.size));
    }
    EXPECT_EQ(C().Status->SimpleText(), " Copied 3 screenshots as PNG no wider than 20 pixels.");
    // Remembered for the next, and as bitmaps at half: new bitmaps, each its half.
    dialogs.folderAnswers = {Out() + "/half"};
    QDir().mkpath(Out() + "/half");
    dialogs.kindAnswers = {0};
    dialogs.sizeAnswers = {"Half size"};
    W().TransferSeveral({"eq1.bmp", "eq2.bmp"}, false);
    WaitForTheEnd();
    ASSERT_EQ(dialogs.kindChoices.size(), 2u);
    EXPECT_EQ(dialogs.kindChoices[1].size.chosen, "20 wide");
    EXPECT_TRUE(dialogs.kindChoices[1].size.sizes.contains("20 wide"));
    EXPECT_EQ(QImage(Out() + "/half/eq1.bmp").size(), QSize(20, 10));
    EXPECT_EQ(QImage(Out() + "/half/eq2.bmp").size(), QSize(13, 8));
    EXPECT_EQ(C().Status->SimpleText(), " Copied 2 screenshots at half size.");
    // A move carries the files themselves: no size is offered.
    dialogs.folderAnswers = {};
    W().TransferSeveral({"eq1.bmp"}, true);
    ASSERT_EQ(dialogs.kindChoices.size(), 3u);
    EXPECT_TRUE(dialogs.kindChoices[2].size.sizes.isEmpty());
}

// Only a move into the picture folder is refused: a copy there under new
// names, or in another format, is a copy like any other.
TEST_F(SeveralFiles, CopiesIntoThePictureFolderItselfUnderNewNamesOrAsPngAreMade) {
    Four();
    dialogs.folderAnswers = {PicDir()};
    dialogs.kindAnswers = {1};
    W().TransferSeveral(kThree, false);
    WaitForTheEnd();
    EXPECT_TRUE(dialogs.saves.empty());  // no name taken: the copies' names are their own
    EXPECT_EQ(Entries(PicDir()),
              (QStringList{"eq1.bmp", "eq1.png", "eq2.bmp", "eq2.png", "eq3.bmp", "eq3.png", "eq4.bmp"}));
    for (const QString stem : {"eq1", "eq2", "eq3"}) {
        SCOPED_TRACE(stem.toStdString());
        EXPECT_EQ(WorstDifference(PicDir() + stem + ".png", "png", PicDir() + stem + ".bmp"), 0);
    }
    EXPECT_EQ(C().Status->SimpleText(), " Copied 3 screenshots as PNG.");
    // As bitmaps, each name is its own source's: each is asked for, and a new name is written.
    dialogs.folderAnswers = {PicDir()};
    dialogs.kindAnswers = {0};
    dialogs.saveAnswers = {PicDir() + "copy1.bmp", PicDir() + "copy2.bmp"};
    W().TransferSeveral({"eq1.bmp", "eq2.bmp"}, false);
    WaitForTheEnd();
    ASSERT_EQ(dialogs.saves.size(), 2u);
    EXPECT_EQ(Bytes(PicDir() + "copy1.bmp"), Bytes(PicDir() + "eq1.bmp"));
    EXPECT_EQ(Bytes(PicDir() + "copy2.bmp"), Bytes(PicDir() + "eq2.bmp"));
    EXPECT_EQ(C().Status->SimpleText(), " Copied 2 screenshots.");
}

// A name free when the batch looked is never taken from a file that came
// there before the copy (or its conversion, or a move's copy) was made.
TEST_F(SeveralFiles, ANameFreeWhenCheckedButTakenBeforeTheCopyIsNeverReplaced) {
    const struct {
        const char* row;
        bool move;
        int kind;
        QString name;  // the copy's name, taken meanwhile
        QString note;
    } rows[] = {
        {"a copy", false, 0, "eq1.bmp", " Copied 0 of 1 screenshot: 1 could not be copied."},
        {"a copy as PNG", false, 1, "eq1.png", " Copied 0 of 1 screenshot as PNG: 1 could not be copied."},
        {"a move", true, 0, "eq1.bmp", " Moved 0 of 1 screenshot: 1 could not be moved."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        Four();
        HeldTransfers held;
        W().SetTransferWorkerForTests(std::make_unique<TransferWorker>(held.Act()));
        dialogs.folderAnswers = {Out()};
        dialogs.kindAnswers = {row.kind};
        W().TransferSeveral({"eq1.bmp"}, row.move);
        ASSERT_TRUE(QTest::qWaitFor([&] { return held.Arrived() == 1; }, 10000));
        {
            // Another program's file, arrived after the name was looked at.
            QFile theirs(Out() + '/' + row.name);
            ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
            theirs.write("theirs");
        }
        held.Open();
        WaitForTheEnd();
        EXPECT_TRUE(dialogs.saves.empty());
        EXPECT_EQ(Bytes(Out() + '/' + row.name), "theirs");
        EXPECT_EQ(Entries(Out()), QStringList{row.name});
        EXPECT_TRUE(QFile::exists(PicDir() + "eq1.bmp"));
        EXPECT_EQ(C().Status->SimpleText(), row.note);
        ClearPictures();
    }
}

TEST_F(SeveralFiles, MoveRemovesEachSourceOnlyOnceItsCopyIsWhole) {
    Four();
    Select(1);  // eq2.bmp, among those moved
    const QByteArray eq1 = Bytes(PicDir() + "eq1.bmp");
    HeldTransfers held;
    W().SetTransferWorkerForTests(std::make_unique<TransferWorker>(held.Act()));
    const QString out = Out();
    dialogs.folderAnswers = {out};
    W().TransferSeveral(kThree, true);
    EXPECT_EQ(dialogs.folders[0].title, "Move 3 screenshots to the folder:");
    ASSERT_EQ(dialogs.kindChoices.size(), 1u);
    EXPECT_TRUE(dialogs.kindChoices[0].kinds.isEmpty());  // a move carries the file itself
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.Arrived() == 1; }, 10000));
    EXPECT_TRUE(QFile::exists(PicDir() + "eq1.bmp"));
    EXPECT_TRUE(Entries(out).isEmpty());
    held.Allow(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.Arrived() == 2; }, 10000));
    // The first is whole where it went and gone where it was; the second not yet begun.
    EXPECT_EQ(Entries(out), QStringList{"eq1.bmp"});
    EXPECT_EQ(Bytes(out + "/eq1.bmp"), eq1);
    EXPECT_FALSE(QFile::exists(PicDir() + "eq1.bmp"));
    EXPECT_TRUE(QFile::exists(PicDir() + "eq2.bmp"));
    held.Open();
    WaitForTheEnd();
    EXPECT_EQ(Entries(out), (QStringList{"eq1.bmp", "eq2.bmp", "eq3.bmp"}));
    EXPECT_EQ(Entries(PicDir()), QStringList{"eq4.bmp"});
    // As after the Move of one: the list read again, the entry that followed shown.
    EXPECT_EQ(Names(), QStringList{"eq4.bmp"});
    EXPECT_EQ(C().cFile->ItemIndex(), 0);
    EXPECT_EQ(C().iPic->Picture().width(), 14);
    EXPECT_EQ(C().Status->SimpleText(), " Moved 3 screenshots.");
}

TEST_F(SeveralFiles, AMoveWhoseSourceCannotBeRemovedKeepsBothAndSaysSo) {
    Four();
    const QString out = Out();
    testsupport::OpenToEveryone(folders.Root());
    // A picture folder the user may read but not change: the copy is made, the source stays.
    ::chmod(QFile::encodeName(PicDir()).constData(), 0555);
    TransferWorker::Job job;
    job.folder = QFile::encodeName(PicDir());
    job.name = "eq1.bmp";
    job.target = QFile::encodeName(out + "/eq1.bmp");
    job.move = true;
    const int outcome = testsupport::RunUnprivileged([&] { return int(TransferWorker::Transfer(job)); });
    ::chmod(QFile::encodeName(PicDir()).constData(), 0777);
    EXPECT_EQ(outcome, int(TransferWorker::Outcome::Kept));
    EXPECT_EQ(Bytes(out + "/eq1.bmp"), Bytes(PicDir() + "eq1.bmp"));
    // In the window: such a file is not counted as moved.
    QFile::remove(out + "/eq1.bmp");
    W().SetTransferWorkerForTests(std::make_unique<TransferWorker>([](const TransferWorker::Job& one) {
        const TransferWorker::Outcome done = TransferWorker::Transfer(one);
        return one.name == "eq2.bmp" && done == TransferWorker::Outcome::Done ? TransferWorker::Outcome::Kept : done;
    }));
    dialogs.folderAnswers = {out};
    W().TransferSeveral(kThree, true);
    WaitForTheEnd();
    EXPECT_EQ(C().Status->SimpleText(), " Moved 2 of 3 screenshots: 1 copied but left in the picture folder.");
}

TEST_F(SeveralFiles, AMoveWhoseSourceIsRewrittenMeanwhileKeepsItAndSaysSo) {
    Four();
    const QByteArray newer = Bytes(PicDir() + "eq4.bmp");
    dialogs.folderAnswers = {Out()};
    {
        // The first file the batch reads is written over as it is read.
        const testsupport::ScopedRewriteMidCopy rewrite(newer);
        W().TransferSeveral(kThree, true);
        WaitForTheEnd();
        ASSERT_GE(rewrite.Count(), 1) << "the batch never read a source";
    }
    EXPECT_EQ(Bytes(PicDir() + "eq1.bmp"), newer);
    EXPECT_EQ(Entries(Out()), (QStringList{"eq2.bmp", "eq3.bmp"}));
    EXPECT_EQ(Entries(PicDir()), (QStringList{"eq1.bmp", "eq4.bmp"}));
    EXPECT_EQ(Names(), (QStringList{"eq1.bmp", "eq4.bmp"}));
    EXPECT_EQ(C().Status->SimpleText(),
              " Moved 2 of 3 screenshots: 1 changed during the move and left in the picture folder.");
}

TEST_F(SeveralFiles, AMoveThatCannotBeCopiedOrGoesNowhereRemovesNothing) {
    Four();
    // A folder stands at the name taken; the user says to replace it, and the copy refuses.
    QDir().mkpath(Out() + "/eq2.bmp");
    dialogs.folderAnswers = {Out()};
    dialogs.saveAnswers = {Out() + "/eq2.bmp"};
    W().TransferSeveral(kThree, true);
    WaitForTheEnd();
    EXPECT_EQ(Entries(PicDir()), (QStringList{"eq2.bmp", "eq4.bmp"}));
    EXPECT_TRUE(QFileInfo(Out() + "/eq2.bmp").isDir());
    EXPECT_EQ(C().Status->SimpleText(), " Moved 2 of 3 screenshots: 1 could not be moved.");
    // Into the picture folder itself: refused before anything is asked or done.
    HeldTransfers held;
    W().SetTransferWorkerForTests(std::make_unique<TransferWorker>(held.Act()));
    dialogs.folderAnswers = {PicDir()};
    W().TransferSeveral({"eq4.bmp"}, true);
    EXPECT_FALSE(W().SeveralRunning());
    EXPECT_EQ(held.Arrived(), 0);
    EXPECT_EQ(Entries(PicDir()), (QStringList{"eq2.bmp", "eq4.bmp"}));
    EXPECT_EQ(C().Status->SimpleText(), " Nothing done: the screenshots are in that folder already.");
}

TEST_F(SeveralFiles, CopiesConvertedToPngOrJpegDecodeToTheScreenshotsPixels) {
    const struct {
        const char* row;
        int kind;
        QString extension;
        const char* format;
        QByteArray magic;
        int tolerance;  // PNG is lossless; JPEG comes close on a smooth picture
        QString note;
    } rows[] = {
        {"PNG", 1, ".png", "png", "\x89PNG", 0, " Copied 2 screenshots as PNG."},
        {"JPEG", 2, ".jpg", "jpeg", "\xFF\xD8\xFF", 6, " Copied 2 screenshots as JPEG."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        for (const char* name : {"eq1.bmp", "eq2.bmp"}) {
            bmpwriter::BmpSpec spec;
            spec.width = 40;
            spec.height = 30;
            spec.pixel = [](int x, int y) { return std::uint32_t(x * 4) << 16 | std::uint32_t(y * 5) << 8 | 0x80; };
            bmpwriter::WriteBytes(QFile::encodeName(PicDir() + name).toStdString(), bmpwriter::MakeBmp(spec));
        }
        Start();
        dialogs.folderAnswers = {Out()};
        dialogs.kindAnswers = {row.kind};
        W().TransferSeveral({"eq1.bmp", "eq2.bmp"}, false);
        WaitForTheEnd();
        EXPECT_EQ(Entries(Out()), (QStringList{"eq1" + row.extension, "eq2" + row.extension}));
        for (const QString stem : {"eq1", "eq2"}) {
            SCOPED_TRACE(stem.toStdString());
            const QString copy = Out() + '/' + stem + row.extension;
            EXPECT_TRUE(Bytes(copy).startsWith(row.magic));
            EXPECT_LE(WorstDifference(copy, row.format, PicDir() + stem + ".bmp"), row.tolerance);
        }
        EXPECT_EQ(C().Status->SimpleText(), row.note);
        ClearPictures();
    }
}

TEST_F(SeveralFiles, ProgressPastHalfASecondAndCancelStopsBetweenFiles) {
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "Move to" : "Copy to");
        Four();
        const QByteArray eq1 = Bytes(PicDir() + "eq1.bmp");
        HeldTransfers held;
        W().SetTransferWorkerForTests(std::make_unique<TransferWorker>(held.Act()));
        dialogs.folderAnswers = {Out()};
        QElapsedTimer since;
        since.start();
        W().TransferSeveral(kThree, move);
        EXPECT_FALSE(ProgressShown());
        // While it runs no file command starts another, not even the list's Delete key.
        EXPECT_TRUE(FileCommandsOff());
        EXPECT_TRUE(C().bEdit->isEnabled());
        QTest::keyClick(C().cFile, Qt::Key_Delete);
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_EQ(C().Status->SimpleText(), " Nothing done: a copy or move of several screenshots is still under way.");
        W().DeleteSeveral({"eq4.bmp"});
        EXPECT_TRUE(dialogs.messages.empty());
        ASSERT_TRUE(QTest::qWaitFor([&] { return ProgressShown(); }, 10000));
        EXPECT_GE(since.elapsed(), 500);
        EXPECT_EQ(Progress()->labelText(), move ? "Moving eq1.bmp (1 of 3)" : "Copying eq1.bmp (1 of 3)");
        EXPECT_EQ(Progress()->maximum(), 3);
        QPushButton* cancel = Progress()->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        cancel->click();
        EXPECT_EQ(Progress()->labelText(), "Stopping once eq1.bmp is done.");
        held.Open();
        WaitForTheEnd();
        EXPECT_EQ(held.Arrived(), 1);
        EXPECT_EQ(Entries(Out()), QStringList{"eq1.bmp"});  // whole, and no temporary beside it
        EXPECT_EQ(Bytes(Out() + "/eq1.bmp"), eq1);
        EXPECT_EQ(Entries(PicDir()), move ? (QStringList{"eq2.bmp", "eq3.bmp", "eq4.bmp"})
                                          : (QStringList{"eq1.bmp", "eq2.bmp", "eq3.bmp", "eq4.bmp"}));
        EXPECT_EQ(C().Status->SimpleText(), move ? " Moved 1 of 3 screenshots: 2 left as they were when stopped."
                                                 : " Copied 1 of 3 screenshots: 2 left as they were when stopped.");
        EXPECT_FALSE(ProgressShown());
        EXPECT_FALSE(W().findChild<QTimer*>("severalProgressTimer")->isActive());
        EXPECT_TRUE(FileCommandsOn());
        ClearPictures();
    }
}

TEST_F(SeveralFiles, DeleteGoesBesideTheWindowWithProgressAndCancelStopsAfterTheFileInHand) {
    QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash").removeRecursively();  // what earlier tests trashed
    Four();
    Select(3);  // eq4.bmp, left alone
    HeldTransfers held;
    W().SetTransferWorkerForTests(std::make_unique<TransferWorker>(held.Act()));
    dialogs.messageAnswers = {MessageButton::Yes};
    QElapsedTimer since;
    since.start();
    // Named twice: trashed once.
    W().DeleteSeveral({"eq1.bmp", "eq2.bmp", "eq1.bmp", "eq3.bmp"});
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Delete 3 screenshots?");
    // The window goes on while the first is in hand, and starts no other file command.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.Arrived() == 1; }, 10000));
    EXPECT_TRUE(W().SeveralRunning());
    EXPECT_TRUE(FileCommandsOff());
    W().DeleteSeveral({"eq4.bmp"});
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(C().Status->SimpleText(), " Nothing done: a delete of several screenshots is still under way.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ProgressShown(); }, 10000));
    EXPECT_GE(since.elapsed(), 500);
    EXPECT_EQ(Progress()->windowTitle(), "Delete");
    EXPECT_EQ(Progress()->labelText(), "Deleting eq1.bmp (1 of 3)");
    EXPECT_EQ(Progress()->maximum(), 3);
    // The first deleted, the second in hand: Cancel lets it finish and starts no third.
    held.Allow(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.Arrived() == 2; }, 10000));
    EXPECT_EQ(Progress()->labelText(), "Deleting eq2.bmp (2 of 3)");
    QPushButton* cancel = Progress()->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_EQ(Progress()->labelText(), "Stopping once eq2.bmp is done.");
    held.Open();
    WaitForTheEnd();
    EXPECT_EQ(held.Arrived(), 2);
    EXPECT_EQ(Entries(PicDir()), (QStringList{"eq3.bmp", "eq4.bmp"}));
    EXPECT_EQ(Entries(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files"), (QStringList{"eq1.bmp", "eq2.bmp"}));
    EXPECT_EQ(Names(), (QStringList{"eq3.bmp", "eq4.bmp"}));
    EXPECT_EQ(C().Status->SimpleText(), " Deleted 2 of 3 screenshots: 1 left as they were when stopped.");
    EXPECT_FALSE(ProgressShown());
    EXPECT_TRUE(FileCommandsOn());
    QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash").removeRecursively();
}

// A file replaced by a folder or removed after it was handed over is left alone, as one found so before.
TEST_F(SeveralFiles, ADeleteLooksAtEachFileAgainAsItsTurnComesOnTheWorker) {
    QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash").removeRecursively();  // what earlier tests trashed
    Four();
    HeldTransfers held;
    W().SetTransferWorkerForTests(std::make_unique<TransferWorker>(held.Act()));
    dialogs.messageAnswers = {MessageButton::Yes};
    W().DeleteSeveral(kThree);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.Arrived() == 1; }, 10000));
    ASSERT_TRUE(QFile::remove(PicDir() + "eq1.bmp"));  // handed over, not yet acted on
    held.Allow(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.Arrived() == 2; }, 10000));
    ASSERT_TRUE(QFile::remove(PicDir() + "eq2.bmp"));
    ASSERT_TRUE(QDir().mkpath(PicDir() + "eq2.bmp"));
    AddFile("eq2.bmp/kept.bmp", "BM");
    held.Open();
    WaitForTheEnd();
    EXPECT_TRUE(QFile::exists(PicDir() + "eq2.bmp/kept.bmp"));
    EXPECT_EQ(Entries(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files"), QStringList{"eq3.bmp"});
    EXPECT_EQ(C().Status->SimpleText(), " Deleted 1 of 3 screenshots: 2 not a file in the picture folder.");
    QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash").removeRecursively();
}

}  // namespace
