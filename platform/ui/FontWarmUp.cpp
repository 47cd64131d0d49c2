#include "FontWarmUp.h"

#include <QImage>
#include <QPainter>
#include <fontconfig/fontconfig.h>

namespace platform {

TFontWarmUp::TFontWarmUp() {
    try {
        FThread = std::thread([] { FcInit(); });
    } catch (...) {
        // No thread to spare: the toolkit loads it when it first needs it, as it would anyway.
    }
}

TFontWarmUp::~TFontWarmUp() {
    if (FThread.joinable()) FThread.join();
}

TFontOpening::TFontOpening(const QFont& font) {
    try {
        FThread = std::thread([font] {
            try {
                // Text drawn into an image is the toolkit's own way to use fonts off its thread.
                QImage image(64, 16, QImage::Format_ARGB32_Premultiplied);
                QPainter painter(&image);
                painter.setFont(font);
                painter.drawText(0, 12, QStringLiteral("Picture"));
            } catch (...) {
                // The window's first text does it then, as it would anyway.
            }
        });
    } catch (...) {
        // No thread to spare: the same.
    }
}

TFontOpening::~TFontOpening() {
    if (FThread.joinable()) FThread.join();
}

}  // namespace platform
