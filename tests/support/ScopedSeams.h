#pragma once
// The program's global seams, set for one scope and given back at its end,
// also when an assertion leaves the test early: no test sees another's.
#include <QByteArray>
#include <QDir>
#include <QString>
#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "files/FileTransfer.h"
#include "game/LaunchOptions.h"
#include "game/ShellRun.h"
#include "platform/desktop/FileManager.h"
#include "platform/desktop/FrameGeometry.h"
#include "platform/system/AtomicFile.h"

namespace testsupport {

class ScopedLaunch {
public:
    ScopedLaunch(std::int32_t mode, const QString& path = {}) : mode_(game::LaunchMode), path_(game::LaunchPath) {
        game::LaunchMode = mode;
        game::LaunchPath = path;
    }
    ~ScopedLaunch() {
        game::LaunchMode = mode_;
        game::LaunchPath = path_;
    }
    ScopedLaunch(const ScopedLaunch&) = delete;
    ScopedLaunch& operator=(const ScopedLaunch&) = delete;

private:
    std::int32_t mode_;
    QString path_;
};

// Ends with no runner set, not with the earlier one, so an inner scope also ends the outer one's
// runner.
class ScopedShellRunner {
public:
    explicit ScopedShellRunner(game::ShellRunner runner) { game::SetShellRunner(runner); }
    ~ScopedShellRunner() { game::SetShellRunner(nullptr); }
    ScopedShellRunner(const ScopedShellRunner&) = delete;
    ScopedShellRunner& operator=(const ScopedShellRunner&) = delete;
};

class ScopedReplaceSteps {
public:
    explicit ScopedReplaceSteps(const platform::ReplaceSteps& steps) : before_(platform::SetReplaceSteps(steps)) {}
    ~ScopedReplaceSteps() { platform::SetReplaceSteps(before_); }
    ScopedReplaceSteps(const ScopedReplaceSteps&) = delete;
    ScopedReplaceSteps& operator=(const ScopedReplaceSteps&) = delete;

private:
    platform::ReplaceSteps before_;
};

class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const QString& folder) : before_(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~ScopedCurrentFolder() { QDir::setCurrent(before_); }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    QString before_;
};

// Writes newer over the file open as fd, through a descriptor of its own, as
// another program saving with O_TRUNC does: the inode stays, its bytes, size
// and times change.
inline void RewriteInPlace(int fd, const QByteArray& newer) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const int out = ::open(self.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0) std::abort();
    if (::write(out, newer.constData(), std::size_t(newer.size())) != newer.size()) std::abort();
    ::close(out);
}

// While it lives, the first slice a copy reads (a move's among them) brings
// such a write over the source: the moment a program saves the screenshot
// the user is moving.
class ScopedRewriteMidCopy {
public:
    explicit ScopedRewriteMidCopy(QByteArray newer) {
        Newer() = std::move(newer);
        Rewrites() = 0;
        before_ = files::SetSliceReadForTests(&Step);
    }
    ~ScopedRewriteMidCopy() { files::SetSliceReadForTests(before_); }
    ScopedRewriteMidCopy(const ScopedRewriteMidCopy&) = delete;
    ScopedRewriteMidCopy& operator=(const ScopedRewriteMidCopy&) = delete;
    // The slices read while it lived; the rewrite came with the first.
    int Count() const { return Rewrites(); }

private:
    static QByteArray& Newer() {
        static QByteArray newer;
        return newer;
    }
    static std::atomic<int>& Rewrites() {
        static std::atomic<int> rewrites{0};
        return rewrites;
    }
    static void Step(int fd) {
        if (Rewrites()++ == 0) RewriteInPlace(fd, Newer());
    }
    files::SliceRead before_ = nullptr;
};

// A window system that says whether a window learns its place (Wayland: no).
class ScopedPlaceReported {
public:
    explicit ScopedPlaceReported(bool reported)
        : before_(platform::SetPlaceQuestion(reported ? +[] { return true; } : +[] { return false; })) {}
    ~ScopedPlaceReported() { platform::SetPlaceQuestion(before_); }
    ScopedPlaceReported(const ScopedPlaceReported&) = delete;
    ScopedPlaceReported& operator=(const ScopedPlaceReported&) = delete;

private:
    platform::PlaceQuestion before_;
};

// The desktop's file manager and its handler for folders, as a test has them.
class ScopedFileManager {
public:
    explicit ScopedFileManager(platform::FileManagerCalls calls)
        : before_(platform::SetFileManagerCalls(std::move(calls))) {}
    ~ScopedFileManager() { platform::SetFileManagerCalls(std::move(before_)); }
    ScopedFileManager(const ScopedFileManager&) = delete;
    ScopedFileManager& operator=(const ScopedFileManager&) = delete;

private:
    platform::FileManagerCalls before_;
};

}  // namespace testsupport
