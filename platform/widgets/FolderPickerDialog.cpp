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
FolderPickerDialog::FolderPickerDialog(QWidget* owner, const QString& title, const QString& startFolder)
    : QDialog(owner), title_(new QLabel(this)), path_(new QLineEdit(this)), tree_(new QTreeView(this)),
      hidden_(new QCheckBox(QStringLiteral("Show &hidden folders"), this)), model_(new FolderTree(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setWindowTitle(QStringLiteral("Browse for Folder"));
    setWindowModality(Qt::WindowModal);
    // The title may name a folder that came from outside: shown as written.
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    title_->setText(title);
    title_->setBuddy(tree_);

    // File-system folders only, read by their names' bytes: no files, no virtual places.
    tree_->setModel(model_);
    tree_->setHeaderHidden(true);
    path_->setAccessibleName(QStringLiteral("Folder path"));
    path_->setPlaceholderText(QStringLiteral("Type a path and press Enter"));
    path_->installEventFilter(this);
    connect(hidden_, &QCheckBox::toggled, this, [this](bool shown) {
        const QString keep = Folder();
        model_->SetShowHidden(shown);
        if (!keep.isEmpty()) SelectFolder(keep);
    });
    // A path typed in the tree would go to its search by first letters.
    tree_->installEventFilter(this);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setAccessibleName(QStringLiteral("Folders"));
    tree_->setMinimumSize(320, 300);

    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        buttons_->button(QDialogButtonBox::Ok)->setEnabled(!Folder().isEmpty());
        if (!selecting_) wanted_.clear();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title_);
    layout->addWidget(path_);
    layout->addWidget(tree_, 1);
    layout->addWidget(hidden_);
    layout->addWidget(buttons_);
    setTabOrder(path_, tree_);
    setTabOrder(tree_, hidden_);
    setTabOrder(hidden_, buttons_);

    buttons_->button(QDialogButtonBox::Ok)->setEnabled(false);
    // With no home at all the tree opens at its top, with nothing chosen.
    const QString home = PathFromBytes(UserHome());
    const QString start = startFolder.isEmpty() ? home : startFolder;
    if (!start.isEmpty()) SelectFolder(start);
    tree_->setFocus();
}

void FolderPickerDialog::OfferKinds(const QString& label, const QStringList& kinds) {
    if (kinds_ == nullptr) {
        kinds_ = new QComboBox(this);
        auto* caption = new QLabel(label, this);
        caption->setBuddy(kinds_);
        auto* row = new QHBoxLayout;
        row->addWidget(caption);
        row->addWidget(kinds_, 1);
        // Below the tree, before the buttons, in the reading and the tab order.
        auto* column = static_cast<QVBoxLayout*>(layout());
        column->insertLayout(column->indexOf(buttons_), row);
        setTabOrder(hidden_, kinds_);
        setTabOrder(kinds_, buttons_);
    }
    kinds_->clear();
    kinds_->addItems(kinds);
    kinds_->setCurrentIndex(0);
}

void FolderPickerDialog::OfferSize(const SizeChoice& size) {
    if (size_ != nullptr || size.sizes.isEmpty()) return;
    size_ = BuildSizeCombo(this, size);
    auto* caption = new QLabel(size.label, this);
    caption->setBuddy(size_);
    auto* row = new QHBoxLayout;
    row->addWidget(caption);
    row->addWidget(size_, 1);
    // Below the kinds, before the buttons.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->insertLayout(column->indexOf(buttons_), row);
    setTabOrder(kinds_ != nullptr ? static_cast<QWidget*>(kinds_) : hidden_, size_);
    setTabOrder(size_, buttons_);
}

int FolderPickerDialog::Kind() const { return kinds_ != nullptr ? std::max(kinds_->currentIndex(), 0) : 0; }

void FolderPickerDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only a laid-out tree can scroll its rows into view.
    if (!wanted_.isEmpty()) SelectFolder(wanted_);
}

QString FolderPickerDialog::Folder() const {
    const QModelIndex current = tree_->currentIndex();
    return model_->PathOf(current);
}

bool FolderPickerDialog::eventFilter(QObject* watched, QEvent* event) {
    // As in a file dialog, a path begun in the tree goes on in the path field.
    if (watched == tree_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
        if (plain && (key->text() == u"/" || key->text() == u"~")) {
            path_->setFocus(Qt::OtherFocusReason);
            path_->setText(key->text());
            return true;
        }
    }
    // Enter in the path field goes to the path; it must not also be OK.
    if (watched == path_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            GoToTypedPath();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FolderPickerDialog::GoToTypedPath() {
    QString typed = path_->text().trimmed();
    if (typed == u"~" || typed.startsWith(QStringLiteral("~/")))
        typed = PathFromBytes(UserHome()) + typed.mid(1);
    const QString folder = QDir::cleanPath(typed);
    if (typed.isEmpty() || !IsFolder(folder)) return;
    // A hidden folder typed by name is one the user wants to see.
    if (QFileInfo(folder).isHidden() || folder.contains(QStringLiteral("/."))) hidden_->setChecked(true);
    SelectFolder(folder);
    tree_->setFocus();
}

void FolderPickerDialog::SelectFolder(const QString& folder) {
    wanted_ = QDir::cleanPath(folder);
    const QModelIndex index = model_->IndexOf(wanted_);
    if (!index.isValid()) return;
    selecting_ = true;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) tree_->expand(up);
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
    selecting_ = false;
}

}  // namespace platform
