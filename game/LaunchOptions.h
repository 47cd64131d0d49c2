#pragma once
// The command line as a launch mode and a folder text, fixed for the run.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace game {

enum TLaunchMode : std::int32_t {
    lmDefault = 0,
    lmHelp = 1,
    lmTest = 2,  // use the test-server installation of the game
    lmPath = 3,  // the game folder follows the switch
    lmUnknown = 255,
};

struct LaunchOptions {
    std::int32_t mode = lmDefault;
    QString path;
};

// The arguments as the shell split them, program name excluded.
LaunchOptions ParseLaunchOptions(const QStringList& arguments);

// Fills LaunchMode and LaunchPath; runs once, before anything else.
void ParseCommandLine(int argc, char** argv);

extern std::int32_t LaunchMode;
extern QString LaunchPath;

// Removes every leading and trailing character of code 32 or less.
QString TrimControls(const QString& text);

}  // namespace game
