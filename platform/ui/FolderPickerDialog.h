#pragma once
// The folder picker: the request's title as a line of text above a tree of
// the file system's folders, with OK and Cancel. It opens at the folder the
// caller suggests (the user's home folder when none), and is used from the
// keyboard as from the mouse: arrows move, Enter is OK, Escape is Cancel.
#include <QDialog>

class QDialogButtonBox;
class QFileSystemModel;
class QLabel;
class QTreeView;

namespace platform {

class TFolderPickerDialog : public QDialog {
    Q_OBJECT
public:
    TFolderPickerDialog(QWidget* owner, const QString& title, const QString& startFolder);

    QLabel* TitleLine() const { return FTitle; }
    QTreeView* Tree() const { return FTree; }
    // The folder selected in the tree; empty when none is.
    QString Folder() const;
    void SelectFolder(const QString& folder);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* FTitle;
    QTreeView* FTree;
    QFileSystemModel* FModel;
    QDialogButtonBox* FButtons;
    // The folder to show, until the user chooses another: the model reads
    // folders in the background, so the way to it opens as it arrives.
    QString FWanted;
    bool FSelecting = false;
};

}  // namespace platform
