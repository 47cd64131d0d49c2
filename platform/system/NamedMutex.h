#pragma once
// A system-wide mark that one process holds at a time: an exclusive lock on a
// file named after the mark in the user's runtime folder. The kernel drops the
// lock when its holder ends, however it ends, so a crash never locks anyone out.
#include <string>

namespace platform {

// The folder where marks live: $XDG_RUNTIME_DIR, or a per-user folder in /tmp.
std::string RuntimeFolder();

class NamedMutex {
public:
    // Held for the life of the object (and so, when kept, of the process).
    // Taken() is false when another process holds it or it cannot be made.
    explicit NamedMutex(const std::string& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;
    bool Taken() const { return FFd >= 0; }

private:
    int FFd = -1;
};

}  // namespace platform
