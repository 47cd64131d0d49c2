#include "GalleryThumbs.h"

namespace main_window {

platform::ThumbnailFlavour GalleryThumbs::FlavourFor(int side) {
    return side <= platform::LongestSide(platform::ThumbnailFlavour::Normal) ? platform::ThumbnailFlavour::Normal
                                                                            : platform::ThumbnailFlavour::Large;
}

GalleryThumbs::GalleryThumbs(platform::ThumbnailCache cache, Rows rows)
    : shelf_(std::move(cache)), rows_(std::move(rows)) {
    QObject::connect(&shelf_, &platform::ThumbnailShelf::Arrived, &shelf_, [this](const QByteArray& path) {
        if (!path.startsWith(folder_)) return;
        const int row = rows_.row(path.mid(folder_.size()));
        if (row >= 0) rows_.arrived(row);
    });
}

void GalleryThumbs::Want(const std::vector<int>& rows, int side) {
    folder_ = rows_.folder();
    std::vector<QByteArray> paths;
    paths.reserve(rows.size());
    for (int row : rows) paths.push_back(folder_ + rows_.name(row));
    shelf_.Want(paths, FlavourFor(side));
}

platform::GalleryPictures::Picture GalleryThumbs::PictureOf(int row) const {
    const platform::ThumbnailShelf::Held held = shelf_.Find(folder_ + rows_.name(row));
    if (held.failed) return {State::Failed, nullptr};
    if (held.image != nullptr) return {State::Ready, held.image};
    return {};
}

}  // namespace main_window
