/*
 * Applies the absolute-paths-only rule to the XDG variables, and judges whether a folder is under
 * this user's control alone. The rule is applied both when a single variable is read and when the
 * process environment is rewritten for other readers. The folder checks return a reason as text,
 * and the yes-or-no forms just test whether that text is empty. Their answer holds for the moment
 * of the call.
 */
#include "XdgFolders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "UserHome.h"

namespace platform {
namespace {

bool Absolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

constexpr const char* kFolders[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                                    "XDG_RUNTIME_DIR"};
constexpr const char* kLists[] = {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS"};

// The list's absolute entries, in order.
std::string AbsoluteEntries(const std::string& list) {
    std::string kept;
    std::size_t from = 0;
    // At from == size the last entry is empty, as after a trailing colon, and is dropped like a
    // relative one. From "/a:b:/c" this keeps "/a:/c".
    while (from <= list.size()) {
        std::size_t to = list.find(':', from);
        if (to == std::string::npos) to = list.size();
        const std::string entry = list.substr(from, to - from);
        if (Absolute(entry)) kept += (kept.empty() ? "" : ":") + entry;
        from = to + 1;
    }
    return kept;
}

}  // namespace

std::string XdgFolder(const char* variable) {
    const char* value = std::getenv(variable);
    const std::string folder = value != nullptr ? value : "";
    return Absolute(folder) ? folder : std::string();
}

void ForgetRelativeXdgFolders() {
    for (const char* variable : kFolders) {
        const char* value = std::getenv(variable);
        // Empty means unset already, to every reader.
        if (value != nullptr && *value != '\0' && XdgFolder(variable).empty()) ::unsetenv(variable);
    }
    for (const char* variable : kLists) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') continue;
        const std::string kept = AbsoluteEntries(value);
        // A list that is already in order is not written again. kept is a string of its own, so it
        // stays good while setenv replaces the value it came from.
        if (kept == value) continue;
        // None left: the readers' own defaults (/usr/local/share:/usr/share, /etc/xdg).
        if (kept.empty())
            ::unsetenv(variable);
        else
            ::setenv(variable, kept.c_str(), 1);
    }
}

std::string UserCacheHome() {
    std::string cacheHome = XdgFolder("XDG_CACHE_HOME");
    if (cacheHome.empty()) {
        const std::string home = UserHome();
        // Without a home the result stays empty; joined anyway, it would be /.cache at the root.
        if (!home.empty()) cacheHome = home + "/.cache";
    }
    return cacheHome;
}

std::string WhyNotOwnFolder(const std::string& path) {
    struct stat st {};
    // A linked cache (~/.cache on another disk) is common: what counts is
    // the folder it leads to, and who may change the link is checked in the
    // folder above.
    if (::stat(path.c_str(), &st) != 0) return path + " cannot be looked at (" + std::strerror(errno) + ")";
    if (!S_ISDIR(st.st_mode)) return path + " is not a folder";
    if (st.st_uid != ::getuid()) return path + " belongs to another user";
    // Either write bit is enough to refuse: 0755 passes, 0775 does not.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return path + " may be changed by other users";
    return {};
}

std::string WhyNotMadeOwnFolder(const std::string& path) {
    // Making it first and accepting EEXIST leaves no gap between a check and the making. Whatever
    // already stood there, even a file, goes through the same checks below and keeps its own mode.
    // Only the last folder of the path is made, so a missing parent is a failure.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return path + " cannot be made (" + std::strerror(errno) + ")";
    return WhyNotOwnFolder(path);
}

bool OwnFolder(const std::string& path) { return WhyNotOwnFolder(path).empty(); }

bool MakeOwnFolder(const std::string& path) { return WhyNotMadeOwnFolder(path).empty(); }

}  // namespace platform
