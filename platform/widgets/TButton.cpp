/*
 * Both widgets offer an event to ClickForShortcut first; what it declines, such as an ambiguous
 * shortcut or one for a disabled button, goes to Qt's own handling.
 */
#include "TButton.h"
#include "TCheckBox.h"

#include <QShortcutEvent>

namespace platform {

bool ClickForShortcut(QAbstractButton* button, QEvent* e) {
    if (e->type() != QEvent::Shortcut || !button->isEnabled()) return false;
    if (static_cast<QShortcutEvent*>(e)->isAmbiguous()) return false;
    button->click();
    return true;
}

bool TButton::event(QEvent* e) { return ClickForShortcut(this, e) || QPushButton::event(e); }

bool TCheckBox::event(QEvent* e) { return ClickForShortcut(this, e) || QCheckBox::event(e); }

}  // namespace platform
