#pragma once
// The user's home folder. Paths built on it must never land on "/" because a
// variable was unset (cron, systemd units, env -i): "/" is nobody's home here.
#include <string>

namespace platform {

// The home folder the password database gives this user id; empty when there
// is none, or it is not an absolute path other than "/".
std::string PasswordHome();

// $HOME when it is an absolute path other than "/", else PasswordHome().
std::string UserHome();

}  // namespace platform
