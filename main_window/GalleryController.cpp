// Beyond the window's design: Ctrl+G (or the menu's "Show Gallery") shows
// the list's pictures as a grid of thumbnails over the whole window, in
// place of its controls; Ctrl+G, Escape, Enter or a double click bring the
// controls back, showing the entry chosen there. The window keeps its size
// and place. The gallery's current entry is the list's selected one, both
// ways; the thumbnails come from the desktop's shared cache, made on the
// worker's threads below the window's own picture.
#include <QShortcut>

#include "TfMain.h"
#include "platform/picture/PictureFacts.h"
#include "platform/system/PathBytes.h"
#include "platform/widgets/Application.h"

namespace main_window {

bool TfMain::GalleryShown() const { return FGallery != nullptr && !FGallery->isHidden(); }

std::vector<QByteArray> TfMain::GallerySelectedNames() const {
    std::vector<QByteArray> names;
    std::vector<int> rows;
    if (GalleryShown()) rows = FGallery->SelectedRows();
    if (rows.empty()) {
        const int one = GalleryShown() ? FGallery->currentIndex().row() : cFile->ItemIndex();
        if (one >= 0) rows.push_back(one);
    }
    names.reserve(rows.size());
    for (int row : rows) names.push_back(cFile->ItemName(row));
    return names;
}

bool TfMain::OnSeveralInGallery(Command command) {
    if (!GalleryShown()) return false;
    // The list follows the gallery once the gallery's own event is over; a
    // command given before that acts on what the gallery shows chosen.
    GalleryCurrentChanged();
    // A filter that left the shown picture out: no command reaches what no one sees there.
    if (FGallery->Filtered() && FGallery->PositionOf(cFile->ItemIndex()) < 0) return true;
    const std::vector<QByteArray> names = GallerySelectedNames();
    // One thumbnail chosen is the list's selected entry: the command acts on it as ever.
    if (names.size() < 2) return false;
    if (command == Command::Delete)
        DeleteSeveral(names);
    else
        TransferSeveral(names, command == Command::Move);
    return true;
}

void TfMain::MakeGallery() {
    FGallery = new platform::GalleryView(this);
    FGallery->setObjectName(QStringLiteral("Gallery"));
    FGallery->setAccessibleName(QStringLiteral("Gallery"));
    FGallery->hide();
    // One model for both: an entry that arrives or leaves does so in both at once.
    FGallery->setModel(cFile->model());
    GalleryThumbs::Rows rows;
    rows.folder = [this] { return AbsolutePicDir(); };
    rows.count = [this] { return cFile->Count(); };
    rows.name = [this](int row) { return cFile->ItemName(row); };
    rows.row = [this](const QByteArray& name) { return cFile->IndexOf(name.toStdString()); };
    rows.arrived = [this](int row) { FGallery->PictureArrived(row); };
    FThumbs = std::make_unique<GalleryThumbs>(platform::ThumbnailCache::ForUser(), std::move(rows));
    FGallery->SetPictures(FThumbs.get());
    FGallery->OnCurrentChanged = [this] { platform::Guard([this] { GalleryCurrentChanged(); }); };
    FGallery->OnOpen = [this] { Run(Command::Gallery); };
    FGallery->OnLeave = [this] { Run(Command::Gallery); };
    // The window's Delete, however many are selected: the command decides.
    FGallery->OnDeleteKey = [this] { Run(Command::Delete); };
    FGallery->DragUrl = [this](int row) { return platform::FileUrl(AbsolutePicturePath(row)); };
    FGallery->DateOf = [this](int row) { return platform::ShortDateOf(PicturePath(row)); };
    // The buttons are hidden while the gallery shows, and their letters with
    // them: the same letters act on the thumbnails selected here, as the
    // buttons would, and only while the buttons could.
    const auto letter = [this](Qt::Key key, QPushButton* button, Command command) {
        auto* s = new QShortcut(QKeySequence(Qt::ALT | key), FGallery);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, button, command] {
            if (button->isEnabled()) Run(command);
        });
    };
    letter(Qt::Key_C, bCopy, Command::Copy);
    letter(Qt::Key_M, bMove, Command::Move);
    letter(Qt::Key_D, bDelete, Command::Delete);
    FGallery->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FGallery, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { MenuAskedAt(FGallery->viewport()->mapToGlobal(at)); });
    MakeFilter();
}

void TfMain::PlaceGallery() {
    // Over everything but the status line, which still says what arrives.
    if (!GalleryShown()) return;
    int top = 0;
    const int margin = fontMetrics().height() / 3 + 2;
    // The filter over the grid, as wide as it, the desktop's own field; then the session's line.
    const int wide = std::max(0, width() - 2 * margin);
    if (FSession != nullptr && !FSession->isHidden())
        FSession->setText(FSession->fontMetrics().elidedText(FSession->accessibleName(), Qt::ElideRight, wide));
    for (QWidget* above : {static_cast<QWidget*>(FFilter), static_cast<QWidget*>(FSession)}) {
        if (above == nullptr || above->isHidden()) continue;
        const int height = above->sizeHint().height();
        above->setGeometry(margin, top + margin, wide, height);
        top += height + margin;
    }
    if (top > 0) top += margin;
    FGallery->setGeometry(0, top, width(), std::max(0, height() - Status->height() - top));
}

void TfMain::ShowGallery() {
    if (FGallery == nullptr) MakeGallery();
    FFocusBeforeGallery = focusWidget();
    FGallery->show();
    PlaceGallery();
    for (QWidget* column : {Panel2, Panel4, Panel5}) column->hide();
    FGallery->raise();
    FGallery->SetCurrentQuietly(cFile->ItemIndex());
    if (FGallery->currentIndex().isValid()) FGallery->scrollTo(FGallery->currentIndex(), QAbstractItemView::PositionAtCenter);
    FGallery->setFocus(Qt::OtherFocusReason);
    Gallery1->setChecked(true);
    ShowSession();
}

void TfMain::LeaveGallery() {
    CloseFilter();  // a filter is of the gallery shown, not kept for the next
    for (QWidget* column : {Panel2, Panel4, Panel5}) column->show();
    FGallery->hide();
    FSession->hide();
    Gallery1->setChecked(false);
    // Back where the keys were, unless that control is of no use now.
    QWidget* back = FFocusBeforeGallery;
    if (back == nullptr || !back->isVisible() || !back->isEnabled() || back == FGallery) back = cFile;
    back->setFocus(Qt::OtherFocusReason);
    if (cFile->ItemIndex() >= 0) cFile->scrollTo(cFile->model()->index(cFile->ItemIndex(), 0));
}

void TfMain::GalleryCurrentChanged() {
    const int row = FGallery->currentIndex().row();
    if (row < 0 || row == cFile->ItemIndex()) return;
    Status->ClearNote();  // the user's own choice of a picture is a command too
    LetAheadGo();
    cFile->SetItemIndex(row);
    cFileChange();
}

void TfMain::FollowListInGallery() {
    if (FGallery == nullptr) return;
    const int selected = cFile->ItemIndex();
    // The same entry current keeps what else the user selected there.
    if (FGallery->currentIndex().row() != selected || (selected >= 0 && !FGallery->selectionModel()->hasSelection()))
        FGallery->SetCurrentQuietly(selected);
}

}  // namespace main_window
