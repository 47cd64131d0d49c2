#pragma once
// The program's global seams, set for one scope and given back at its end,
// also when an assertion leaves the test early: no test sees another's.
#include <QDir>
#include <QString>

#include "game/LaunchOptions.h"
#include "game/ShellRun.h"
#include "platform/desktop/FrameGeometry.h"
#include "platform/system/AtomicFile.h"

namespace testsupport {

class ScopedLaunch {
public:
    ScopedLaunch(std::int32_t mode, const QString& path = {}) : FMode(game::LaunchMode), FPath(game::LaunchPath) {
        game::LaunchMode = mode;
        game::LaunchPath = path;
    }
    ~ScopedLaunch() {
        game::LaunchMode = FMode;
        game::LaunchPath = FPath;
    }
    ScopedLaunch(const ScopedLaunch&) = delete;
    ScopedLaunch& operator=(const ScopedLaunch&) = delete;

private:
    std::int32_t FMode;
    QString FPath;
};

class ScopedShellRunner {
public:
    explicit ScopedShellRunner(game::ShellRunner runner) { game::SetShellRunner(runner); }
    ~ScopedShellRunner() { game::SetShellRunner(nullptr); }
    ScopedShellRunner(const ScopedShellRunner&) = delete;
    ScopedShellRunner& operator=(const ScopedShellRunner&) = delete;
};

class ScopedReplaceSteps {
public:
    explicit ScopedReplaceSteps(const platform::ReplaceSteps& steps) : FBefore(platform::SetReplaceSteps(steps)) {}
    ~ScopedReplaceSteps() { platform::SetReplaceSteps(FBefore); }
    ScopedReplaceSteps(const ScopedReplaceSteps&) = delete;
    ScopedReplaceSteps& operator=(const ScopedReplaceSteps&) = delete;

private:
    platform::ReplaceSteps FBefore;
};

class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const QString& folder) : FBefore(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~ScopedCurrentFolder() { QDir::setCurrent(FBefore); }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    QString FBefore;
};

// A window system that says whether a window learns its place (Wayland: no).
class ScopedPlaceReported {
public:
    explicit ScopedPlaceReported(bool reported)
        : FBefore(platform::SetPlaceQuestion(reported ? +[] { return true; } : +[] { return false; })) {}
    ~ScopedPlaceReported() { platform::SetPlaceQuestion(FBefore); }
    ScopedPlaceReported(const ScopedPlaceReported&) = delete;
    ScopedPlaceReported& operator=(const ScopedPlaceReported&) = delete;

private:
    platform::PlaceQuestion FBefore;
};

}  // namespace testsupport
