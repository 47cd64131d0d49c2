// GIO's headers come before the toolkit's, whose "signals" would rename a field of GIO's.
#include "Gio.h"

#include "FileManager.h"

#include "../system/PathBytes.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <utility>

namespace platform {
namespace {

constexpr char kService[] = "org.freedesktop.FileManager1";
constexpr char kPath[] = "/org/freedesktop/FileManager1";
constexpr char kInterface[] = "org.freedesktop.FileManager1";
// Long enough for a file manager started by the bus to come up and answer.
constexpr int kAnswerMs = 10000;

// Empty members mean the real desktop. Nothing locks it, so it is to be set and read on one
// thread.
FileManagerCalls gCalls;

// Calls answered with true for any reply that is not an error; no service, a refusal and a timeout
// all give false.
void AskTheBus(const QStringList& uris, QObject* context, std::function<void(bool)> answered) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Without a bus the answer comes at once, before this function returns, so callers must be
        // ready for that.
        answered(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("ShowItems"));
    // The startup id: none, the program has no startup notification of its own.
    call << uris << QString();
    // Being context's child, the watcher goes when context does, and then answered is never
    // called.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [answered = std::move(answered)](QDBusPendingCallWatcher* w) {
                         // Deleted later because the watcher is still emitting the signal that
                         // runs this.
                         w->deleteLater();
                         answered(!w->isError());
                     });
}

bool OpenWithDefault(const QString& folderUri) {
    const GioCalls* gio = Gio();
    if (gio == nullptr) return false;
    GError* error = nullptr;
    // Latin-1 loses nothing here: a fully encoded URI is plain ASCII.
    const gboolean started = gio->app_info_launch_default_for_uri(folderUri.toLatin1().constData(), nullptr, &error);
    if (error != nullptr) g_error_free(error);
    return started != FALSE;
}

}  // namespace

QString FileUri(const QByteArray& absolutePath) { return FileUrl(absolutePath).toString(QUrl::FullyEncoded); }

void ShowInFileManager(const std::vector<QByteArray>& files, const QByteArray& folder, QObject* context,
                       std::function<void(ShownIn)> done) {
    QStringList uris;
    for (const QByteArray& file : files) uris << FileUri(file);
    const QString folderUri = FileUri(folder);
    // Holds its own copies of the URI and done, since the bus may answer long after
    // ShowInFileManager has returned.
    auto fallBack = [folderUri, done = std::move(done)](bool taken) {
        if (taken) {
            done(ShownIn::FileManager);
            return;
        }
        // gCalls is read when the answer arrives, so a replacement for openFolder must stay set
        // until done has run.
        const bool opened = gCalls.openFolder ? gCalls.openFolder(folderUri) : OpenWithDefault(folderUri);
        done(opened ? ShownIn::Folder : ShownIn::Nothing);
    };
    if (gCalls.showItems) {
        gCalls.showItems(uris, std::move(fallBack));
    } else {
        AskTheBus(uris, context, std::move(fallBack));
    }
}

FileManagerCalls SetFileManagerCalls(FileManagerCalls calls) { return std::exchange(gCalls, std::move(calls)); }

}  // namespace platform
