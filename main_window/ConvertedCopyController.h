#pragma once
// Copy to under a name that asks for another format: the picture decoded on
// the window's thread, its encode on the copy writer's, and what the status
// line says of it meanwhile. The window owns it and hands it the copies the
// file commands ask for.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <deque>
#include <memory>

#include "platform/picture/CopySize.h"
#include "platform/picture/PictureWriter.h"

class QTimer;

namespace main_window {

class CopyWriter;
class WindowSide;

class ConvertedCopyController : public QObject {
public:
    explicit ConvertedCopyController(WindowSide& window);
    // Every copy asked for is written first, and its answer dropped.
    ~ConvertedCopyController() override;

    // Entry index's file decoded (the region chosen over it, when it is the
    // one shown) and handed to the copy writer, the window going on meanwhile;
    // at size, shrunk on the writer's thread.
    void CopyAs(int index, const QByteArray& target, platform::PictureFormat format, platform::CopySize size = {});

    // Copies written through writer from now on.
    void UseWriterForTests(std::unique_ptr<CopyWriter>&& writer);
    CopyWriter* WriterForTests() const { return writer_.get(); }

private:
    void Written(bool ok);
    void ShowProgress();
    void UseWriter(std::unique_ptr<CopyWriter>&& writer);

    WindowSide& window_;
    struct InHand {
        QString name;  // as the status line names it
        QString size;  // "1280 × 720" for a copy smaller than its picture, else empty
    };
    std::deque<InHand> names_;  // the copies being written
    QTimer* progress_ = nullptr;  // says what is being written, past half a second
    bool progressShown_ = false;
    // Declared last, so that it goes first: the copies still to write are
    // written while the rest is whole.
    std::unique_ptr<CopyWriter> writer_;
};

}  // namespace main_window
