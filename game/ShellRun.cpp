#include "ShellRun.h"

#include <QProcess>

namespace game {

int ShellRun(QWidget*, const QString& verb, const QString& file, const QString& parameters, const QString& folder,
             int) {
    // The desktop has one opener for every verb; "edit" and "open" meet there.
    Q_UNUSED(verb);
    QStringList arguments{file};
    if (!parameters.isEmpty()) arguments << parameters;
    const bool started = QProcess::startDetached(QStringLiteral("xdg-open"), arguments, folder);
    constexpr int kStarted = 42, kNotFound = 2;
    return started ? kStarted : kNotFound;
}

}  // namespace game
