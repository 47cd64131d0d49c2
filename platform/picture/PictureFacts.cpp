/*
 * Gathers a bitmap's dimensions, byte count and modification time, and words them as one line of
 * text. ReadPictureFacts takes the size and time from the status filled in at opening and the
 * dimensions from the file's head; FactsLineOf passes the result to FactsLine, or gives an empty
 * string. ShortDateOf goes by the file's stamp alone, so it also dates files that aren't bitmaps.
 */
#include "PictureFacts.h"

#include <array>
#include <sys/stat.h>
#include <unistd.h>

#include "../bitmap/BitmapHeader.h"
#include "../system/RegularFile.h"

namespace platform {

namespace {

QDateTime Modified(const FileStamp& stamp) {
    // Whole seconds and the nanoseconds left over are turned to milliseconds apart: 1,500,000,000
    // ns with 1 whole second gives 1000 + 500.
    return QDateTime::fromMSecsSinceEpoch(qint64(stamp.ModifiedSeconds()) * 1000 +
                                          (stamp.modifiedNs - stamp.ModifiedSeconds() * 1000000000LL) / 1000000);
}

}  // namespace

std::optional<PictureFacts> ReadPictureFacts(const QByteArray& path) {
    FileStatus status;
    const int fd = OpenRegularFile(path.constData(), &status);
    if (fd < 0) return std::nullopt;
    std::array<std::uint8_t, bitmap::kSizeHead> head{};
    const ssize_t got = ReadFully(fd, head.data(), head.size(), 0);
    ::close(fd);
    // A file shorter than the head is refused like a failed read; the descriptor is already closed
    // on either way out.
    if (got != ssize_t(head.size())) return std::nullopt;
    const auto size = bitmap::PeekPictureSize(head);
    if (!size) return std::nullopt;
    return PictureFacts{size->width, size->height, qint64(status.stamp.size), Modified(status.stamp)};
}

QString FactsLine(const PictureFacts& facts, const QLocale& locale) {
    // Decimal units, as file managers show a file's size: 6,220,854 bytes is 6.2 MB.
    return QString::number(facts.width) + QStringLiteral(" \u00D7 ") + QString::number(facts.height) +
           QStringLiteral(" \u00B7 ") + locale.formattedDataSize(facts.bytes, 1, QLocale::DataSizeSIFormat) +
           QStringLiteral(" \u00B7 ") + locale.toString(facts.modified, QLocale::ShortFormat);
}

QString FactsLineOf(const QByteArray& path) {
    const auto facts = ReadPictureFacts(path);
    return facts ? FactsLine(*facts) : QString();
}

}  // namespace platform

namespace platform {

QString ShortDateOf(const QByteArray& path, const QLocale& locale) {
    // The status only: nothing is opened, so nothing can wait on a FIFO.
    const FileStamp stamp = StampOf(path.constData());
    // Without this a missing file would be given a date made from an empty stamp.
    if (!stamp.Exists()) return {};
    return locale.toString(Modified(stamp).date(), QLocale::ShortFormat);
}

}  // namespace platform
