// Beyond the window's design: the gallery's filter. Ctrl+F or typing in the
// gallery opens a field named "Filter" over the thumbnails; those left are
// the screenshots whose file name, or zone, character or server as the
// game's logs say, holds the text typed, without regard to case. Escape
// there clears it and the gallery shows every thumbnail again. Over the
// grid, a line names the current thumbnail's play session: its day and
// hours, the character and the zones in their order.
#include <QLabel>

#include "GalleryController.h"
#include "TfMainControls.h"
#include "WindowSide.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/FilterField.h"
#include "platform/widgets/GalleryView.h"

namespace main_window {

void GalleryController::ShowSession() {
    if (session_ == nullptr) return;
    const QString line = window_.SessionOfEntry(Shown() ? view_->currentIndex().row() : -1);
    // The whole line is its name and its tooltip; it shows cut to its width (Place).
    session_->setAccessibleName(line);
    session_->setToolTip(platform::PlainToolTip(line));
    session_->setText(line);
    session_->setVisible(!line.isEmpty() && Shown());
    // A screen reader hears it with the gallery, as the list's description.
    view_->setAccessibleDescription(line);
    Place();
}

void GalleryController::MakeFilter() {
    filter_ = new platform::FilterField(&window_.Window());
    filter_->setObjectName(QStringLiteral("Filter"));
    filter_->setAccessibleName(QStringLiteral("Filter"));
    filter_->hide();
    connect(filter_, &QLineEdit::textChanged, this, [this] { platform::Guard([this] { ApplyFilter(); }); });
    filter_->OnEscape = [this] { CloseFilter(); };
    filter_->OnDown = [this] { view_->setFocus(Qt::OtherFocusReason); };
    view_->OnFind = [this] { OpenFilter(QString()); };
    view_->OnType = [this](const QString& typed) { OpenFilter(typed); };
    session_ = new QLabel(&window_.Window());
    session_->setObjectName(QStringLiteral("Session"));
    session_->setTextFormat(Qt::PlainText);  // the logs' words, never markup
    QFont heading = session_->font();
    heading.setBold(true);
    session_->setFont(heading);
    session_->hide();
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { platform::Guard([this] { ShowSession(); }); });
}

void GalleryController::OpenFilter(const QString& typed) {
    const bool opening = filter_->isHidden();
    filter_->show();
    filter_->raise();
    if (opening) Place();
    // Focus first: a field given it by a shortcut selects its text, and the
    // key typed would replace what was typed before.
    filter_->setFocus(Qt::OtherFocusReason);
    if (!typed.isEmpty()) filter_->insert(typed);
    else filter_->selectAll();
}

void GalleryController::CloseFilter() {
    if (filter_ == nullptr || filter_->isHidden()) return;
    filter_->clear();
    filter_->hide();
    Place();
    if (Shown()) view_->setFocus(Qt::OtherFocusReason);
}

void GalleryController::ApplyFilter() {
    const QString text = filter_->text().trimmed();
    if (text.isEmpty()) {
        view_->SetFilter({});
    } else {
        view_->SetFilter([this, text](int row) {
            if (window_.Controls().cFile->Item(row).contains(text, Qt::CaseInsensitive)) return true;
            const auto place = window_.PlaceOfEntry(row);
            if (!place) return false;
            for (const std::string* said : {&place->zone, &place->character, &place->server})
                if (QString::fromUtf8(said->data(), qsizetype(said->size())).contains(text, Qt::CaseInsensitive))
                    return true;
            return false;
        });
    }
    // The shown picture left out: the first that is left becomes the one shown.
    const QModelIndex current = view_->currentIndex();
    if ((!current.isValid() || view_->PositionOf(current.row()) < 0) && view_->ShownCount() > 0)
        view_->ChooseAsUser(view_->RowAt(0));
    else if (current.isValid())
        view_->scrollTo(current);
}

}  // namespace main_window
