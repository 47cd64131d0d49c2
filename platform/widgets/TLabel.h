#pragma once
// A label that sizes itself to its text, as plain text (file names may hold
// "<" or "&" and must show as written; only a buddy's mnemonic is read).
#include <QLabel>

namespace platform {

class TLabel : public QLabel {
    Q_OBJECT
public:
    TLabel(const QString& text, QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        SetCaption(text);
    }
    void SetCaption(const QString& text) {
        setText(text);
        adjustSize();
    }
    QString Caption() const { return text(); }
};

}  // namespace platform
