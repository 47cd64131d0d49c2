#pragma once
// The window's pictures: the glyph of each command button (the desktop
// theme's icon where it has one, else our own), and the program icon.
#include <QIcon>
#include <QString>

namespace resources {

enum class TGlyph { First, Back, Next, Last, View, Edit, Copy, Move, Delete, Exit };

QIcon Glyph(TGlyph glyph);
QIcon ProgramIcon();
// Our own picture of a glyph, as used where the theme has none.
QIcon FallbackGlyph(TGlyph glyph);

}  // namespace resources
