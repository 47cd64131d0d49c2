// File names as the file system has them: bytes that are not text, and text
// that looks like markup. The user must read what is acted on, and every
// command must act on the file that was listed.
#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "WindowFixture.h"
#include "game/ShellRun.h"
#include "platform/system/PathBytes.h"
#include "settings/SettingsLayout.h"
#include "tests/support/StoreHelpers.h"
#include "tools/bmpwriter/MakeBmp.h"
#include "tests/support/ScopedSeams.h"

using platform::MessageButton;

namespace {

// The names in a folder as bytes, sorted.
QList<QByteArray> Listing(const QString& folder) {
    QList<QByteArray> names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (dir == nullptr) return names;
    while (const dirent* e = ::readdir(dir))
        if (e->d_name[0] != '.') names << QByteArray(e->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

class FileNames : public testsupport::WindowFixture {
protected:
    // A picture whose name is bytes that need not be text.
    void AddPicture(const QByteArray& name, int width) {
        bmpwriter::BmpSpec spec;
        spec.width = width;
        bmpwriter::WriteBytes((QFile::encodeName(PicDir()) + name).toStdString(), bmpwriter::MakeBmp(spec));
    }
};

const QByteArray kLatin1 = "eq\xe9latin1.bmp";  // written by another locale

TEST_F(FileNames, ANameThatIsNotTextIsShownDecodedAndActedOnByItsBytes) {
    AddPicture("eq0.bmp", 10);
    AddPicture(kLatin1, 23);
    AddPicture("eqz.bmp", 30);
    Start();
    ASSERT_EQ(C().cFile->Count(), 3);
    // Sorted by its bytes: 0xE9 comes after every letter.
    EXPECT_EQ(C().cFile->Item(2), QString("eq") + QChar(0xFFFD) + "latin1.bmp");
    C().bLast->click();
    EXPECT_TRUE(dialogs.messages.empty());  // it loaded
    EXPECT_EQ(C().iPic->Picture().width(), 23);

    // Copy and Move under the proposed name keep the source's bytes.
    const QString copies = folders.Root() + "/copies", moved = folders.Root() + "/moved";
    QDir().mkpath(copies);
    QDir().mkpath(moved);
    C().bCopy->click();  // cancelled: only to learn the proposed name
    ASSERT_EQ(dialogs.saves.size(), 1u);
    const QString proposed = dialogs.saves[0].fileName;
    dialogs.saveAnswers = {copies + "/" + proposed, moved + "/" + proposed};
    C().bCopy->click();
    EXPECT_EQ(Listing(copies), QList<QByteArray>{kLatin1});
    C().bMove->click();
    EXPECT_EQ(Listing(moved), QList<QByteArray>{kLatin1});
    EXPECT_EQ(Listing(PicDir()), (QList<QByteArray>{"eq0.bmp", "eqz.bmp"}));

    // Delete removes exactly the listed file.
    AddPicture(kLatin1, 23);
    dialogs.messageAnswers = {MessageButton::Yes};
    C().bDelete->click();  // eqz.bmp; the re-read lists the new file as the last entry and shows it
    ASSERT_EQ(C().cFile->ItemName(C().cFile->ItemIndex()), kLatin1);
    dialogs.messageAnswers = {MessageButton::Yes};
    C().bDelete->click();
    EXPECT_EQ(Listing(PicDir()), QList<QByteArray>{"eq0.bmp"});
    // Qt cannot remove a name it cannot decode, so the test folders could not go otherwise.
    for (const QString& dir : {copies, moved}) ::unlink((QFile::encodeName(dir) + '/' + kLatin1).constData());
}

TEST_F(FileNames, AGameFolderWhosePathIsNotTextIsFoundAndShownOnOneLine) {
    // Made by a program of another locale, with a newline for good measure.
    const QByteArray game = QFile::encodeName(folders.Root()) + "/gam\xe9\nfolder";
    ASSERT_EQ(::mkdir(game.constData(), 0755), 0);
    ASSERT_EQ(::mkdir((game + "/Screenshots").constData(), 0755), 0);
    for (const char* name : {"/EverQuest.exe", "/eqclient.ini"}) bmpwriter::WriteBytes((game + name).toStdString(), {});
    bmpwriter::WriteBytes((game + "/Screenshots/eq1.bmp").toStdString(), bmpwriter::MakeBmp({}));
    StartAt(platform::PathFromBytes(game));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(C().cFile->Count(), 1);
    EXPECT_EQ(C().iPic->Picture().width(), 4);  // shown, read through the folder's own bytes
    Stop();

    // Named wrongly on the command line, the folder is named in the warning on one
    // line (the stored folder is used, so no error replaces the warning).
    testsupport::PutValue(platform::RegRoot::Machine, settings::kFamilyKey, settings::kGamePathValue, game_);
    StartAt(platform::PathFromBytes(game + "-gone"));
    const QString said = C().Status->SimpleText();
    EXPECT_TRUE(said.startsWith(" WARNING: Specified directory (")) << said.toStdString();
    EXPECT_FALSE(said.contains(u'\n'));
    EXPECT_TRUE(said.contains(QString("gam") + QChar(0xFFFD) + QChar(0x240A) + "folder-gone")) << said.toStdString();
    Stop();

    // Chosen from the menu, it is stored as the picker gave it, listed, and
    // copied from by its own bytes; the dialogs open in it.
    Start();
    const QByteArray pictures = game + "/Screenshots/";
    dialogs.folderAnswers = {platform::PathFromBytes(game)};
    QTest::keyClick(&W(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(testsupport::GetValue(platform::RegRoot::Machine, settings::kFamilyKey, settings::kGamePathValue),
              platform::PathFromBytes(game));
    EXPECT_EQ(W().PicDir(), pictures);
    ASSERT_EQ(C().cFile->Count(), 1);
    EXPECT_EQ(C().iPic->Picture().width(), 4);
    EXPECT_EQ(C().Label2->accessibleDescription(),
              folders.Root() + "/gam" + QChar(0xFFFD) + QChar(0x240A) + "folder/Screenshots/");
    // A screenshot arriving there under a name that is not text is listed and followed.
    const QByteArray arriving = "eq2\xe9.bmp";
    bmpwriter::WriteBytes((pictures + arriving).toStdString(), bmpwriter::MakeBmp({}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return C().cFile->Count() == 2; }, 5000));
    EXPECT_EQ(C().cFile->ItemName(1), arriving);
    EXPECT_EQ(C().Status->text(), QString(" New screenshot: eq2") + QChar(0xFFFD) + ".bmp");
    const QString copy = folders.Root() + "/copy.bmp";
    dialogs.saveAnswers = {copy};
    C().bCopy->click();
    ASSERT_EQ(dialogs.saves.size(), 1u);
    EXPECT_EQ(dialogs.saves[0].initialDir, platform::PathFromBytes(pictures));
    QFile copied(copy);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    const std::vector<std::uint8_t> written = bmpwriter::MakeBmp({});
    EXPECT_EQ(copied.readAll(), QByteArray(reinterpret_cast<const char*>(written.data()), qsizetype(written.size())));
    Stop();
    // Qt cannot remove a name it cannot decode, so the test folder could not go otherwise.
    for (const char* name : {"/EverQuest.exe", "/eqclient.ini", "/Screenshots/eq1.bmp", "/Screenshots/eq2\xe9.bmp"})
        ::unlink((game + name).constData());
    ::rmdir((game + "/Screenshots").constData());
    ::rmdir(game.constData());
}

// A screen reader hears an entry as the status line shows a path: control
// characters as their visible symbols, on one line; the row shows the name as ever.
TEST_F(FileNames, AScreenReaderHearsControlCharactersInANameAsTheirSymbols) {
    const QChar bad(0xFFFD);
    const struct {
        QByteArray name;
        QString heard;
        QString shown;  // in the row: control characters as they are
    } rows[] = {
        {"eq1\nline.bmp", QString("eq1") + QChar(0x240A) + "line.bmp", "eq1\nline.bmp"},
        {"eq2\ttab\r.bmp", QString("eq2") + QChar(0x2409) + "tab" + QChar(0x240D) + ".bmp", "eq2\ttab\r.bmp"},
        {"eq3\x7f\x1b.bmp", QString("eq3") + QChar(0x2421) + QChar(0x241B) + ".bmp", "eq3\x7f\x1b.bmp"},
        {"eq4\xe9.bmp", QString("eq4") + bad + ".bmp", QString("eq4") + bad + ".bmp"},
        // A sequence cut short: each byte of it is one mark, in the row as in the status line.
        {"eq5\xe2\x82\n.bmp", QString("eq5") + bad + bad + QChar(0x240A) + ".bmp", QString("eq5") + bad + bad + "\n.bmp"},
        {"eq6 plain.bmp", "eq6 plain.bmp", "eq6 plain.bmp"},
    };
    for (const auto& row : rows) AddPicture(row.name, 10);
    Start();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(C().cFile);
    ASSERT_EQ(list->childCount(), int(std::size(rows)));
    for (int i = 0; i < int(std::size(rows)); ++i) {
        SCOPED_TRACE(rows[i].heard.toStdString());
        ASSERT_EQ(C().cFile->ItemName(i), rows[i].name);
        EXPECT_EQ(list->child(i)->text(QAccessible::Name), rows[i].heard);
        const QModelIndex entry = C().cFile->model()->index(i, 0);
        EXPECT_EQ(entry.data(Qt::AccessibleTextRole).toString(), rows[i].heard);
        EXPECT_EQ(entry.data(Qt::DisplayRole).toString(), rows[i].shown);
        EXPECT_EQ(C().cFile->Item(i), rows[i].shown);
    }
    // Qt cannot remove a name it cannot decode, so the test folder could not go otherwise.
    for (const auto& row : rows) ::unlink((QFile::encodeName(PicDir()) + row.name).constData());
}

TEST_F(FileNames, ANameThatLooksLikeMarkupIsAskedAboutAsItIs) {
    const QByteArray crafted = "eq<i>000001.bmp?<br><br><br><!--raid.bmp";
    AddPicture("eq000001.bmp", 10);
    AddPicture(crafted, 20);
    Start();
    C().cFile->SetItemIndex(1);
    W().cFileChange();
    ASSERT_EQ(C().cFile->ItemName(1), crafted);
    dialogs.messageAnswers = {MessageButton::Yes};
    C().bDelete->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const QString asked = "Delete " + QString(crafted) + "?";
    EXPECT_EQ(dialogs.messages[0].text, asked);
    const auto box = platform::BuildMessageBox(dialogs.messages[0]);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(Listing(PicDir()), QList<QByteArray>{"eq000001.bmp"});  // what was asked about went
}

TEST_F(FileNames, AnErrorNamingACraftedFileShowsTheNameAsItIs) {
    const QByteArray crafted = "eq<u>under<br>line.bmp";
    AddPicture("eq0.bmp", 10);
    AddPicture(crafted, 20);
    Start();
    // Swapped for a FIFO after the list was read: it cannot be opened, and must not block.
    const QByteArray path = QFile::encodeName(PicDir()) + crafted;
    ASSERT_EQ(::unlink(path.constData()), 0);
    ASSERT_EQ(::mkfifo(path.constData(), 0644), 0);
    C().bNext->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Cannot open file " + PicDir() + QString(crafted) + ".");
    EXPECT_EQ(platform::BuildMessageBox(dialogs.messages[0])->textFormat(), Qt::PlainText);
}

QByteArray gEdited;
QString gEditFolder;

TEST_F(FileNames, EditFromARelativeGameFolderHandsTheEditorAnAbsolutePath) {
    {
        const testsupport::ScopedCurrentFolder home(folders.Root());
        game_ = "EverQuest";  // as in: cd ~; vantrel -p EverQuest
        AddPicture("eq1.bmp", 10);
        const testsupport::ScopedShellRunner recorder([](const QString&, const QByteArray& file, const QString& folder) {
            gEdited = file;
            gEditFolder = folder;
            return true;
        });
        Start();
        C().bEdit->click();
        Stop();
    }
    EXPECT_EQ(gEdited, QFile::encodeName(folders.Root()) + "/EverQuest/Screenshots/eq1.bmp");
    EXPECT_TRUE(QFile::exists(QFile::decodeName(gEdited)));
    EXPECT_EQ(gEditFolder, "EverQuest/Screenshots/");  // the picture folder as it stands
}

// The desktop's file manager asked to show a file, as the bus would be asked;
// the folder opened where none answers; and the line's word where neither can.
TEST_F(FileNames, ShowInFileManagerAsksByTheNamesBytesThenOpensTheFolderThenSaysSo) {
    const QByteArray odd = "eq 1\xe9.bmp";  // a space, and a byte that is no UTF-8
    AddPicture(odd, 20);
    AddPicture("eqz.bmp", 10);
    Start();
    C().bFirst->click();  // already first: the odd name sorts before every letter
    ASSERT_EQ(C().cFile->ItemName(0), odd);
    ASSERT_TRUE(C().FileManager1->isEnabled());
    const QByteArray folder = QFile::encodeName(QDir(PicDir()).absolutePath()) + '/';
    const QString folderUri = QString::fromLatin1("file://" + folder.toPercentEncoding("/"));

    struct Case {
        const char* what;
        bool fileManager, folderHandler;
        QString status;
    };
    const Case cases[] = {
        {"a file manager on the bus", true, false, {}},  // the line keeps its own text
        {"none, but a handler for folders", false, true, " No file manager answered: the picture folder was opened instead."},
        {"neither", false, false,
         QString(" No file manager, and nothing to open the folder with, to show eq 1") + QChar(0xFFFD) + ".bmp."},
    };
    for (const Case& c : cases) {
        QStringList asked;
        QString opened;
        bool answeredNow = false;
        testsupport::ScopedFileManager desktop({
            .showItems = [&](const QStringList& uris, std::function<void(bool)> answered) {
                asked = uris;
                // The bus answers later, as it does.
                QTimer::singleShot(0, &W(), [answered, &c, &answeredNow] {
                    answered(c.fileManager);
                    answeredNow = true;
                });
            },
            .openFolder = [&](const QString& uri) {
                opened = uri;
                return c.folderHandler;
            },
        });
        C().Status->ClearNote();
        const QString own = C().Status->SimpleText();
        C().FileManager1->trigger();
        EXPECT_EQ(asked, QStringList{folderUri + "eq%201%E9.bmp"}) << c.what;
        ASSERT_TRUE(QTest::qWaitFor([&] { return answeredNow; })) << c.what;
        EXPECT_EQ(opened, c.fileManager ? QString() : folderUri) << c.what;
        EXPECT_EQ(C().Status->SimpleText(), c.status.isNull() ? own : c.status) << c.what;
    }
    // Nothing selected, nothing to show.
    C().cFile->SetItemIndex(-1);
    W().cFileChange();
    EXPECT_FALSE(C().FileManager1->isEnabled());
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
