// Paths as bytes through a QString: every byte string comes back as it was,
// text reads as text, and what is shown of a path stays on one line.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/FileMask.h"
#include "platform/system/FileStamp.h"
#include "platform/system/PathBytes.h"
#include "tools/bmpwriter/MakeBmp.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;

namespace {

// Sends byte strings through PathFromBytes and back, and checks what returns, what is shown and
// what the file system finds. The QString from PathFromBytes is what the other path calls take:
// PathToBytes restores the exact bytes, PathForDisplay makes one line of text, and IsFolder,
// LinkTarget and their like look on disk. NameForDisplay starts from the bytes themselves. The
// hard case is bytes that are not UTF-8, which Qt's usual conversion would replace, so that the
// path would no longer name its file.
TEST(PathBytes, EveryByteStringComesBackAsItWas) {
    const struct { const char* name; QByteArray bytes; bool text; } cases[] = {
        {"ascii", "/home/player/EverQuest", true},
        {"utf8", "/home/j\xc3\xb6rg/\xe2\x82\xac/\xf0\x9f\x8e\xae", true},
        {"latin1", "/home/gam\xe9", false},
        {"cut sequence", "/a\xe2\x82", false},
        {"cut at the end", "/a\xc3", false},
        {"overlong slash", "/a\xc0\xaf", false},
        {"encoded surrogate", "/a\xed\xa0\x80", false},
        {"past unicode", "/a\xf4\x90\x80\x80", false},
        {"every high byte", [] { QByteArray b; for (int c = 0x80; c <= 0xFF; ++c) b += char(c); return b; }(), false},
        {"control characters", "/a\nb\tc\x01", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = PathFromBytes(c.bytes);
        EXPECT_EQ(PathToBytes(path), c.bytes);
        if (c.text) {
            // Valid UTF-8 gets no special form: the path must equal what Qt itself decodes,
            // control characters included.
            EXPECT_EQ(path, QString::fromUtf8(c.bytes));
        } else {
            EXPECT_NE(path.toUtf8(), c.bytes);  // Qt's own conversion would have changed it
        }
    }
}

TEST(PathBytes, AShownPathSaysWhatItHoldsOnOneLine) {
    // A control code c is shown as the character 0x2400 + c, so 0x0A becomes U+240A and 0x09
    // becomes U+2409. Delete, 0x7F, does not follow that sum and is U+2421.
    EXPECT_EQ(PathForDisplay(PathFromBytes("/gam\xe9\nx\ty\x7f")),
              QString("/gam") + QChar(0xFFFD) + QChar(0x240A) + "x" + QChar(0x2409) + "y" + QChar(0x2421));
    EXPECT_EQ(PathForDisplay(PathFromBytes("/h\xc3\xa9llo")), QString::fromUtf8("/h\xc3\xa9llo"));
}

// A path and a listed name mark what is not text alike, a mark a byte; only
// the path shows its control characters as pictures.
TEST(PathBytes, AListedNameMarksWhatIsNotTextAsAShownPathDoesAndKeepsItsControls) {
    const QChar bad(0xFFFD);
    const struct {
        const char* name;
        QByteArray bytes;
        QString listed;
    } cases[] = {
        {"a lone byte of another code page", "eq\xe9.bmp", QString("eq") + bad + ".bmp"},
        {"a sequence cut short", "eq\xe2\x82.bmp", QString("eq") + bad + bad + ".bmp"},
        {"an overlong slash", "eq\xc0\xaf.bmp", QString("eq") + bad + bad + ".bmp"},
        {"a newline and a tab", "eq\n\t.bmp", "eq\n\t.bmp"},
        {"text", "eq\xc3\xa9.bmp", QString::fromUtf8("eq\xc3\xa9.bmp")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NameForDisplay(c.bytes), c.listed);
        // In the newline and tab case this swaps both for their pictures. In the others it finds
        // nothing to replace, so path and listed name must be shown alike to the character.
        QString pictured = c.listed;
        pictured.replace(QChar('\n'), QChar(0x240A)).replace(QChar('\t'), QChar(0x2409));
        EXPECT_EQ(PathForDisplay(PathFromBytes(c.bytes)), pictured);
    }
}

TEST(PathBytes, EachControlCodeIsShownAsItsPictureAndNothingPastThem) {
    const struct {
        const char* name;
        QByteArray bytes;
        QString shown;
    } cases[] = {
        {"the first code after NUL", "\x01", QString(QChar(0x2401))},
        {"the last code of the range", "\x1f", QString(QChar(0x241F))},
        {"the first code past it", " ", " "},
        {"delete", "\x7f", QString(QChar(0x2421))},
        {"between them", "~", "~"},
    };
    // The parts are joined at run time: in a single literal, "\x01b" would be read as the one
    // escape 0x1B, since b is a hex digit.
    for (const auto& c : cases)
        EXPECT_EQ(PathForDisplay(PathFromBytes("a" + c.bytes + "b")), "a" + c.shown + "b") << c.name;
}

TEST(PathBytes, TheFileSystemIsAskedWithThePathsOwnBytes) {
    testsupport::ScopedUserFolders folders;
    const QByteArray root = QFile::encodeName(folders.Root());
    const QByteArray folder = root + "/d\xe9";
    // System calls are given the raw bytes, so what is on disk does not depend on the conversion
    // being tested. At the end the file is removed before its folder, because rmdir refuses one
    // that is not empty.
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    bmpwriter::WriteBytes((folder + "/f\xff").toStdString(), {});
    ASSERT_EQ(::symlink("d\xe9", (root + "/l\xe9").constData()), 0);
    const QString path = PathFromBytes(folder);
    EXPECT_TRUE(IsFolder(path));
    EXPECT_TRUE(IsRegularFile(path + PathFromBytes("/f\xff")));
    EXPECT_FALSE(IsFolder(path + PathFromBytes("/f\xff")));
    EXPECT_TRUE(IsSymbolicLink(PathFromBytes(root + "/l\xe9")));
    // The link stores the relative name d\xe9, but LinkTarget answers with the full path, taken
    // from the link's own folder.
    EXPECT_EQ(LinkTarget(PathFromBytes(root + "/l\xe9")), path);
    EXPECT_EQ(FolderEntries(path, 10), QStringList{PathFromBytes("f\xff")});
    EXPECT_EQ(FolderEntries(PathFromBytes(root), 1).size(), 1);  // no more than asked
    ::unlink((folder + "/f\xff").constData());
    ::unlink((root + "/l\xe9").constData());
    ::rmdir(folder.constData());
}

// A name that is not text, in a folder whose own name is not text either,
// goes every way a path goes in the program and comes back as its bytes: as
// a QString that carries it (a dialog's folder, the game folder's search), to
// the system, through the folder's listing and the list's mask, as a link's
// target, as a file URL, and as a command's target; only what is shown of it
// is decoded.
TEST(PathBytes, BytesThatAreNotTextSurviveEveryWayAPathGoes) {
    testsupport::ScopedUserFolders folders;
    const QByteArray root = QFile::encodeName(folders.Root());
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"a Latin-1 letter", "\xe9"},
        {"a sequence cut short", "\xe2\x82"},
        {"an overlong slash", "\xc0\xaf"},
        {"an encoded surrogate", "\xed\xa0\x80"},
        {"past Unicode", "\xf4\x90\x80\x80"},
        {"every high byte", [] { QByteArray b; for (int c = 0x80; c <= 0xFF; ++c) b += char(c); return b; }()},
        {"control characters", "\n\t\x01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray folder = root + "/d" + c.bytes + "/";
        const QByteArray name = "eq" + c.bytes + ".bmp";
        const QByteArray path = folder + name;
        ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
        bmpwriter::WriteBytes(path.toStdString(), {});
        ASSERT_EQ(::symlink(name.constData(), (folder + "link").constData()), 0);

        EXPECT_EQ(PathToBytes(PathFromBytes(folder)), folder);
        EXPECT_TRUE(StatusOf(path.constData()).Is(FileKind::Regular));
        EXPECT_TRUE(IsRegularFile(PathFromBytes(path)));
        EXPECT_TRUE(IsFileCommandTarget(folder, name));
        const QStringList entries = FolderEntries(PathFromBytes(folder), 10);
        EXPECT_TRUE(entries.contains(PathFromBytes(name)));
        const NameList listed = ListMatchingNames(folder, "eq*.bmp");
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(QByteArray::fromStdString(std::string(listed[0])), name);
        EXPECT_EQ(PathToBytes(*LinkTarget(PathFromBytes(folder + "link"))), path);
        EXPECT_EQ(QByteArray::fromPercentEncoding(FileUrl(path).toEncoded().mid(int(sizeof "file://") - 1)), path);
        EXPECT_FALSE(NameForDisplay(name).contains(QChar(0xDC00 + static_cast<unsigned char>(c.bytes[0]))));
        testsupport::RemoveTree(PathFromBytes(folder));
    }
}

// What a file command may act on, a name of the folder at a time.
TEST(PathBytes, AFileCommandActsOnAPlainNameOfAFileOrALinkToOneAndNothingElse) {
    testsupport::ScopedUserFolders folders;
    const QByteArray folder = QFile::encodeName(folders.Root()) + "/";
    bmpwriter::WriteBytes((folder + "eq\xe9.bmp").toStdString(), {});
    ASSERT_EQ(::mkdir((folder + "eq.bmp").constData(), 0755), 0);
    ASSERT_EQ(::mkfifo((folder + "fifo.bmp").constData(), 0600), 0);
    ASSERT_EQ(::symlink("eq\xe9.bmp", (folder + "to-file.bmp").constData()), 0);
    ASSERT_EQ(::symlink("eq.bmp", (folder + "to-folder.bmp").constData()), 0);
    ASSERT_EQ(::symlink("gone.bmp", (folder + "dangling.bmp").constData()), 0);
    const struct {
        QByteArray name;
        bool target;
    } cases[] = {
        {"eq\xe9.bmp", true}, {"to-file.bmp", true},     {"eq.bmp", false},   {"fifo.bmp", false},
        {"to-folder.bmp", false}, {"dangling.bmp", false}, {"gone.bmp", false}, {"", false},
        {".", false},         {"..", false},             {"eq.bmp/x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsFileCommandTarget(folder, c.name), c.target) << c.name.toStdString();
}

}  // namespace
