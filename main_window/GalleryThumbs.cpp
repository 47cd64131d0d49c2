#include "GalleryThumbs.h"

#include <algorithm>

#include "platform/picture/PictureFacts.h"

namespace main_window {
namespace {

// A screenful is a few dozen; past this many the days are looked at anew,
// however far the user scrolls through a folder of thousands.
constexpr qsizetype kMostDates = 4096;

}  // namespace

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
    shelf_.SetSweep([this] { return NextToSweep(); });
}

void GalleryThumbs::Want(const std::vector<int>& rows, int side) {
    const QByteArray folder = rows_.folder();
    const platform::ThumbnailFlavour flavour = FlavourFor(side);
    if (folder != folder_ || flavour != flavour_) {
        sweepAt_ = -1;
        swept_.clear();
    }
    if (folder != folder_) dates_.clear();
    folder_ = folder;
    flavour_ = flavour;
    // Asked whenever the list or the screen changes: a name that arrived
    // since the round ended is still to sweep.
    sweptAll_ = false;
    // The round begins just past what shows; shown again, it goes on where it was.
    if (sweepAt_ < 0 && !rows.empty()) sweepAt_ = *std::max_element(rows.begin(), rows.end()) + 1;
    std::vector<QByteArray> paths;
    paths.reserve(rows.size());
    for (int row : rows) paths.push_back(folder_ + rows_.name(row));
    shelf_.Want(paths, FlavourFor(side));
}

void GalleryThumbs::Changed(const std::vector<QByteArray>& names, bool whole) {
    if (whole) {
        dates_.clear();
        shelf_.RecheckAll();
        return;
    }
    std::vector<QByteArray> paths;
    paths.reserve(names.size());
    const QByteArray folder = rows_.folder();
    for (const QByteArray& bytes : names) {
        paths.push_back(folder_ + bytes);
        dates_.remove(folder + bytes);
        if (swept_.remove(bytes)) sweptAll_ = false;
    }
    shelf_.Recheck(paths);
}

QString GalleryThumbs::DateOf(int row) {
    const QByteArray path = rows_.folder() + rows_.name(row);
    if (const auto known = dates_.constFind(path); known != dates_.cend()) return *known;
    if (dates_.size() >= kMostDates) dates_.clear();
    const QString date = platform::ShortDateOf(path);
    dates_.insert(path, date);
    return date;
}

std::optional<QByteArray> GalleryThumbs::NextToSweep() {
    const int count = rows_.count();
    if (sweptAll_ || sweepAt_ < 0 || count <= 0) return std::nullopt;
    // Each name once, looked for from where the round is: the list as it is
    // now, so one that left is never asked.
    for (int i = 0; i < count; ++i) {
        const int row = (sweepAt_ + i) % count;
        const QByteArray name = rows_.name(row);
        if (swept_.contains(name)) continue;
        swept_.insert(name);
        sweepAt_ = row + 1;
        return folder_ + name;
    }
    sweptAll_ = true;
    return std::nullopt;
}

platform::GalleryPictures::Picture GalleryThumbs::PictureOf(int row) const {
    const platform::ThumbnailShelf::Held held = shelf_.Find(folder_ + rows_.name(row));
    if (held.failed) return {State::Failed, nullptr};
    if (held.image != nullptr) return {State::Ready, held.image};
    return {};
}

}  // namespace main_window
