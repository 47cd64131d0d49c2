#pragma once
// A status bar with one simple text panel. To a screen reader it is a status
// bar whose name and text are its message, and a new message is announced:
// as a change of name, and for an alert (an error) as an alert too.
#include <QLabel>

namespace platform {

class TStatusBar : public QLabel {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent);
    void SetSimpleText(const QString& text, bool alert = false);
    QString SimpleText() const { return text(); }
};

}  // namespace platform
