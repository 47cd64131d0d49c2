#pragma once
// The folder picker: the request's title as a line of text above a tree of
// the file system's folders, with OK and Cancel. It opens at the folder the
// caller suggests (the user's home folder when none), and is used from the
// keyboard as from the mouse: arrows move, Enter is OK, Escape is Cancel.
// Where Linux games live is mostly hidden (~/.wine, ~/.local/share/Steam):
// a path typed in the field above the tree and Enter go there (a "/" or "~"
// typed in the tree begins one there), and hidden folders show on request.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QTreeView;

namespace platform {

class FolderTree;
struct SizeChoice;

class TFolderPickerDialog : public QDialog {
    Q_OBJECT
public:
    TFolderPickerDialog(QWidget* owner, const QString& title, const QString& startFolder);

    QLabel* TitleLine() const { return FTitle; }
    QTreeView* Tree() const { return FTree; }
    QLineEdit* PathField() const { return FPath; }
    QCheckBox* HiddenFolders() const { return FHidden; }
    // A choice beside the folder, under the tree: label (with its
    // accelerator) names it, kinds are its items, the first chosen.
    void OfferKinds(const QString& label, const QStringList& kinds);
    QComboBox* Kinds() const { return FKinds; }
    // The index of the kind chosen; 0 when none is offered.
    int Kind() const;
    // A size below the kinds (BuildSizeCombo's); once.
    void OfferSize(const SizeChoice& size);
    QComboBox* Size() const { return FSize; }
    // The folder selected in the tree; empty when none is.
    QString Folder() const;
    void SelectFolder(const QString& folder);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void GoToTypedPath();

    QLabel* FTitle;
    QLineEdit* FPath;
    QTreeView* FTree;
    QCheckBox* FHidden;
    FolderTree* FModel;
    QDialogButtonBox* FButtons;
    QComboBox* FKinds = nullptr;
    QComboBox* FSize = nullptr;
    // The folder to show, until the user chooses another: the model reads
    // folders in the background, so the way to it opens as it arrives.
    QString FWanted;
    bool FSelecting = false;
};

}  // namespace platform
