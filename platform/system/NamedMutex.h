#pragma once
// A system-wide mark that one process holds at a time: an exclusive lock on a
// file named after the mark. The kernel drops the lock when its holder ends,
// however it ends, so a crash never locks anyone out.
//
// The lock file lives only in a folder that no one else can write: the first
// of $XDG_RUNTIME_DIR, a private /tmp/lumivale-UID (made 0700 when missing)
// and the user's cache folder that is an absolute path to a real directory
// (not a symlink) owned by the user and not writable by group or others.
// Anywhere else another user could plant the file, or a link in its place.
#include <string>
#include <vector>

namespace platform {

// The candidate folders for marks, in the order they are tried.
std::vector<std::string> MarkFolderCandidates();

class NamedMutex {
public:
    enum class State { Held, HeldByAnother, Unavailable };

    // Held for the life of the object (and so, when kept, of the process).
    explicit NamedMutex(const std::string& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    State Status() const { return FState; }
    bool Taken() const { return FState == State::Held; }
    // For Unavailable: each folder tried and why it could not be used.
    const std::string& Diagnosis() const { return FDiagnosis; }

private:
    int FFd = -1;
    State FState = State::Unavailable;
    std::string FDiagnosis;
};

}  // namespace platform
