#include "FolderWatch.h"

#include <cerrno>
#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {
// Short enough that a new screenshot shows at once, long enough that a burst is one reading.
constexpr int kQuietMs = 120;
// Without the system's events the folder's change time is looked at this
// often: a stat a second. Files whose closes cannot be seen are looked at as
// often, and finished when two looks agree.
constexpr int kPollMs = 1000;
// No more than this many new files held as being written: a flood of files
// opened and never closed must not grow without end (the rest are listed).
constexpr std::size_t kMostCreated = 4096;
// Past this many names touched in one burst, reading the folder again costs
// less than looking at each, and holds no more memory than the list does.
constexpr std::size_t kMostTouched = 65536;

// Open and close are followed only to know when a writer is done; the
// kernel's own unlinked files (IN_EXCL_UNLINK) say nothing about the folder.
constexpr std::uint32_t kFolderEvents = IN_CREATE | IN_OPEN | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM |
                                        IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_EXCL_UNLINK | IN_ONLYDIR;
// On the way to it, only what can put another folder (or a link to one) at the path.
constexpr std::uint32_t kWayEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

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
    fd_ = folderWatch_ = -1;
    way_.clear();
    poll_.stop();
    quiet_.stop();
    created_.clear();
    known_.clear();
    touched_.clear();
    whole_ = false;
    mode_ = Mode::Off;
}

FileStamp FolderWatch::FolderStampOf(const std::string& path) {
    const FileStatus status = StatusOf(path.c_str());
    return status.Is(FileKind::Folder) ? status.stamp : FileStamp{};
}

FileStamp FolderWatch::LookAt(std::string_view name) const {
    return StampOf((folder_ + "/" + std::string(name)).c_str());
}

