// GIO's headers first: the toolkit's "signals" keyword would rename a field of theirs.
#include "tests/support/ScopedGio.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <functional>
#include <unistd.h>
#include <atomic>
#include <future>
#include <thread>

#include "files/FileTransfer.h"
#include "main_window/CopyWriter.h"
#include "platform/picture/CopySize.h"
#include "platform/picture/PictureLoader.h"
#include "platform/picture/PictureWriter.h"

#include "WindowFixture.h"
#include "tests/support/ScopedSeams.h"

using platform::MessageButton;

namespace {

class FileCommands : public testsupport::WindowFixture {
protected:
    void Five() {
        AddPictures({{"eq1.bmp", 11, 11}, {"eq2.bmp", 12, 12}, {"eq3.bmp", 13, 13}, {"eq4.bmp", 14, 14},
                     {"eq5.bmp", 15, 15}});
        Start();
    }
    QStringList Names() {
        QStringList out;
        for (int i = 0; i < C().cFile->Count(); ++i) out << C().cFile->Item(i);
        return out;
    }
    QByteArray Bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Delete's box, whatever its text: the same caption, icon and buttons.
    static void ExpectDeleteBox(const platform::MessageRequest& ask, const QString& text) {
        EXPECT_EQ(ask.caption, "Confirm");
        EXPECT_EQ(ask.text, text);
        EXPECT_EQ(ask.icon, platform::MessageIcon::Question);
        EXPECT_EQ(ask.buttons, (std::vector<MessageButton>{MessageButton::Yes, MessageButton::No}));
        EXPECT_EQ(ask.defaultButton, MessageButton::Yes);
        EXPECT_EQ(ask.escapeButton, MessageButton::No);
        EXPECT_TRUE(ask.centreOnScreen);
    }
};

TEST_F(FileCommands, DeleteAsksByNameAndShowsTheEntryThatFollowed) {
    Five();
    C().cFile->SetItemIndex(2);
    W().cFileChange();
    dialogs.messageAnswers = {MessageButton::Yes};
    C().bDelete->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    ExpectDeleteBox(dialogs.messages[0], "Delete eq3.bmp?");
    EXPECT_FALSE(QFile::exists(PicDir() + "eq3.bmp"));
    EXPECT_EQ(C().cFile->ItemIndex(), 2);
    EXPECT_EQ(C().cFile->Item(2), "eq4.bmp");
    EXPECT_EQ(C().iPic->Picture().width(), 14);
}

TEST_F(FileCommands, DeletingTheLastEntryShowsTheNewLast) {
    Five();
    C().bLast->click();
    dialogs.messageAnswers = {MessageButton::Yes};
    C().bDelete->click();
    EXPECT_EQ(C().cFile->ItemIndex(), 3);
    EXPECT_EQ(C().iPic->Picture().width(), 14);
}

TEST_F(FileCommands, DeletingTheOnlyEntryLeavesNothingSelected) {
    AddPictures({{"eq1.bmp", 1024, 768}});
    Start();
    ASSERT_TRUE(C().bView->isEnabled());
    dialogs.messageAnswers = {MessageButton::Yes};
    C().Delete1->trigger();
    // Gone from the folder into the Trash, with where it came from: known by
    // that, among the eq1.bmp that other tests of the run put there too.
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash";
    EXPECT_FALSE(QFile::exists(PicDir() + "eq1.bmp"));
    const QByteArray from = "Path=" + QUrl::toPercentEncoding(PicDir() + "eq1.bmp", "/") + "\n";
    QStringList kept;
    for (const QString& name :
         QDir(trash + "/files").entryList(QDir::Files).filter(QRegularExpression("^eq1(\\.\\d+)?\\.bmp$"))) {
        QFile info(trash + "/info/" + name + ".trashinfo");
        if (info.open(QIODevice::ReadOnly) && info.readAll().contains(from)) kept << name;
    }
    EXPECT_EQ(kept.size(), 1) << "not in the Trash, or there twice";
    EXPECT_EQ(C().cFile->ItemIndex(), -1);
    EXPECT_EQ(C().Panel1->Caption(), "No Image Selected");
    EXPECT_EQ(PictureCommands(), std::vector<bool>(18, false));
    W().resize(900, 700);
    EXPECT_FALSE(C().bView->isEnabled());
    EXPECT_FALSE(C().View1->isEnabled());
}

TEST_F(FileCommands, AnythingButYesLeavesEverythingAsItWas) {
    Five();
    dialogs.messageAnswers = {MessageButton::No};
    C().bDelete->click();
    C().bDelete->click();  // no scripted answer: the box's escape answer, as Escape or closing gives
    EXPECT_EQ(Names().size(), 5);
    EXPECT_TRUE(QFile::exists(PicDir() + "eq1.bmp"));
    EXPECT_EQ(C().cFile->ItemIndex(), 0);
}

// On a disk without a Trash the file would go for good: the question says so
// before anything is done, its own text first and its buttons the same, and
// the line afterwards says it was not trashed.
TEST_F(FileCommands, OnADiskWithoutATrashTheQuestionSaysTheFileGoesForGood) {
    QTemporaryDir shm("/dev/shm/lumivale-delete-XXXXXX");
    ASSERT_TRUE(shm.isValid()) << "/dev/shm, a tmpfs, is needed for this test";
    PlaceGameOnTmpfs(shm.path());
    Five();
    C().bNext->click();
    dialogs.messageAnswers = {MessageButton::No};
    C().bDelete->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    ExpectDeleteBox(dialogs.messages[0], "Delete eq2.bmp?\n\nThis disk has no Trash: the file will be removed for good.");
    EXPECT_TRUE(QFile::exists(PicDir() + "eq2.bmp"));  // No: nothing done
    dialogs.messageAnswers = {MessageButton::Yes};
    C().bDelete->click();
    EXPECT_FALSE(QFile::exists(PicDir() + "eq2.bmp"));
    EXPECT_EQ(Names(), (QStringList{"eq1.bmp", "eq3.bmp", "eq4.bmp", "eq5.bmp"}));
    EXPECT_EQ(C().Status->SimpleText(), " Deleted eq2.bmp for good: its disk has no Trash.");
    Stop();
}

// GIO's look ahead said a Trash, and its trashing found none: the file stays,
// the line says so, and the next question says what the next Delete does.
TEST_F(FileCommands, ATrashThatFailsUnforetoldRemovesNothingAndTheNextQuestionSaysSo) {
    const testsupport::ScopedGioSource refusing({.trash = &testsupport::NoTrashHere});
    Five();
    dialogs.messageAnswers = {MessageButton::Yes, MessageButton::Yes};
    C().bDelete->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Delete eq1.bmp?");
    EXPECT_TRUE(QFile::exists(PicDir() + "eq1.bmp"));
    EXPECT_EQ(C().Status->SimpleText(),
              " Nothing deleted: the disk of eq1.bmp has no Trash after all. Delete again to remove it for good.");
    C().bDelete->click();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, "Delete eq1.bmp?\n\nThis disk has no Trash: the file will be removed for good.");
    EXPECT_FALSE(QFile::exists(PicDir() + "eq1.bmp"));
    EXPECT_EQ(C().Status->SimpleText(), " Deleted eq1.bmp for good: its disk has no Trash.");
}

