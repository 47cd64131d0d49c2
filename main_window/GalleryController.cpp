// Beyond the window's design: Ctrl+G (or the menu's "Show Gallery") shows
// the list's pictures as a grid of thumbnails over the whole window, in
// place of its controls; Ctrl+G, Escape, Enter or a double click bring the
// controls back, showing the entry chosen there. The window keeps its size
// and place. The gallery's current entry is the list's selected one, both
// ways; the thumbnails come from the desktop's shared cache, made on the
// worker's threads below the window's own picture.
#include "GalleryController.h"

#include <QLabel>
#include <QShortcut>

#include "GalleryThumbs.h"
#include "TfMainControls.h"
#include "WindowSide.h"
#include "platform/system/PathBytes.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/FilterField.h"
#include "platform/widgets/GalleryView.h"

namespace main_window {

GalleryController::GalleryController(WindowSide& window) : window_(window) {}

GalleryController::~GalleryController() {
    // The thumbnails go before the widgets: the gallery, hidden as the window
    // goes, must not ask them for anything.
    if (view_ != nullptr) view_->SetPictures(nullptr);
}

GalleryController::ThumbnailsHeld::ThumbnailsHeld(const GalleryController& gallery) : thumbs_(gallery.thumbs_.get()) {
    if (thumbs_) thumbs_->Shelf().Hold();
}

GalleryController::ThumbnailsHeld::~ThumbnailsHeld() {
    if (thumbs_) thumbs_->Shelf().Release();
}

bool GalleryController::Shown() const { return view_ != nullptr && !view_->isHidden(); }

std::vector<QByteArray> GalleryController::SelectedNames() const {
    const platform::TFileListBox* cFile = window_.Controls().cFile;
    std::vector<QByteArray> names;
    std::vector<int> rows;
    if (Shown()) rows = view_->SelectedRows();
    if (rows.empty()) {
        const int one = Shown() ? view_->currentIndex().row() : cFile->ItemIndex();
        if (one >= 0) rows.push_back(one);
    }
    names.reserve(rows.size());
    for (int row : rows) names.push_back(cFile->ItemName(row));
    return names;
}

std::optional<std::vector<QByteArray>> GalleryController::SeveralChosen() {
    if (!Shown()) return std::nullopt;
    // The list follows the gallery once the gallery's own event is over; a
    // command given before that acts on what the gallery shows chosen.
    CurrentChanged();
    // A filter that left the shown picture out: no command reaches what no one sees there.
    if (view_->Filtered() && view_->PositionOf(window_.Controls().cFile->ItemIndex()) < 0)
        return std::vector<QByteArray>{};
    std::vector<QByteArray> names = SelectedNames();
    // One thumbnail chosen is the list's selected entry: the command acts on it as ever.
    if (names.size() < 2) return std::nullopt;
    return names;
}

void GalleryController::Make() {
    QWidget& window = window_.Window();
    TfMainControls& c = window_.Controls();
    view_ = new platform::GalleryView(&window);
    view_->setObjectName(QStringLiteral("Gallery"));
    view_->setAccessibleName(QStringLiteral("Gallery"));
    view_->hide();
    // One model for both: an entry that arrives or leaves does so in both at once.
    view_->setModel(c.cFile->model());
    GalleryThumbs::Rows rows;
    rows.folder = [this] { return window_.AbsolutePicDir(); };
    platform::TFileListBox* list = c.cFile;
    rows.count = [list] { return list->Count(); };
    rows.name = [list](int row) { return list->ItemName(row); };
    rows.row = [list](const QByteArray& name) { return list->IndexOf(platform::BytesView(name)); };
    rows.arrived = [this](int row) { view_->PictureArrived(row); };
    thumbs_ = std::make_unique<GalleryThumbs>(platform::ThumbnailCache::ForUser(), std::move(rows));
    view_->SetPictures(thumbs_.get());
    view_->OnCurrentChanged = [this] { platform::Guard([this] { CurrentChanged(); }); };
    view_->OnOpen = [this] { window_.Run(Command::Gallery); };
    view_->OnLeave = [this] { window_.Run(Command::Gallery); };
    // The window's Delete, however many are selected: the command decides.
    view_->OnDeleteKey = [this] { window_.Run(Command::Delete); };
    view_->DragUrl = [this](int row) { return platform::FileUrl(window_.AbsolutePicturePath(row)); };
    view_->DateOf = [this](int row) { return thumbs_->DateOf(row); };
    // The buttons are hidden while the gallery shows, and their letters with
    // them: the same letters act on the thumbnails selected here, as the
    // buttons would, and only while the buttons could.
    const auto letter = [this](Qt::Key key, QPushButton* button, Command command) {
        auto* s = new QShortcut(QKeySequence(Qt::ALT | key), view_);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, button, command] {
            if (button->isEnabled()) window_.Run(command);
        });
    };
    letter(Qt::Key_C, c.bCopy, Command::Copy);
    letter(Qt::Key_M, c.bMove, Command::Move);
    letter(Qt::Key_D, c.bDelete, Command::Delete);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { window_.MenuAskedAt(view_->viewport()->mapToGlobal(at)); });
    MakeFilter();
}

