#pragma once
// TFormSizeLimit keeps its owner form's outer size (frame included) between a
// minimum and a maximum, for the user's resizing and for sizes the program
// sets, for the form's whole life. On this toolkit the window's size requests are answered through the
// widget's minimum and maximum sizes, which the window system honours and
// which survive a change of the form's native window.
#include <QObject>
#include <QSize>
#include <cstdint>

#include "platform/Exception.h"

namespace platform {
class TForm;
}

namespace components {

class TNotOwnerError : public platform::Exception {
public:
    using platform::Exception::Exception;
};

class TFormSizeLimit : public QObject {
    Q_OBJECT
public:
    explicit TFormSizeLimit(QObject* owner);  // throws TNotOwnerError unless owner is a form
    ~TFormSizeLimit() override;

    // Run once the owner's composition has been read.
    void Loaded();

    bool Active() const { return FActive; }
    void SetActive(bool active);
    bool AutoTrack = false;  // stored only

    std::uint16_t MaxHeight() const { return FMaxHeight; }
    std::uint16_t MaxWidth() const { return FMaxWidth; }
    std::uint16_t MinHeight() const { return FMinHeight; }
    std::uint16_t MinWidth() const { return FMinWidth; }
    void SetMaxHeight(std::uint16_t v);
    void SetMaxWidth(std::uint16_t v);
    void SetMinHeight(std::uint16_t v);
    void SetMinWidth(std::uint16_t v);

    QSize EffectiveMinimum() const { return QSize(int(FEffMinWidth), int(FEffMinHeight)); }
    QSize EffectiveMaximum() const { return QSize(int(FEffMaxWidth), int(FEffMaxHeight)); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Answer();
    void HoldInside();

    platform::TForm* FWindow = nullptr;
    QSize FPreviousMinimum, FPreviousMaximum;  // the toolkit's own answers
    bool FActive = true;
    // Maximised (or about to be), the window fills the screen: the maximum
    // holds the normal size, border drags and View's growth, not that.
    bool FMaximumLifted = false;
    // Just restored, the maximised size the window still has, until another lands.
    QSize FRestoringFrom;
    std::uint16_t FMaxHeight = 0, FMaxWidth = 0, FMinHeight = 0, FMinWidth = 0;
    std::uint32_t FEffMaxHeight = 0, FEffMaxWidth = 0, FEffMinHeight = 0, FEffMinWidth = 0;
};

}  // namespace components
