#pragma once
// Following the picture folder while the program runs (inotify): the game
// writes screenshots into it, other programs link, move or remove them, and
// a player may move the whole folder away and make a new one. Bursts of
// events (a game writing ten a second, a copy of ten thousand files) come out
// as one Changed after the folder has been quiet a moment, with the names
// they touched, so a burst costs what its names cost, not a reading of the
// folder each.
//
// The watch says which names to look at again, never what they are: the
// folder itself decides that when they are looked at, so events that come
// in any order or in pairs leave nothing stale. What it knows that the
// folder cannot tell is which new files their writers still hold open.
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform {

class FolderWatch : public QObject {
    Q_OBJECT
public:
    explicit FolderWatch(QObject* parent = nullptr);
    ~FolderWatch() override;

    enum class Mode {
        Off,      // nothing is followed: the folder nor its parent could be watched
        Events,   // the system reports each change
        Polling,  // the system's watches are used up: the folder's change time is looked at
    };
    // Follows folder (bytes; a trailing "/" is allowed) from now on, in place of any other.
    Mode Watch(const std::string& folder);
    Mode CurrentMode() const { return mode_; }

    // What changed since the last Take: the names to look at again, or, after
    // the system lost count of events or the folder was replaced, the whole
    // folder.
    struct Changes {
        std::vector<std::string> names;
        bool whole = false;
    };
    Changes Take();

    // A file created in the folder that a writer still holds open: it is not
    // to be listed, so that it is never loaded half-written. A file counts as
    // finished when its last writer closes it; one linked or moved in is
    // finished as it arrives.
    bool BeingWritten(std::string_view name) const;

    // The kernel's call that makes an inotify instance, for tests that meet its
    // refusal; nullptr gives the kernel's own back.
    using MakeInstance = int (*)(int flags);
    static MakeInstance SetMakeInstanceForTests(MakeInstance make);

signals:
    void Changed();

private:
    void Read();
    void Handle(int wd, std::uint32_t mask, std::string_view name);
    void Touch(std::string_view name);
    // Watches whatever is at the folder's path now; a folder other than the
    // one watched so far means a reading of it all.
    void Arm();
    void Poll();
    void Close();

    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        long long modifiedNs = 0;
        long long changedNs = 0;
        bool operator==(const Identity&) const = default;
    };
    static Identity IdentityOf(const std::string& path);

    std::string folder_;  // without a trailing "/"
    std::string parent_;
    std::string leaf_;
    Mode mode_ = Mode::Off;
    int fd_ = -1;
    int folderWatch_ = -1;
    int parentWatch_ = -1;
    Identity watched_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer quiet_;
    QTimer poll_;
    // Names created here and not finished yet, with the count of their opens
    // not closed yet (0 until a writer's open is seen: a link is never opened).
    std::map<std::string, int, std::less<>> created_;
    std::set<std::string, std::less<>> touched_;
    bool whole_ = false;
    bool stirred_ = false;  // this reading brought something the list must see
};

}  // namespace platform
