#pragma once
// The arithmetic of a region chosen over the picture, apart from any widget:
// which of the picture's own pixels lies under a point of the image control
// (drawn stretched to its size or as it is from its top-left corner), the
// rectangle two such pixels span, where its frame goes on the control, and
// how the keyboard grows or shrinks it. Regions are in the picture's pixels,
// always inside it; an empty one is no region.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace platform {

// The picture's pixel under the control's point, held within the picture
// (a drag goes on outside the control). The picture must not be empty.
QPoint PicturePixel(QPoint at, QSize control, QSize picture, bool stretch);

// The rectangle of pixels with corners a and b, both included.
QRect RegionBetween(QPoint a, QPoint b);

// The frame of region on the control: every control pixel that shows a part
// of the region, so a region of one picture pixel enlarged still has a frame.
QRect FrameOnControl(QRect region, QSize control, QSize picture, bool stretch);

// The region after Shift+arrow: its right edge moves by dx, its bottom by dy,
// never past the picture nor to less than a pixel. No region yet starts from
// the whole picture.
QRect RegionStepped(QRect region, int dx, int dy, QSize picture);

// What the frame and the status line say: "640 × 360".
QString RegionSizeText(QRect region);

}  // namespace platform
