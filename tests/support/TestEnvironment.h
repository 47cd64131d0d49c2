#pragma once
// What every test needs around it: its own settings and runtime folders, and
// a way to prove that refused permissions refuse, also when tests run as root.
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <string>

#include "QtPrinters.h"

namespace testsupport {

// Points XDG_CONFIG_HOME, XDG_RUNTIME_DIR and HOME at fresh folders for the
// life of the object (and WINEPREFIX nowhere), so no test sees another's
// settings, nor the machine's Wine prefixes and Steam libraries.
class ScopedUserFolders {
public:
    ScopedUserFolders();
    ~ScopedUserFolders();
    QString Config() const { return config_.path(); }
    QString Runtime() const { return runtime_.path(); }
    QString Root() const { return root_.path(); }  // a scratch folder for the test's own files
    QString Home() const { return home_.path(); }

private:
    QTemporaryDir root_, config_, runtime_, home_;
    QByteArray oldConfig_, oldRuntime_, oldHome_, oldPrefix_, oldCache_;
};

// Runs body in a child process without root's privileges (as "nobody" when
// the tests run as root) and returns its exit code. Fails loudly (code 99)
// when privileges could not be dropped, so no permission test passes vacuously.
int RunUnprivileged(const std::function<int()>& body);

// Runs body in a forked child and returns its exit code (100 + the signal when
// it was killed): for code whose libraries read their settings once per process.
int RunInChild(const std::function<int()>& body);

// Makes a folder and everything in it reachable and writable by anyone, so
// an unprivileged child can work there.
void OpenToEveryone(const QString& folder);

// A copy of program in folder (which must be reachable), executable by anyone:
// the checkout may lie where an unprivileged user cannot enter (/root, a
// mktemp -d folder), and the build with it. Throws when it cannot be made.
QString CopyForEveryone(const QString& program, const QString& folder);

std::string ReadText(const QString& path);

// Removes folder and all in it by the names' bytes: Qt cannot remove a name
// it cannot decode (a Latin-1 screenshot in the Trash, say).
void RemoveTree(const QString& folder);

// Qt's name for a key, for a test's trace.
std::string KeyName(int key);

}  // namespace testsupport
