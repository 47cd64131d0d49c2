#pragma once
// How large a copy is written: the picture as it is, half of it, or a width
// the player gives, the height in proportion. A screenshot of 4K is 24 MB;
// what goes to a chat or a forum is a smaller copy.
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <optional>

namespace platform {

struct CopySize {
    enum class Kind { Full, Half, Width };
    Kind kind = Kind::Full;
    int width = 0;  // with Width: the copy's width in pixels, 1 to kMostCopyWidth
    friend bool operator==(const CopySize&, const CopySize&) = default;
};

// Wider than any picture this program decodes is never a shrink.
inline constexpr int kMostCopyWidth = 65535;

// The size a copy of a picture of size picture takes: half rounds up (an
// odd side keeps its middle pixel's share), a width's height is in
// proportion, to the nearest pixel; no side is ever 0, and a width at or
// above the picture's is the picture itself: a copy is never enlarged.
QSize SizeOfCopy(QSize picture, CopySize size);

// The picture shrunk to size by the area average the view and the
// thumbnails use; the picture itself when size is its own. Safe on any thread.
QImage ShrunkForCopy(const QImage& picture, QSize size);

// As the choice shows it: "Full size", "Half size", "1280 wide".
QString CopySizeText(CopySize size);
// What the player chose or typed: those texts, letter case and blanks aside,
// "full" or "half" alone, or a width ("1600", "1600 wide", "1600 px");
// nothing for anything else or a width out of bounds.
std::optional<CopySize> CopySizeFromText(const QString& text);
// The sizes offered, in order: full, half, 1920 and 1280 wide, and the one
// given when it is none of them.
QList<CopySize> OfferedCopySizes(CopySize given);

}  // namespace platform
