// How the selected picture is shown: scaled, full size or cropped, the two
// labels, the scroll ranges, and View at max size.
#include <QGuiApplication>
#include <QScreen>

#include "PreviewGeometry.h"
#include "PictureDocument.h"
#include "TfMain.h"
#include "ZoomController.h"
#include "platform/widgets/Application.h"
#include "settings/SettingsAccess.h"

namespace main_window {

namespace {
constexpr int kHandFlatSlot = 1;

QString SizeText(int w, int h) { return QStringLiteral("%1x%2").arg(w).arg(h); }
}  // namespace

// Both bars are moved before either is resized, because each length is read from the other's new
// place: the horizontal bar's width comes from the vertical's right edge, the vertical's height
// from the horizontal's top.
void TfMain::FormResize() {
    const int vw = Panel1->width(), vh = Panel1->height();
    pVScroll->move(vw - pVScroll->width(), pVScroll->y());
    pHScroll->move(pHScroll->x(), vh - pHScroll->height());
    pHScroll->resize(pVScroll->x() + pVScroll->width(), pHScroll->height());
    pVScroll->resize(pVScroll->width(), pHScroll->y());
    cFile->SetBoundsHeight(vh + bFirst->height() + 2);
    UpdatePreview();
    // Every step and every resize ends here.
    document_->Quiet().WorkDone();
}

void TfMain::UpdatePreview() {
    const int pw = PictureWidth(), ph = PictureHeight();
    const int vw = Panel1->width(), vh = Panel1->height();
    const bool scale = xScale->isChecked();

    const int i = cFile->ItemIndex();
    // While zoomed, the zoom controller sets the preview, and the return keeps the code below from
    // sizing the picture by Scale again. Whether View is allowed must still be settled before
    // leaving.
    if (zoom_->Zoomed() && i >= 0 && pw != 0) {
        zoom_->UpdatePreview();
        SetViewAllowed(ViewAllowed(true, Maximized(), pw, ph, vw, vh));
        return;
    }
    if (const auto size = ImageSizeFor(pw, ph, vw, vh, scale)) iPic->resize(size->width, size->height);

    // The picture's offset is minus the bars' positions, so they go to 0 before they are hidden;
    // hiding alone would leave a panned picture shifted with no bar to bring it back.
    const auto plainView = [this] {
        pHScroll->SetPosition(0);
        pVScroll->SetPosition(0);
        pHScroll->hide();
        pVScroll->hide();
        iPic->setCursor(platform::CursorSlot(0));
    };
    if (i < 0) {
        Label1->SetCaption(QStringLiteral("&Picture:"));
        Label2->SetCaption(QStringLiteral("Preview:"));
        plainView();
    } else {
        const QString name = cFile->Item(i);
        Label1->SetCaption(QStringLiteral("&Picture: (") + SizeText(pw, ph) + u')');
        const int iw = iPic->width(), ih = iPic->height();
        if (scale) {
            // Read after the resize above: a 400x300 picture in a 400x300 image says "full size",
            // a 1600x1200 one in 800x600 says "scaled to 800x600".
            const bool whole = pw <= iw && ph <= ih;
            Label2->SetCaption(QStringLiteral("Preview: ") + name + (whole ? QStringLiteral(" (full size ") : QStringLiteral(" (scaled to ")) +
                            SizeText(iw, ih) + u')');
            plainView();
        } else if (PictureFits(pw, ph, vw, vh)) {
            Label2->SetCaption(QStringLiteral("Preview: ") + name + QStringLiteral(" (full size ") + SizeText(pw, ph) + u')');
            plainView();
        } else {
            Label2->SetCaption(QStringLiteral("Preview: ") + name + QStringLiteral(" (cropped to ") +
                            SizeText(vw - pVScroll->width() - 2, vh - pHScroll->height() - 2) + u')');
            pHScroll->show();
            pVScroll->show();
            iPic->setCursor(platform::CursorSlot(kHandFlatSlot));
            // A picture 1000 wide in a panel 802 wide overflows by 200. One cropped along a single
            // axis has no overflow on the other, and that bar keeps its range and position.
            for (auto [bar, overflow] : {std::pair{pHScroll, pw - (vw - 2)}, std::pair{pVScroll, ph - (vh - 2)}}) {
                if (overflow <= 0) continue;
                const BarUpdate u = RescaleBar(overflow, bar->Max(), bar->Position());
                // The bar clamps what it is given, so the order matters: a position above the old
                // maximum would be cut unless the larger maximum is set first.
                if (u.maximumFirst) {
                    bar->SetMax(u.maximum);
                    bar->SetPosition(u.position);
                } else {
                    bar->SetPosition(u.position);
                    bar->SetMax(u.maximum);
                }
            }
        }
    }
    SetViewAllowed(ViewAllowed(i >= 0, Maximized(), pw, ph, vw, vh));
}

// The zoom is left first, since UpdatePreview returns early while zoomed and the new Scale setting
// would not reach the size, bars or labels.
void TfMain::xScaleClick() {
    zoom_->Leave();  // Scale says again how the picture shows
    iPic->SetStretch(xScale->isChecked());
    UpdatePreview();
    settings::WriteScaleOn(xScale->isChecked());
}

void TfMain::bViewClick() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const ViewPlan plan = PlanView(PictureWidth(), PictureHeight(), OuterWidth(), OuterHeight(), Panel1->width(),
                                   Panel1->height(), screen.width(), screen.height());
    bool view;
    if (plan.maximise) {
        Maximise();
        view = false;
    } else {
        if (Maximized()) Restore();
        // Only the size changes, even where the grown window passes the screen's edge.
        HoldPlaceWhileResizing();
        SetOuterSize({plan.width, OuterHeight()});
        SetOuterSize({OuterWidth(), plan.height});
        // Measured once both resizes are done. View stays available only while the picture is
        // short of its full size both ways: 1600x1200 shown at 1600x1000 turns it off.
        view = iPic->width() < PictureWidth() && iPic->height() < PictureHeight();
    }
    SetViewAllowed(view);
}

}  // namespace main_window
