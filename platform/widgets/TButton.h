#pragma once
// A command button whose accelerator clicks at once, and leaves the focus
// where it was, as in the toolkit the window was designed for. Qt's own
// mnemonic handling animates a press and clicks 100 ms later, ignoring every
// press of the key that comes meanwhile (twenty quick Alt+N would step ten
// times), and it moves the focus to the button: the next Space would press it
// again, or, once it is disabled, whatever control comes after it.
#include <QPushButton>

namespace platform {

// Clicks button for an accelerator's event, without moving the focus; false
// for any other event, or when the accelerator is not the button's alone.
bool ClickForShortcut(QAbstractButton* button, QEvent* event);

class TButton : public QPushButton {
    Q_OBJECT
public:
    TButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

protected:
    bool event(QEvent* event) override;
};

}  // namespace platform
