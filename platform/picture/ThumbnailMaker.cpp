#include "ThumbnailMaker.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "PictureLoader.h"
#include "SmoothScale.h"
#include "../bitmap/BitmapDecoder.h"
#include "../bitmap/BitmapErrors.h"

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

QImage MakeThumbnail(const QByteArray& path, int longest, QImage& work, QSize& pictureSize) {
    pictureSize = {};
    {
        // A screenshot's rows go straight from the file into the shrink's
        // sums: the whole picture, eight megabytes at 1080p, is never written
        // out and read back, which on several threads at once is what the
        // memory's bandwidth went on.
        const bitmap::BitmapRows rows(path.toStdString());
        const QSize picture(rows.PictureSize().width, rows.PictureSize().height);
        const QSize size = ThumbnailSize(picture, longest);
        if (rows.Ranged() && AreaAverageTakes(picture, size)) {
            QImage thumbnail;
            try {
                thumbnail = AreaAverageOfRows(picture, size, rows.PixelBytes(),
                                              [&rows](int first, int last, const bitmap::BitmapRows::Row& row) {
                                                  rows.Read(first, last, row);
                                              });
            } catch (const std::bad_alloc&) {
                throw bitmap::EOutOfResources();
            }
            if (!thumbnail.isNull()) pictureSize = picture;
            return thumbnail;
        }
    }
    // Anything else (RLE, a small picture, a shallow shrink) is decoded whole.
    LoadPictureInto(path, work);
    pictureSize = work.size();
    const QSize size = ThumbnailSize(work.size(), longest);
    if (size.isEmpty()) return {};
    // A small picture is its own thumbnail, copied out of the memory reused.
    if (size == work.size()) return work.copy();
    return SmoothScaled(work, size);
}

QImage MakeThumbnail(const QByteArray& path, int longest, QImage& work) {
    QSize pictureSize;
    return MakeThumbnail(path, longest, work, pictureSize);
}

}  // namespace platform
