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

}  // namespace platform
