#pragma once
// Delete, Copy to and Move to on several screenshots at once, as the gallery
// asks for them: one question for them all, then each file acted on as the
// one selected would be. Deletes, copies and moves go on the transfer
// worker's thread one file at a time, one batch at a time, with a progress
// past half a second; the window owns this and keeps its file commands off
// meanwhile.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "SeveralRules.h"
#include "platform/picture/PictureWriter.h"

class QProgressDialog;
class QTimer;

namespace main_window {

class TransferWorker;
class WindowSide;

class BatchController : public QObject {
public:
    explicit BatchController(WindowSide& window);
    // The file in hand is finished, whole or not at all, and the rest left.
    ~BatchController() override;

    // The names as the picture folder's listing holds them.
    void Delete(const std::vector<QByteArray>& names);
    void Transfer(const std::vector<QByteArray>& names, bool move);
    // Whether a delete, copy or move of several is under way.
    bool Running() const { return batch_.has_value(); }
    // True, and said in the status line, while a batch runs.
    bool RefusedWhileRunning();

    // Deletes, copies and moves of several files done by worker from now on.
    void UseWorkerForTests(std::unique_ptr<TransferWorker>&& worker);

private:
    // The delete, copy or move of several files under way.
    struct Several {
        std::vector<QByteArray> names;
        QByteArray from;     // the picture folder's bytes as the batch began
        QByteArray to;       // the target folder's
        bool move = false;
        bool trash = false;    // a delete: into the Trash,
        bool forGood = false;  // or for good where the disk has none and the question said so
        platform::PictureFormat format = platform::PictureFormat::Bitmap;
        platform::CopySize size;  // each copy's, as the user chose
        QString as;          // " as PNG" for the note, or empty
        std::size_t next = 0;
        bool inHand = false;  // a file is with the worker
        Tally tally;
        QString current;     // the name in hand, as shown
    };

    // The batch begun, the next of it handed to the worker, and the end.
    // The frame of each command on several: the names made distinct, a
    // refusal while a batch runs, errors shown, and a batch an error ended
    // between two files ended; askThenStart asks the user and starts the batch.
    void Command(const std::vector<QByteArray>& names,
                 const std::function<void(const std::vector<QByteArray>&)>& askThenStart);
    void Start(Several batch);
    void SendNext();
    void End();
    void ShowProgress();
    void UpdateProgress();
    void UseWorker(std::unique_ptr<TransferWorker>&& worker);
    // Re-reads the list and selects the entry that was selected, or the one
    // that followed it where it is gone (nothing where nothing was).
    void RereadKeeping(const QByteArray& selected);

    WindowSide& window_;
    std::optional<Several> batch_;
    QTimer* timer_ = nullptr;  // shows the progress past half a second
    QPointer<QProgressDialog> progress_;
    // Declared last, so that it goes first.
    std::unique_ptr<TransferWorker> worker_;
};

}  // namespace main_window
