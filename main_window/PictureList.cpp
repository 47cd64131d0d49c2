// The picture list: loading the selected picture, which commands are
// available where, and stepping through the pictures.
#include "TfMain.h"
#include "platform/ui/PictureLoader.h"

namespace main_window {

void TfMain::cFileChange() {
    const int i = cFile->ItemIndex();
    if (i < 0) {
        Panel1->SetCaption(QStringLiteral("No Image Selected"));
        iPic->hide();
        Label1->SetCaption(QStringLiteral("&Picture:"));
        Label2->SetCaption(QStringLiteral("Preview:"));
        for (QPushButton* b : {bBack, bNext, bView, bEdit, bCopy, bMove, bDelete}) b->setEnabled(false);
    } else {
        // The view is cleared before the load, so a picture that cannot be
        // read leaves the previous one showing under an empty caption.
        Panel1->SetCaption(QString());
        iPic->show();
        iPic->SetPicture(platform::LoadPicture(PicturePath(i)));
        UpdatePreview();
        bBack->setEnabled(i > 0);
        bNext->setEnabled(i < cFile->Count() - 1);
        for (QPushButton* b : {bEdit, bCopy, bMove, bDelete}) b->setEnabled(true);
        pHScroll->SetMax(PictureWidth());
        pVScroll->SetMax(PictureHeight());
    }
    pHScroll->SetPosition(0);
    pVScroll->SetPosition(0);
    bFirst->setEnabled(bBack->isEnabled());
    bLast->setEnabled(bNext->isEnabled());
    const std::pair<QAction*, QPushButton*> mirrors[] = {{First1, bFirst}, {Back1, bBack},  {Next1, bNext},
                                                         {Last1, bLast},   {View1, bView},  {Edit1, bEdit},
                                                         {Copyto1, bCopy}, {Moveto1, bMove}, {Delete1, bDelete}};
    for (auto [item, button] : mirrors) item->setEnabled(button->isEnabled());
    FormResize();
}

void TfMain::bFirstClick() {
    if (cFile->ItemIndex() <= 0) return;
    cFile->SetItemIndex(0);
    cFileChange();
}

void TfMain::bBackClick() {
    const int i = cFile->ItemIndex();
    if (i <= 0) return;
    cFile->SetItemIndex(i - 1);
    cFileChange();
}

void TfMain::bNextClick() {
    const int i = cFile->ItemIndex();
    if (i < 0 || i >= cFile->Count() - 1) return;
    cFile->SetItemIndex(i + 1);
    cFileChange();
}

void TfMain::bLastClick() {
    const int i = cFile->ItemIndex();
    if (i < 0 || i >= cFile->Count() - 1) return;
    cFile->SetItemIndex(cFile->Count() - 1);
    cFileChange();
}

}  // namespace main_window
