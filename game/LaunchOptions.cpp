/*
 * Joins the arguments into one line and splits it into a mode and a path. ParseCommandLine puts
 * both into the globals GetGameFolder reads, so it must run before that search.
 */
#include "LaunchOptions.h"

#include "platform/system/PathBytes.h"

namespace game {

std::int32_t LaunchMode = lmDefault;
QString LaunchPath;

QString TrimControls(const QString& text) {
    qsizetype from = 0, to = text.size();
    while (from < to && text[from].unicode() <= 32) ++from;
    while (to > from && text[to - 1].unicode() <= 32) --to;
    return text.mid(from, to - from);
}

LaunchOptions ParseLaunchOptions(const QStringList& arguments) {
    LaunchOptions result;
    QString joined;
    // Joining with spaces makes an unquoted folder such as /my games whole again.
    for (const QString& argument : arguments) joined += u' ' + argument;
    joined = TrimControls(joined);
    result.path = joined;
    if (joined.isEmpty()) return result;

    result.mode = lmUnknown;
    if (joined[0] != u'-' && joined[0] != u'/') return result;
    // Two characters tell the switches apart: "-p /eq" gives "p " and "-t" gives "t", while
    // "-path" gives "pa" and stays lmUnknown with the whole line as its path.
    QString switchText = joined.mid(1, 2);
    for (QChar& c : switchText)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + ('a' - 'A'));
    if (switchText == u"?") {
        result.mode = lmHelp;
    } else if (switchText == u"t") {
        result.mode = lmTest;
    } else if (switchText == u"p ") {
        result.mode = lmPath;
    } else {
        return result;
    }
    // For "-p /eq" the text from index 3 is "/eq"; for "-t" nothing is left and the path is empty.
    result.path = TrimControls(joined.mid(3, 255));
    return result;
}

void ParseCommandLine(int argc, char** argv) {
    QStringList arguments;
    // A folder on the command line is bytes; the text keeps them, whatever they are.
    for (int i = 1; i < argc; ++i) arguments << platform::PathFromBytes(argv[i]);
    const LaunchOptions options = ParseLaunchOptions(arguments);
    LaunchMode = options.mode;
    LaunchPath = options.path;
}

}  // namespace game
