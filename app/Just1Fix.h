#pragma once
// The single-instance test.
#include <string>

namespace app {

// True when another process holds the mark of that name, or this process
// cannot make it. Otherwise this process holds it until it ends.
bool AlreadyRunning(const std::string& name);

inline constexpr char kInstanceMark[] = "TS_Vantrel";

}  // namespace app
