#pragma once
// The picture list: file names of one folder matching a mask, painted by a
// view that draws only visible rows. Its event rule: setting the selection
// from code raises no change event, a user's click or key does, and each
// (re)fill raises it once with nothing selected.
#include "ListAccessibility.h"
#include "RowListView.h"
#include "NameModel.h"
#include <QUrl>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TFileListBox : public RowListView, public ReadableRows {
    Q_OBJECT
public:
    explicit TFileListBox(QWidget* parent);

    // A mask may name its folder ("/a/b/eq*.bmp"); without one it is the current folder.
    void SetMask(const QString& mask);
    // The stored mask, read only at the next Reread().
    void SetMaskQuietly(const QString& mask) { FMask = mask; }
    QString Mask() const { return FMask; }
    void Reread();
    // The folder as it is now, without the re-read's reset: each of names
    // (or, with whole, every name of the folder) is looked at in the folder
    // and takes its sorted place or leaves. The selected entry stays selected,
    // and listed even when its file is gone, until the selection leaves it;
    // then it goes at once. No change event. Returns the names that came into
    // the list.
    std::vector<QByteArray> Follow(const std::vector<QByteArray>& names, bool whole);
    // Whether name is one the list shows: a regular, non-hidden file of the
    // folder that matches the mask and is not being written.
    bool Listed(std::string_view name) const;
    // Files still being written are never listed (by a fill or a follow);
    // what tells is asked to catch up before each reading of the folder.
    std::function<bool(std::string_view name)> BeingWritten;
    std::function<void()> BeforeReading;
    // The folder the mask names.
    QString Folder() const;

    int ItemIndex() const { return FIndex; }
    void SetItemIndex(int index);
    // Selects the entry as a user's click would: the change event runs.
    void SelectAsUser(int index);
    int Count() const;
    // The entry named name; -1 when none is.
    int IndexOf(std::string_view name) const;
    // Where name is, or where it would go: the entry that follows it.
    int PlaceOf(std::string_view name) const;
    // Counts the fills and re-reads of the list.
    int Generation() const { return FGeneration; }
    int RowsGeneration() const override { return FGeneration; }
    void ChooseAsUser(int row) override { SelectAsUser(row); }
    // The name as shown: decoded for the eye, with replacement characters
    // where the bytes are not text.
    QString Item(int index) const;
    // The name as the folder listing gave it: what every file command uses.
    QByteArray ItemName(int index) const;

    void SetItemHeight(int height);
    int ItemHeight() const { return RowHeight(); }
    // Sets the height, shortened to whole items.
    void SetBoundsHeight(int height);

    // What an entry's tooltip and description say of its file: by default its
    // picture facts (PictureFacts), which the window may say more beside.
    void SetDescribe(std::function<QString(const QByteArray& path)> describe);
    // What the descriptions say has changed: the views ask again.
    void DescriptionsChanged() { FModel.DescriptionsChanged(); }

    std::function<void()> OnChange;
    std::function<void()> OnDeleteKey;
    // Ctrl+C: the window's copy of the picture, not the item view's of the name.
    std::function<void()> OnCopyKey;
    // The file an entry stands for, offered when it is dragged out (text/uri-list).
    std::function<QUrl(int row)> DragUrl;
    // What a drag of the entry carries; nullptr when it carries nothing.
    QMimeData* DragData(int row) const;

protected:
    // The user can move the selection but never empty it: a click under the
    // entries or a Ctrl+click on the selected one changes nothing, and every
    // move of the current entry selects it, so the list shows what is shown.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supported) override;

private:
    void UserChanged(const QModelIndex& current);
    void Reconcile();
    QString Pattern() const;
    NameList ReadFolder() const;
    std::string SelectedName() const;
    // The one place the selection is set after the names changed: by the
    // name it had, so no index can outlive its entry.
    void FindSelectionAgain(const std::string& selected);
    // The entry the selection left, when its file is gone: it leaves the list.
    // Returns where the entry now at index to is.
    int LeaveEntry(int from, int to);

    NameModel FModel;
    QString FMask;
    int FIndex = -1;
    int FGeneration = 0;
    bool FFromCode = false;
};

}  // namespace platform
