#include "SaveTypes.h"

namespace main_window {

SaveType SaveTypeOf(platform::PictureFormat format) {
    switch (format) {
        case platform::PictureFormat::Png:
            return {QStringLiteral("PNG (*.png)|*.png"), QStringLiteral(".png"), QStringLiteral("PNG")};
        case platform::PictureFormat::Jpeg:
            return {QStringLiteral("JPEG (*.jpg *.jpeg)|*.jpg;*.jpeg"), QStringLiteral(".jpg"), QStringLiteral("JPEG")};
        case platform::PictureFormat::Webp:
            return {QStringLiteral("WebP (*.webp)|*.webp"), QStringLiteral(".webp"), QStringLiteral("WebP")};
        case platform::PictureFormat::Bitmap: break;
    }
    return {QStringLiteral("Bitmaps (*.bmp)|*.bmp"), QStringLiteral(".bmp"), QStringLiteral("bitmap")};
}

QString CopyToFilter() {
    // WebP, which the toolkit writes only with its image formats plugin, is
    // not listed; a name ending in .webp still asks for it.
    using platform::PictureFormat;
    return SaveTypeOf(PictureFormat::Bitmap).filter + '|' + SaveTypeOf(PictureFormat::Png).filter + '|' +
           SaveTypeOf(PictureFormat::Jpeg).filter;
}

}  // namespace main_window
