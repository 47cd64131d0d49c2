// Delete's removal, into the Trash where one can be had.
// GIO's headers first: the toolkit's "signals" keyword would rename a field of theirs.
#include "platform/desktop/Gio.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "game/FileTransfer.h"
#include "tests/support/TestEnvironment.h"
#include "tools/bmpwriter/MakeBmp.h"

namespace {

// GIO's answer for a file system that has no Trash (a removable disk without
// one, a network share).
gboolean NoTrashHere(GFile*, GCancellable*, GError** error) {
    g_set_error_literal(error, platform::Gio()->io_error_quark(), G_IO_ERROR_NOT_SUPPORTED, "no Trash here");
    return FALSE;
}

class ScopedGioSource {
public:
    explicit ScopedGioSource(platform::GioSource source) : FBefore(platform::SetGioSource(std::move(source))) {}
    ~ScopedGioSource() { platform::SetGioSource(FBefore); }
    ScopedGioSource(const ScopedGioSource&) = delete;
    ScopedGioSource& operator=(const ScopedGioSource&) = delete;

private:
    platform::GioSource FBefore;
};

// Where no Trash can be had, a confirmed Delete removes the file at once, as
// it would on a file system without one; where one can, it goes there.
TEST(TrashFile, WithoutATrashTheFileIsRemovedAtOnce) {
    testsupport::ScopedUserFolders folders;
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files";
    const struct {
        const char* name;
        platform::GioSource source;
        bool trashed;
    } rows[] = {
        {"GIO finds a Trash", {}, true},
        {"GIO says the file system has none", {.trash = &NoTrashHere}, false},
        {"no GIO library", {.library = "libgio-lumivale-absent.so.0"}, false},
        {"a library without GIO's calls", {.library = "libglib-2.0.so.0"}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScopedGioSource gio(row.source);
        ASSERT_EQ(platform::Gio() != nullptr, row.source.library == platform::GioSource().library);
        const QString name = QString("eq-%1.bmp").arg(&row - rows);
        const QString path = folders.Root() + "/" + name;
        bmpwriter::WriteBytes(QFile::encodeName(path).toStdString(), {1, 2, 3});
        EXPECT_TRUE(game::TrashFile(QFile::encodeName(path)));
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(QFileInfo::exists(trash + "/" + name), row.trashed);
    }
}

}  // namespace
