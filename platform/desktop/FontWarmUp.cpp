#include "FontWarmUp.h"

#include <QImage>
#include <QPainter>
#include <fontconfig/fontconfig.h>
#include <system_error>

namespace platform {
namespace {

// A failure stays in the future, which no one asks: the toolkit meets it then.
template <typename Work>
std::future<void> Beside(Work work) {
    try {
        return std::async(std::launch::async, std::move(work));
    } catch (const std::system_error&) {
        return {};
    }
}

}  // namespace

std::future<void> LoadFontConfiguration() {
    return Beside([] { FcInit(); });
}

std::future<void> OpenFont(const QFont& font) {
    return Beside([font] {
        // Text drawn into an image is the toolkit's own way to use fonts off its thread.
        QImage image(64, 16, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.setFont(font);
        painter.drawText(0, 12, QStringLiteral("Picture"));
    });
}

}  // namespace platform
