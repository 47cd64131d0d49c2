// Edit starts the desktop's bitmap editor, found in a desktop database that
// each case builds for itself, so the machine's own programs decide nothing.
#include <QDir>
#include <QFile>
#include <QThread>
#include <chrono>
#include <gtest/gtest.h>
#include <unistd.h>

#include "game/ShellRun.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Runs ShellRun's "edit" in a child process against a desktop database built on disk, and learns
// what was launched from a file that the launched program writes. Desktop holds that database:
// programs are installed and a default is set first, then the call is run, and only then is the
// record waited for. The first test covers which program is chosen, the second how the file's path
// and the working folder reach it.
struct App {
    // Serves as the name of the desktop entry, the stem of the script's name and the first field
    // of the record, so a record tells which program ran.
    const char* id;
    const char* categories;
    const char* exec = "%f";  // how the entry takes the file
};

class Desktop {
public:
    explicit Desktop(const QString& root) : root_(root) {
        QDir().mkpath(Data() + "/applications");
        QDir().mkpath(root_ + "/config");
        // Nothing is ever written here: it stands in for the machine's own data and config
        // folders, so nothing installed there can be chosen.
        QDir().mkpath(root_ + "/system");
    }
    QString Data() const { return root_ + "/data"; }
    QString Record() const { return root_ + "/record"; }

    // Each program records its arguments and working folder, NUL-separated.
    void Install(const App& app) {
        const QString script = root_ + "/" + app.id + ".sh";
        // The record is written under another name and then moved into place, so a reader that
        // polls for it never finds half of one. For one argument it holds the id, the folder, "1"
        // and the argument, each ended by a NUL. The paths stand in single quotes, so the root
        // must not contain one.
        Write(script, "#!/bin/sh\n{ printf '%s\\0' \"" + QString(app.id) + "\" \"$(pwd)\" \"$#\" \"$@\"; } > '" +
                          Record() + ".tmp' && mv '" + Record() + ".tmp' '" + Record() + "'\n");
        QFile(script).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Write(Data() + "/applications/" + app.id,
              QString("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %3\nMimeType=image/bmp;\nCategories=%4\n")
                  .arg(app.id, script, app.exec, app.categories));
        // The index that update-desktop-database keeps, and GIO reads.
        ids_ += QString(app.id) + ';';
        // Rewritten whole on each install, with the ids in the order of installing. The case with
        // two editors relies on that order.
        Write(Data() + "/applications/mimeinfo.cache", "[MIME Cache]\nimage/bmp=" + ids_ + "\n");
    }
    void SetDefault(const char* id) {
        Write(root_ + "/config/mimeapps.list", QString("[Default Applications]\nimage/bmp=%1\n").arg(id));
    }
    // In a child, with this database as the only one.
    int Run(const std::function<int()>& body) const {
        // GLib reads the XDG folders once per process and keeps them, so each run needs a process
        // of its own to see its own database.
        return testsupport::RunInChild([&] {
            ::setenv("XDG_DATA_HOME", QFile::encodeName(Data()).constData(), 1);
            ::setenv("XDG_DATA_DIRS", QFile::encodeName(root_ + "/system").constData(), 1);
            ::setenv("XDG_CONFIG_HOME", QFile::encodeName(root_ + "/config").constData(), 1);
            ::setenv("XDG_CONFIG_DIRS", QFile::encodeName(root_ + "/system").constData(), 1);
            ::unsetenv("XDG_CURRENT_DESKTOP");
            return body();
        });
    }
    QList<QByteArray> WaitForRecord() const {
        // The launched program runs on its own, so its record may appear only after ShellRun has
        // returned.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!QFile::exists(Record()) && std::chrono::steady_clock::now() < deadline) QThread::msleep(10);
        QFile f(Record());
        // No record by the deadline gives an empty list, which the callers check before they index
        // it.
        if (!f.open(QIODevice::ReadOnly)) return {};
        // The NUL after the last field leaves an empty part at the end, so one argument gives five
        // parts.
        return f.readAll().split('\0');
    }

private:
    static void Write(const QString& path, const QString& text) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write fixture");
        f.write(text.toUtf8());
    }
    QString root_;
    QString ids_;
};

