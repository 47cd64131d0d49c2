/*
 * Turns a choice of copy size into pixels, into the shrunk image, and into text and back. A typed
 * choice is parsed to a CopySize, SizeOfCopy resolves that against a picture's dimensions, and
 * ShrunkForCopy takes the resulting size. The functions share no state, and a choice that can't
 * shrink the picture resolves to its own size.
 */
#include "CopySize.h"

#include <algorithm>
#include <cstdint>

#include "SmoothScale.h"

namespace platform {

QSize SizeOfCopy(QSize picture, CopySize size) {
    // Returned before the clamp below, which would make a 0 by 0 picture 1 by 1.
    if (picture.isEmpty()) return picture;
    const auto atLeastOne = [](std::int64_t side) { return int(std::max<std::int64_t>(1, side)); };
    switch (size.kind) {
        case CopySize::Kind::Full: break;
        case CopySize::Kind::Half:
            // 1081 rows give (1081 + 1) / 2 = 541. The sum is 64-bit, so the largest int side
            // can't overflow.
            return {atLeastOne((std::int64_t(picture.width()) + 1) / 2), atLeastOne((std::int64_t(picture.height()) + 1) / 2)};
        case CopySize::Kind::Width:
            // Widths out of range fall through to the full size. Otherwise 1366 by 768 at 1280
            // wide gives (1966080 + 1366) / 2732 = 720 rows.
            if (size.width <= 0 || size.width >= picture.width()) break;
            // To the nearest pixel, a half up, in whole numbers: no rounding of a double decides it.
            return {size.width, atLeastOne((2 * std::int64_t(picture.height()) * size.width + picture.width()) /
                                           (2 * std::int64_t(picture.width())))};
    }
    return picture;
}

QImage ShrunkForCopy(const QImage& picture, QSize size) {
    if (size == picture.size() || size.isEmpty()) return picture;
    // The decoder's pictures are opaque RGB32, which the exact average takes.
    return SmoothScaled(picture.hasAlphaChannel() ? picture : picture.convertToFormat(QImage::Format_RGB32), size);
}

QString CopySizeText(CopySize size) {
    switch (size.kind) {
        case CopySize::Kind::Full: break;
        case CopySize::Kind::Half: return QStringLiteral("Half size");
        case CopySize::Kind::Width: return QStringLiteral("%1 wide").arg(size.width);
    }
    return QStringLiteral("Full size");
}

std::optional<CopySize> CopySizeFromText(const QString& text) {
    QString t = text.simplified().toLower();
    if (t == u"full" || t == u"full size") return CopySize{};
    if (t == u"half" || t == u"half size") return CopySize{CopySize::Kind::Half, 0};
    // Longest first: were "wide" tried before "pixels wide", "1600 pixels wide" would leave "1600
    // pixels" and fail the digit check.
    for (const QString& unit : {QStringLiteral("pixels wide"), QStringLiteral("wide"), QStringLiteral("px")}) {
        if (t.endsWith(unit)) {
            t.chop(unit.size());
            t = t.trimmed();
            break;
        }
    }
    // Five digits at most keep toInt from overflowing; a sign or a decimal point is refused here
    // too.
    if (t.isEmpty() || t.size() > 5 || !std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    const int width = t.toInt();
    if (width < 1 || width > kMostCopyWidth) return std::nullopt;
    return CopySize{CopySize::Kind::Width, width};
}

QList<CopySize> OfferedCopySizes(CopySize given) {
    QList<CopySize> sizes{CopySize{}, CopySize{CopySize::Kind::Half, 0}, CopySize{CopySize::Kind::Width, 1920},
                          CopySize{CopySize::Kind::Width, 1280}};
    if (!sizes.contains(given)) sizes << given;
    return sizes;
}

}  // namespace platform
