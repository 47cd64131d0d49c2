#pragma once
// What a list entry says of its picture beside its name: "1920 × 1080 ·
// 6.2 MB · " and the file's date. Read for one entry when it is asked for,
// from the file's status and the first bytes of its headers, never more: a
// folder of a million screenshots costs only the entries a user looks at.
#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

namespace platform {

struct PictureFacts {
    int width = 0;
    int height = 0;
    qint64 bytes = 0;
    QDateTime modified;
};

// Empty when the file cannot be opened as a regular file (a FIFO or a device
// is refused before anything waits on it), cannot be read, or does not begin
// as a bitmap that gives its size.
std::optional<PictureFacts> ReadPictureFacts(const QByteArray& path);

// The line in locale's words: its decimal point, its short date (the size in
// pixels is written as screenshots are named, without group separators).
QString FactsLine(const PictureFacts& facts, const QLocale& locale = QLocale());

// The line for the file at path; empty when its facts cannot be read.
QString FactsLineOf(const QByteArray& path);

// The day the file at path was last written, in the locale's short date
// form; empty when it cannot be looked at. Its status alone is read.
QString ShortDateOf(const QByteArray& path, const QLocale& locale = QLocale());

}  // namespace platform
