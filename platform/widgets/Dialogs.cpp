#include "Dialogs.h"

#include <algorithm>

#include "FolderPickerDialog.h"
#include "../desktop/FrameGeometry.h"
#include "TForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

namespace platform {
namespace {

QMessageBox::StandardButton ToStandard(MessageButton b) {
    switch (b) {
        case MessageButton::Yes: return QMessageBox::Yes;
        case MessageButton::No: return QMessageBox::No;
        default: return QMessageBox::Ok;
    }
}

QString ButtonText(MessageButton b) {
    switch (b) {
        case MessageButton::Yes: return QStringLiteral("&Yes");
        case MessageButton::No: return QStringLiteral("&No");
        default: return QStringLiteral("OK");
    }
}

// Whether the size chosen or typed is none the choice takes; if so it is said
// (the dialog stays, so its owner is parent).
bool SizeRefused(const SizeChoice& size, const QString& text, const QString& caption, QWidget* parent) {
    if (size.sizes.isEmpty() || !size.takes || size.takes(text)) return false;
    MessageRequest box;
    box.owner = parent;
    box.caption = caption;
    box.icon = MessageIcon::Warning;
    box.text = size.refused.arg(text);
    Dialogs().Message(box);
    return true;
}

QString SizeText(const QWidget* dialog) {
    const auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("copySizeCombo"));
    return combo != nullptr ? combo->currentText().trimmed() : QString();
}

class QtDialogs final : public DialogService {
public:
    MessageButton Message(const MessageRequest& request) override {
        auto box = BuildMessageBox(request);
        if (request.centreOnScreen) {
            box->adjustSize();
            // Centred by its outer size, as the main window is. The box's own
            // frame is not known before it shows; the manager draws it as it
            // draws the window's, whose frame is known, but a box of fixed
            // size has no grip at its foot: there its border is a side's.
            QMargins frame;
            if (const auto* form = qobject_cast<const TForm*>(QApplication::activeWindow())) {
                frame = form->Frame();
                frame.setBottom(frame.left());
            }
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            box->move(CentredOn(screen, OuterFor(box->size(), frame)));
        }
        QWidget* before = QApplication::activeWindow();
        box->exec();
        if (before != nullptr) before->activateWindow();
        QAbstractButton* clicked = box->clickedButton();
        for (MessageButton b : request.buttons)
            if (clicked == box->button(ToStandard(b))) return b;
        return request.escapeButton;
    }

    std::optional<QString> Save(const SaveRequest& request) override {
        auto dialog = BuildSaveDialog(request);
        for (;;) {
            if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
            if (auto chosen = AcceptSaveChoice(request, dialog->selectedFiles().first(), dialog.get())) return chosen;
        }
    }

    std::optional<QString> PickFolder(const FolderRequest& request) override {
        auto dialog = BuildFolderDialog(request);
        if (dialog->exec() != QDialog::Accepted || dialog->Folder().isEmpty()) return std::nullopt;
        return dialog->Folder();
    }

    std::optional<PickedFolder> PickFolderAndKind(const FolderRequest& request, const KindChoice& choice) override {
        auto dialog = BuildFolderDialog(request, choice);
        for (;;) {
            if (dialog->exec() != QDialog::Accepted || dialog->Folder().isEmpty()) return std::nullopt;
            if (!SizeRefused(choice.size, SizeText(dialog.get()), request.title, dialog.get()))
                return PickedFolder{dialog->Folder(), dialog->Kind(), SizeText(dialog.get())};
        }
    }

    std::optional<SavedFile> SaveAndSize(const SaveRequest& request, const SizeChoice& size) override {
        auto dialog = BuildSaveDialog(request, size);
        for (;;) {
            if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
            if (SizeRefused(size, SizeText(dialog.get()), request.title, dialog.get())) continue;
            if (auto chosen = AcceptSaveChoice(request, dialog->selectedFiles().first(), dialog.get()))
                return SavedFile{*chosen, SizeText(dialog.get())};
        }
    }
};

QtDialogs gQtDialogs;
DialogService* gDialogs = &gQtDialogs;

// After every box and dialog the focus is where it was before: a modal box
// that closes hands it to whatever the window manager or Qt picks (Exit, as
// often as not), and the next Space would act on that.
class FocusKeeper {
public:
    FocusKeeper() : before_(QApplication::focusWidget()) {}
    ~FocusKeeper() {
        if (before_ && before_->isVisible() && before_->isEnabled()) before_->setFocus(Qt::OtherFocusReason);
    }
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

private:
    QPointer<QWidget> before_;
};

class FocusKeepingDialogs final : public DialogService {
public:
    MessageButton Message(const MessageRequest& request) override {
        const FocusKeeper keep;
        return gDialogs->Message(request);
    }
    std::optional<QString> Save(const SaveRequest& request) override {
        const FocusKeeper keep;
        return gDialogs->Save(request);
    }
    std::optional<QString> PickFolder(const FolderRequest& request) override {
        const FocusKeeper keep;
        return gDialogs->PickFolder(request);
    }
    std::optional<PickedFolder> PickFolderAndKind(const FolderRequest& request, const KindChoice& choice) override {
        const FocusKeeper keep;
        return gDialogs->PickFolderAndKind(request, choice);
    }
    std::optional<SavedFile> SaveAndSize(const SaveRequest& request, const SizeChoice& size) override {
        const FocusKeeper keep;
        return gDialogs->SaveAndSize(request, size);
    }
};

FocusKeepingDialogs gFocusKeeping;

}  // namespace

DialogService& Dialogs() { return gFocusKeeping; }
void SetDialogs(DialogService* dialogs) { gDialogs = dialogs ? dialogs : &gQtDialogs; }

