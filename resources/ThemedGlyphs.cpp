#include "ThemedGlyphs.h"

#include <system_error>

namespace resources {
namespace {

ThemedIcons LookUp() {
    ThemedIcons icons;
    for (std::size_t i = 1; i < icons.size(); ++i) {
        try {
            icons[i] = ThemeIcon(GlyphKind(i));
        } catch (...) {
            icons[i] = QIcon();  // its own glyph then, as where the theme has none
        }
    }
    return icons;
}

}  // namespace

std::future<ThemedIcons> LookUpThemedGlyphs() {
    // The loader learns the theme's name from the desktop here, on the
    // window's thread, so that the lookup's thread only reads files.
    (void)QIcon::themeName();
    try {
        return std::async(std::launch::async, LookUp);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, LookUp);
    }
}

}  // namespace resources
