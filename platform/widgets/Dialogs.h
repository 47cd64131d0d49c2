#pragma once
// Every modal box and dialog goes through this one seam, so that tests can
// answer them while the real program shows real Qt dialogs.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QWidget;
class QMessageBox;
class QFileDialog;

namespace platform {
class FolderPickerDialog;
}

namespace platform {

enum class MessageIcon { Error, Question, Warning };
enum class MessageButton { Ok, Yes, No };

struct MessageRequest {
    QWidget* owner = nullptr;
    QString caption;
    QString text;
    MessageIcon icon = MessageIcon::Error;
    std::vector<MessageButton> buttons{MessageButton::Ok};
    MessageButton defaultButton = MessageButton::Ok;
    MessageButton escapeButton = MessageButton::Ok;  // also the answer when the box is closed
    bool centreOnScreen = false;
};

struct SaveRequest {
    QWidget* owner = nullptr;
    QString title;
    QString fileName;
    QString initialDir;
    QString defaultExt;  // with its dot, ".bmp"
    QString filter;      // "Description|pattern", more pairs joined by "|"
    bool overwritePrompt = true;
    bool hideReadOnly = true;
    bool pathMustExist = true;
};

struct FolderRequest {
    QWidget* owner = nullptr;
    QString title;
    bool fileSystemOnly = true;
    QString startFolder;  // empty: the user's home folder
};

// A size beside the file's type or the folder (how large a copy is written):
// its label, with its accelerator, the sizes offered and the one shown at the
// start; the user may type another. takes judges what was chosen or typed:
// where it says no, refused (%1 the text) is said and the dialog asked again.
// No sizes: no choice.
struct SizeChoice {
    QString label;
    QStringList sizes;
    QString chosen;
    std::function<bool(const QString&)> takes;
    QString refused;
};

// A choice beside the folder (what a copy is written as): its label, with its
// accelerator, and its kinds, the first chosen at the start. No kinds: no
// choice. A size may stand below it.
struct KindChoice {
    QString label;
    QStringList kinds;
    SizeChoice size;
};

struct PickedFolder {
    QString folder;
    int kind = 0;  // the index of the request's kind chosen; 0 when it offers none
    QString size;  // the size's text as chosen or typed; empty when none is offered
};

struct SavedFile {
    QString path;
    QString size;  // as PickedFolder's
};

class DialogService {
public:
    virtual ~DialogService() = default;
    virtual MessageButton Message(const MessageRequest& request) = 0;
    virtual std::optional<QString> Save(const SaveRequest& request) = 0;    // empty: cancelled
    virtual std::optional<QString> PickFolder(const FolderRequest& request) = 0;  // empty: cancelled
    // The same, with the kind chosen beside the folder.
    virtual std::optional<PickedFolder> PickFolderAndKind(const FolderRequest& request, const KindChoice& choice) = 0;
    // The save dialog with a size chosen beside the file's type.
    virtual std::optional<SavedFile> SaveAndSize(const SaveRequest& request, const SizeChoice& size) = 0;
};

DialogService& Dialogs();
// Replaces the dialogs for the rest of the run (tests); nullptr restores the real ones.
void SetDialogs(DialogService* dialogs);

// The real dialogs, built but not shown, so their set-up can be checked.
std::unique_ptr<QMessageBox> BuildMessageBox(const MessageRequest& request);
std::unique_ptr<QFileDialog> BuildSaveDialog(const SaveRequest& request, const SizeChoice& size = {});
std::unique_ptr<FolderPickerDialog> BuildFolderDialog(const FolderRequest& request, const KindChoice& choice = {});

// The size's box, as both dialogs show it (objectName "copySizeCombo"):
// editable, its sizes listed, the chosen one shown, named for a screen reader
// by its label's text.
QComboBox* BuildSizeCombo(QWidget* parent, const SizeChoice& size);

// The save dialog's file types, one line each as Qt shows them, from a filter
// of "Description|pattern" pairs joined by "|" (patterns apart by ";").
QStringList NameFilterLines(const QString& filter);

// The chosen path of a save dialog with the default extension added to a name
// typed without one.
QString WithDefaultExtension(const QString& path, const QString& defaultExt);

// Judges what the save dialog returned: the name that will be written (the
// default extension added), a folder that must exist, and, where the request
// asks, the user's word before an existing file of that final name is
// replaced. The path to write, or empty to show the dialog again. Its boxes
// go through Dialogs(), with parent as their owner.
std::optional<QString> AcceptSaveChoice(const SaveRequest& request, const QString& selected, QWidget* parent);

// A tooltip that shows text exactly as it is, markup and all.
QString PlainToolTip(const QString& text);

}  // namespace platform
