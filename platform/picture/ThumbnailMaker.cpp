/*
 * Decodes the whole picture first and sizes the thumbnail from the result, leaving the full
 * picture in work, where the worker then reads its size.
 */
#include "ThumbnailMaker.h"

#include <algorithm>
#include <cmath>

#include "PictureLoader.h"
#include "SmoothScale.h"

namespace platform {

QSize ThumbnailSize(QSize picture, int longest) {
    if (picture.isEmpty() || longest <= 0) return {};
    const int side = std::max(picture.width(), picture.height());
    if (side <= longest) return picture;
    const auto shrunk = [&](int length) {
        // A 10000 by 10 picture at 128 gets a height of 0.128, rounded to 0 and raised to 1.
        return std::max(1, int(std::lround(double(length) * longest / side)));
    };
    return {shrunk(picture.width()), shrunk(picture.height())};
}

QImage MakeThumbnail(const QByteArray& path, int longest, QImage& work) {
    LoadPictureInto(path, work);
    const QSize size = ThumbnailSize(work.size(), longest);
    // An empty picture gives a null image, which the worker answers without recording a failure.
    if (size.isEmpty()) return {};
    // A small picture is its own thumbnail, copied out of the memory reused.
    if (size == work.size()) return work.copy();
    return SmoothScaled(work, size);
}

}  // namespace platform
