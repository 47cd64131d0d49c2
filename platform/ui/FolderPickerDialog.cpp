/*
 * Opens a folder tree at a wanted path although the model reads folders in the background.
 * SelectFolder keeps the path in FWanted and selects its row if the model has one; it is run again
 * as folders on the way are loaded and when the dialog is shown. A change of current row that
 * SelectFolder did not make clears FWanted, which ends these repeats and leaves the user's choice
 * alone.
 */
#include "FolderPickerDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "../system/UserHome.h"

namespace platform {

TFolderPickerDialog::TFolderPickerDialog(QWidget* owner, const QString& title, const QString& startFolder)
    : QDialog(owner), FTitle(new QLabel(this)), FTree(new QTreeView(this)), FModel(new QFileSystemModel(this)),
      FButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setWindowTitle(QStringLiteral("Browse for Folder"));
    setWindowModality(Qt::WindowModal);
    // The title may name a folder that came from outside: shown as written.
    FTitle->setTextFormat(Qt::PlainText);
    FTitle->setWordWrap(true);
    FTitle->setText(title);
    FTitle->setBuddy(FTree);

    // File-system folders only: no files, no virtual places.
    FModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    FModel->setRootPath(QStringLiteral("/"));
    FTree->setModel(FModel);
    // Column 0, the name, is the one left showing.
    for (int column = 1; column < FModel->columnCount(); ++column) FTree->hideColumn(column);
    FTree->setHeaderHidden(true);
    FTree->setSelectionMode(QAbstractItemView::SingleSelection);
    FTree->setAccessibleName(QStringLiteral("Folders"));
    FTree->setMinimumSize(320, 300);

    connect(FButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(FButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // setModel gives the tree its selection model, so this connection has to come after it.
    connect(FTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        FButtons->button(QDialogButtonBox::Ok)->setEnabled(!Folder().isEmpty());
        // FSelecting tells SelectFolder's own move from the user's; without it the wanted path
        // would be lost at the first attempt.
        if (!FSelecting) FWanted.clear();
    });
    connect(FModel, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        // With "/home/ann/pics" wanted, the loading of "/home" and then of "/home/ann" each starts
        // another attempt.
        if (!FWanted.isEmpty() && (FWanted == loaded || FWanted.startsWith(loaded))) SelectFolder(FWanted);
    });
    // Rows arrive after their folder is read and again when sorted: keep the wanted one in view.
    const auto keepInView = [this] {
        if (!FWanted.isEmpty()) FTree->scrollTo(FTree->currentIndex(), QAbstractItemView::PositionAtCenter);
    };
    // Queued, so the scrolling runs after the view has handled the same signal and knows the new
    // rows.
    connect(FModel, &QAbstractItemModel::rowsInserted, this, keepInView, Qt::QueuedConnection);
    connect(FModel, &QAbstractItemModel::layoutChanged, this, keepInView, Qt::QueuedConnection);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FTitle);
    layout->addWidget(FTree, 1);
    layout->addWidget(FButtons);

    // Must come before SelectFolder below, whose change of row enables OK again.
    FButtons->button(QDialogButtonBox::Ok)->setEnabled(false);
    // With no home at all the tree opens at its top, with nothing chosen.
    const QString home = QFile::decodeName(QByteArray::fromStdString(platform::UserHome()));
    const QString start = startFolder.isEmpty() ? home : startFolder;
    if (!start.isEmpty()) SelectFolder(start);
    FTree->setFocus();
}

void TFolderPickerDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only a laid-out tree can scroll its rows into view.
    if (!FWanted.isEmpty()) SelectFolder(FWanted);
}

QString TFolderPickerDialog::Folder() const {
    const QModelIndex current = FTree->currentIndex();
    return current.isValid() ? FModel->filePath(current) : QString();
}

void TFolderPickerDialog::SelectFolder(const QString& folder) {
    // Cleaned so that it compares with the paths the model reports: "/home/ann/" becomes
    // "/home/ann".
    FWanted = QDir::cleanPath(folder);
    const QModelIndex index = FModel->index(FWanted);
    // FWanted stays set here, so a later load can try again.
    if (!index.isValid()) return;
    FSelecting = true;
    // Opens every folder above the wanted one, but not the wanted one itself.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) FTree->expand(up);
    FTree->setCurrentIndex(index);
    FTree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    FSelecting = false;
}

}  // namespace platform
