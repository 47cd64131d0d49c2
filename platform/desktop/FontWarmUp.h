#pragma once
// The fonts, made ready on threads of their own while the program starts:
// reading the font configuration, filling the toolkit's font database and
// finding a font's files are most of what the window's first text costs.
// Each returns a future that waits for its work when it goes; with no
// thread to be had it does nothing, and the toolkit does the work when it
// first needs it, as it would anyway.
#include <QFont>
#include <future>

namespace platform {

// Loads the font configuration; the toolkit takes it already loaded.
std::future<void> LoadFontConfiguration();

// Once the toolkit runs, and while the window is made: draws a word in font,
// which fills the toolkit's font database and finds the font's files. Its
// future must go before the toolkit does.
std::future<void> OpenFont(const QFont& font);

}  // namespace platform