void GalleryController::Place() {
    // Over everything but the status line, which still says what arrives.
    if (!Shown()) return;
    const QWidget& window = window_.Window();
    int top = 0;
    const int margin = window.fontMetrics().height() / 3 + 2;
    // The filter over the grid, as wide as it, the desktop's own field; then the session's line.
    const int wide = std::max(0, window.width() - 2 * margin);
    if (session_ != nullptr && !session_->isHidden())
        session_->setText(session_->fontMetrics().elidedText(session_->accessibleName(), Qt::ElideRight, wide));
    for (QWidget* above : {static_cast<QWidget*>(filter_), static_cast<QWidget*>(session_)}) {
        if (above == nullptr || above->isHidden()) continue;
        const int height = above->sizeHint().height();
        above->setGeometry(margin, top + margin, wide, height);
        top += height + margin;
    }
    if (top > 0) top += margin;
    view_->setGeometry(0, top, window.width(), std::max(0, window.height() - window_.Controls().Status->height() - top));
}

void GalleryController::Show() {
    TfMainControls& c = window_.Controls();
    if (view_ == nullptr) Make();
    focusBefore_ = window_.Window().focusWidget();
    view_->show();
    Place();
    for (QWidget* column : {c.Panel2, c.Panel4, c.Panel5}) column->hide();
    view_->raise();
    view_->SetCurrentQuietly(c.cFile->ItemIndex());
    if (view_->currentIndex().isValid()) view_->scrollTo(view_->currentIndex(), QAbstractItemView::PositionAtCenter);
    view_->setFocus(Qt::OtherFocusReason);
    c.Gallery1->setChecked(true);
    ShowSession();
}

void GalleryController::Leave() {
    TfMainControls& c = window_.Controls();
    CloseFilter();  // a filter is of the gallery shown, not kept for the next
    for (QWidget* column : {c.Panel2, c.Panel4, c.Panel5}) column->show();
    view_->hide();
    session_->hide();
    c.Gallery1->setChecked(false);
    // Back where the keys were, unless that control is of no use now.
    QWidget* back = focusBefore_;
    if (back == nullptr || !back->isVisible() || !back->isEnabled() || back == view_) back = c.cFile;
    back->setFocus(Qt::OtherFocusReason);
    if (c.cFile->ItemIndex() >= 0) c.cFile->scrollTo(c.cFile->model()->index(c.cFile->ItemIndex(), 0));
}

void GalleryController::CurrentChanged() {
    TfMainControls& c = window_.Controls();
    const int row = view_->currentIndex().row();
    if (row < 0 || row == c.cFile->ItemIndex()) return;
    c.Status->ClearNote();  // the user's own choice of a picture is a command too
    window_.LetAheadGo();
    c.cFile->SetItemIndex(row);
    window_.ShowSelected();
}

void GalleryController::FollowList() {
    if (view_ == nullptr) return;
    const int selected = window_.Controls().cFile->ItemIndex();
    // The same entry current keeps what else the user selected there.
    if (view_->currentIndex().row() != selected || (selected >= 0 && !view_->selectionModel()->hasSelection()))
        view_->SetCurrentQuietly(selected);
}

void GalleryController::FolderChanged(const std::vector<QByteArray>& names, bool whole) {
    if (thumbs_) thumbs_->Changed(names, whole);
}

void GalleryController::LogsChanged() {
    if (view_ != nullptr && view_->Filtered()) view_->Refilter();
    ShowSession();
}

std::optional<QPoint> GalleryController::MenuPoint() const {
    if (!Shown() || !view_->currentIndex().isValid()) return std::nullopt;
    return view_->viewport()->mapToGlobal(view_->visualRect(view_->currentIndex()).center());
}

}  // namespace main_window
