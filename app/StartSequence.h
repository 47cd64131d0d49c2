#pragma once

namespace app {

// Parses the command line, refuses a second copy, creates the main window and
// runs until it closes. Returns the process's exit code.
int RunProgram(int argc, char** argv);

}  // namespace app
