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

class FolderPickerDialog : public QDialog {
    Q_OBJECT
public:
    FolderPickerDialog(QWidget* owner, const QString& title, const QString& startFolder);

    QLabel* TitleLine() const { return title_; }
    QTreeView* Tree() const { return tree_; }
    QLineEdit* PathField() const { return path_; }
    QCheckBox* HiddenFolders() const { return hidden_; }
    // A choice beside the folder, under the tree: label (with its
    // accelerator) names it, kinds are its items, the first chosen.
    void OfferKinds(const QString& label, const QStringList& kinds);
    QComboBox* Kinds() const { return kinds_; }
    // The index of the kind chosen; 0 when none is offered.
    int Kind() const;
    // A size below the kinds (BuildSizeCombo's); once.
    void OfferSize(const SizeChoice& size);
    QComboBox* Size() const { return size_; }
    // The folder selected in the tree; empty when none is.
    QString Folder() const;
    void SelectFolder(const QString& folder);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void GoToTypedPath();

    QLabel* title_;
    QLineEdit* path_;
    QTreeView* tree_;
    QCheckBox* hidden_;
    FolderTree* model_;
    QDialogButtonBox* buttons_;
    QComboBox* kinds_ = nullptr;
    QComboBox* size_ = nullptr;
    // The folder to show, until the user chooses another: the model reads
    // folders in the background, so the way to it opens as it arrives.
    QString wanted_;
    bool selecting_ = false;
};

}  // namespace platform
