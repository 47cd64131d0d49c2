#include "NamedMutex.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "UserHome.h"

namespace platform {

std::vector<MarkFolder> IdentityFolders() {
    const std::string uid = std::to_string(::getuid());
    const std::string home = PasswordHome();
    return {
        {"/run/user/" + uid, {}, false},
        {"/tmp/lumivale-" + uid, {}, true},
        {home.empty() ? std::string() : home + "/.cache", "the cache folder (no home folder)", true},
    };
}

namespace {

// Empty when the folder may hold the mark, else why not.
std::string Untrusted(const std::string& folder) {
    if (folder.empty() || folder[0] != '/') return "not an absolute path";
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISLNK(st.st_mode)) return "a symbolic link";
    if (!S_ISDIR(st.st_mode)) return "not a folder";
    if (st.st_uid != ::getuid()) return "owned by another user";
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "writable by others";
    return {};
}

enum class Attempt { Held, HeldByAnother, Failed };

Attempt TryLock(const std::string& path, int& fd, std::string& why) {
    // Read-only is enough for flock, so a lock file left read-only still works;
    // O_NOFOLLOW refuses a link planted in its place, O_NONBLOCK a FIFO.
    fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) {
        why = std::string("lock file: ") + std::strerror(errno);
        return Attempt::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        why = "lock file: not a regular file of this user";
        ::close(fd);
        fd = -1;
        return Attempt::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Attempt::Held;
    const int error = errno;
    ::close(fd);
    fd = -1;
    if (error == EWOULDBLOCK) return Attempt::HeldByAnother;
    why = std::string("lock: ") + std::strerror(error);
    return Attempt::Failed;
}

}  // namespace

NamedMutex::NamedMutex(const std::string& name) : NamedMutex(name, IdentityFolders()) {}

NamedMutex::NamedMutex(const std::string& name, const std::vector<MarkFolder>& folders) {
    // The mark is taken in every folder that can hold it, not in the first
    // alone: which folders can changes while a copy runs (the runtime folder
    // is made at login and goes at logout, a cache folder is made), and a copy
    // started before must still be met. Copies try the folders in one order,
    // so two starting at once cannot each hold what the other waits for.
    for (const MarkFolder& folder : folders) {
        if (folder.create && !folder.path.empty() && folder.path[0] == '/') ::mkdir(folder.path.c_str(), 0700);
        std::string why = Untrusted(folder.path);
        if (why.empty()) {
            int fd = -1;
            switch (TryLock(folder.path + "/" + name + ".lock", fd, why)) {
                case Attempt::Held: fds_.push_back(fd); continue;
                case Attempt::HeldByAnother: Release(); state_ = State::HeldByAnother; return;
                case Attempt::Failed: break;
            }
        }
        if (!diagnosis_.empty()) diagnosis_ += "; ";
        diagnosis_ += folder.path.empty() ? folder.label : folder.path + " (" + why + ")";
    }
    state_ = fds_.empty() ? State::Unavailable : State::Held;
}

NamedMutex::~NamedMutex() { Release(); }

void NamedMutex::Release() {
    for (const int fd : fds_) ::close(fd);
    fds_.clear();
}

}  // namespace platform
