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
    // An alert is said to a screen reader as one, not as a plain message.
    enum class Kind { Message, Alert };
    void SetSimpleText(const QString& text, Kind kind = Kind::Message);
    QString SimpleText() const { return text(); }
};

}  // namespace platform
