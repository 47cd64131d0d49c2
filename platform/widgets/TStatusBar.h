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
    // A message of the program's own, beyond the window's texts: it stands
    // until ClearNote (the next command), which gives back the text before it,
    // so a stale message never confirms what the user did since.
    void ShowNote(const QString& text, Kind kind = Kind::Message);
    void ClearNote();

private:
    void Say(const QString& text, Kind kind);

    QString beneath_;  // the window's own text under a note
    bool noted_ = false;
};

}  // namespace platform
