/*
 * Lists the files that fit a mask and keeps FIndex, the shown entry, in step with Qt's selection.
 * A user's move arrives in UserChanged, which stores the row and calls OnChange. Code that changes
 * the selection silently raises FFromCode around the change and sets FIndex itself. A new mask
 * rereads the folder and drops the selection, whereas Refresh takes in changes to the folder
 * around the selected entry and does not call OnChange.
 */
#include "TFileListBox.h"

#include <QFile>
#include <QDrag>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>
#include <QMimeData>

#include "../system/PathBytes.h"
#include "Accessibility.h"
#include "FileMask.h"

namespace platform {

TFileListBox::TFileListBox(QWidget* parent) : QListView(parent) {
    InstallAccessibility();
    setModel(&FModel);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Entries leave by dragging (to a chat, a browser, a file manager); nothing is dropped in.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { UserChanged(current); });
    // Selections made other than by a click or a key (a screen reader's
    // action on an entry) are reconciled once they are complete.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Queued because the selection may still be changing while this signal is sent.
        if (!FFromCode) QMetaObject::invokeMethod(this, [this] { Reconcile(); }, Qt::QueuedConnection);
    });
}

void TFileListBox::Reconcile() {
    const QModelIndexList rows = selectionModel()->selectedRows();
    QModelIndex chosen;
    // A selected row other than the shown one is the new choice: with row 2 shown and rows 2 and 5
    // selected, 5 is taken.
    for (const QModelIndex& row : rows)
        if (row.row() != FIndex) chosen = row;
    if (!chosen.isValid()) {
        // Never emptied by the user's hand: the shown entry stays selected.
        if (FIndex >= 0 && rows.size() != 1) {
            FFromCode = true;
            selectionModel()->select(FModel.index(FIndex), QItemSelectionModel::ClearAndSelect);
            FFromCode = false;
        }
        return;
    }
    // Reduces the selection to the chosen row silently, then moves the current row with the flag
    // down, since UserChanged ignores anything done while it is up.
    FFromCode = true;
    selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
    FFromCode = false;
    selectionModel()->setCurrentIndex(chosen, QItemSelectionModel::NoUpdate);  // runs the change event
}

void TFileListBox::SetItemHeight(int height) {
    FItemHeight = height;
    setStyleSheet(QStringLiteral("QListView::item { height: %1px; }").arg(height));
}

void TFileListBox::SetBoundsHeight(int height) {
    const int frame = 2 * frameWidth();
    // Only whole rows are shown: a height of 100 with a frame of 1 and rows of 16 gives 98 / 16 =
    // 6 rows, so 6 * 16 + 2 = 98. The row height must not be 0.
    const int items = std::max(0, (height - frame) / FItemHeight);
    resize(width(), items * FItemHeight + frame);
}

void TFileListBox::SetMask(const QString& mask) {
    // Setting the same mask again reads nothing; changes in the folder come in through Refresh.
    if (mask == FMask) return;
    FMask = mask;
    Reread();
}

QString TFileListBox::Folder() const {
    const qsizetype slash = FMask.lastIndexOf(u'/');
    return slash < 0 ? QStringLiteral(".") : FMask.left(slash == 0 ? 1 : slash);
}

void TFileListBox::Refresh(const std::function<bool(std::string_view name)>& skip) {
    const qsizetype slash = FMask.lastIndexOf(u'/');
    const QString pattern = slash < 0 ? FMask : FMask.mid(slash + 1);
    NameList found = ListMatchingNames(PathToBytes(Folder()).toStdString(), pattern.toStdString());
    const NameList& old = FModel.Names();
    // A copy of the name, not the row number, because rows can shift and the name must outlast the
    // model's reset.
    const std::string selected = FIndex >= 0 ? std::string(old[std::size_t(FIndex)]) : std::string();
    const bool keepSelected = FIndex >= 0 && found.Find(selected) == found.size();
    NameList now;
    if (skip) {
        // Leaving names out keeps the order.
        for (std::size_t i = 0; i < found.size(); ++i)
            if (!skip(found[i])) now.push_back(found[i]);
    } else {
        now = std::move(found);
    }
    if (keepSelected) {
        // The shown one, gone from the folder, stays listed in its place.
        now.push_back(selected);
        // The name was added at the end, and Find below needs a sorted list.
        now = now.Sorted();
    }
    // With nothing changed the model is not reset, so selection and scrolling are left untouched.
    if (now == old) return;
    const int top = verticalScrollBar()->value();
    FFromCode = true;
    FModel.Reset(std::move(now));
    FIndex = -1;
    if (!selected.empty()) {
        // With "c" selected in a list of "a" and "c", the arrival of "b" moves it from row 1 to
        // row 2.
        FIndex = int(FModel.Names().Find(selected));
        selectionModel()->setCurrentIndex(FModel.index(FIndex, 0), QItemSelectionModel::ClearAndSelect);
    }
    // Restored last, as both the reset and the new current row can scroll the list.
    verticalScrollBar()->setValue(top);
    FFromCode = false;
}

