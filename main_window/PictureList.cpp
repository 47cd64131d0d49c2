// The picture list: loading the selected picture, which commands are
// available where, and stepping through the pictures.
#include <QDir>

#include "CommandRules.h"
#include "TfMain.h"
#include "platform/system/PathBytes.h"
#include "platform/picture/PictureLoader.h"

namespace main_window {

QByteArray TfMain::PicturePath(int index) const { return platform::PathToBytes(FPicDir) + cFile->ItemName(index); }

QByteArray TfMain::AbsolutePicDir() const {
    // The program may run in another folder than the picture's: a relative
    // game folder (-p EverQuest) is made absolute for whoever gets the path.
    QByteArray folder = platform::PathToBytes(FPicDir);
    if (!folder.startsWith('/')) folder = platform::PathToBytes(QDir::currentPath()) + '/' + folder;
    return folder;
}

QByteArray TfMain::AbsolutePicturePath(int index) const { return AbsolutePicDir() + cFile->ItemName(index); }

void TfMain::cFileChange() {
    const int i = cFile->ItemIndex();
    // A new picture, or none, is shown as Scale has it.
    FZoom.reset();
    iPic->SetStretch(xScale->isChecked());
    if (i < 0) {
        Panel1->SetCaption(QStringLiteral("No Image Selected"));
        FShownName.clear();
        iPic->hide();
        Label1->SetCaption(QStringLiteral("&Picture:"));
        Label2->SetCaption(QStringLiteral("Preview:"));
    } else {
        // The view is cleared before the load, so a picture that cannot be
        // read leaves the previous one showing under an empty caption.
        Panel1->SetCaption(QString());
        iPic->show();
        const QByteArray name = cFile->ItemName(i);
        FTravel = TravelBetween(FShownName.toStdString(), name.toStdString(), FTravel);
        FShownName.clear();
        platform::PictureAhead::Picture picture = TakeHoldingThumbnails(PicturePath(i));
        iPic->SetPicture(std::move(picture.full), std::move(picture.scaled));
        // A screen reader hears the picture by its file's name, on one line as the list says it.
        iPic->setAccessibleName(platform::PathForDisplay(cFile->Item(i)));
        FShownName = name;
        UpdatePreview();
        pHScroll->SetMax(PictureWidth());
        pVScroll->SetMax(PictureHeight());
    }
    SetCommandStates(CommandsFor(i, cFile->Count(), bView->isEnabled()), CommandGroup::All);
    pHScroll->SetPosition(0);
    pVScroll->SetPosition(0);
    FormResize();
    PrepareNeighbour(i >= 0 && FShownName == cFile->ItemName(i) ? i : -1);
    FollowListInGallery();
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
