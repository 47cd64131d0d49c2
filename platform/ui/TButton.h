#pragma once
// A command button whose accelerator clicks at once. Qt's own mnemonic
// handling animates a press and clicks 100 ms later, ignoring every press of
// the key that comes meanwhile: twenty quick Alt+N would step ten times.
#include <QPushButton>

namespace platform {

class TButton : public QPushButton {
    Q_OBJECT
public:
    TButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

protected:
    bool event(QEvent* event) override;
};

}  // namespace platform
