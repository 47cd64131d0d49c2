#pragma once
// Copies written in another format (a PNG, a JPEG) are encoded here, on a
// thread of the writer's own, so that the window never waits for a 4K
// picture's encode: the copies go in the order asked for, one at a time, and
// each one's answer comes back as a queued signal on the window's thread.
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <functional>

#include "files/FileTransfer.h"
#include "platform/picture/PictureWriter.h"
#include "platform/system/FileStamp.h"
#include "platform/work/Worker.h"

namespace main_window {

class CopyWriter : public QObject {
    Q_OBJECT
public:
    struct Job {
        QImage picture;  // the source file's own decode
        QSize size;      // the copy's, shrunk to on the writer's thread; empty: the picture's own
        platform::PictureFormat format = platform::PictureFormat::Png;
        platform::FileStatus source;  // whose permission bits and times the copy takes
        QByteArray target;
        // Replace where the user said so; a name free when chosen is never another program's file taken.
        files::IfTargetExists ifExists = files::IfTargetExists::Fail;
    };
    // How a job is written; WriteJob unless a test says otherwise.
    using Write = std::function<bool(const Job&)>;
    // The job written as it asks (files::WritePictureTo). Safe on any thread.
    static bool WriteJob(const Job& job);

    explicit CopyWriter(Write write = {});
    // Every copy asked for is written first: the user was told it would be.
    ~CopyWriter() override;
    CopyWriter(const CopyWriter&) = delete;
    CopyWriter& operator=(const CopyWriter&) = delete;

    void Start(Job job);
    // Copies asked for and not yet answered; the window's thread only.
    int Pending() const { return int(worker_.Outstanding()); }
    // Whether the owner is going (the destructor has begun): what was asked
    // for is written all the same. Safe on any thread.
    bool Stopping() const { return worker_.Ending(); }

signals:
    void Written(const QByteArray& target, bool ok);

private:
    struct Answer {
        QByteArray target;
        bool ok = false;
    };
    work::Worker<Job, Answer> worker_;  // its thread started with the first copy
};

}  // namespace main_window
