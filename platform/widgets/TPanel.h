#pragma once
// A panel: a container that lays out its aligned children, optionally with a
// lowered bevel of one pixel, and a caption drawn centred in its middle.
#include <QFrame>

#include "Align.h"

namespace platform {

class TPanel : public QFrame {
    Q_OBJECT
public:
    enum class Bevel { None, Lowered };
    explicit TPanel(QWidget* parent, Bevel bevel = Bevel::None);
    void SetCaption(const QString& text);
    QString Caption() const { return FCaption; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString FCaption;
};

}  // namespace platform