void TFileListBox::Reread() {
    const qsizetype slash = FMask.lastIndexOf(u'/');
    const QString pattern = slash < 0 ? FMask : FMask.mid(slash + 1);
    NameList names = ListMatchingNames(PathToBytes(Folder()).toStdString(), pattern.toStdString());
    FFromCode = true;
    FModel.Reset(std::move(names));
    // Goes up with each full reread, but not in Refresh.
    ++FGeneration;
    selectionModel()->clear();
    FFromCode = false;
    FIndex = -1;
    // Called once FIndex is -1, so the handler finds the new list with nothing selected.
    if (OnChange) OnChange();
}

// Selects without calling OnChange; an index out of range clears the selection.
void TFileListBox::SetItemIndex(int index) {
    if (index < 0 || index >= Count()) index = -1;
    FFromCode = true;
    if (index < 0) {
        selectionModel()->clear();
    } else {
        const QModelIndex at = FModel.index(index);
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
        scrollTo(at);
    }
    FFromCode = false;
    FIndex = index;
}

// Leaves FFromCode down, unlike SetItemIndex, so that UserChanged stores the row and calls
// OnChange. The row already shown, or one out of range, does nothing.
void TFileListBox::SelectAsUser(int index) {
    if (index < 0 || index >= Count() || index == FIndex) return;
    selectionModel()->setCurrentIndex(FModel.index(index), QItemSelectionModel::ClearAndSelect);
}

int TFileListBox::Count() const { return int(FModel.rowCount()); }

QString TFileListBox::Item(int index) const {
    return index >= 0 && index < Count() ? FModel.Shown(index) : QString();
}

// Returns a copy of the file name's own bytes, which unlike the text from Item need no converting
// back to reach the file.
QByteArray TFileListBox::ItemName(int index) const {
    if (index < 0 || index >= Count()) return QByteArray();
    const std::string_view n = FModel.Names()[std::size_t(index)];
    return QByteArray(n.data(), qsizetype(n.size()));
}

QItemSelectionModel::SelectionFlags TFileListBox::selectionCommand(const QModelIndex& index, const QEvent*) const {
    // Clicks on empty space or on the selected entry change nothing, so a click cannot leave the
    // list without a selection.
    if (!index.isValid() || selectionModel()->isSelected(index)) return QItemSelectionModel::NoUpdate;
    return QItemSelectionModel::ClearAndSelect;
}

void TFileListBox::keyPressEvent(QKeyEvent* e) {
    // Only a bare Delete counts; with a modifier held, or with no handler set, the key goes on to
    // QListView.
    if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier && OnDeleteKey) {
        OnDeleteKey();
        return;
    }
    if (e->matches(QKeySequence::Copy) && OnCopyKey) {
        OnCopyKey();
        return;
    }
    QListView::keyPressEvent(e);
}

// The caller owns the result; null means there is nothing to drag.
QMimeData* TFileListBox::DragData(int row) const {
    if (row < 0 || row >= Count() || !DragUrl) return nullptr;
    auto* carried = new QMimeData;
    carried->setUrls({DragUrl(row)});
    return carried;
}

void TFileListBox::startDrag(Qt::DropActions) {
    // With no current entry the row is -1, for which DragData returns null.
    QMimeData* carried = DragData(currentIndex().row());
    if (carried == nullptr) return;
    auto* drag = new QDrag(this);  // Qt deletes it when the drag ends
    drag->setMimeData(carried);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void TFileListBox::UserChanged(const QModelIndex& current) {
    if (FFromCode) return;
    FIndex = current.isValid() ? current.row() : -1;
    if (OnChange) OnChange();
}

}  // namespace platform
