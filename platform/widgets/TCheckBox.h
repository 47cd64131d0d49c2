#pragma once
// A check box whose accelerator toggles it at once and leaves the focus where
// it was, as TButton's does.
#include <QCheckBox>

namespace platform {

class TCheckBox : public QCheckBox {
    Q_OBJECT
public:
    TCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

protected:
    bool event(QEvent* event) override;
};

}  // namespace platform
