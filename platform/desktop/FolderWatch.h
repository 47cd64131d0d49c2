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
//
// The folder is followed by its whole path: each folder on the way is
// watched for the next one's name, so a game folder moved away and made
// again (or a folder moved into the path) is the one followed, at once.
#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "../system/FileStamp.h"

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
    Mode Watch(const QByteArray& folder);
    Mode CurrentMode() const { return mode_; }

    // What changed since the last Take: the names to look at again, or, after
    // the system lost count of events or the folder was replaced, the whole
    // folder.
    struct Changes {
        std::vector<QByteArray> names;
        bool whole = false;
    };
    Changes Take();

    // A file created in the folder that a writer still holds open: it is not
    // to be listed, so that it is never loaded half-written. A file counts as
    // finished when its writer closes it, whoever else opened and closed it
    // meanwhile (the kernel merges their opens into the writer's, so opens
    // cannot be counted); one linked or moved in is finished as it arrives.
    // Where the closes cannot be seen (the system lost count of events, or
    // only polling is left), a new file is finished once two looks a second
    // apart agree on its size and change time.
    bool BeingWritten(std::string_view name) const;
    // Takes in what the system has said so far, before the folder is read
    // whole (a Delete's re-reading): a file created a moment ago is then
    // known to be open. Any change it brings comes as a Changed later.
    void CatchUp();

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
    // Watches whatever is at the folder's path now, each folder on the way
    // included; a folder other than the one watched so far means a reading
    // of it all. Returns the error of the folder's own watch (0: watched).
    int Arm();
    // A look at the names whose closes cannot be seen, each judged against
    // its look of a poll before; when polling, also at the folder. What it
    // finds comes out as Changed after the quiet moment.
    void Poll();
    // When polling: a changed folder means a reading of it all, and its new
    // names are held until two looks agree.
    void LookForNew();
    void LookAtFolder();
    void Close();

    // The folder at path; an empty stamp when no folder is there.
    static FileStamp FolderStampOf(const std::string& path);
    // What two looks at a file must agree on: its stamp.
    FileStamp LookAt(std::string_view name) const;
    // A new file not yet finished.
    struct Held {
        bool opened = false;  // a writer's open seen (a link is never opened)
        bool unsure = false;  // its close may go unseen: it is looked at instead
        FileStamp last;       // as of the last look, while unsure
        std::uint64_t lookedAt = 0;  // the polls finished by then
    };
    void Unsure(Held& held, std::string_view name);
    void LookAgain(Held& held, std::string_view name);

    std::string folder_;  // without a trailing "/"
    // The folders on the way to it, each with the name of the next one.
    struct Step {
        std::string path;
        std::string next;
        int wd = -1;
    };
    std::vector<Step> way_;
    Mode mode_ = Mode::Off;
    int fd_ = -1;
    int folderWatch_ = -1;
    FileStamp watched_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer quiet_;
    QTimer poll_;
    // Names created here and not finished yet.
    std::map<std::string, Held, std::less<>> created_;
    // When polling: the folder's names at the last look, with their inodes,
    // to tell the new ones (a name written anew between two looks among them).
    std::map<std::string, ino_t, std::less<>> known_;
    std::set<std::string, std::less<>> touched_;
    bool whole_ = false;
    bool stirred_ = false;  // this reading brought something the list must see
    // A look taken since the last poll finished (a new name found by this
    // poll, or by a reading in between) is judged at the poll after next:
    // two looks a moment apart would agree on a file its writer is still at.
    std::uint64_t polls_ = 0;
};

}  // namespace platform