TEST_F(FileCommands, CopyWritesTheChosenFileAndRemembersItsFolder) {
    Five();
    const QString elsewhere = folders.Root() + "/kept";
    QDir().mkpath(elsewhere);
    dialogs.saveAnswers = {elsewhere + "/first.bmp", PicDir() + "eq999999.bmp"};
    C().bCopy->click();
    ASSERT_EQ(dialogs.saves.size(), 1u);
    EXPECT_EQ(dialogs.saves[0].title, "Copy to");
    EXPECT_EQ(dialogs.saves[0].fileName, "eq1.bmp");
    EXPECT_EQ(dialogs.saves[0].initialDir, PicDir());
    // Bitmaps first, as ever, then the formats a copy can be written in.
    EXPECT_EQ(dialogs.saves[0].filter, "Bitmaps (*.bmp)|*.bmp|PNG (*.png)|*.png|JPEG (*.jpg *.jpeg)|*.jpg;*.jpeg");
    EXPECT_EQ(dialogs.saves[0].defaultExt, ".bmp");
    EXPECT_EQ(Bytes(elsewhere + "/first.bmp"), Bytes(PicDir() + "eq1.bmp"));
    C().Copyto1->trigger();
    EXPECT_EQ(dialogs.saves[1].initialDir, elsewhere);
    EXPECT_TRUE(QFile::exists(PicDir() + "eq999999.bmp"));
    EXPECT_EQ(Names().size(), 5);  // not listed until a later re-read
    dialogs.messageAnswers = {MessageButton::Yes};
    C().bDelete->click();
    EXPECT_TRUE(Names().contains("eq999999.bmp"));
}

