#include "ThemedGlyphs.h"

namespace resources {

TThemedGlyphs::TThemedGlyphs() {
    // The loader learns the theme's name from the desktop here, on the
    // window's thread, so that the lookup's thread only reads files.
    (void)QIcon::themeName();
    try {
        FThread = std::thread([this] { LookUp(); });
    } catch (...) {
        LookUp();  // no thread to spare: here and now, as it was done before
    }
}

TThemedGlyphs::~TThemedGlyphs() {
    if (FThread.joinable()) FThread.join();
}

void TThemedGlyphs::LookUp() noexcept {
    for (std::size_t i = 1; i < kGlyphs; ++i) {
        try {
            FIcons[i] = ThemeIcon(TGlyph(i));
        } catch (...) {
            FIcons[i] = QIcon();  // its own glyph then, as where the theme has none
        }
    }
}

QIcon TThemedGlyphs::Icon(TGlyph glyph) {
    if (FThread.joinable()) FThread.join();
    return FIcons[std::size_t(glyph)];
}

}  // namespace resources
