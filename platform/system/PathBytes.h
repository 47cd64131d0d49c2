#pragma once
// Paths are bytes on this system, and nothing says they are UTF-8. A path's
// bytes are a QByteArray wherever Qt is: the folder watch, the file commands,
// the work ahead, the thumbnails and the list's names take and give them so,
// and the code below Qt (the POSIX part, the decoder) takes them as the
// system does, NUL-terminated (constData(), no copy). Text that must carry a
// path (a dialog's folder, the game folder's search) is a QString that holds
// any of them without loss: UTF-8 sequences as their characters, and each
// byte that is not part of one as the lone surrogate U+DC00 + byte (no UTF-8
// text ever holds one). Such paths must reach the system through these
// functions, never through Qt's file classes, which would change the bytes.
// Bytes are decoded only to be shown (PathForDisplay, NameForDisplay).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace platform {

QString PathFromBytes(QByteArrayView bytes);
QByteArray PathToBytes(QStringView path);

// The file:// URL of an absolute path, by its bytes: a name that is not text
// still names its file for a file manager, a browser or a chat.
QUrl FileUrl(const QByteArray& absolutePath);

// For showing a path, and for a name a screen reader hears: bytes that are
// not text as U+FFFD, and control characters (a newline, a tab) as their
// visible symbols, so the path stays on one line and says what it holds.
QString PathForDisplay(QStringView path);
// A file name as a row of the picture list shows it: bytes that are not text
// as U+FFFD, one a byte, as in a shown path; everything else as it is.
QString NameForDisplay(QByteArrayView name);

// The file system, asked with a path's own bytes; links are followed.
bool IsFolder(const QString& path);
bool IsRegularFile(const QString& path);
bool IsSymbolicLink(const QString& path);
// Where a symbolic link points, relative targets taken from the link's folder.
std::optional<QString> LinkTarget(const QString& path);
// Whether name is a file of folder that a file command may act on: a plain
// name (not empty, no "/", not "." or ".."), and a regular file there or a
// symbolic link to one. A folder is never that, whatever it is called.
bool IsFileCommandTarget(const QByteArray& folder, QByteArrayView name);

// The names in folder (not "." and ".."), at most most of them, in the
// folder's own order; empty when it cannot be read.
QStringList FolderEntries(const QString& folder, qsizetype most);

}  // namespace platform
