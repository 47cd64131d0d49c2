/*
 * Lists one folder's matching names in sorted order and keeps a selected row, FIndex, in step with
 * the item view's own selection. Code that changes rows or selection raises FFromCode, so the
 * selection model's signals pass unheeded; a user's move, or SelectAsUser, leaves it down and goes
 * through UserChanged to OnChange. Reread starts afresh with nothing selected, while Follow
 * adjusts the rows and finds the selection again by name. An entry whose file has gone stays until
 * the selection leaves it, and every row number after it then falls by one.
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
#include "../system/FileMask.h"
#include "../picture/PictureFacts.h"

namespace platform {

TFileListBox::TFileListBox(QWidget* parent) : RowListView(parent) {
    InstallAccessibility();
    setModel(&FModel);
    SetDescribe(&FactsLineOf);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Entries leave by dragging (to a chat, a browser, a file manager); nothing is dropped in.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    // Has to follow setModel, which gives the view its selection model; another setModel would
    // leave these connections on the old one.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { UserChanged(current); });
    // Selections made other than by a click or a key (a screen reader's
    // action on an entry) are reconciled once they are complete.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // The flag is tested as the signal comes, not in the queued call, because by then the code
        // that raised it has lowered it again.
        if (!FFromCode) QMetaObject::invokeMethod(this, [this] { Reconcile(); }, Qt::QueuedConnection);
    });
}

// Settles on one selected row. With FIndex 2 and rows 2 and 5 selected, 5 is chosen, selected
// alone and made current, which brings UserChanged to set FIndex to 5. After an ordinary click
// UserChanged has already moved FIndex, so no other row is found and nothing happens.
void TFileListBox::Reconcile() {
    const QModelIndexList rows = selectionModel()->selectedRows();
    QModelIndex chosen;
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
    FFromCode = true;
    selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
    FFromCode = false;
    // The flag must be down here, or UserChanged would ignore the move and FIndex would keep the
    // old row.
    selectionModel()->setCurrentIndex(chosen, QItemSelectionModel::NoUpdate);  // runs the change event
}

void TFileListBox::SetDescribe(std::function<QString(const QByteArray& path)> describe) {
    // The path is built at each asking, from the mask and row of that moment, and from the name's
    // bytes rather than its shown form. Under the mask "eq*.bmp" the entry eq1.bmp is described as
    // "./eq1.bmp".
    FModel.Describe = [this, describe = std::move(describe)](int row) {
        return describe(PathToBytes(Folder()) + '/' + ItemName(row));
    };
}

void TFileListBox::SetItemHeight(int height) { SetRowHeight(height); }

// Counts with the row height in force now, so SetItemHeight goes first. With rows of 16 and a
// frame of 4 in all, a height of 110 holds 6 items and becomes 100; a height below the frame
// leaves just the frame.
void TFileListBox::SetBoundsHeight(int height) {
    const int frame = 2 * frameWidth();
    const int items = std::max(0, (height - frame) / RowHeight());
    resize(width(), items * RowHeight() + frame);
}

void TFileListBox::SetMask(const QString& mask) {
    // The same mask again neither reads the folder nor runs OnChange; Reread or Follow does for a
    // refresh.
    if (mask == FMask) return;
    FMask = mask;
    Reread();
}

QString TFileListBox::Folder() const {
    const qsizetype slash = FMask.lastIndexOf(u'/');
    // "/a/b/eq*.bmp" gives "/a/b"; a slash at the very start is kept, so "/eq*.bmp" gives "/" and
    // not an empty name.
    return slash < 0 ? QStringLiteral(".") : FMask.left(slash == 0 ? 1 : slash);
}

QString TFileListBox::Pattern() const {
    const qsizetype slash = FMask.lastIndexOf(u'/');
    return slash < 0 ? FMask : FMask.mid(slash + 1);
}

NameList TFileListBox::ReadFolder() const {
    if (BeforeReading) BeforeReading();
    NameList found = ListMatchingNames(PathToBytes(Folder()), Pattern().toStdString());
    if (!BeingWritten) return found;
    NameList finished;  // leaving names out keeps the order
    for (std::size_t i = 0; i < found.size(); ++i)
        if (!BeingWritten(found[i])) finished.push_back(found[i]);
    return finished;
}

// Must agree with ReadFolder on what belongs in the list, or following single names and following
// the whole folder would end in different lists.
bool TFileListBox::Listed(std::string_view name) const {
    if (BeingWritten && BeingWritten(name)) return false;
    return IsListedFile(PathToBytes(Folder()), name, Pattern().toStdString());
}

// A copy, since callers hold it while the names change beneath them; empty stands for no
// selection.
std::string TFileListBox::SelectedName() const {
    return FIndex >= 0 ? std::string(FModel.Names()[std::size_t(FIndex)]) : std::string();
}

std::vector<QByteArray> TFileListBox::Follow(const std::vector<QByteArray>& names, bool whole) {
    const std::string selected = SelectedName();
    const int top = verticalScrollBar()->value();
    std::vector<QByteArray> arrived;
    FFromCode = true;
    if (whole) {
        NameList now = ReadFolder();
        // The shown one, gone from the folder, stays listed in its place.
        if (!selected.empty() && now.Find(selected) == now.size()) now.Insert(now.LowerBound(selected), selected);
        if (!(now == FModel.Names())) {
            // Both in the list's order: one walk finds what is new.
            const NameList& old = FModel.Names();
            // With old a, c and now a, b, c: at b, k passes a and stops on c, which differs, so b
            // has arrived; k still rests on c when c's turn comes.
            for (std::size_t i = 0, k = 0; i < now.size(); ++i) {
                while (k < old.size() && SortsBefore(old[k], now[i])) ++k;
                if (k == old.size() || old[k] != now[i]) arrived.emplace_back(now[i].data(), qsizetype(now[i].size()));
            }
            // Comes after the walk, which reads both the old names and now.
            FModel.Reset(std::move(now));
        }
    } else {
        for (const QByteArray& bytes : names) {
            const std::string_view name = BytesView(bytes);
            // Looked up afresh for each name, as an insert or removal before it shifts the rows. A
            // name given twice is present the second time and is reported once.
            const std::size_t at = FModel.Names().LowerBound(name);
            const bool present = at < FModel.Names().size() && FModel.Names()[at] == name;
            const bool listed = Listed(name);
            if (listed && !present) {
                FModel.Insert(at, name);
                arrived.push_back(bytes);
            } else if (!listed && present && name != selected) {
                FModel.Remove(at);
            }
        }
    }
    FindSelectionAgain(selected);
    // Set last, because the reset and the selection above can move the bar.
    verticalScrollBar()->setValue(top);
    FFromCode = false;
    return arrived;
}

void TFileListBox::FindSelectionAgain(const std::string& selected) {
    // Follow calls this with the flag up, the queued call in UserChanged with it down, so the
    // earlier value is put back.
    const bool was = FFromCode;
    FFromCode = true;
    const std::size_t at = selected.empty() ? FModel.Names().size() : FModel.Names().Find(selected);
    if (at < FModel.Names().size()) {
        FIndex = int(at);
        const QModelIndex entry = FModel.index(FIndex);
        if (selectionModel()->currentIndex() != entry || !selectionModel()->isSelected(entry))
            selectionModel()->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect);
    } else {
        FIndex = -1;
        selectionModel()->clear();
    }
    FFromCode = was;
}

// Leaves FIndex to the caller, who must take the returned row. Going from 2 to 5 with the file of
// 2 gone returns 4; going to 1, or to -1 for none, returns it unchanged.
int TFileListBox::LeaveEntry(int from, int to) {
    if (from < 0 || from == to || from >= Count()) return to;
    const std::string left(FModel.Names()[std::size_t(from)]);
    if (Listed(left)) return to;
    const bool was = FFromCode;
    FFromCode = true;
    FModel.Remove(std::size_t(from));
    FFromCode = was;
    return to > from ? to - 1 : to;
}

void TFileListBox::Reread() {
    NameList names = ReadFolder();
    FFromCode = true;
    FModel.Reset(std::move(names));
    ++FGeneration;
    selectionModel()->clear();
    FFromCode = false;
    FIndex = -1;
    // Runs last, with the flag down and the list settled, so the handler may itself select an
    // entry.
    if (OnChange) OnChange();
}

void TFileListBox::SetItemIndex(int index) {
    if (index < 0 || index >= Count()) index = -1;
    // Before the selection is set, as this can shift the wanted entry up one row; ItemIndex() may
    // then be one less than the index passed in.
    index = LeaveEntry(FIndex, index);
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

void TFileListBox::SelectAsUser(int index) {
    if (index < 0 || index >= Count() || index == FIndex) return;
    selectionModel()->setCurrentIndex(FModel.index(index), QItemSelectionModel::ClearAndSelect);
}

int TFileListBox::Count() const { return int(FModel.rowCount()); }

int TFileListBox::IndexOf(std::string_view name) const {
    const std::size_t at = FModel.Names().Find(name);
    return at < FModel.Names().size() ? int(at) : -1;
}

int TFileListBox::PlaceOf(std::string_view name) const { return int(FModel.Names().LowerBound(name)); }

QString TFileListBox::Item(int index) const {
    return index >= 0 && index < Count() ? FModel.Shown(index) : QString();
}

QByteArray TFileListBox::ItemName(int index) const {
    if (index < 0 || index >= Count()) return QByteArray();
    const std::string_view n = FModel.Names()[std::size_t(index)];
    return QByteArray(n.data(), qsizetype(n.size()));
}

QItemSelectionModel::SelectionFlags TFileListBox::selectionCommand(const QModelIndex& index, const QEvent*) const {
    if (!index.isValid() || selectionModel()->isSelected(index)) return QItemSelectionModel::NoUpdate;
    return QItemSelectionModel::ClearAndSelect;
}

void TFileListBox::keyPressEvent(QKeyEvent* e) {
    // Delete with a modifier, or either key without its handler, goes on to the view.
    if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier && OnDeleteKey) {
        OnDeleteKey();
        return;
    }
    if (e->matches(QKeySequence::Copy) && OnCopyKey) {
        OnCopyKey();
        return;
    }
    RowListView::keyPressEvent(e);
}

QMimeData* TFileListBox::DragData(int row) const {
    if (row < 0 || row >= Count() || !DragUrl) return nullptr;
    auto* carried = new QMimeData;
    carried->setUrls({DragUrl(row)});
    return carried;
}

void TFileListBox::startDrag(Qt::DropActions) {
    // With no current entry the row is -1, and DragData answers with nullptr.
    QMimeData* carried = DragData(currentIndex().row());
    if (carried == nullptr) return;
    auto* drag = new QDrag(this);  // Qt deletes it when the drag ends
    drag->setMimeData(carried);
    // Only copying is offered, whatever the view supports, so a target cannot turn the drag into a
    // move.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void TFileListBox::UserChanged(const QModelIndex& current) {
    if (FFromCode) return;
    const int left = FIndex;
    FIndex = current.isValid() ? current.row() : -1;
    if (left >= 0 && left != FIndex) {
        // The item view is still inside its click or key, holding row numbers;
        // the entry left behind goes once that is over.
        const std::string name(FModel.Names()[std::size_t(left)]);
        // Carries the name, as rows may change before it runs; an entry gone by then, or selected
        // again, is left alone. Moving from 1 to 3 in a, b, c, d with b's file gone takes b out
        // and brings FIndex to 2, still d.
        QMetaObject::invokeMethod(
            this,
            [this, name] {
                const std::size_t at = FModel.Names().Find(name);
                if (at == FModel.Names().size() || int(at) == FIndex) return;
                const std::string selected = SelectedName();
                FIndex = LeaveEntry(int(at), FIndex);
                FindSelectionAgain(selected);
            },
            Qt::QueuedConnection);
    }
    // The entry left behind is still listed at this point, so a row number the handler keeps may
    // be one too high later.
    if (OnChange) OnChange();
}

}  // namespace platform
