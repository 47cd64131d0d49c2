#pragma once
// The icon theme's icons for the glyphs, looked up on a thread of its own
// while the window is made: the toolkit reads the theme's whole index for the
// first icon, which is the most the window's making costs (milliseconds).
// The toolkit's icon lookup is for one thread at a time: from this lookup's
// start until Icon() first returns, nothing else may look up themed icons.
#include <QIcon>
#include <array>
#include <thread>

#include "Glyphs.h"

namespace resources {

class TThemedGlyphs {
public:
    TThemedGlyphs();
    ~TThemedGlyphs();  // waits for the lookup
    TThemedGlyphs(const TThemedGlyphs&) = delete;
    TThemedGlyphs& operator=(const TThemedGlyphs&) = delete;

    // The theme's icon for glyph, null where the theme has none; waits for the lookup.
    QIcon Icon(TGlyph glyph);

private:
    void LookUp() noexcept;

    static constexpr std::size_t kGlyphs = std::size_t(TGlyph::Exit) + 1;
    std::array<QIcon, kGlyphs> FIcons;
    std::thread FThread;
};

}  // namespace resources
