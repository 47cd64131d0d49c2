/*
 * Turns a path into a one-line description in two steps: the file's status and a fixed-size head
 * of its bytes become facts, then a locale formats them; a failure at any step of the reading
 * yields no facts, hence an empty line.
 */
#include "PictureFacts.h"

#include <array>
#include <unistd.h>

#include "../bitmap/BitmapHeader.h"
#include "../system/RegularFile.h"

namespace platform {

std::optional<PictureFacts> ReadPictureFacts(const QByteArray& path) {
    struct stat st {};
    const int fd = OpenRegularFile(path.constData(), &st);
    if (fd < 0) return std::nullopt;
    std::array<std::uint8_t, bitmap::kSizeHead> head{};
    const ssize_t got = ReadFully(fd, head.data(), head.size(), 0);
    ::close(fd);
    // Compared as signed, so a negative result fails here just as a short read does; the
    // descriptor is already closed on each path below.
    if (got != ssize_t(head.size())) return std::nullopt;
    const auto size = bitmap::PeekPictureSize(head);
    if (!size) return std::nullopt;
    // Whole milliseconds, the rest cut off: 5 s and 999,999,999 ns give 5999.
    const qint64 ms = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return PictureFacts{size->width, size->height, qint64(st.st_size), QDateTime::fromMSecsSinceEpoch(ms)};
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
