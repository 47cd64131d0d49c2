/*
 * Supplies button glyphs, from the desktop theme or drawn here when the theme has none, and the
 * program's icon at several sizes. Glyph chooses between ThemeIcon and FallbackGlyph. The program
 * icon is first painted into QImages, which Qt allows off the GUI thread, so DrawProgramIconImages
 * can work in the background; ProgramIcon then turns the finished images into pixmaps.
 */
#include "Glyphs.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <system_error>

namespace resources {
namespace {

QString ThemeName(GlyphKind g) {
    switch (g) {
        case GlyphKind::First: return QStringLiteral("go-first");
        case GlyphKind::Back: return QStringLiteral("go-previous");
        case GlyphKind::Next: return QStringLiteral("go-next");
        case GlyphKind::Last: return QStringLiteral("go-last");
        case GlyphKind::View: return QStringLiteral("zoom-fit-best");
        case GlyphKind::Edit: return QStringLiteral("document-edit");
        case GlyphKind::Copy: return QStringLiteral("edit-copy");
        case GlyphKind::Move: return QStringLiteral("go-jump");
        case GlyphKind::Delete: return QStringLiteral("edit-delete");
        case GlyphKind::Exit: return QStringLiteral("application-exit");
        case GlyphKind::None: break;
    }
    return {};
}

// Fills with the pen and brush the caller has set. The left arrow mirrors the right one on the
// 16-pixel grid, x becoming 16 - x: 4 and 11 turn into 12 and 5, and the bar at 12 to 13.5 into
// 2.5 to 4.
void Arrow(QPainter& p, bool right, bool bar) {
    QPainterPath a;
    if (right) {
        a.moveTo(4, 3), a.lineTo(11, 8), a.lineTo(4, 13);
    } else {
        a.moveTo(12, 3), a.lineTo(5, 8), a.lineTo(12, 13);
    }
    a.closeSubpath();
    p.drawPath(a);
    if (bar) p.drawRect(right ? QRectF(12, 3, 1.5, 10) : QRectF(2.5, 3, 1.5, 10));
}

QPixmap Draw(GlyphKind g, QColor ink) {
    QPixmap pm(16, 16);
    // A new pixmap's contents are undefined until it is filled.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1.2));
    p.setBrush(ink);
    switch (g) {
        case GlyphKind::First: Arrow(p, false, true); break;
        case GlyphKind::Back: Arrow(p, false, false); break;
        case GlyphKind::Next: Arrow(p, true, false); break;
        case GlyphKind::Last: Arrow(p, true, true); break;
        case GlyphKind::View:
            p.setBrush(Qt::NoBrush);
            // Coordinates ending in .5 run through the middle of a pixel, so the thin line falls
            // mainly on one row or column.
            p.drawRect(QRectF(2.5, 2.5, 11, 11));
            p.drawLine(QPointF(5, 8), QPointF(11, 8)), p.drawLine(QPointF(8, 5), QPointF(8, 11));
            break;
        case GlyphKind::Edit:
            p.drawLine(QPointF(3, 13), QPointF(12, 4));
            p.drawEllipse(QPointF(3, 13), 1.2, 1.2);
            break;
        case GlyphKind::Copy:
            // Without a fill, both overlapping outlines stay visible.
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(2.5, 2.5, 8, 9)), p.drawRect(QRectF(5.5, 5.5, 8, 9));
            break;
        case GlyphKind::Move:
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(2.5, 4.5, 6, 8));
            // Arrow needs the brush back, or its triangle would be hollow.
            p.setBrush(ink);
            Arrow(p, true, false);
            break;
        case GlyphKind::Delete:
            p.setPen(QPen(ink, 2));
            p.drawLine(QPointF(4, 4), QPointF(12, 12)), p.drawLine(QPointF(12, 4), QPointF(4, 12));
            break;
        case GlyphKind::Exit:
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(2.5, 2.5, 7, 11));
            p.setBrush(ink);
            Arrow(p, true, false);
            break;
        case GlyphKind::None: break;
    }
    return pm;
}

}  // namespace

