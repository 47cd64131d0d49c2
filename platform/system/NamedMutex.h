#pragma once
// A system-wide mark that one process holds at a time: an exclusive lock on a
// file named after the mark. The kernel drops the lock when its holder ends,
// however it ends, so a crash never locks anyone out.
//
// The lock file lives only in folders that no one else can write: each of
// /run/user/UID, a private /tmp/lumivale-UID (made 0700 when missing) and the
// cache folder in the password database's home that is a real directory (not
// a symlink) owned by the user and not writable by group or others. Anywhere
// else another user could plant the file, or a link in its place. The mark is
// held in every one of them that can hold it, and is another's when any one
// is: copies that can use different folders (one started before the login
// made the runtime folder) still meet.
//
// The folders follow from who the user is, never from the environment: a copy
// started from cron, su or sudo -u, with XDG_RUNTIME_DIR unset or elsewhere,
// must find the same lock as the one started from the desktop.
#include <string>
#include <vector>

namespace platform {

struct MarkFolder {
    std::string path;   // empty: there is none (no home for a cache)
    std::string label;  // what the diagnosis calls it when path is empty
    bool create = false;  // ours to make when missing
};

// The folders a mark is held in, in the order they are tried: those of the
// user's identity, as said above.
std::vector<MarkFolder> IdentityFolders();

class NamedMutex {
public:
    enum class State { Held, HeldByAnother, Unavailable };

    // Held for the life of the object (and so, when kept, of the process).
    explicit NamedMutex(const std::string& name);
    // With other candidates, for tests of the trust rules.
    NamedMutex(const std::string& name, const std::vector<MarkFolder>& folders);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    State Status() const { return state_; }
    // For Unavailable: each folder tried and why it could not be used.
    const std::string& Diagnosis() const { return diagnosis_; }

private:
    void Release();

    std::vector<int> fds_;
    State state_ = State::Unavailable;
    std::string diagnosis_;
};

}  // namespace platform