constexpr App kViewer{"viewer.desktop", "Graphics;Viewer;"};
constexpr App kOwn{"net.tessivar.Lumivale.desktop", "Graphics;Viewer;RasterGraphics;"};
constexpr App kPaint{"paint.desktop", "Graphics;RasterGraphics;"};
// Has no RasterGraphics, yet counts as an editor by its 2DGraphics.
constexpr App kDraw{"draw.desktop", "Graphics;2DGraphics;"};
// Viewer comes last here, so it must rule a program out even after an editor's category.
constexpr App kEditingViewer{"editingviewer.desktop", "Graphics;RasterGraphics;Viewer;"};
constexpr App kUnterminated{"unterminated.desktop", "Graphics;RasterGraphics"};  // no final ";"
// The same id as kOwn without Viewer, so only the id can rule it out.
constexpr App kOwnAsEditor{"net.tessivar.Lumivale.desktop", "Graphics;RasterGraphics;"};

TEST(ShellRun, EditChoosesAnEditorNeverAViewerNorThisProgram) {
    const struct {
        const char* name;
        std::vector<App> installed;
        const char* preferred;  // the user's default for BMP files
        std::string chosen;
    } cases[] = {
        {"viewer is the default, an editor is installed", {kViewer, kPaint}, "viewer.desktop", "paint.desktop"},
        {"this program is the default", {kOwn, kDraw}, "net.tessivar.Lumivale.desktop", "draw.desktop"},
        {"an editor is the default", {kPaint, kDraw}, "draw.desktop", "draw.desktop"},
        {"only viewers", {kViewer, kOwn, kEditingViewer}, "viewer.desktop", ""},
        {"categories without the final semicolon", {kViewer, kUnterminated}, "viewer.desktop", "unterminated.desktop"},
        {"this program's entry, even without Viewer, as the default", {kOwnAsEditor, kPaint},
         "net.tessivar.Lumivale.desktop", "paint.desktop"},
        {"a viewer default and two editors: the first recommended", {kViewer, kDraw, kPaint}, "viewer.desktop",
         "draw.desktop"},
        {"nothing at all", {}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New folders for each case, so no record, entry or default carries over from the one
        // before.
        testsupport::ScopedUserFolders folders;
        Desktop desktop(folders.Root());
        for (const App& app : c.installed) desktop.Install(app);
        if (*c.preferred) desktop.SetDefault(c.preferred);
        // Edit as the program runs it: which program then records its start says what was chosen.
        const bool started = desktop.Run([&] {
            return game::ShellRun("edit", QFile::encodeName(folders.Root() + "/eq1.bmp"), folders.Root()) ? 0 : 1;
        }) == 0;
        if (c.chosen.empty()) {
            // Nothing is started, and only the result says so.
            EXPECT_FALSE(started);
            continue;
        }
        ASSERT_TRUE(started);
        const QList<QByteArray> parts = desktop.WaitForRecord();
        ASSERT_FALSE(parts.isEmpty()) << "no editor ran";
        EXPECT_EQ(parts[0].toStdString(), c.chosen);
    }
}

TEST(ShellRun, TheEditorGetsThePathsBytesAsOneArgumentInThePictureFolder) {
    testsupport::ScopedUserFolders folders;
    const QString pwned = folders.Root() + "/pwned";
    const QByteArray folder = QFile::encodeName(folders.Root());
    // Not valid text, and full of what a shell would act on.
    const QByteArray file = folder + "/eq\xe9 1 \"q\" 'a'; $(touch " + QFile::encodeName(pwned) + ").bmp";
    for (const char* exec : {"%f", "%u"}) {
        SCOPED_TRACE(exec);
        // Both turns share one root, and the first turn's record would end the second's wait at
        // once.
        QFile::remove(folders.Root() + "/record");
        Desktop desktop(folders.Root());
        desktop.Install({"paint.desktop", "Graphics;RasterGraphics;", exec});
        EXPECT_EQ(desktop.Run([&] { return game::ShellRun("edit", file, folders.Root()) ? 0 : 1; }), 0);
        const QList<QByteArray> parts = desktop.WaitForRecord();
        // The count is checked first because parts[3] is read below.
        ASSERT_GE(parts.size(), 4) << "the editor never ran";
        EXPECT_EQ(parts[0], "paint.desktop");
        EXPECT_EQ(parts[1], folder);
        // Split at its spaces, the file's name would arrive as several arguments, not one.
        EXPECT_EQ(parts[2], "1");
        if (QByteArray(exec) == "%f") {
            EXPECT_EQ(parts[3], file);
        } else {
            // GIO hands a local file to %u as its path; a URI would have to name the same bytes.
            const QByteArray got = parts[3].startsWith("file://") ? QByteArray::fromPercentEncoding(parts[3].mid(7)) : parts[3];
            EXPECT_EQ(got, file);
        }
        // This file would exist if a shell had carried out the touch in the picture's name.
        EXPECT_FALSE(QFile::exists(pwned));
    }
}

}  // namespace
