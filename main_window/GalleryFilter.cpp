// Beyond the window's design: the gallery's filter. Ctrl+F or typing in the
// gallery opens a field named "Filter" over the thumbnails; those left are
// the screenshots whose file name, or zone, character or server as the
// game's logs say, holds the text typed, without regard to case. Escape
// there clears it and the gallery shows every thumbnail again. Over the
// grid, a line names the current thumbnail's play session: its day and
// hours, the character and the zones in their order.
#include <QLabel>

#include "TfMain.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"

namespace main_window {

void TfMain::ShowSession() {
    if (FSession == nullptr) return;
    const int row = GalleryShown() ? FGallery->currentIndex().row() : -1;
    const auto written = WrittenAt(row);
    const auto session = written ? FLogs->Snapshot()->SessionAt(*written) : std::nullopt;
    const QString line = session ? game::SessionLine(*session) : QString();
    // The whole line is its name and its tooltip; it shows cut to its width (PlaceGallery).
    FSession->setAccessibleName(line);
    FSession->setToolTip(platform::PlainToolTip(line));
    FSession->setText(line);
    FSession->setVisible(!line.isEmpty() && GalleryShown());
    // A screen reader hears it with the gallery, as the list's description.
    FGallery->setAccessibleDescription(line);
    PlaceGallery();
}

void TfMain::MakeFilter() {
    FFilter = new platform::FilterField(this);
    FFilter->setObjectName(QStringLiteral("Filter"));
    FFilter->setAccessibleName(QStringLiteral("Filter"));
    FFilter->hide();
    connect(FFilter, &QLineEdit::textChanged, this, [this] { platform::Guard([this] { ApplyFilter(); }); });
    FFilter->OnEscape = [this] { CloseFilter(); };
    FFilter->OnDown = [this] { FGallery->setFocus(Qt::OtherFocusReason); };
    FGallery->OnFind = [this] { OpenFilter(QString()); };
    FGallery->OnType = [this](const QString& typed) { OpenFilter(typed); };
    FSession = new QLabel(this);
    FSession->setObjectName(QStringLiteral("Session"));
    FSession->setTextFormat(Qt::PlainText);  // the logs' words, never markup
    QFont heading = FSession->font();
    heading.setBold(true);
    FSession->setFont(heading);
    FSession->hide();
    connect(FGallery->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { platform::Guard([this] { ShowSession(); }); });
}

void TfMain::OpenFilter(const QString& typed) {
    const bool opening = FFilter->isHidden();
    FFilter->show();
    FFilter->raise();
    if (opening) PlaceGallery();
    // Focus first: a field given it by a shortcut selects its text, and the
    // key typed would replace what was typed before.
    FFilter->setFocus(Qt::OtherFocusReason);
    if (!typed.isEmpty()) FFilter->insert(typed);
    else FFilter->selectAll();
}

void TfMain::CloseFilter() {
    if (FFilter == nullptr || FFilter->isHidden()) return;
    FFilter->clear();
    FFilter->hide();
    PlaceGallery();
    if (GalleryShown()) FGallery->setFocus(Qt::OtherFocusReason);
}

void TfMain::ApplyFilter() {
    const QString text = FFilter->text().trimmed();
    if (text.isEmpty()) {
        FGallery->SetFilter({});
    } else {
        FGallery->SetFilter([this, text](int row) {
            if (cFile->Item(row).contains(text, Qt::CaseInsensitive)) return true;
            const auto place = PlaceOfEntry(row);
            if (!place) return false;
            for (const std::string* said : {&place->zone, &place->character, &place->server})
                if (QString::fromUtf8(said->data(), qsizetype(said->size())).contains(text, Qt::CaseInsensitive))
                    return true;
            return false;
        });
    }
    // The shown picture left out: the first that is left becomes the one shown.
    const QModelIndex current = FGallery->currentIndex();
    if ((!current.isValid() || FGallery->PositionOf(current.row()) < 0) && FGallery->ShownCount() > 0)
        FGallery->ChooseAsUser(FGallery->RowAt(0));
    else if (current.isValid())
        FGallery->scrollTo(current);
}

}  // namespace main_window
