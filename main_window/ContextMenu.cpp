// Beyond the window's design: the context menu as the keyboard and a screen
// reader reach it. Shift+F10 opens it as the Menu key does, from wherever the
// focus is; opened from the keys, its first command that can run is the one
// the keys are on, so a screen reader says where the user is at once. With
// several thumbnails selected in the gallery, its file commands say what
// they act on; otherwise they read as the window's design has them.
#include <QApplication>
#include <QContextMenuEvent>
#include <QShortcut>

#include "Composition.h"
#include "GalleryController.h"
#include "TfMain.h"

namespace main_window {

namespace {

QString DesignedText(const QAction* item) {
    for (const MenuItemSpec& spec : PopupMenuItems())
        if (item->objectName() == QLatin1String(spec.name)) return QString::fromLatin1(spec.text);
    return item->text();
}

}  // namespace

void TfMain::WireContextMenu() {
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { NameMenuItems(); });
    auto* keys = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    keys->setContext(Qt::WindowShortcut);
    connect(keys, &QShortcut::activated, this, [this] { OpenMenuFromKeys(); });
    connect(cFile, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { MenuAskedAt(cFile->viewport()->mapToGlobal(at)); });
}

void TfMain::RunFromItem(Command command) {
    // A click closes the menu before its item runs. A screen reader presses
    // an item while the menu shows and waits for the press's answer: the menu
    // goes, and the command, which may ask in a box of its own, runs once
    // that answer is on its way rather than holding it until the box closes.
    if (PopupMenu1->isVisible()) {
        PopupMenu1->hide();
        QMetaObject::invokeMethod(this, [this, command] { Run(command); }, Qt::QueuedConnection);
        return;
    }
    Run(command);
}

void TfMain::contextMenuEvent(QContextMenuEvent* event) {
    // The Menu key on a control that has no menu of its own (a button, Scale)
    // opens the window's, as Shift+F10 does; a click there opens nothing, as ever.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        OpenMenuFromKeys();
        event->accept();
        return;
    }
    TForm::contextMenuEvent(event);
}

void TfMain::OpenMenuFromKeys() {
    // Beside what the keys are on: the gallery's current thumbnail, the
    // list's selected entry, else the picture.
    QPoint at;
    if (const std::optional<QPoint> thumbnail = gallery_->MenuPoint()) {
        at = *thumbnail;
    } else if (QApplication::focusWidget() == cFile && cFile->ItemIndex() >= 0) {
        at = cFile->viewport()->mapToGlobal(cFile->visualRect(cFile->model()->index(cFile->ItemIndex(), 0)).center());
    } else {
        at = Panel1->mapToGlobal(Panel1->rect().center());
    }
    PopUpMenu(at, true);
}

void TfMain::MenuAskedAt(const QPoint& global) {
    // The toolkit sends a click's menu while the button is still down; the
    // Menu key's comes with no button, at a point of the control's choosing.
    if (QApplication::mouseButtons() == Qt::NoButton)
        OpenMenuFromKeys();
    else
        PopUpMenu(global, false);
}

void TfMain::PopUpMenu(const QPoint& global, bool fromKeys) {
    PopupMenu1->popup(global);
    if (!fromKeys) return;
    for (QAction* item : PopupMenu1->actions()) {
        if (!item->isSeparator() && item->isEnabled() && item->isVisible()) {
            PopupMenu1->setActiveAction(item);
            break;
        }
    }
}

void TfMain::NameMenuItems() {
    const std::size_t several = gallery_->Shown() ? gallery_->SelectedNames().size() : 1;
    const auto name = [several](QAction* item, const QString& counted) {
        item->setText(several < 2 ? DesignedText(item) : counted.arg(several));
    };
    name(Copyto1, QStringLiteral("&Copy %1 Pictures to Folder"));
    name(Moveto1, QStringLiteral("&Move %1 Pictures to Folder"));
    name(Delete1, QStringLiteral("&Delete %1 Pictures"));
}

}  // namespace main_window