FolderWatch::Mode FolderWatch::Watch(const QByteArray& folder) {
    Close();
    folder_ = folder.toStdString();
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    // Every folder on the way, by the text as given: "/" first for an
    // absolute path, the current folder for a relative one.
    for (std::size_t at = 0; at < folder_.size();) {
        const std::size_t end = std::min(folder_.find('/', at), folder_.size());
        if (end > at) {
            const std::string path = at == 0 ? "." : (at == 1 ? "/" : folder_.substr(0, at - 1));
            way_.push_back({path, folder_.substr(at, end - at)});
        }
        at = end + 1;
    }

    fd_ = gMakeInstance(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        mode_ = UsedUp(errno) ? Mode::Polling : Mode::Off;
    } else {
        const int folderError = Arm();
        bool wayWatched = false;
        for (const Step& step : way_) wayWatched = wayWatched || step.wd >= 0;
        if (folderWatch_ < 0 && UsedUp(folderError)) {
            mode_ = Mode::Polling;
        } else if (folderWatch_ >= 0 || wayWatched) {
            mode_ = Mode::Events;
        } else {
            mode_ = Mode::Off;
        }
    }
    watched_ = FolderStampOf(folder_);
    whole_ = false;
    if (mode_ == Mode::Events) {
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Read(); });
    } else {
        if (fd_ >= 0) ::close(fd_);
        fd_ = folderWatch_ = -1;
        for (Step& step : way_) step.wd = -1;
        if (mode_ == Mode::Polling) {
            // What is there as the watch begins was listed as it stood.
            known_.clear();
            LookAtFolder();
            created_.clear();
            poll_.start();
        }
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

void FolderWatch::CatchUp() {
    if (mode_ == Mode::Events) {
        Read();
    } else if (mode_ == Mode::Polling) {
        // Only what is new: a file is judged by looks a poll apart.
        stirred_ = false;
        LookForNew();
        if (stirred_) quiet_.start();
    }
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

void FolderWatch::Unsure(Held& held, std::string_view name) {
    held.unsure = true;
    LookAgain(held, name);
    if (!poll_.isActive()) poll_.start();
}

void FolderWatch::LookAgain(Held& held, std::string_view name) {
    held.last = LookAt(name);
    held.lookedAt = polls_;
}

void FolderWatch::Handle(int wd, std::uint32_t mask, std::string_view name) {
    if (mask & IN_Q_OVERFLOW) {
        // Events were lost, closes among them: only the folder can tell now,
        // and the files known to be open are looked at until they settle.
        for (auto& [held, state] : created_)
            if (!state.unsure) Unsure(state, held);
        touched_.clear();
        whole_ = stirred_ = true;
        return;
    }
    bool onTheWay = false;
    for (const Step& step : way_)
        onTheWay = onTheWay || (step.wd == wd && (name == step.next || (mask & (IN_DELETE_SELF | IN_MOVE_SELF))));
    if (onTheWay) {
        Arm();
        return;
    }
    if (wd != folderWatch_) return;  // an earlier folder's last words, or a neighbour's
    if (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
        // Gone, or moved away with the watch on it: follow the path, not the folder.
        Arm();
        return;
    }
    if (name.empty()) return;
    const auto held = created_.find(name);
    if (mask & IN_CREATE) {
        // A folder, or a name linked to a file that has another name or is
        // not one, has no writer to wait for.
        const FileStatus status =
            mask & IN_ISDIR ? FileStatus{} : StatusOf((folder_ + "/" + std::string(name)).c_str(), Links::Own);
        const bool file = status.Is(FileKind::Regular) && status.names <= 1;
        if (held != created_.end()) created_.erase(held);
        if (file && created_.size() < kMostCreated) created_.emplace(name, Held{});
        Touch(name);
    } else if (mask & IN_OPEN) {
        if (held != created_.end()) held->second.opened = true;
    } else if (mask & IN_CLOSE_WRITE) {
        // Its writer is done (a reader's close says nothing): finished. A
        // file not held was written again in place.
        if (held != created_.end()) created_.erase(held);
        Touch(name);
    } else if (mask & (IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) {
        // Moved over, the name is the finished file's: the one still open
        // has no name here any more.
        if (held != created_.end()) created_.erase(held);
        Touch(name);
    }
}

int FolderWatch::Arm() {
    if (fd_ < 0) return EBADF;
    std::set<int> before;
    for (const Step& step : way_)
        if (step.wd >= 0) before.insert(step.wd);
    if (folderWatch_ >= 0) before.insert(folderWatch_);
    // Down the way as far as it goes: the deepest folder there is waits for
    // the next one's name. One that cannot be read is passed over.
    bool there = true;
    for (Step& step : way_) {
        step.wd = there ? ::inotify_add_watch(fd_, step.path.c_str(), kWayEvents) : -1;
        if (step.wd < 0 && (errno == ENOENT || errno == ENOTDIR)) there = false;
    }
    // Last, so that a folder met on the way too gets the folder's events.
    folderWatch_ = there ? ::inotify_add_watch(fd_, folder_.c_str(), kFolderEvents) : -1;
    const int folderError = folderWatch_ >= 0 ? 0 : (there ? errno : ENOENT);
    // A watch is the inode's: one asked again comes back as it was.
    for (const Step& step : way_) before.erase(step.wd);
    before.erase(folderWatch_);
    for (const int old : before) ::inotify_rm_watch(fd_, old);

    const FileStamp now = FolderStampOf(folder_);
    if (folderWatch_ >= 0 && now.SameFile(watched_)) return folderError;
    watched_ = now;
    created_.clear();
    touched_.clear();
    whole_ = stirred_ = true;
    return folderError;
}

void FolderWatch::LookAtFolder() {
    DIR* dir = ::opendir(folder_.c_str());
    std::map<std::string, ino_t, std::less<>> now;
    if (dir != nullptr) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name(entry->d_name);
            if (name == "." || name == ".." || now.size() >= kMostTouched) continue;
            now.emplace(name, entry->d_ino);
            // Known by its name and inode; another file at a known name is new too.
            const auto known = known_.find(name);
            if (known != known_.end() && known->second == entry->d_ino) continue;
            if (created_.count(name) > 0 || created_.size() >= kMostCreated) continue;
            // New since the last look: finished once the next agrees.
            Held held;
            held.opened = true;
            held.unsure = true;
            LookAgain(held, name);
            created_.emplace(name, held);
        }
        ::closedir(dir);
    }
    for (auto it = created_.begin(); it != created_.end();) it = now.count(it->first) > 0 ? std::next(it) : created_.erase(it);
    known_ = std::move(now);
}

void FolderWatch::LookForNew() {
    const FileStamp now = FolderStampOf(folder_);
    if (now == watched_) return;
    if (!now.SameFile(watched_)) {
        known_.clear();  // another folder: all of it is new
        created_.clear();
    }
    watched_ = now;
    LookAtFolder();
    whole_ = stirred_ = true;
}

void FolderWatch::Poll() {
    stirred_ = false;
    if (mode_ == Mode::Polling) LookForNew();
    for (auto it = created_.begin(); it != created_.end();) {
        Held& held = it->second;
        if (!held.unsure || held.lookedAt == polls_) {
            ++it;
            continue;
        }
        const FileStamp look = LookAt(it->first);
        if (look == held.last) {
            Touch(it->first);
            it = created_.erase(it);
            continue;
        }
        held.last = look;
        held.lookedAt = polls_;
        ++it;
    }
    ++polls_;
    bool unsure = false;
    for (const auto& entry : created_) unsure = unsure || entry.second.unsure;
    if (mode_ == Mode::Events && !unsure) poll_.stop();
    if (stirred_) quiet_.start();
}

FolderWatch::Changes FolderWatch::Take() {
    // Whatever the kernel queued before this moment counts: a writer's open
    // comes right after its create, and must be seen before the name is judged.
    Read();
    quiet_.stop();
    Changes changes;
    changes.whole = whole_;
    if (!whole_) {
        changes.names.reserve(touched_.size());
        for (const std::string& name : touched_) changes.names.emplace_back(name.data(), qsizetype(name.size()));
    }
    touched_.clear();
    whole_ = false;
    // A name created and never opened was linked in whole; it is finished.
    for (auto it = created_.begin(); it != created_.end();)
        it = !it->second.opened && !it->second.unsure ? created_.erase(it) : std::next(it);
    return changes;
}

bool FolderWatch::BeingWritten(std::string_view name) const {
    const auto it = created_.find(name);
    return it != created_.end() && (it->second.opened || it->second.unsure);
}

}  // namespace platform
