#pragma once
// The copies, moves and deletes of several screenshots are done here, on a
// thread of the worker's own, one file at a time as the window hands them
// over: the window asks about a name that is taken between two files, and a
// Cancel stops the work at the next one. Each answer comes back as a signal on the
// owner's thread.
#include <QByteArray>
#include <QObject>
#include <functional>

#include "platform/work/Worker.h"

#include "files/FileTransfer.h"
#include "platform/picture/CopySize.h"
#include "platform/picture/PictureWriter.h"

namespace main_window {

class TransferWorker : public QObject {
    Q_OBJECT
public:
    // Kept: a move's copy was made, but its source could not be removed, so both stand.
    // Changed: a move's source was written by another program meanwhile, so it stays.
    // ForGood: deleted, not into a Trash, where the user was told so.
    // NoTrash: not deleted: its disk turned out to have no Trash, and the user was not told.
    enum class Outcome { Done, NotAFile, Failed, Kept, Changed, ForGood, NoTrash };
    Q_ENUM(Outcome)

    struct Job {
        QByteArray folder;  // the picture folder, as FPicDir's bytes (ending in "/")
        QByteArray name;    // a plain name in it
        QByteArray target;  // none for a delete
        bool move = false;
        // Into the Trash, or (ifNoTrash) removed where there is none; nothing else is asked.
        bool trash = false;
        files::IfNoTrash ifNoTrash = files::IfNoTrash::Keep;
        // Bitmap: the file's own bytes; any other, a fresh decode of the file written so.
        platform::PictureFormat format = platform::PictureFormat::Bitmap;
        files::IfTargetExists ifExists = files::IfTargetExists::Fail;
        // A copy smaller than the file is a fresh decode shrunk, a bitmap too.
        platform::CopySize size;
    };
    // How a job is done; Transfer unless a test says otherwise.
    using Act = std::function<Outcome(const Job&)>;

    // The file is looked at as its turn comes: only a file of the picture
    // folder (or a link to one) is copied, moved or deleted. Safe on any thread.
    static Outcome Transfer(const Job& job);

    explicit TransferWorker(Act act = {});
    // The file in hand is finished, whole or not at all; nothing else is started.
    ~TransferWorker() override;
    TransferWorker(const TransferWorker&) = delete;
    TransferWorker& operator=(const TransferWorker&) = delete;

    void Start(Job job);

signals:
    void Finished(main_window::TransferWorker::Outcome outcome);

private:
    work::Worker<Job, Outcome> worker_;  // its thread started with the first job
};

}  // namespace main_window
