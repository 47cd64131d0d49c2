#pragma once
// Paths are bytes on this system, and nothing says they are UTF-8. A QString
// carries any of them without loss: UTF-8 sequences as their characters, and
// each byte that is not part of one as the lone surrogate U+DC00 + byte (no
// UTF-8 text ever holds one). Such paths must reach the system through these
// functions, never through Qt's file classes, which would change the bytes.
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
// The names in folder (not "." and ".."), at most most of them, in the
// folder's own order; empty when it cannot be read.
QStringList FolderEntries(const QString& folder, qsizetype most);

}  // namespace platform
