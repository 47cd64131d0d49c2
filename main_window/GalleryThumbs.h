#pragma once
// The gallery's thumbnails as the window holds them: the view asks by row,
// the shelf holds them by path, and this turns one into the other through
// the picture list, whose rows move as the folder changes. It is the
// shelf's sweep too: the list's pictures in its order from just past what
// shows, round to there, each once, whatever arrives or leaves meanwhile.
// And the day each file was written, drawn under its thumbnail: looked at
// once and kept, so that a paint looks at no file.
#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/picture/ThumbnailShelf.h"
#include "platform/widgets/GalleryPictures.h"

namespace main_window {

class GalleryThumbs : public platform::GalleryPictures {
public:
    struct Rows {
        std::function<QByteArray()> folder;          // absolute, ending in '/'
        std::function<int()> count;                  // the entries listed
        std::function<QByteArray(int row)> name;     // the entry's name, as the list holds it
        std::function<int(const QByteArray& name)> row;  // -1 for a name no longer listed
        std::function<void(int row)> arrived;        // the row's picture came in
    };
    GalleryThumbs(platform::ThumbnailCache cache, Rows rows);

    void Want(const std::vector<int>& rows, int side) override;
    // The folder's files of these names changed (or, whole, any may have):
    // a thumbnail held of one as it was is made anew, and the sweep makes
    // its shared one again.
    void Changed(const std::vector<QByteArray>& names, bool whole);
    Picture PictureOf(int row) const override;
    // The day the row's file was written, looked at again only once the
    // folder says the file changed (empty: none to be had).
    QString DateOf(int row);

    // The shelf, held while the window loads its own picture; for tests its counts.
    platform::ThumbnailShelf& Shelf() { return shelf_; }
    // The standard's flavour for thumbnails drawn side device pixels long.
    static platform::ThumbnailFlavour FlavourFor(int side);

private:
    std::optional<QByteArray> NextToSweep();

    platform::ThumbnailShelf shelf_;
    Rows rows_;
    QByteArray folder_;  // as of the last Want: the names' folder
    platform::ThumbnailFlavour flavour_ = platform::ThumbnailFlavour::Normal;
    // The sweep's round: where it goes on (-1: not begun), the names it gave
    // the shelf (bounded by the list), and whether none was left at the last look.
    int sweepAt_ = -1;
    QSet<QByteArray> swept_;
    bool sweptAll_ = false;
    // The days looked at, by path: every name's changes come through Changed.
    QHash<QByteArray, QString> dates_;
};

}  // namespace main_window
