#include "FolderWatch.h"

#include <cerrno>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {
// Short enough that a new screenshot shows at once, long enough that a burst is one reading.
constexpr int kQuietMs = 120;
// Without the system's events the folder's change time is looked at this often: a stat a second.
constexpr int kPollMs = 1000;
// No more than this many new files held as being written: a flood of files
// opened and never closed must not grow without end (the rest are listed).
constexpr std::size_t kMostCreated = 4096;
// Past this many names touched in one burst, reading the folder again costs
// less than looking at each, and holds no more memory than the list does.
constexpr std::size_t kMostTouched = 65536;

// Open and close are followed only to know when a writer is done; the
// kernel's own unlinked files (IN_EXCL_UNLINK) say nothing about the folder.
constexpr std::uint32_t kFolderEvents = IN_CREATE | IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_DELETE |
                                        IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                        IN_EXCL_UNLINK | IN_ONLYDIR;
// In the parent, only what can put another folder (or a link to one) at the path.
constexpr std::uint32_t kParentEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

FolderWatch::MakeInstance gMakeInstance = &::inotify_init1;

bool UsedUp(int error) { return error == ENOSPC || error == EMFILE || error == ENFILE || error == ENOMEM; }

}  // namespace

FolderWatch::MakeInstance FolderWatch::SetMakeInstanceForTests(MakeInstance make) {
    const MakeInstance before = gMakeInstance;
    gMakeInstance = make != nullptr ? make : &::inotify_init1;
    return before;
}

FolderWatch::FolderWatch(QObject* parent) : QObject(parent) {
    quiet_.setSingleShot(true);
    quiet_.setInterval(kQuietMs);
    connect(&quiet_, &QTimer::timeout, this, &FolderWatch::Changed);
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, [this] { Poll(); });
}

FolderWatch::~FolderWatch() { Close(); }

void FolderWatch::Close() {
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = folderWatch_ = parentWatch_ = -1;
    poll_.stop();
    quiet_.stop();
    created_.clear();
    touched_.clear();
    whole_ = false;
    mode_ = Mode::Off;
}

FolderWatch::Identity FolderWatch::IdentityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    return {st.st_dev, st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
            st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec};
}

FolderWatch::Mode FolderWatch::Watch(const std::string& folder) {
    Close();
    folder_ = folder;
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    const auto slash = folder_.rfind('/');
    parent_ = slash == std::string::npos ? "." : (slash == 0 ? "/" : folder_.substr(0, slash));
    leaf_ = slash == std::string::npos ? folder_ : folder_.substr(slash + 1);

    fd_ = gMakeInstance(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        mode_ = UsedUp(errno) ? Mode::Polling : Mode::Off;
    } else {
        // The parent first: a folder made between the two is then seen either way.
        parentWatch_ = ::inotify_add_watch(fd_, parent_.c_str(), kParentEvents);
        const int parentError = errno;
        folderWatch_ = ::inotify_add_watch(fd_, folder_.c_str(), kFolderEvents);
        const int folderError = errno;
        if (folderWatch_ < 0 && UsedUp(folderError)) {
            mode_ = Mode::Polling;
        } else if (folderWatch_ >= 0 || parentWatch_ >= 0) {
            mode_ = Mode::Events;
        } else {
            mode_ = UsedUp(parentError) ? Mode::Polling : Mode::Off;
        }
    }
    watched_ = IdentityOf(folder_);
    if (mode_ == Mode::Events) {
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Read(); });
    } else {
        if (fd_ >= 0) ::close(fd_);
        fd_ = folderWatch_ = parentWatch_ = -1;
        if (mode_ == Mode::Polling) poll_.start();
    }
    return mode_;
}

void FolderWatch::Read() {
    if (fd_ < 0) return;
    alignas(inotify_event) char buffer[64 * 1024];
    stirred_ = false;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + e->len);
            // The kernel pads the name with NULs up to len.
            Handle(e->wd, e->mask, e->len == 0 ? std::string_view() : std::string_view(e->name));
        }
    }
    // From the last event of the burst that concerns the list; a program
    // reading a picture (this one, too) opens and closes without one.
    if (stirred_) quiet_.start();
}

void FolderWatch::Touch(std::string_view name) {
    stirred_ = true;
    if (whole_) return;
    touched_.emplace(name);
    if (touched_.size() > kMostTouched) {
        touched_.clear();
        whole_ = true;
    }
}

void FolderWatch::Handle(int wd, std::uint32_t mask, std::string_view name) {
    if (mask & IN_Q_OVERFLOW) {
        // Events were lost, closes among them: only the folder can tell now.
        created_.clear();
        touched_.clear();
        whole_ = stirred_ = true;
        return;
    }
    if (wd == parentWatch_) {
        if (name == leaf_) Arm();
        return;
    }
    if (wd != folderWatch_) return;  // an earlier folder's last words
    if (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
        // Gone, or moved away with the watch on it: follow the path, not the folder.
        Arm();
        return;
    }
    if (name.empty()) return;
    const auto open = created_.find(name);
    if (mask & IN_CREATE) {
        if (created_.size() < kMostCreated) created_.emplace(name, 0);
        Touch(name);
    } else if (mask & IN_OPEN) {
        if (open != created_.end()) ++open->second;
    } else if (mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) {
        if (open != created_.end()) {
            if (--open->second <= 0) {
                created_.erase(open);
                Touch(name);
            }
        } else if (mask & IN_CLOSE_WRITE) {
            Touch(name);  // written again in place
        }
    } else if (mask & (IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) {
        if (open != created_.end()) created_.erase(open);
        Touch(name);
    }
}

void FolderWatch::Arm() {
    if (fd_ < 0) return;
    if (folderWatch_ >= 0) ::inotify_rm_watch(fd_, folderWatch_);
    folderWatch_ = ::inotify_add_watch(fd_, folder_.c_str(), kFolderEvents);
    const Identity now = IdentityOf(folder_);
    if (folderWatch_ >= 0 && now.device == watched_.device && now.inode == watched_.inode) return;
    watched_ = now;
    created_.clear();
    touched_.clear();
    whole_ = stirred_ = true;
}

void FolderWatch::Poll() {
    const Identity now = IdentityOf(folder_);
    if (now == watched_) return;
    watched_ = now;
    whole_ = true;
    emit Changed();
}

FolderWatch::Changes FolderWatch::Take() {
    // Whatever the kernel queued before this moment counts: a writer's open
    // comes right after its create, and must be seen before the name is judged.
    Read();
    quiet_.stop();
    Changes changes;
    changes.whole = whole_;
    if (!whole_) changes.names.assign(touched_.begin(), touched_.end());
    touched_.clear();
    whole_ = false;
    // A name created and never opened was linked in whole; it is finished.
    for (auto it = created_.begin(); it != created_.end();) it = it->second <= 0 ? created_.erase(it) : std::next(it);
    return changes;
}

bool FolderWatch::BeingWritten(std::string_view name) const {
    const auto it = created_.find(name);
    return it != created_.end() && it->second > 0;
}

}  // namespace platform