std::unique_ptr<QMessageBox> BuildMessageBox(const MessageRequest& request) {
    auto box = std::make_unique<QMessageBox>(request.owner);
    box->setWindowTitle(request.caption);
    // File names and error texts come from outside: what the user reads must
    // be what is acted on, never markup that Qt guessed was meant.
    box->setTextFormat(Qt::PlainText);
    box->setText(request.text);
    box->setIcon(request.icon == MessageIcon::Error     ? QMessageBox::Critical
                 : request.icon == MessageIcon::Warning ? QMessageBox::Warning
                                                     : QMessageBox::Question);
    box->setWindowModality(Qt::ApplicationModal);
    for (MessageButton b : request.buttons) {
        box->addButton(ToStandard(b));
        box->button(ToStandard(b))->setText(ButtonText(b));
    }
    box->setDefaultButton(ToStandard(request.defaultButton));
    box->setEscapeButton(box->button(ToStandard(request.escapeButton)));
    return box;
}

QStringList NameFilterLines(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList lines;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QStringList patterns = i + 1 < parts.size() ? parts[i + 1].split(u';', Qt::SkipEmptyParts) : QStringList();
        // Qt reads the patterns out of the line's parentheses, apart by spaces.
        const bool shown = std::all_of(patterns.begin(), patterns.end(), [&](const QString& p) { return description.contains(p); });
        lines << (shown ? description : description + " (" + patterns.join(u' ') + ")");
    }
    return lines;
}

QComboBox* BuildSizeCombo(QWidget* parent, const SizeChoice& size) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("copySizeCombo"));
    // A width of the user's own is typed over the list's; it joins no list.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(size.sizes);
    const int at = size.sizes.indexOf(size.chosen);
    if (at >= 0) combo->setCurrentIndex(at);
    combo->setEditText(size.chosen.isEmpty() ? size.sizes.value(0) : size.chosen);
    // Its label names it to a screen reader too: the label's text without its accelerator or colon.
    QString name = size.label;
    name.remove(u'&');
    if (name.endsWith(u':')) name.chop(1);
    combo->setAccessibleName(name);
    return combo;
}

std::unique_ptr<QFileDialog> BuildSaveDialog(const SaveRequest& request, const SizeChoice& size) {
    auto dialog = std::make_unique<QFileDialog>(request.owner, request.title, request.initialDir);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setNameFilters(NameFilterLines(request.filter));
    QString ext = request.defaultExt;
    if (ext.startsWith(u'.')) ext.remove(0, 1);
    dialog->setDefaultSuffix(ext);
    // A name typed without an extension takes the chosen type's (the dialog
    // itself changes the extension of a name that has one).
    QObject::connect(dialog.get(), &QFileDialog::filterSelected, dialog.get(), [d = dialog.get()](const QString& line) {
        const QRegularExpressionMatch first = QRegularExpression(QStringLiteral("\\(\\*\\.(\\w+)")).match(line);
        if (first.hasMatch()) d->setDefaultSuffix(first.captured(1));
    });
    // The dialog would ask about the name before the default extension is
    // added; AcceptSaveChoice asks about the name that will be written.
    QFileDialog::Options options = QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite;
    if (request.hideReadOnly) options &= ~QFileDialog::ReadOnly;
    dialog->setOptions(options);
    dialog->selectFile(request.fileName);
    // The size goes under the file's type, in the reading and the tab order.
    auto* grid = qobject_cast<QGridLayout*>(dialog->layout());
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (!size.sizes.isEmpty() && grid != nullptr && types != nullptr) {
        QComboBox* sizes = BuildSizeCombo(dialog.get(), size);
        auto* label = new QLabel(size.label, dialog.get());
        label->setBuddy(sizes);
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(sizes, row, 1);
        QWidget::setTabOrder(types, sizes);
    }
    return dialog;
}

std::unique_ptr<FolderPickerDialog> BuildFolderDialog(const FolderRequest& request, const KindChoice& choice) {
    // Its tree holds file-system folders only, which is all fileSystemOnly asks.
    auto dialog = std::make_unique<FolderPickerDialog>(request.owner, request.title, request.startFolder);
    if (!choice.kinds.isEmpty()) dialog->OfferKinds(choice.label, choice.kinds);
    dialog->OfferSize(choice.size);
    return dialog;
}

std::optional<QString> AcceptSaveChoice(const SaveRequest& request, const QString& selected, QWidget* parent) {
    const QString chosen = WithDefaultExtension(selected, request.defaultExt);
    const QFileInfo info(chosen);
    MessageRequest box;
    box.owner = parent;
    box.caption = request.title;
    box.icon = MessageIcon::Warning;
    if (request.pathMustExist && !info.absoluteDir().exists()) {
        // The chosen folder must exist: say so and let the user choose again.
        box.text = QStringLiteral("The folder %1 does not exist.").arg(info.absoluteDir().path());
        Dialogs().Message(box);
        return std::nullopt;
    }
    if (request.overwritePrompt && info.exists()) {
        box.text = QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(info.fileName());
        box.buttons = {MessageButton::Yes, MessageButton::No};
        box.defaultButton = MessageButton::No;
        box.escapeButton = MessageButton::No;
        if (Dialogs().Message(box) != MessageButton::Yes) return std::nullopt;
    }
    return chosen;
}

QString PlainToolTip(const QString& text) {
    // Qt guesses whether a tooltip is markup and has no switch to say; as
    // markup that is escaped, it shows every character as it is.
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

QString WithDefaultExtension(const QString& path, const QString& defaultExt) {
    if (path.isEmpty() || defaultExt.isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
    return path + (defaultExt.startsWith(u'.') ? defaultExt : u'.' + defaultExt);
}

}  // namespace platform
