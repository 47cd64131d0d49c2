#include "StartSequence.h"

#include <QApplication>
#include <csignal>
#include <cstdio>

#include "Just1Fix.h"
#include "game/LaunchOptions.h"
#include "main_window/TfMain.h"
#include "platform/ui/Application.h"

namespace app {

int RunProgram(int argc, char** argv) {
    game::ParseCommandLine(argc, argv);
    try {
        if (AlreadyRunning(kInstanceMark)) return 0;
    } catch (const EMarkUnavailable& e) {
        std::fprintf(stderr, "vantrel: %s\n", e.what());
        return 1;
    }
    // A copy that meets a file-size limit must fail its write, not kill the program.
    std::signal(SIGXFSZ, SIG_IGN);

    QApplication application(argc, argv);
    platform::SetApplicationTitle(QStringLiteral("Lumivale"));
    QApplication::setApplicationName(QStringLiteral("vantrel"));
    QApplication::setOrganizationName(QStringLiteral("Tessivar"));
    QApplication::setDesktopFileName(QStringLiteral("net.tessivar.Lumivale"));

    main_window::TfMain fMain;
    fMain.Showing();
    application.exec();
    return 0;
}

}  // namespace app
