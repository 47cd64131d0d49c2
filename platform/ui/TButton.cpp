/*
 * Turns an unambiguous shortcut on an enabled button into focus and an immediate click, leaving
 * all other events to QPushButton.
 */
#include "TButton.h"

#include <QShortcutEvent>

namespace platform {

bool TButton::event(QEvent* e) {
    if (e->type() == QEvent::Shortcut && isEnabled()) {
        if (static_cast<QShortcutEvent*>(e)->isAmbiguous()) return QPushButton::event(e);
        setFocus(Qt::ShortcutFocusReason);
        click();
        return true;
    }
    return QPushButton::event(e);
}

}  // namespace platform
