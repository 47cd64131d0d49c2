#pragma once
// What the gallery asks of whoever holds its thumbnails: the view knows
// rows and places, not files, caches or threads.
#include <QImage>
#include <vector>

namespace platform {

class GalleryPictures {
public:
    virtual ~GalleryPictures() = default;
    // The rows wanted now, the most urgent first (those on screen in their
    // order there, then those just past its edges), each drawn with its
    // longest side at most side device pixels. A row asked for before and
    // not now may be let go; none at all: the view is hidden.
    virtual void Want(const std::vector<int>& rows, int side) = 0;
    enum class State { Coming, Ready, Failed };
    struct Picture {
        State state = State::Coming;
        const QImage* image = nullptr;  // Ready only; valid until the next event
    };
    virtual Picture PictureOf(int row) const = 0;
};

}  // namespace platform
