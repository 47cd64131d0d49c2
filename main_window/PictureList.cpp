// The picture list: loading the selected picture, which commands are
// available where, and stepping through the pictures.
#include <QDir>

#include "CommandRules.h"
#include "TfMain.h"
#include "platform/system/PathBytes.h"
#include "platform/picture/PictureLoader.h"

namespace main_window {

QByteArray TfMain::PicturePath(int index) const { return platform::PathToBytes(FPicDir) + cFile->ItemName(index); }

QByteArray TfMain::AbsolutePicturePath(int index) const {
    // The program may run in another folder than the picture's: a relative
    // game folder (-p EverQuest) is made absolute for whoever gets the path.
    QByteArray path = PicturePath(index);
    if (!path.startsWith('/')) path = platform::PathToBytes(QDir::currentPath()) + '/' + path;
    return path;
}

void TfMain::cFileChange() {
    const int i = cFile->ItemIndex();
    if (i < 0) {
        Panel1->SetCaption(QStringLiteral("No Image Selected"));
        FShownName.clear();
        iPic->hide();
        Label1->SetCaption(QStringLiteral("&Picture:"));
        Label2->SetCaption(QStringLiteral("Preview:"));
        bView->setEnabled(false);
    } else {
        // The view is cleared before the load, so a picture that cannot be
        // read leaves the previous one showing under an empty caption.
        Panel1->SetCaption(QString());
        iPic->show();
        const QByteArray name = cFile->ItemName(i);
        FTravel = TravelBetween(FShownName.toStdString(), name.toStdString(), FTravel);
        FShownName.clear();
        platform::TPictureAhead::Picture picture = FAhead->Take(PicturePath(i));
        iPic->SetPicture(std::move(picture.full), std::move(picture.scaled));
        FShownName = name;
        UpdatePreview();
        pHScroll->SetMax(PictureWidth());
        pVScroll->SetMax(PictureHeight());
    }
    const CommandStates allowed = CommandsFor(i, cFile->Count(), bView->isEnabled());
    const std::pair<QPushButton*, bool> buttons[] = {
        {bBack, allowed.back}, {bNext, allowed.next}, {bEdit, allowed.edit},   {bCopy, allowed.copy},
        {bMove, allowed.move}, {bDelete, allowed.del}, {bFirst, allowed.first}, {bLast, allowed.last}};
    for (auto [button, on] : buttons) button->setEnabled(on);
    pHScroll->SetPosition(0);
    pVScroll->SetPosition(0);
    const std::pair<QAction*, QPushButton*> mirrors[] = {{First1, bFirst}, {Back1, bBack},  {Next1, bNext},
                                                         {Last1, bLast},   {View1, bView},  {Edit1, bEdit},
                                                         {Copyto1, bCopy}, {Moveto1, bMove}, {Delete1, bDelete}};
    for (auto [item, button] : mirrors) item->setEnabled(button->isEnabled());
    FormResize();
    PrepareNeighbour(i >= 0 && FShownName == cFile->ItemName(i) ? i : -1);
}

void TfMain::PrepareNeighbour(int shown) {
    const int count = cFile->Count();
    if (shown < 0 || count < 2) {
        LetAheadGo();
        return;
    }
    int next = shown + FTravel;
    if (next < 0 || next >= count) next = shown - FTravel;
    const qreal ratio = iPic->devicePixelRatioF();
    const QSize view(qRound(iPic->width() * ratio), qRound(iPic->height() * ratio));
    const QSize picture = iPic->Picture().size();
    const bool scaled = iPic->Stretch() && !view.isEmpty() && view != picture;
    FAhead->Prepare(PicturePath(next), picture, scaled ? view : QSize());
}

void TfMain::LetAheadGo() {
    if (!FFirstActivate) FAhead->Drop();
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
