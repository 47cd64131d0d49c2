#pragma once
// The desktop's file manager asked to show files, as file managers and
// browsers ask one another: org.freedesktop.FileManager1's ShowItems on the
// session bus (which starts one that is installed but not running). Where no
// file manager answers there, the files' folder is opened with the desktop's
// default handler for folders, through GIO.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace platform {

// The file URI of an absolute path, made from its bytes: every byte but the
// unreserved letters, digits, "-._~" and the separators percent-encoded, so a
// name that is no text in any encoding reaches the other program exactly.
QString FileUri(const QByteArray& absolutePath);

enum class ShownIn {
    FileManager,  // the bus's file manager took the files
    Folder,       // none did; their folder was opened by the desktop's handler
    Nothing,      // neither
};

// Shows files (absolute paths, all in folder) and answers done, on context's
// thread once the bus has answered; never waits for the file manager.
void ShowInFileManager(const std::vector<QByteArray>& files, const QByteArray& folder, QObject* context,
                       std::function<void(ShownIn)> done);

// The desktop's two answers, for tests: ShowItems with the URIs, answering
// whether a file manager took them; the default handler started on a
// folder's URI. Empty members are the desktop's own.
struct FileManagerCalls {
    std::function<void(const QStringList& uris, std::function<void(bool)> answered)> showItems;
    std::function<bool(const QString& folderUri)> openFolder;
};
// Returns the calls before.
FileManagerCalls SetFileManagerCalls(FileManagerCalls calls);

}  // namespace platform
