#include "FolderWatch.h"

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace platform {
namespace {
// Short enough that a new screenshot shows at once, long enough that a burst is one reading.
constexpr int kQuietMs = 120;
// No more than this many names held as being written: a flood of files opened and never closed
// must not grow without end.
constexpr std::size_t kMostOpen = 4096;
}  // namespace

TFolderWatch::TFolderWatch(QObject* parent) : QObject(parent) {
    FQuiet.setSingleShot(true);
    FQuiet.setInterval(kQuietMs);
    connect(&FQuiet, &QTimer::timeout, this, &TFolderWatch::Changed);
}

TFolderWatch::~TFolderWatch() {
    if (FFd >= 0) ::close(FFd);
}

bool TFolderWatch::Watch(const std::string& folder) {
    FNotifier.reset();
    FOpen.clear();
    if (FFd >= 0) ::close(FFd);
    FFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (FFd < 0) return false;
    FWatch = ::inotify_add_watch(FFd, folder.c_str(),
                                 IN_CREATE | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                                     IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    if (FWatch < 0) {
        ::close(FFd);
        FFd = -1;
        return false;
    }
    FNotifier = std::make_unique<QSocketNotifier>(FFd, QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] { Read(); });
    return true;
}

void TFolderWatch::Read() {
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(FFd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + e->len);
            if (e->len == 0) continue;
            const std::string name(e->name);
            if ((e->mask & IN_CREATE) && !(e->mask & IN_ISDIR)) {
                if (FOpen.size() < kMostOpen) FOpen.insert(name);
            } else if (e->mask & (IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM)) {
                FOpen.erase(name);
            }
        }
    }
    FQuiet.start();  // from the last event of the burst
}

}  // namespace platform
