#include "StartSequence.h"

#include <QApplication>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Just1Fix.h"
#include "game/LaunchOptions.h"
#include "main_window/StartWork.h"
#include "main_window/TfMain.h"
#include "platform/system/XdgFolders.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/FocusStyle.h"
#include "settings/ProgramIdentity.h"

namespace app {
namespace {

// What the toolkit was asked to connect to, for the one line said when it cannot.
std::string DisplayTried() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::string tried = platform && *platform ? std::string("platform ") + platform : "the default platform";
    tried += display && *display ? std::string(", DISPLAY ") + display : ", DISPLAY unset";
    if (wayland && *wayland) tried += std::string(", WAYLAND_DISPLAY ") + wayland;
    return tried;
}

// Whether the toolkit looked for its Wayland platform plugin and found none.
// It looks only where Wayland was asked for (QT_QPA_PLATFORM, a Wayland
// display or session); it says so as the warning of its plugin loading.
std::atomic<bool> gWaylandPluginMissing = false;

bool SaysWaylandPluginMissing(const QMessageLogContext& context, const QString& message) {
    return context.category != nullptr && std::strcmp(context.category, "qt.qpa.plugin") == 0 &&
           message.startsWith(QLatin1String("Could not find the Qt platform plugin \"wayland"));
}

// While the toolkit starts, its complaints are held back: when it cannot
// start at all it aborts, and the user is owed one plain line instead, which
// says what is missing when the toolkit's own part for Wayland is.
void StartupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && SaysWaylandPluginMissing(context, message)) gWaylandPluginMissing = true;
    if (type != QtFatalMsg) return;
    if (gWaylandPluginMissing) {
        std::fprintf(stderr,
                     "vantrel: Qt's Wayland platform plugin is not installed (Debian's package qt6-wayland), so it "
                     "cannot start on Wayland (%s)\n",
                     DisplayTried().c_str());
    } else {
        std::fprintf(stderr, "vantrel: cannot connect to a display (%s)\n", DisplayTried().c_str());
    }
    std::_Exit(1);
}

}  // namespace

int RunProgram(int argc, char** argv) {
    // GIO and the font configuration read these variables for themselves, and
    // take a relative XDG_DATA_HOME as a folder under the working one (a Trash
    // made there); no thread runs yet that could read the environment meanwhile.
    platform::ForgetRelativeXdgFolders();
    game::ParseCommandLine(argc, argv);
    try {
        if (AlreadyRunning(kInstanceMark)) return 0;
    } catch (const EMarkUnavailable& e) {
        std::fprintf(stderr, "vantrel: %s\n", e.what());
        return 1;
    }
    // A copy that meets a file-size limit must fail its write, not kill the program.
    std::signal(SIGXFSZ, SIG_IGN);

    // The toolkit's start is spent mostly waiting on the display and loading
    // libraries: meanwhile other threads read the fonts' configuration and
    // find and decode the picture the window will open on.
    main_window::StartWork start(main_window::StartWork::WindowsSearch());

    // The command line is the program's alone: Qt's switches (-style,
    // -reverse, -platform...) would act behind it, so Qt sees only the
    // program's name. Its environment variables still work.
    static int toolkitArgc = 1;
    static char* toolkitArgv[] = {argv[0], nullptr};
    const QtMessageHandler previous = qInstallMessageHandler(StartupMessages);
    QApplication application(toolkitArgc, toolkitArgv);
    qInstallMessageHandler(previous);
    platform::SetApplicationTitle(QStringLiteral(LUMIVALE_PRODUCT_NAME));
    QApplication::setStyle(new platform::FocusStyle);  // the application owns it
    // The window's class (WM_CLASS) on X11, which the menu entry's
    // StartupWMClass names so that docks tie the window to it; on Wayland the
    // desktop file name below is the window's application id.
    QApplication::setApplicationName(QStringLiteral("vantrel"));
    QApplication::setOrganizationName(QStringLiteral("Tessivar"));
    QApplication::setDesktopFileName(QStringLiteral(LUMIVALE_DESKTOP_ID));
    // The window reads the settings as it is made, once the search is done with them.
    main_window::TfMain fMain(std::move(start).WaitForSearch());
    fMain.ShowPlaced();
    application.exec();
    return 0;
}

}  // namespace app
