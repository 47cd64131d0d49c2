#pragma once
// The icon theme's icons for the glyphs, looked up on a thread of its own
// while the window is made: the toolkit reads the theme's whole index for the
// first icon, which is the most the window's making costs (milliseconds).
// The toolkit's icon lookup is for one thread at a time: from the lookup's
// start until its future is given, nothing else may look up themed icons.
#include <QIcon>
#include <array>
#include <future>

#include "Glyphs.h"

namespace resources {

// Each glyph's icon from the theme, null where the theme has none.
using ThemedIcons = std::array<QIcon, std::size_t(GlyphKind::Exit) + 1>;

// With no thread to be had, the lookup waits for the future's get.
std::future<ThemedIcons> LookUpThemedGlyphs();

}  // namespace resources
