/*
 * Finds the user's home folder from HOME or the password database, holding both to one rule; an
 * empty string means neither gave a usable folder.
 */
#include "UserHome.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

std::string Acceptable(const char* folder) {
    // "//" is the root too, hence the search for anything but slashes.
    if (folder == nullptr || folder[0] != '/' || std::string(folder).find_first_not_of('/') == std::string::npos)
        return {};
    return folder;
}

}  // namespace

std::string PasswordHome() {
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? std::size_t(hint) : 4096);
    passwd entry {};
    passwd* found = nullptr;
    // A directory service can need more room than sysconf says; grow within reason.
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    // pw_dir points into buffer, so it is copied out before returning.
    return found != nullptr ? Acceptable(found->pw_dir) : std::string();
}

std::string UserHome() {
    const std::string home = Acceptable(std::getenv("HOME"));
    return home.empty() ? PasswordHome() : home;
}

}  // namespace platform
