#pragma once
// The fonts, made ready on threads of their own while the program starts:
// reading the font configuration, filling the toolkit's font database and
// finding a font's files are most of what the window's first text costs.
#include <QFont>
#include <thread>

namespace platform {

// Loads the font configuration while the toolkit starts; the toolkit takes
// the configuration already loaded.
class TFontWarmUp {
public:
    TFontWarmUp();
    ~TFontWarmUp();  // waits for the load
    TFontWarmUp(const TFontWarmUp&) = delete;
    TFontWarmUp& operator=(const TFontWarmUp&) = delete;

private:
    std::thread FThread;
};

// Once the toolkit runs, and while the window is made: draws a word in font,
// which fills the toolkit's font database and finds the font's files. Must
// end before the toolkit does.
class TFontOpening {
public:
    explicit TFontOpening(const QFont& font);
    ~TFontOpening();  // waits for it
    TFontOpening(const TFontOpening&) = delete;
    TFontOpening& operator=(const TFontOpening&) = delete;

private:
    std::thread FThread;
};

}  // namespace platform
