#include "FolderPickerDialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "../system/PathBytes.h"
#include "../system/UserHome.h"
#include "Dialogs.h"
#include "FolderTree.h"

namespace platform {
TFolderPickerDialog::TFolderPickerDialog(QWidget* owner, const QString& title, const QString& startFolder)
    : QDialog(owner), FTitle(new QLabel(this)), FPath(new QLineEdit(this)), FTree(new QTreeView(this)),
      FHidden(new QCheckBox(QStringLiteral("Show &hidden folders"), this)), FModel(new FolderTree(this)),
      FButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setWindowTitle(QStringLiteral("Browse for Folder"));
    setWindowModality(Qt::WindowModal);
    // The title may name a folder that came from outside: shown as written.
    FTitle->setTextFormat(Qt::PlainText);
    FTitle->setWordWrap(true);
    FTitle->setText(title);
    FTitle->setBuddy(FTree);

    // File-system folders only, read by their names' bytes: no files, no virtual places.
    FTree->setModel(FModel);
    FTree->setHeaderHidden(true);
    FPath->setAccessibleName(QStringLiteral("Folder path"));
    FPath->setPlaceholderText(QStringLiteral("Type a path and press Enter"));
    FPath->installEventFilter(this);
    connect(FHidden, &QCheckBox::toggled, this, [this](bool shown) {
        const QString keep = Folder();
        FModel->SetShowHidden(shown);
        if (!keep.isEmpty()) SelectFolder(keep);
    });
    // A path typed in the tree would go to its search by first letters.
    FTree->installEventFilter(this);
    FTree->setSelectionMode(QAbstractItemView::SingleSelection);
    FTree->setAccessibleName(QStringLiteral("Folders"));
    FTree->setMinimumSize(320, 300);

    connect(FButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(FButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        FButtons->button(QDialogButtonBox::Ok)->setEnabled(!Folder().isEmpty());
        if (!FSelecting) FWanted.clear();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FTitle);
    layout->addWidget(FPath);
    layout->addWidget(FTree, 1);
    layout->addWidget(FHidden);
    layout->addWidget(FButtons);
    setTabOrder(FPath, FTree);
    setTabOrder(FTree, FHidden);
    setTabOrder(FHidden, FButtons);

    FButtons->button(QDialogButtonBox::Ok)->setEnabled(false);
    // With no home at all the tree opens at its top, with nothing chosen.
    const QString home = PathFromBytes(UserHome());
    const QString start = startFolder.isEmpty() ? home : startFolder;
    if (!start.isEmpty()) SelectFolder(start);
    FTree->setFocus();
}

void TFolderPickerDialog::OfferKinds(const QString& label, const QStringList& kinds) {
    if (FKinds == nullptr) {
        FKinds = new QComboBox(this);
        auto* caption = new QLabel(label, this);
        caption->setBuddy(FKinds);
        auto* row = new QHBoxLayout;
        row->addWidget(caption);
        row->addWidget(FKinds, 1);
        // Below the tree, before the buttons, in the reading and the tab order.
        auto* column = static_cast<QVBoxLayout*>(layout());
        column->insertLayout(column->indexOf(FButtons), row);
        setTabOrder(FHidden, FKinds);
        setTabOrder(FKinds, FButtons);
    }
    FKinds->clear();
    FKinds->addItems(kinds);
    FKinds->setCurrentIndex(0);
}

void TFolderPickerDialog::OfferSize(const SizeChoice& size) {
    if (FSize != nullptr || size.sizes.isEmpty()) return;
    FSize = BuildSizeCombo(this, size);
    auto* caption = new QLabel(size.label, this);
    caption->setBuddy(FSize);
    auto* row = new QHBoxLayout;
    row->addWidget(caption);
    row->addWidget(FSize, 1);
    // Below the kinds, before the buttons.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->insertLayout(column->indexOf(FButtons), row);
    setTabOrder(FKinds != nullptr ? static_cast<QWidget*>(FKinds) : FHidden, FSize);
    setTabOrder(FSize, FButtons);
}

int TFolderPickerDialog::Kind() const { return FKinds != nullptr ? std::max(FKinds->currentIndex(), 0) : 0; }

void TFolderPickerDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only a laid-out tree can scroll its rows into view.
    if (!FWanted.isEmpty()) SelectFolder(FWanted);
}

QString TFolderPickerDialog::Folder() const {
    const QModelIndex current = FTree->currentIndex();
    return FModel->PathOf(current);
}

bool TFolderPickerDialog::eventFilter(QObject* watched, QEvent* event) {
    // As in a file dialog, a path begun in the tree goes on in the path field.
    if (watched == FTree && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
        if (plain && (key->text() == u"/" || key->text() == u"~")) {
            FPath->setFocus(Qt::OtherFocusReason);
            FPath->setText(key->text());
            return true;
        }
    }
    // Enter in the path field goes to the path; it must not also be OK.
    if (watched == FPath && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            GoToTypedPath();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFolderPickerDialog::GoToTypedPath() {
    QString typed = FPath->text().trimmed();
    if (typed == u"~" || typed.startsWith(QStringLiteral("~/")))
        typed = PathFromBytes(UserHome()) + typed.mid(1);
    const QString folder = QDir::cleanPath(typed);
    if (typed.isEmpty() || !IsFolder(folder)) return;
    // A hidden folder typed by name is one the user wants to see.
    if (QFileInfo(folder).isHidden() || folder.contains(QStringLiteral("/."))) FHidden->setChecked(true);
    SelectFolder(folder);
    FTree->setFocus();
}

void TFolderPickerDialog::SelectFolder(const QString& folder) {
    FWanted = QDir::cleanPath(folder);
    const QModelIndex index = FModel->IndexOf(FWanted);
    if (!index.isValid()) return;
    FSelecting = true;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) FTree->expand(up);
    FTree->setCurrentIndex(index);
    FTree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    FSelecting = false;
}

}  // namespace platform
