/*
 * Shows one text, which a note may cover for a while. Both go through Say, which sets the label
 * and announces a changed text when a screen reader is active.
 */
#include "TStatusBar.h"

#include <QAccessible>

#include "Accessibility.h"

namespace platform {

TStatusBar::TStatusBar(QWidget* parent) : QLabel(parent) {
    InstallAccessibility();
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setTextFormat(Qt::PlainText);
}

void TStatusBar::SetSimpleText(const QString& text, Kind kind) {
    // Ends any note, so a later ClearNote can't put an older text over this one.
    noted_ = false;
    Say(text, kind);
}

void TStatusBar::ShowNote(const QString& text, Kind kind) {
    // Only the first note saves the text: with A showing, notes B and C followed by ClearNote
    // bring back A.
    if (!noted_) beneath_ = this->text();
    noted_ = true;
    Say(text, kind);
}

void TStatusBar::ClearNote() {
    if (!noted_) return;
    noted_ = false;
    Say(beneath_, Kind::Message);
}

void TStatusBar::Say(const QString& text, Kind kind) {
    const QString before = this->text();
    setText(text);
    // QLabel itself tells a screen reader that the name changed.
    if (!QAccessible::isActive() || before == text) return;
    QAccessibleTextUpdateEvent changed(this, 0, before, text);
    QAccessible::updateAccessibility(&changed);
    if (kind == Kind::Alert) {
        QAccessibleEvent said(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&said);
    }
}

}  // namespace platform
