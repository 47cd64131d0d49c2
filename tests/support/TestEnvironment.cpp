#include "TestEnvironment.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>
#include <QKeySequence>
#include <ftw.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

ScopedUserFolders::ScopedUserFolders()
    : oldConfig_(qgetenv("XDG_CONFIG_HOME")),
      oldRuntime_(qgetenv("XDG_RUNTIME_DIR")),
      oldHome_(qgetenv("HOME")),
      oldPrefix_(qgetenv("WINEPREFIX")),
      oldCache_(qgetenv("XDG_CACHE_HOME")) {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    qputenv("HOME", QFile::encodeName(home_.path()));
    qunsetenv("WINEPREFIX");
    // Thumbnails a window makes go to the test's home, never the user's cache.
    qunsetenv("XDG_CACHE_HOME");
}

ScopedUserFolders::~ScopedUserFolders() {
    qputenv("XDG_CONFIG_HOME", oldConfig_);
    qputenv("XDG_RUNTIME_DIR", oldRuntime_);
    qputenv("HOME", oldHome_);
    if (!oldPrefix_.isNull()) qputenv("WINEPREFIX", oldPrefix_);
    if (!oldCache_.isNull()) qputenv("XDG_CACHE_HOME", oldCache_);
    // A test may have made parts read-only; make sure the folders can go.
    for (const QTemporaryDir* d : {&root_, &config_, &runtime_, &home_}) OpenToEveryone(d->path());
}

void OpenToEveryone(const QString& folder) {
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    // The folder's own mode is changed before this, because it cannot be listed without read and
    // search permission.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) ::chmod(QFile::encodeName(it.next()).constData(), 0777);
}

int RunUnprivileged(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return 98;
    if (child == 0) {
        if (::geteuid() == 0) {
            const gid_t nobodyGroup = 65534;
            const uid_t nobody = 65534;
            // The order matters: once setuid has given up root, the process may no longer change
            // its groups.
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobodyGroup) != 0 || ::setuid(nobody) != 0) ::_exit(99);
        }
        if (::geteuid() == 0) ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Only the low eight bits of body's result survive, so 256 would read as 0. A child killed by
    // SIGKILL (9) gives 109.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// The child keeps the caller's user, and works on a copy of memory: variables that body changes
// stay unchanged in the parent.
int RunInChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return 98;
    if (child == 0) ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

QString CopyForEveryone(const QString& program, const QString& folder) {
    const QString copy = folder + "/" + QFileInfo(program).fileName();
    QFile::remove(copy);
    if (!QFile::copy(program, copy) || ::chmod(QFile::encodeName(copy).constData(), 0755) != 0)
        throw std::runtime_error("cannot copy " + program.toStdString() + " for everyone");
    // A program built with ThreadSanitizer reads its suppressions as it starts:
    // those in the checkout are out of an unprivileged user's reach, so the
    // copy's children are pointed at a copy of them beside it.
    QByteArray options = qgetenv("TSAN_OPTIONS");
    const qsizetype at = options.indexOf("suppressions=");
    if (at >= 0) {
        const qsizetype from = at + qsizetype(sizeof "suppressions=") - 1;
        qsizetype to = options.indexOf(' ', from);
        if (to < 0) to = options.size();
        // The checkout's own file, as the test started: a copy made for an
        // earlier test points the variable at a folder that test removed.
        static const QString suppressions = QFile::decodeName(options.mid(from, to - from));
        const QString reachable = folder + "/tsan.supp";
        QFile::remove(reachable);
        if (!QFile::copy(suppressions, reachable) || ::chmod(QFile::encodeName(reachable).constData(), 0644) != 0)
            throw std::runtime_error("cannot copy " + suppressions.toStdString() + " for everyone");
        options.replace(from, to - from, QFile::encodeName(reachable));
        qputenv("TSAN_OPTIONS", options);
    }
    return copy;
}

// FTW_DEPTH visits contents before their folder, which remove() needs empty; FTW_PHYS removes
// links themselves instead of following them.
void RemoveTree(const QString& folder) {
    ::nftw(QFile::encodeName(folder).constData(),
           [](const char* path, const struct stat*, int, FTW*) { return ::remove(path); }, 32, FTW_DEPTH | FTW_PHYS);
}

std::string KeyName(int key) { return QKeySequence(key).toString().toStdString(); }

std::string ReadText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

}  // namespace testsupport
