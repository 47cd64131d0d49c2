#pragma once
// The base-directory variables (XDG_CONFIG_HOME and the rest) name absolute
// folders only: a relative one is invalid and ignored, as if unset. Taken as
// it is, it would put the settings, the Trash or a font cache in whatever
// folder the program was started from, and read applications from there.
#include <string>

namespace platform {

// The variable's folder when it is an absolute path, else empty (unset, or
// ignored).
std::string XdgFolder(const char* variable);

// Takes relative folders out of the process environment: the single ones are
// unset, and relative entries dropped from the lists (XDG_DATA_DIRS,
// XDG_CONFIG_DIRS). The libraries that read them for themselves (GIO, the
// font configuration) then see only what the rule allows. Call it before any
// other thread runs: the environment is not safe to change beside a reader.
void ForgetRelativeXdgFolders();

// The user's cache: XDG_CACHE_HOME, else .cache in the home; empty with neither.
std::string UserCacheHome();

// Only this user may change what is in path: a folder (or a link to one) of
// theirs that no one else can write. A cache in a folder another can write
// lets them plant what we would read.
bool OwnFolder(const std::string& path);
// Makes the folder (0700) when missing; whether it is then the user's own.
bool MakeOwnFolder(const std::string& path);
// The same questions answered with why not, for the user: empty when it may be used.
std::string WhyNotOwnFolder(const std::string& path);
std::string WhyNotMadeOwnFolder(const std::string& path);

}  // namespace platform
