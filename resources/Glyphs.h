#pragma once
// The window's pictures: the glyph of each command button (the desktop
// theme's icon where it has one, else our own), and the program icon.
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QString>
#include <future>
#include <vector>

namespace resources {

// None: a control that carries no glyph.
enum class GlyphKind { None, First, Back, Next, Last, View, Edit, Copy, Move, Delete, Exit };

// Drawn in the palette's button text colour where the theme has no icon, so
// a glyph stays visible on a dark palette as on a light one. None is no icon.
QIcon Glyph(GlyphKind glyph, const QPalette& palette);
// The same with the theme's icon already looked up (null: the theme has none).
QIcon Glyph(GlyphKind glyph, const QPalette& palette, const QIcon& themed);
// The theme's icon for a glyph, null where the theme has none.
QIcon ThemeIcon(GlyphKind glyph);
QIcon ProgramIcon();
// The program icon's pictures, drawn on any thread; the same drawn on a
// thread of its own (or at the future's get, with none to be had); and the
// icon made of them.
std::vector<QImage> ProgramIconImages();
std::future<std::vector<QImage>> DrawProgramIconImages();
QIcon ProgramIcon(const std::vector<QImage>& images);
// Our own picture of a glyph, as used where the theme has none.
QIcon FallbackGlyph(GlyphKind glyph, const QPalette& palette);

}  // namespace resources
