#pragma once
// The application object's services: its title, the error display that every
// handler's uncaught error reaches, and the table of screen cursors.
#include <QCursor>
#include <QString>
#include <exception>
#include <utility>

namespace platform {

void SetApplicationTitle(const QString& title);

// The message as the error display shows it: a full stop is added when the
// last character sorts after "." (letters and digits do).
QString WithFullStop(const QString& message);

// A modal box captioned with the application's title and the error icon.
// Only the program's own errors show their words; a library's (such as
// "std::bad_alloc") mean nothing to a user and never reach the box. Memory
// refused anywhere reads as "Out of system resources". Showing the box never
// throws.
void ShowException(const std::exception& error);
void ShowCurrentException();

// The one catch at the boundary between a handler and the event loop: an
// error ends the handler and nothing else.
template <class Handler>
void Guard(Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        ShowCurrentException();
    }
}

// Screen cursor slots: 0 is the arrow; a slot that holds no cursor shows it too.
void SetCursorSlot(int slot, const QCursor& cursor);
QCursor CursorSlot(int slot);
// The cursor over every window of the program; slot 0 gives each control its own back.
void SetApplicationCursor(int slot);

}  // namespace platform
