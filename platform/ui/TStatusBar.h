#pragma once
// A status bar with one simple text panel.
#include <QLabel>

namespace platform {

class TStatusBar : public QLabel {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent) : QLabel(parent) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setTextFormat(Qt::PlainText);
        setAccessibleName(QStringLiteral("Status"));
    }
    void SetSimpleText(const QString& text) {
        setText(text);
        setAccessibleDescription(text);
    }
    QString SimpleText() const { return text(); }
};

}  // namespace platform