QIcon FallbackGlyph(GlyphKind g, const QPalette& palette) {
    QIcon icon;
    if (g == GlyphKind::None) return icon;
    icon.addPixmap(Draw(g, palette.color(QPalette::Active, QPalette::ButtonText)), QIcon::Normal);
    // Halfway to the button: plainly dimmer than the enabled glyph, still seen.
    const QColor off = palette.color(QPalette::Disabled, QPalette::ButtonText);
    const QColor button = palette.color(QPalette::Disabled, QPalette::Button);
    // The palette's own disabled colour is used when it differs from the enabled one. If they are
    // equal, each channel is averaged with the button's: ink 0 on a button of 240 gives 120.
    icon.addPixmap(Draw(g, off != palette.color(QPalette::Active, QPalette::ButtonText)
                               ? off
                               : QColor((off.red() + button.red()) / 2, (off.green() + button.green()) / 2,
                                        (off.blue() + button.blue()) / 2)),
                   QIcon::Disabled);
    return icon;
}

QIcon ThemeIcon(GlyphKind g) {
    if (g == GlyphKind::None) return {};
    // As QIcon::fromTheme(name, fallback) decides whether the theme has it.
    QIcon themed = QIcon::fromTheme(ThemeName(g));
    // A theme icon can be non-null and still offer no sizes, so both are checked.
    if (themed.isNull() || themed.availableSizes().isEmpty()) return {};
    return themed;
}

// Takes a theme icon already looked up; a null one selects the drawn glyph.
QIcon Glyph(GlyphKind g, const QPalette& palette, const QIcon& themed) {
    if (g == GlyphKind::None) return {};
    // The fallback is drawn only when it is needed.
    return themed.isNull() ? FallbackGlyph(g, palette) : themed;
}

QIcon Glyph(GlyphKind g, const QPalette& palette) { return Glyph(g, palette, ThemeIcon(g)); }

std::vector<QImage> ProgramIconImages() {
    std::vector<QImage> images;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The shapes below are laid out on a 64 by 64 grid. The rectangle 56 wide becomes 14
        // pixels at size 16, where the scale is 0.25, and 224 at size 256.
        p.scale(size / 64.0, size / 64.0);
        p.setBrush(QColor(0x1E, 0x3A, 0x5F));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(4, 8, 56, 48), 6, 6);
        p.setBrush(QColor(0xF2, 0xC1, 0x4E));
        p.drawEllipse(QPointF(44, 22), 6, 6);
        p.setBrush(QColor(0x5F, 0x9E, 0x6E));
        QPainterPath hills;
        hills.moveTo(8, 52), hills.lineTo(24, 28), hills.lineTo(36, 44), hills.lineTo(44, 36), hills.lineTo(56, 52);
        hills.closeSubpath();
        // Later shapes cover earlier ones, so the order of drawing matters.
        p.drawPath(hills);
        // The painter must let go of the image before it is moved into the list.
        p.end();
        images.push_back(std::move(image));
    }
    return images;
}

// Starts drawing at once on another thread. If none can be started, the deferred future draws on
// the thread that first waits for it or gets its result. Dropping the future of a running task
// blocks until the drawing is done.
std::future<std::vector<QImage>> DrawProgramIconImages() {
    try {
        return std::async(std::launch::async, ProgramIconImages);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, ProgramIconImages);
    }
}

// Call this on the GUI thread, where pixmaps belong. The icon holds a pixmap for each image, from
// which Qt picks by the size needed.
QIcon ProgramIcon(const std::vector<QImage>& images) {
    QIcon icon;
    for (const QImage& image : images) icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

// Draws and converts in one go on the calling thread, for a caller with no images prepared.
QIcon ProgramIcon() { return ProgramIcon(ProgramIconImages()); }

}  // namespace resources