TEST_F(FileCommands, CopyToAtASmallerSizeWritesItShrunkSaysItsSizeAndRemembersTheChoice) {
    AddPictures({{"eq1.bmp", 65, 31}});
    Start();
    const QString out = folders.Root() + "/smaller";
    QDir().mkpath(out);
    const QImage source = platform::LoadPicture((PicDir() + "eq1.bmp").toUtf8());
    const struct {
        const char* name;
        const char* size;
        QSize written;  // empty: the file's own bytes
        const char* note;
    } copies[] = {
        {"/half.bmp", "Half size", {33, 16}, " Copied half.bmp as 33 \u00d7 16."},
        {"/wide.png", "20", {20, 10}, " Copied wide.png as 20 \u00d7 10."},
        {"/at.bmp", "65 wide", {}, nullptr},  // the picture's own width: the bytes, as at full size
        {"/full.bmp", "Full size", {}, nullptr},
    };
    for (const auto& c : copies) {
        SCOPED_TRACE(c.name);
        dialogs.saveAnswers = {out + c.name};
        dialogs.sizeAnswers = {c.size};
        C().bCopy->click();
        if (c.written.isEmpty()) {
            EXPECT_EQ(Bytes(out + c.name), Bytes(PicDir() + "eq1.bmp"));
            // A full-size copy says nothing, as it never did.
            EXPECT_FALSE(C().Status->SimpleText().contains("Copied")) << C().Status->SimpleText().toStdString();
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return C().Status->SimpleText() == QString::fromUtf8(c.note); }, 10000))
            << C().Status->SimpleText().toStdString();
        const QImage copy(out + c.name);
        ASSERT_EQ(copy.size(), c.written);
        EXPECT_EQ(copy.convertToFormat(QImage::Format_RGB32), platform::ShrunkForCopy(source, c.written));
    }
    // Offered beside the type, the last choice shown first; a width of the user's own joins the list.
    ASSERT_EQ(dialogs.sizeChoices.size(), 4u);
    EXPECT_EQ(dialogs.sizeChoices[0].label, "Si&ze:");
    EXPECT_EQ(dialogs.sizeChoices[0].sizes, (QStringList{"Full size", "Half size", "1920 wide", "1280 wide"}));
    EXPECT_EQ(dialogs.sizeChoices[0].chosen, "Full size");
    EXPECT_EQ(dialogs.sizeChoices[1].chosen, "Half size");
    EXPECT_EQ(dialogs.sizeChoices[2].chosen, "20 wide");
    EXPECT_EQ(dialogs.sizeChoices[2].sizes.size(), 5);
    EXPECT_EQ(dialogs.sizeChoices[3].chosen, "65 wide");
    ASSERT_TRUE(dialogs.sizeChoices[0].takes);
    EXPECT_FALSE(dialogs.sizeChoices[0].takes("20x10"));
    EXPECT_TRUE(dialogs.sizeChoices[0].takes("1280"));
    // Move to carries the file itself, at its size.
    dialogs.saveAnswers = {};
    C().bMove->click();
    EXPECT_EQ(dialogs.sizeChoices.size(), 4u);
    EXPECT_TRUE(QDir(out).entryList({".lumivale-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// A copy writer that holds each copy until the test lets it go, as a slow
// encode of a large picture would; let go at the latest when the test ends.
class HeldCopies {
public:
    main_window::CopyWriter::Write Writer() {
        return [gate = gate_](const main_window::CopyWriter::Job& job) {
            gate.wait();
            return main_window::CopyWriter::WriteJob(job);
        };
    }
    void Release() {
        if (!released_) open_.set_value();
        released_ = true;
    }
    ~HeldCopies() { Release(); }

private:
    std::promise<void> open_;
    std::shared_future<void> gate_ = open_.get_future().share();
    bool released_ = false;
};

TEST_F(FileCommands, CopyToAPngOrJpegNameWritesThatFormatWhileTheWindowGoesOn) {
    Five();
    const QString out = folders.Root() + "/shared";
    QDir().mkpath(out);
    HeldCopies held;
    W().SetCopyWriterForTests(std::make_unique<main_window::CopyWriter>(held.Writer()));
    dialogs.saveAnswers = {out + "/share.png", out + "/share.JPG"};
    C().bCopy->click();
    // The window is not waiting on the encode: it steps, and takes a second copy.
    C().bNext->click();
    EXPECT_EQ(C().iPic->Picture().width(), 12);
    C().bCopy->click();
    ASSERT_EQ(dialogs.saves.size(), 2u);
    EXPECT_EQ(dialogs.saves[1].fileName, "eq2.bmp");
    EXPECT_TRUE(QTest::qWaitFor([&] { return C().Status->SimpleText() == " Writing share.png ..."; }, 10000))
        << C().Status->SimpleText().toStdString();
    EXPECT_FALSE(QFile::exists(out + "/share.png"));
    held.Release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return C().Status->SimpleText() == " Wrote share.JPG."; }, 10000))
        << C().Status->SimpleText().toStdString();
    // Each is its own file's decode, in its own format; the sources are untouched.
    const QImage png(out + "/share.png", "png");
    EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), platform::LoadPicture(PicDir() + "eq1.bmp"));
    EXPECT_TRUE(Bytes(out + "/share.JPG").startsWith("\xFF\xD8\xFF"));
    EXPECT_EQ(QImage(out + "/share.JPG", "jpeg").size(), QSize(12, 12));
    EXPECT_EQ(Names().size(), 5);
    EXPECT_TRUE(QDir(out).entryList({".lumivale-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// Closing the window with converted copies still to write: every one asked
// for is written before the window is gone, the one in hand and the queued.
TEST_F(FileCommands, ConvertedCopiesStillQueuedWhenTheWindowClosesAreAllWritten) {
    Five();
    const QString out = folders.Root() + "/shared";
    QDir().mkpath(out);
    std::atomic<main_window::CopyWriter*> writer{nullptr};
    std::atomic<bool> heldUntilStopping{false};
    W().SetCopyWriterForTests(std::make_unique<main_window::CopyWriter>([&writer, &heldUntilStopping](const main_window::CopyWriter::Job& job) {
        // The first copy is still being written when the window goes.
        if (job.target.endsWith("/first.png")) {
            QDeadlineTimer deadline(20000);
            while (!writer.load()->Stopping() && !deadline.hasExpired()) std::this_thread::yield();
            heldUntilStopping = writer.load()->Stopping();
        }
        return main_window::CopyWriter::WriteJob(job);
    }));
    writer = W().CopyWriterForTests();
    dialogs.saveAnswers = {out + "/first.png", out + "/second.png", out + "/third.jpg"};
    for (int copy = 0; copy < 3; ++copy) {
        C().bCopy->click();
        C().bNext->click();
    }
    ASSERT_EQ(dialogs.saves.size(), 3u);
    Stop();
    EXPECT_TRUE(heldUntilStopping) << "the first copy was done before the window went";
    EXPECT_EQ(QImage(out + "/first.png", "png").convertToFormat(QImage::Format_RGB32),
              platform::LoadPicture(PicDir() + "eq1.bmp"));
    EXPECT_EQ(QImage(out + "/second.png", "png").convertToFormat(QImage::Format_RGB32),
              platform::LoadPicture(PicDir() + "eq2.bmp"));
    EXPECT_EQ(QImage(out + "/third.jpg", "jpeg").size(), QSize(13, 13));
    EXPECT_TRUE(QDir(out).entryList({".lumivale-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// A name free when the user chose it is not the user's to replace: a file
// that takes it while the copy is encoded stays, and so does one that was
// there and was asked about.
TEST_F(FileCommands, AConvertedCopyNeverReplacesAFileThatCameWhileItWasEncoded) {
    Five();
    const QString out = folders.Root() + "/shared";
    QDir().mkpath(out);
    const auto put = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    put(out + "/asked.png", "mine");
    HeldCopies held;
    W().SetCopyWriterForTests(std::make_unique<main_window::CopyWriter>(held.Writer()));
    dialogs.saveAnswers = {out + "/free.png", out + "/asked.png"};
    C().bCopy->click();
    C().bCopy->click();
    put(out + "/free.png", "theirs");  // another program's, while the encode waits
    held.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return W().CopyWriterForTests()->Pending() == 0; }, 10000));
    EXPECT_EQ(Bytes(out + "/free.png"), "theirs");
    EXPECT_TRUE(Bytes(out + "/asked.png").startsWith("\x89PNG"));  // the replace the user said yes to
    EXPECT_TRUE(QDir(out).entryList({".lumivale-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(FileCommands, CopyToAFormatThisSystemCannotWriteSaysSoAndWritesNothing) {
    // Which half of the test runs depends on the image plugins installed on the machine.
    if (platform::CanEncode(platform::PictureFormat::Webp)) {
        // With the image formats plugin, a WebP name is a WebP.
        Five();
        dialogs.saveAnswers = {folders.Root() + "/share.webp"};
        C().bCopy->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return Bytes(folders.Root() + "/share.webp").startsWith("RIFF"); }, 10000));
        return;
    }
    Five();
    dialogs.saveAnswers = {folders.Root() + "/share.webp"};
    C().bCopy->click();
    EXPECT_EQ(C().Status->SimpleText(),
              " Nothing done: this system cannot write WebP pictures (the package qt6-image-formats-plugins adds WebP).");
    EXPECT_FALSE(QFile::exists(folders.Root() + "/share.webp"));
}

TEST_F(FileCommands, MoveCarriesTheBytesAndShowsTheNextEntry) {
    Five();
    C().bNext->click();
    // Read before the move, since the source is gone afterwards.
    const QByteArray original = Bytes(PicDir() + "eq2.bmp");
    const QString elsewhere = folders.Root() + "/moved";
    QDir().mkpath(elsewhere);
    dialogs.saveAnswers = {elsewhere + "/eq2.bmp"};
    C().bMove->click();
    EXPECT_EQ(dialogs.saves[0].title, "Move to");
    EXPECT_EQ(dialogs.saves[0].filter, "Bitmaps (*.bmp)|*.bmp");  // a move carries the file itself
    EXPECT_EQ(Bytes(elsewhere + "/eq2.bmp"), original);
    EXPECT_FALSE(QFile::exists(PicDir() + "eq2.bmp"));
    EXPECT_EQ(Names(), (QStringList{"eq1.bmp", "eq3.bmp", "eq4.bmp", "eq5.bmp"}));
    // Row 1 now holds eq3.bmp, whose width is 13.
    EXPECT_EQ(C().cFile->ItemIndex(), 1);
    EXPECT_EQ(C().iPic->Picture().width(), 13);
    C().bCopy->click();  // cancelled, but it shows where it would open
    // The folder chosen for a move is also where the next copy starts.
    EXPECT_EQ(dialogs.saves[1].initialDir, elsewhere);
}

TEST_F(FileCommands, MoveOntoItselfChangesNothing) {
    Five();
    const QByteArray original = Bytes(PicDir() + "eq1.bmp");
    dialogs.saveAnswers = {PicDir() + "eq1.bmp"};
    // Copying and then deleting the source would lose the file here, because source and target are
    // the same.
    C().bMove->click();
    EXPECT_EQ(Bytes(PicDir() + "eq1.bmp"), original);
    EXPECT_EQ(Names().size(), 5);
    EXPECT_EQ(C().cFile->ItemIndex(), 0);
}

TEST_F(FileCommands, CancelledMoveDoesNotReReadTheList) {
    Five();
    // Added after the list was read, so a re-read would show up as six names instead of five.
    AddPictures({{"eq6.bmp"}});
    C().bMove->click();
    EXPECT_EQ(Names().size(), 5);
    EXPECT_EQ(C().cFile->ItemIndex(), 0);
}

// Another program writes the screenshot over while it is moved: the newer
// content stays where it was written, the list keeps it, and the line says so.
TEST_F(FileCommands, AMoveWhoseSourceIsRewrittenMeanwhileKeepsItAndSaysSo) {
    Five();
    C().bNext->click();
    const QString elsewhere = folders.Root() + "/moved";
    QDir().mkpath(elsewhere);
    dialogs.saveAnswers = {elsewhere + "/eq2.bmp"};
    const QByteArray newer = Bytes(PicDir() + "eq5.bmp");
    {
        const testsupport::ScopedRewriteMidCopy rewrite(newer);
        C().bMove->click();
        ASSERT_GE(rewrite.Count(), 1) << "the move never read its source";
    }
    EXPECT_EQ(Bytes(PicDir() + "eq2.bmp"), newer);
    EXPECT_FALSE(QFile::exists(elsewhere + "/eq2.bmp"));  // a copy that may be torn is not put in place
    EXPECT_EQ(Names(), (QStringList{"eq1.bmp", "eq2.bmp", "eq3.bmp", "eq4.bmp", "eq5.bmp"}));
    EXPECT_EQ(C().cFile->ItemIndex(), 1);
    EXPECT_EQ(C().Status->SimpleText(),
              " eq2.bmp stays in the picture folder: another program wrote it during the move.");
}

TEST_F(FileCommands, FailedMoveDeletesNothingAndShowsTheSameEntry) {
    Five();
    C().bNext->click();
    // The target folder does not exist, so the write fails, and the source must then stay where it
    // is.
    dialogs.saveAnswers = {folders.Root() + "/no/such/folder/eq2.bmp"};
    C().bMove->click();
    EXPECT_TRUE(QFile::exists(PicDir() + "eq2.bmp"));
    EXPECT_EQ(C().cFile->ItemIndex(), 1);
    EXPECT_EQ(C().cFile->Item(1), "eq2.bmp");
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace

namespace {

class FileCommandTargets : public FileCommands {};

// The list can hold a name whose file became something else before the list
// heard of it: no command acts on it, and the status line says so.
TEST_F(FileCommandTargets, OnlyAFileOfThePictureFolderIsActedOn) {
    const QString refused = " Nothing done: the selected entry is not a file in the picture folder.";
    struct Command {
        const char* name;
        QPushButton* main_window::TfMainControls::* button;
    };
    const Command commands[] = {{"Delete", &main_window::TfMainControls::bDelete},
                                {"Copy to", &main_window::TfMainControls::bCopy},
                                {"Move to", &main_window::TfMainControls::bMove},
                                {"Edit", &main_window::TfMainControls::bEdit}};
    // What now stands where the shown file was; kept: what must still be there after.
    const struct {
        const char* name;
        std::function<void(const QString& at)> make;
        QString kept;
    } standing[] = {
        {"a folder with a picture in it",
         [this](const QString& at) {
             ASSERT_TRUE(QDir().mkpath(at));
             AddFile("eq1.bmp/kept.bmp", "BM");
         },
         "eq1.bmp/kept.bmp"},
        {"a link to nothing",
         [](const QString& at) { ASSERT_EQ(::symlink("eq-gone.bmp", QFile::encodeName(at).constData()), 0); }, {}},
        {"a link to a folder with a picture in it",
         [this](const QString& at) {
             ASSERT_TRUE(QDir().mkpath(PicDir() + "folder"));
             AddFile("folder/kept.bmp", "BM");
             ASSERT_EQ(::symlink("folder", QFile::encodeName(at).constData()), 0);
         },
         "folder/kept.bmp"},
    };
    for (const auto& what : standing) {
        for (const Command& row : commands) {
            SCOPED_TRACE(std::string(what.name) + ", " + row.name);
            AddPictures({{"eq1.bmp"}, {"eq2.bmp"}});
            Start();
            ASSERT_TRUE(QFile::remove(PicDir() + "eq1.bmp"));
            what.make(PicDir() + "eq1.bmp");
            dialogs.messageAnswers = {MessageButton::Yes};
            dialogs.saveAnswers = {folders.Root() + "/out.bmp"};
            (C().*row.button)->click();
            EXPECT_EQ(C().Status->SimpleText(), refused);
            EXPECT_TRUE(dialogs.messages.empty());  // not even asked
            EXPECT_TRUE(dialogs.saves.empty());
            QFileInfo left(PicDir() + "eq1.bmp");
            EXPECT_TRUE(left.exists() || left.isSymLink());
            if (!what.kept.isEmpty()) {
                EXPECT_TRUE(QFile::exists(PicDir() + what.kept));
            }
            EXPECT_FALSE(QFileInfo(folders.Root() + "/out.bmp").exists());
            Stop();
            testsupport::RemoveTree(PicDir());
            QDir().mkpath(PicDir());
            dialogs.messageAnswers.clear();
            dialogs.saveAnswers.clear();
        }
    }
}

}  // namespace
