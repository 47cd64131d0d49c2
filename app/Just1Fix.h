#pragma once
// The single-instance test.
#include <stdexcept>
#include <string>

namespace app {

// No folder could hold the mark; what() names each folder tried and why.
class EMarkUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True when another process holds the mark of that name. Otherwise this
// process holds it until it ends. Throws EMarkUnavailable when the mark cannot
// be made at all: taking that for "already running" would keep the user out
// for good, with nothing said.
bool AlreadyRunning(const std::string& name);

inline constexpr char kInstanceMark[] = "TS_Vantrel";

}  // namespace app
