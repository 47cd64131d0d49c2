// The work ahead: the picture shown taken from it, and its neighbour in the
// direction of travel made ready while the user looks.
#include "TfMain.h"

namespace main_window {

platform::PictureAhead::Picture TfMain::TakeHoldingThumbnails(const QByteArray& path) {
    // The window's own picture first: no thumbnail starts while it loads.
    struct Held {
        GalleryThumbs* thumbs;
        explicit Held(GalleryThumbs* t) : thumbs(t) { if (thumbs) thumbs->Shelf().Hold(); }
        ~Held() { if (thumbs) thumbs->Shelf().Release(); }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
    } held(FThumbs.get());
    // A neighbour prepared as its scaled view is decoded into the shown
    // picture's memory, let go once the file's headers have been read.
    return FAhead->Take(path, [this] { iPic->SetPicture({}); });
}

void TfMain::PrepareNeighbour(int shown) {
    const int count = cFile->Count();
    if (shown < 0 || count < 2) {
        LetAheadGo();
        return;
    }
    int next = shown + FTravel;
    if (next < 0 || next >= count) next = shown - FTravel;
    FAhead->Prepare(PicturePath(next), iPic->Picture().size(), iPic->ScaledSize());
}

void TfMain::LetAheadGo() {
    if (!FFirstActivate) FAhead->Drop();
}

}  // namespace main_window
