#include "Frmszlmt.h"

#include <QEvent>
#include <QResizeEvent>
#include <QWidget>

#include "platform/desktop/FrameGeometry.h"
#include "platform/widgets/TForm.h"

namespace components {

TFormSizeLimit::TFormSizeLimit(QObject* owner) {
    auto* form = qobject_cast<platform::TForm*>(owner);
    if (form == nullptr) throw TNotOwnerError(QStringLiteral("A Form MUST be the owner"));
    setParent(owner);
    FWindow = form;
    // The limits are outer sizes: a frame that comes to be known changes what they ask of the client.
    connect(form, &platform::TForm::FrameChanged, this, [this] { Answer(); });
    connect(form, &platform::TForm::AboutToMaximise, this, [this] {
        FMaximumLifted = true;
        Answer();
    });
    form->installEventFilter(this);
    FPreviousMinimum = form->minimumSize();
    FPreviousMaximum = form->maximumSize();
}

TFormSizeLimit::~TFormSizeLimit() {
    if (FWindow != nullptr) {
        FWindow->setMinimumSize(FPreviousMinimum);
        FWindow->setMaximumSize(FPreviousMaximum);
    }
}

void TFormSizeLimit::Loaded() {
    FEffMinWidth = FMinWidth;
    FEffMinHeight = FMinHeight;
    FEffMaxWidth = FMaxWidth;
    FEffMaxHeight = FMaxHeight;
    Answer();
}

void TFormSizeLimit::SetActive(bool active) {
    FActive = active;
    Answer();
}

void TFormSizeLimit::SetMaxHeight(std::uint16_t v) { FMaxHeight = v, FEffMaxHeight = v, Answer(); }
void TFormSizeLimit::SetMaxWidth(std::uint16_t v) { FMaxWidth = v, FEffMaxWidth = v, Answer(); }
void TFormSizeLimit::SetMinHeight(std::uint16_t v) { FMinHeight = v, FEffMinHeight = v, Answer(); }
void TFormSizeLimit::SetMinWidth(std::uint16_t v) { FMinWidth = v, FEffMinWidth = v, Answer(); }

bool TFormSizeLimit::eventFilter(QObject* watched, QEvent* event) {
    // The limits are size hints, which a window manager may ignore for a
    // request it passes on (icewm for another program's move-resize) and
    // which nothing enforces where no manager runs: a size outside them is
    // brought back once it has landed.
    if (watched == FWindow && event->type() == QEvent::Resize && !FMaximumLifted) {
        if (FRestoringFrom.isValid() && static_cast<QResizeEvent*>(event)->size() != FRestoringFrom) {
            FRestoringFrom = QSize();
            Answer();
        }
        if (FActive && !FRestoringFrom.isValid())
            QMetaObject::invokeMethod(this, [this] { HoldInside(); }, Qt::QueuedConnection);
    }
    if (watched == FWindow && event->type() == QEvent::WindowStateChange) {
        const bool lifted = FWindow->isMaximized() || FWindow->isFullScreen() || FWindow->Maximized();
        if (lifted != FMaximumLifted) {
            FMaximumLifted = lifted;
            // A restore is seen before its size lands: the window still has
            // the maximised size, which the toolkit would cut down to a
            // maximum set now and ask for, over the size the manager restores
            // (and the manager would keep that as the normal size). The
            // maximum comes back once the window has another size.
            const QSize size = FWindow->size();
            const QSize maximum = platform::ClientLimitsFor(EffectiveMinimum(), EffectiveMaximum(), FWindow->Frame()).maximum;
            FRestoringFrom = !lifted && (size.width() > maximum.width() || size.height() > maximum.height()) ? size : QSize();
            Answer();
        }
    }
    return QObject::eventFilter(watched, event);
}

void TFormSizeLimit::HoldInside() {
    if (FWindow == nullptr || !FActive || FMaximumLifted || FRestoringFrom.isValid() || FWindow->isMaximized() || FWindow->isFullScreen()) return;
    const QSize size = FWindow->size();
    const QSize inside = size.expandedTo(FWindow->minimumSize()).boundedTo(FWindow->maximumSize());
    if (inside != size) FWindow->SetOuterSize(platform::OuterFor(inside, FWindow->Frame()));
}

void TFormSizeLimit::Answer() {
    if (FWindow == nullptr) return;
    if (!FActive) {
        FWindow->setMinimumSize(FPreviousMinimum);
        FWindow->setMaximumSize(FPreviousMaximum);
        return;
    }
    // A limit of 0 asks nothing of that side, as an unfilled size request would.
    const platform::ClientLimits client = platform::ClientLimitsFor(
        QSize(int(FEffMinWidth), int(FEffMinHeight)), QSize(int(FEffMaxWidth), int(FEffMaxHeight)), FWindow->Frame());
    FWindow->setMinimumSize(client.minimum);
    FWindow->setMaximumSize(FMaximumLifted || FRestoringFrom.isValid() ? QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) : client.maximum);
}

}  // namespace components
