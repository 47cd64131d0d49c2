#pragma once
// How the save dialog offers the formats a copy can be written in: each
// one's filter entry (the description before the bar, the patterns after it,
// as TSaveDialog takes them), the extension a name typed without one takes,
// and the name the status line gives the format. A copy's name, the dialog's list and the format a name asks for
// (platform::FormatForName) all say the same extensions.
#include <QString>

#include "platform/picture/PictureWriter.h"

namespace main_window {

struct SaveType {
    QString filter;     // "PNG (*.png)|*.png"
    QString extension;  // ".png", with its dot
    QString name;       // "PNG", as in " Copied 3 screenshots as PNG."
};
SaveType SaveTypeOf(platform::PictureFormat format);

// Copy to's filter for one file: the bitmaps' first, the dialog's own, then
// the formats its name may ask for.
QString CopyToFilter();

}  // namespace main_window
