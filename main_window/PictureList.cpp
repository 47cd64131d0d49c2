// The picture list: loading the selected picture, which commands are
// available where, and stepping through the pictures.
#include <QDir>

#include "CommandRules.h"
#include "GalleryController.h"
#include "PictureDocument.h"
#include "TfMain.h"
#include "ZoomController.h"
#include "platform/system/PathBytes.h"
#include "platform/picture/PictureLoader.h"

namespace main_window {

QByteArray TfMain::PicturePath(int index) const { return FPicDir + cFile->ItemName(index); }

QByteArray TfMain::AbsolutePicDir() const {
    // The program may run in another folder than the picture's: a relative
    // game folder (-p EverQuest) is made absolute for whoever gets the path.
    QByteArray folder = FPicDir;
    if (!folder.startsWith('/')) folder = platform::PathToBytes(QDir::currentPath()) + '/' + folder;
    return folder;
}

QByteArray TfMain::AbsolutePicturePath(int index) const { return AbsolutePicDir() + cFile->ItemName(index); }

void TfMain::cFileChange() {
    const int i = cFile->ItemIndex();
    // A new picture, or none, is shown as Scale has it.
    zoom_->Forget();
    iPic->SetStretch(xScale->isChecked());
    if (i < 0) {
        Panel1->SetCaption(QStringLiteral("No Image Selected"));
        document_->ShowsNothing();
        iPic->hide();
        Label1->SetCaption(QStringLiteral("&Picture:"));
        Label2->SetCaption(QStringLiteral("Preview:"));
    } else {
        // The view is cleared before the load, so a picture that cannot be
        // read leaves the previous one showing under an empty caption.
        Panel1->SetCaption(QString());
        iPic->show();
        const QByteArray name = cFile->ItemName(i);
        document_->Showing(name);
        const QByteArray path = PicturePath(i);
        platform::PictureAhead::Picture picture = TakeHoldingThumbnails(path);
        if (picture.full.isNull() && !picture.scaled.isNull()) {
            // Shown as its view alone: its file is read again for whatever
            // wants the whole picture (Scale off, a zoom, full screen, Copy).
            iPic->SetPictureView(picture.size, std::move(picture.scaled), [path] { return platform::LoadPicture(path); });
        } else {
            iPic->SetPicture(std::move(picture.full), std::move(picture.scaled));
        }
        // A screen reader hears the picture by its file's name, on one line as the list says it.
        iPic->setAccessibleName(platform::PathForDisplay(cFile->Item(i)));
        document_->Shown(name);
        UpdatePreview();
        pHScroll->SetMax(PictureWidth());
        pVScroll->SetMax(PictureHeight());
    }
    UpdateCommands(CommandGroup::All);
    pHScroll->SetPosition(0);
    pVScroll->SetPosition(0);
    FormResize();
    PrepareNeighbour(i >= 0 && document_->ShownName() == cFile->ItemName(i) ? i : -1);
    gallery_->FollowList();
}

platform::PictureAhead::Picture TfMain::TakeHoldingThumbnails(const QByteArray& path) {
    // The window's own picture first: no thumbnail starts while it loads.
    const GalleryController::ThumbnailsHeld held(*gallery_);
    // A picture of the shown one's size lands in the view as it is laid out
    // now, so it may come as its view alone; another size is laid out anew.
    // Full screen shows the whole picture: no view alone there.
    if (FullScreenShown()) return document_->Take(path);
    const QSize shown = iPic->PictureSize(), view = iPic->ScaledSize();
    return document_->Take(path, [shown, view](QSize size) { return size == shown ? view : QSize(); });
}

void TfMain::PrepareNeighbour(int shown) {
    const int next = document_->NeighbourOf(shown, cFile->Count());
    if (next < 0) {
        LetAheadGo();
        return;
    }
    document_->Ahead().Prepare(PicturePath(next), iPic->PictureSize(), FullScreenShown() ? QSize() : iPic->ScaledSize());
}

void TfMain::LetAheadGo() {
    if (!FFirstActivate) document_->Ahead().Drop();
}

void TfMain::StepTo(Step step) {
    const auto target = StepTarget(step, cFile->ItemIndex(), cFile->Count());
    if (!target) return;
    cFile->SetItemIndex(*target);
    cFileChange();
}

void TfMain::bFirstClick() { StepTo(Step::First); }
void TfMain::bBackClick() { StepTo(Step::Back); }
void TfMain::bNextClick() { StepTo(Step::Next); }
void TfMain::bLastClick() { StepTo(Step::Last); }

}  // namespace main_window
