// Thumbnails made off the window's thread: answers on the owner's thread, in
// the owner's order, none for what was abandoned, and a failure for whatever
// cannot be had, recorded where the standard says when the file is at fault.
#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <sched.h>
#include <set>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/picture/ThumbnailWorker.h"
#include "tests/platform/ThumbnailFixture.h"

namespace {

using platform::ThumbnailAnswer;
using platform::ThumbnailCache;
using platform::ThumbnailFlavour;
using platform::ThumbnailWorker;
using testsupport::ThumbnailFolders;

// Requests go in through Ask, the worker's threads make or fetch the thumbnails, and the answers
// come back while the test runs its event loop inside WaitFor. What was stored is then read back
// from the cache's files, through a cache opened beside the worker's own. Where the order of work
// matters, Hold keeps the threads from taking requests until all are in, and Release lets them go.
// The last tests also hand the worker three hooks: one asked whether the machine is busy, one run
// inside a job, and one run as an answer is posted.
constexpr int kDeadlineMs = 20000;

// Every answer the worker gives, in order, with the thread it came on.
struct Answers {
    explicit Answers(ThumbnailWorker& worker) {
        // The lambda keeps a pointer to this object, so an Answers must stay where it was built,
        // and no events may be run once it is gone while its worker lives.
        QObject::connect(&worker, &ThumbnailWorker::Answered, &worker, [this](const ThumbnailAnswer& answer) {
            list.push_back(answer);
            // One answer on another thread turns this false for good; later answers cannot turn it
            // back.
            onOwnersThread = onOwnersThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        });
    }
    // Counts from the start of the list, not from the last wait: a test that has had two answers
    // and wants one more passes 3. The wait runs the event loop, without which no queued answer
    // would be delivered, and gives false once the deadline passes.
    bool WaitFor(std::size_t count) {
        return QTest::qWaitFor([&] { return list.size() >= count; }, kDeadlineMs);
    }
    std::vector<ThumbnailAnswer> list;
    bool onOwnersThread = true;
};

QByteArray Path(const ThumbnailFolders& folders, const std::string& name) {
    return QByteArray::fromStdString(folders.PicturePath(name));
}

// Tells whether a cache file was written again: a file renamed into place brings another inode,
// and one rewritten where it lies gets a new time.
struct Stamp {
    ino_t inode;
    timespec modified;
};
Stamp StampOf(const std::string& path) {
    struct stat st {};
    // EXPECT and not ASSERT, since ASSERT returns without a value and this function must give one.
    // After a failure the stamp is all zeros.
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return {st.st_ino, st.st_mtim};
}

TEST(ThumbnailWorker, ThumbnailsAreMadeIntoTheCacheAndThenReadFromIt) {
    ThumbnailFolders folders;
    // The longer side is brought down to 256 for Large and 128 for Normal, and the other follows
    // in proportion: 1080 * 256 / 1920 = 144, and 600 * 128 / 900 = 85.3, taken as 85.
    const struct {
        std::string name;
        QSize picture, thumbnail;
        ThumbnailFlavour flavour;
    } rows[] = {
        {"eq000001.bmp", {1920, 1080}, {256, 144}, ThumbnailFlavour::Large},
        {"eq000002.bmp", {600, 900}, {85, 128}, ThumbnailFlavour::Normal},
        {"eq000003.bmp", {200, 100}, {200, 100}, ThumbnailFlavour::Large},  // never enlarged
    };
    std::vector<ThumbnailWorker::Request> requests;
    for (const auto& row : rows) {
        folders.Picture(row.name, row.picture.width(), row.picture.height());
        requests.push_back({Path(folders, row.name), row.flavour, 0});
    }
    const ThumbnailCache cache = folders.OpenCache();
    std::vector<Stamp> written;
    {
        ThumbnailWorker worker(ThumbnailCache(folders.CacheRoot()), 2);
        Answers answers(worker);
        worker.Ask(requests);
        ASSERT_TRUE(answers.WaitFor(std::size(rows)));
        EXPECT_TRUE(answers.onOwnersThread);
        EXPECT_EQ(worker.Outstanding(), 0);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            // With two threads the answers may come in another order than the rows, so each is
            // looked up by its path.
            const auto answer = std::find_if(answers.list.begin(), answers.list.end(),
                                             [&](const ThumbnailAnswer& a) { return a.path == Path(folders, row.name); });
            ASSERT_NE(answer, answers.list.end());
            EXPECT_EQ(answer->thumbnail.size(), row.thumbnail);
            EXPECT_EQ(answer->pictureSize, row.picture);
            EXPECT_FALSE(answer->fromCache);
            const auto source = platform::ThumbnailSource::Of(answer->path).value();
            const std::optional<QImage> stored = cache.Read(source, row.flavour);
            ASSERT_TRUE(stored.has_value());
            EXPECT_EQ(stored->size(), row.thumbnail);
            // Pushed in row order, so written[i] belongs to rows[i] below. A failed ASSERT in this
            // loop leaves the whole test, so the two cannot fall out of step.
            written.push_back(StampOf(cache.PathOf(source, row.flavour)));
        }
    }
    // A new worker over the same root, the first one being gone: what it answers can only come
    // from the files.
    ThumbnailWorker again(ThumbnailCache(folders.CacheRoot()), 2);
    Answers answers(again);
    again.Ask(requests);
    ASSERT_TRUE(answers.WaitFor(std::size(rows)));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        const auto answer = std::find_if(answers.list.begin(), answers.list.end(),
                                         [&](const ThumbnailAnswer& a) { return a.path == requests[i].path; });
        ASSERT_NE(answer, answers.list.end());
        EXPECT_TRUE(answer->fromCache);
        EXPECT_EQ(answer->thumbnail.size(), rows[i].thumbnail);
        const auto source = platform::ThumbnailSource::Of(answer->path).value();
        const Stamp now = StampOf(cache.PathOf(source, rows[i].flavour));
        EXPECT_EQ(now.inode, written[i].inode) << "not written again";
        EXPECT_EQ(now.modified.tv_nsec, written[i].modified.tv_nsec);
    }
}

TEST(ThumbnailWorker, APictureChangedSinceItsThumbnailGetsANewOne) {
    ThumbnailFolders folders;
    folders.Picture("eq000010.bmp", 640, 480);
    const QByteArray path = Path(folders, "eq000010.bmp");
    ThumbnailWorker worker(ThumbnailCache(folders.CacheRoot()), 1);
    Answers answers(worker);
    worker.Ask({path, ThumbnailFlavour::Large, 0});
    ASSERT_TRUE(answers.WaitFor(1));
    ASSERT_EQ(answers.list[0].thumbnail.size(), QSize(256, 192));

    // Another picture of the same name, its time a minute later.
    const auto changed = folders.Picture("eq000010.bmp", 480, 640);
    // Access time first, then modification time, both moved sixty seconds on. Two pictures written
    // within one second could otherwise carry the same whole-second time, and the change would not
    // be seen.
    const timespec later[2] = {{changed.modified + 60, 0}, {changed.modified + 60, 0}};
    // Set after the picture is written, because the writing itself sets the time to now.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), later, 0), 0);
    worker.Ask({path, ThumbnailFlavour::Large, 0});
    ASSERT_TRUE(answers.WaitFor(2));
    EXPECT_FALSE(answers.list[1].fromCache);
    // The new picture has its sides exchanged, 480x640, so the thumbnail made of the old one,
    // 256x192, could not pass for it.
    EXPECT_EQ(answers.list[1].thumbnail.size(), QSize(192, 256));
    const std::optional<QImage> stored =
        folders.OpenCache().Read(platform::ThumbnailSource::Of(path).value(), ThumbnailFlavour::Large);
    ASSERT_TRUE(stored.has_value()) << "stored under the new MTime";
    EXPECT_EQ(stored->size(), QSize(192, 256));
}

TEST(ThumbnailWorker, WaitingRequestsGoInPriorityOrderAndAbandonedOnesAreNeverAnswered) {
    ThumbnailFolders folders;
    // The lowest number goes first. Request 5 is raised to -1 and request 2 is taken out, which
    // leaves 5 (-1), 4 (1), 1 (2), 3 (3) and 0 (4).
    const int priorities[] = {4, 2, 0, 3, 1, 5};
    std::vector<ThumbnailWorker::Request> requests;
    for (int i = 0; i < int(std::size(priorities)); ++i) {
        const std::string name = "eq00002" + std::to_string(i) + ".bmp";
        folders.Picture(name, 320, 240);
        requests.push_back({Path(folders, name), ThumbnailFlavour::Large, priorities[i]});
    }
    // One thread, so that the order of the answers is the order in which the requests were taken.
    ThumbnailWorker worker(ThumbnailCache(folders.CacheRoot()), 1);
    Answers answers(worker);
    // Before the first Ask: a free thread could otherwise take a request before the later calls
    // have changed the order.
    worker.Hold();
    worker.Ask(requests);
    worker.Ask({requests[5].path, ThumbnailFlavour::Large, -1});  // scrolled into view: now first
    worker.Abandon(requests[2].path, ThumbnailFlavour::Large);    // scrolled away: it would have been first
    worker.Abandon(requests[0].path, ThumbnailFlavour::Normal);   // never asked: nothing changes
    // Six were asked and one abandoned. Asking for request 5 again moved it and added nothing, and
    // abandoning the Normal flavour left the Large one of the same path waiting.
    EXPECT_EQ(worker.Outstanding(), 5);
    worker.Release();
    ASSERT_TRUE(answers.WaitFor(5));
    std::vector<QByteArray> order;
    for (const ThumbnailAnswer& a : answers.list) order.push_back(a.path);
    const std::vector<QByteArray> expected{requests[5].path, requests[4].path, requests[1].path, requests[3].path,
                                           requests[0].path};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(worker.Outstanding(), 0);
    // The abandoned one was never made: its thumbnail is not in the cache.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folders.OpenCache().PathOf(
        platform::ThumbnailSource::Of(requests[2].path).value(), ThumbnailFlavour::Large))));
}

TEST(ThumbnailWorker, APictureThatCannotBeHadIsAnsweredAsFailed) {
    ThumbnailFolders folders;
    const std::string garbage = folders.PicturePath("eq000030.bmp");
    testsupport::WriteBytes(garbage, "not a bitmap at all, only text in its place");
    folders.Picture("eq000031.bmp", 640, 480);
    const std::string truncated = folders.PicturePath("eq000031.bmp");
    // Uncompressed, 640x480 pixels take 38400 bytes at even one bit each, so 4000 bytes cannot
    // hold the rows the header promises.
    ASSERT_EQ(::truncate(truncated.c_str(), 4000), 0);
    const std::string fifo = folders.PicturePath("eq000032.bmp");
    // Opening a FIFO to read blocks until someone opens it to write, and nobody does here: a
    // worker that simply opened it would hang until the deadline.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = folders.PicturePath("eq000033.bmp");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const struct {
        const char* name;
        std::string path;
        // Also says whether ThumbnailSource::Of gives a source: it does for the two regular files,
        // and not for the FIFO, the folder or the missing path.
        bool recorded;  // the file's own fault: kept under fail/
    } rows[] = {
        {"not a bitmap", garbage, true},
        {"cut short", truncated, true},
        {"a FIFO", fifo, false},
        {"a folder", folder, false},
        {"missing", folders.PicturePath("eq000034.bmp"), false},
    };
    const ThumbnailCache cache = folders.OpenCache();
    ThumbnailWorker worker(ThumbnailCache(folders.CacheRoot()), 2);
    Answers answers(worker);
    for (const auto& row : rows) worker.Ask({QByteArray::fromStdString(row.path), ThumbnailFlavour::Large, 0});
    ASSERT_TRUE(answers.WaitFor(std::size(rows)));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto answer = std::find_if(answers.list.begin(), answers.list.end(), [&](const ThumbnailAnswer& a) {
            return a.path.toStdString() == row.path;
        });
        ASSERT_NE(answer, answers.list.end());
        EXPECT_TRUE(answer->thumbnail.isNull());
        EXPECT_FALSE(answer->fromCache);
        const auto source = platform::ThumbnailSource::Of(QByteArray::fromStdString(row.path));
        EXPECT_EQ(source.has_value(), row.recorded);
        // Without a source there is no name to look up in the cache, so the checks on stored files
        // end here.
        if (!source) continue;
        EXPECT_TRUE(cache.HasFailure(*source));
        // The version is part of the folder's name, so a failure recorded by one version does not
        // stand at the path where another looks.
        EXPECT_EQ(cache.FailurePathOf(*source),
                  cache.Root() + "/fail/lumivale-" + LUMIVALE_VERSION + "/" +
                      platform::ThumbnailName(source->uri).toStdString());
        EXPECT_FALSE(QFile::exists(QString::fromStdString(cache.PathOf(*source, ThumbnailFlavour::Large))));
    }
    // Asked again, the recorded failure answers without another try.
    worker.Ask({QByteArray::fromStdString(garbage), ThumbnailFlavour::Large, 0});
    ASSERT_TRUE(answers.WaitFor(std::size(rows) + 1));
    // The first five answers were in before this was asked, so the last in the list is this one. A
    // null thumbnail with fromCache set is a failure read back; the first try gave the same null
    // with fromCache false.
    EXPECT_TRUE(answers.list.back().fromCache);
    EXPECT_TRUE(answers.list.back().thumbnail.isNull());
}

// MakeThumbnail throws nothing for an empty file but returns a null image, so this failure reaches
// the worker by another way than a broken bitmap's does.
TEST(ThumbnailWorker, AnEmptyFileAfterAPictureHasNoThumbnailNorThePicturesOwn) {
    ThumbnailFolders folders;
    folders.Picture("eq000035.bmp", 640, 480);
    const std::string empty = folders.PicturePath("eq000036.bmp");
    testsupport::WriteBytes(empty, "");
    const ThumbnailCache cache = folders.OpenCache();
    ThumbnailWorker worker(ThumbnailCache(folders.CacheRoot()), 1);
    Answers answers(worker);
    // Held until both wait: the empty file's turn comes with the picture's memory still in hand.
    worker.Hold();
    // Priorities 0 and 1 on a single thread put the picture before the empty file, which is also
    // why the answers can be read by index.
    worker.Ask({{Path(folders, "eq000035.bmp"), ThumbnailFlavour::Large, 0},
                {QByteArray::fromStdString(empty), ThumbnailFlavour::Large, 1}});
    worker.Release();
    ASSERT_TRUE(answers.WaitFor(2));
    ASSERT_EQ(answers.list[0].thumbnail.size(), QSize(256, 192));
    EXPECT_TRUE(answers.list[1].thumbnail.isNull());
    const auto source = platform::ThumbnailSource::Of(QByteArray::fromStdString(empty));
    ASSERT_TRUE(source.has_value());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(cache.PathOf(*source, ThumbnailFlavour::Large))));
}

TEST(ThumbnailWorker, WithTheCacheUnusableThumbnailsAreStillMade) {
    ThumbnailFolders folders;
    folders.Picture("eq000040.bmp", 640, 480);
    // Opened and found usable first, so that the change of mode below is the only reason left for
    // the cache to be refused.
    ASSERT_TRUE(folders.OpenCache().Usable());
    // By chmod, since the umask would take bits off a mode given when a folder is created.
    ASSERT_EQ(::chmod(folders.CacheRoot().c_str(), 0777), 0);
    std::string said;
    {
        ThumbnailWorker worker(ThumbnailCache(folders.CacheRoot()), 1);
        Answers answers(worker);
        ::testing::internal::CaptureStderr();
        worker.Ask({Path(folders, "eq000040.bmp"), ThumbnailFlavour::Large, 0});
        worker.Ask({Path(folders, "eq000040.bmp"), ThumbnailFlavour::Normal, 0});
        // Kept in a variable and asserted only after the capture has ended: an ASSERT here would
        // leave the test with stderr still captured.
        const bool answered = answers.WaitFor(2);
        said = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(answered);
        EXPECT_EQ(answers.list[0].thumbnail.size(), QSize(256, 192));
    }
    // Hidden files are listed too, so a temporary file with a leading dot would show. A folder
    // that was never created lists as empty as well.
    EXPECT_EQ(QDir(QString::fromStdString(folders.CacheRoot() + "/large")).entryList(QDir::Files | QDir::Hidden),
              QStringList{});
    // Not switched off without a word: once, and why.
    EXPECT_EQ(said, "vantrel: thumbnails are not shared with the desktop: " + folders.CacheRoot() +
                        " may be changed by other users\n");
}

TEST(ThumbnailWorker, AWorkerGoneLeavesWhatWaitedUndone) {
    ThumbnailFolders folders;
    std::vector<ThumbnailWorker::Request> requests;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "eq0001" + std::to_string(i) + ".bmp";
        folders.Picture(name, 320, 240);
        requests.push_back({Path(folders, name), ThumbnailFlavour::Large, i});
    }
    {
        ThumbnailWorker worker(ThumbnailCache(folders.CacheRoot()), 2);
        // Held, so that all forty are still waiting when the worker is destroyed.
        worker.Hold();
        worker.Ask(requests);
        ASSERT_EQ(worker.Outstanding(), 40);
    }  // returns without working through the forty
    // Runs whatever is still posted to this thread, so that anything the worker left behind comes
    // out here and not in a later test.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(QDir(QString::fromStdString(folders.CacheRoot() + "/large")).entryList(QDir::Files | QDir::Hidden),
              QStringList{});
}

// How each job's thread stood, read from inside the job.
struct JobThreads {
    // The -1s stand for what could not be read. The thread is the kernel's id, which can be
    // compared with the ids Sweepers collects.
    struct Seen {
        int policy = -1;
        int ioClass = -1;
        long thread = 0;
    };
    // The function runs on the worker's threads and points back at this object, so a JobThreads
    // must be declared before its worker, to be destroyed after it.
    std::function<void(const QByteArray&)> Probe() {
        return [this](const QByteArray& path) {
            const long self = ::syscall(SYS_gettid);
            const int io = int(::syscall(SYS_ioprio_get, 1 /* IOPRIO_WHO_PROCESS */, int(self)));
            const std::lock_guard lock(mutex);
            // The kernel packs the I/O class above the low 13 bits: the idle class, 3, is held as
            // 24576, and 24576 >> 13 gives 3. A failed call stays -1, since shifting a negative
            // number would pass for a reading.
            seen[path] = {::sched_getscheduler(0), io < 0 ? -1 : io >> 13, self};
        };
    }
    std::mutex mutex;
    std::map<QByteArray, Seen> seen;
};

// The prefix keeps two sets apart in one folder: "10" gives eq10100.bmp onwards, "20" gives
// eq20100.bmp. Swept requests get the largest int as priority, behind the shown ones, which count
// up from 0.
std::vector<ThumbnailWorker::Request> Pictures(const ThumbnailFolders& folders, const std::string& prefix, int count,
                                               bool sweep) {
    std::vector<ThumbnailWorker::Request> requests;
    for (int i = 0; i < count; ++i) {
        const std::string name = "eq" + prefix + std::to_string(100 + i) + ".bmp";
        folders.Picture(name, 640, 360);
        requests.push_back({Path(folders, name), ThumbnailFlavour::Large, sweep ? std::numeric_limits<int>::max() : i,
                            !sweep, sweep});
    }
    return requests;
}

// The sweep's threads, as each looks at the machine's load with a job in
// hand (after it has gone idle, before it starts the job).
struct Sweepers {
    std::function<bool()> Look(std::function<bool()> busy) {
        // Holds a pointer to this object, so a Sweepers must outlive the worker it is given to.
        // The lock is let go before busy is called, so Threads can be read however long that
        // takes.
        return [this, busy = std::move(busy)] {
            {
                const std::lock_guard lock(mutex);
                // A set, since a paused thread may look many times: its size counts threads, not
                // looks.
                threads.insert(::syscall(SYS_gettid));
            }
            return busy();
        };
    }
    // Gives a copy made under the lock, so the caller can walk it while threads go on adding
    // themselves.
    std::set<long> Threads() {
        const std::lock_guard lock(mutex);
        return threads;
    }
    std::mutex mutex;
    std::set<long> threads;
};

TEST(ThumbnailWorker, TheSweepRunsOnTwoThreadsOfItsOwnAtTheIdlePriorityAndTheWindowsDoNot) {
    ThumbnailFolders folders;
    // The sweep as the program has it, which the folders' fixture lifts.
    ThumbnailWorker::SetSweepIdleForTests(true);
    const std::vector<ThumbnailWorker::Request> swept = Pictures(folders, "10", 12, true);
    const std::vector<ThumbnailWorker::Request> shown = Pictures(folders, "20", 8, false);
    // Paused over their jobs, the sweep's threads are read from here: an
    // idle thread gets next to no time while the machine is busy, and
    // waiting asks it for none.
    Sweepers sweepers;
    JobThreads threads;
    // The machine reads as busy to the very end, so no swept job ever starts, and the worker must
    // be able to go with its sweeping threads still paused.
    ThumbnailWorker worker(ThumbnailCache(folders.CacheRoot()), 4,
                           {sweepers.Look([] { return true; }), threads.Probe(), {}});
    EXPECT_EQ(worker.SweepThreads(), 2);
    Answers answers(worker);
    worker.Ask(swept);
    // Two different threads have looked, so both have a job in hand and are known by id before the
    // shown pictures are asked for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sweepers.Threads().size() == 2; }, kDeadlineMs));
    worker.Ask(shown);
    ASSERT_TRUE(answers.WaitFor(shown.size()));
    const std::set<long> sweeping = sweepers.Threads();
    EXPECT_EQ(sweeping.size(), 2u);
    for (const long t : sweeping) {
        // Asked by thread id from the test's thread, which works because the paused threads are
        // still alive.
        EXPECT_EQ(::sched_getscheduler(pid_t(t)), SCHED_IDLE) << t;
        const int io = int(::syscall(SYS_ioprio_get, 1 /* IOPRIO_WHO_PROCESS */, int(t)));
        EXPECT_EQ(io < 0 ? -1 : io >> 13, 3 /* IOPRIO_CLASS_IDLE */) << t;
    }
    // Held to the end of the test. Being declared after the worker, it is released before the
    // worker is destroyed.
    const std::lock_guard lock(threads.mutex);
    for (const auto& r : shown) {
        // A job that never reached the probe makes at throw, and so fails the test.
        const JobThreads::Seen& seen = threads.seen.at(r.path);
        EXPECT_EQ(seen.policy, SCHED_OTHER) << r.path.toStdString();
        EXPECT_NE(seen.ioClass, 3) << r.path.toStdString();
        EXPECT_FALSE(sweeping.contains(seen.thread)) << "a window's thread is the sweep's";
    }
    for (const auto& r : swept) EXPECT_FALSE(threads.seen.contains(r.path)) << "swept while paused";
}

TEST(ThumbnailWorker, WhatShowsIsAnsweredWhileTheSweepIsPausedAndTheSweepGoesOnWhenTheCoresAreFree) {
    ThumbnailFolders folders;
    const std::vector<ThumbnailWorker::Request> swept = Pictures(folders, "30", 6, true);
    const std::vector<ThumbnailWorker::Request> shown = Pictures(folders, "40", 3, false);
    // Atomic, as the sweep's threads read it while the test changes it, and declared before the
    // worker that refers to it.
    std::atomic<bool> busy{true};
    Sweepers sweepers;
    JobThreads threads;
    ThumbnailWorker worker(ThumbnailCache(folders.CacheRoot()), 2,
                           {sweepers.Look([&] { return busy.load(); }), threads.Probe(), {}});
    Answers answers(worker);
    worker.Ask(swept);
    // Both sweeping threads hold a job and are paused over it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sweepers.Threads().size() >= 2; }, kDeadlineMs));
    worker.Ask(shown);
    ASSERT_TRUE(answers.WaitFor(shown.size()));
    for (const ThumbnailAnswer& a : answers.list) {
        EXPECT_FALSE(a.thumbnail.isNull()) << a.path.toStdString();
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const auto& r) { return r.path == a.path; }))
            << "swept while paused: " << a.path.toStdString();
    }
    // Counts the jobs paused in a thread's hands together with those still waiting: all six,
    // though two have been taken.
    EXPECT_EQ(worker.Outstanding(), int(swept.size()));
    busy = false;
    // The three shown answers are already in the list, so the wait is for nine.
    ASSERT_TRUE(answers.WaitFor(shown.size() + swept.size()));
    EXPECT_EQ(worker.Outstanding(), 0);
    // Made by the threads that paused, none of them a window's, into the
    // cache the desktop shares.
    const std::set<long> sweeping = sweepers.Threads();
    const std::lock_guard lock(threads.mutex);
    for (const auto& r : swept) {
        EXPECT_TRUE(sweeping.contains(threads.seen.at(r.path).thread)) << r.path.toStdString();
        EXPECT_TRUE(QFile::exists(QString::fromStdString(folders.OpenCache().PathOf(
            platform::ThumbnailSource::Of(r.path).value(), ThumbnailFlavour::Large))));
    }
    for (const auto& r : shown)
        EXPECT_FALSE(sweeping.contains(threads.seen.at(r.path).thread)) << "a window's thread swept";
}

TEST(ThumbnailWorker, AnAnswerRefusedMemoryForItsPostingComesWholeThroughARoomMadeBeforehand) {
    ThumbnailFolders folders;
    const std::vector<ThumbnailWorker::Request> shown = Pictures(folders, "50", 3, false);
    // Counts the calls of the posting hook, made on the worker's thread. posts++ gives the number
    // before the call, so the test for 1 refuses the second answer only. With one thread and
    // rising priorities, that is shown[1].
    std::atomic<int> posts{0};
    ThumbnailWorker worker(ThumbnailCache(folders.CacheRoot()), 1, {{}, {}, [&] {
                               if (posts++ == 1) throw std::bad_alloc();
                           }});
    Answers answers(worker);
    worker.Ask(shown);
    ASSERT_TRUE(answers.WaitFor(shown.size()));
    EXPECT_EQ(worker.Outstanding(), 0);
    ASSERT_EQ(answers.list.size(), shown.size());
    // The second one's room was refused: it came through the room kept for its thread, thumbnail and all.
    for (const ThumbnailAnswer& a : answers.list) EXPECT_FALSE(a.thumbnail.isNull()) << a.path.toStdString();
    // Three answers, three calls: the refused one did not pass through the hook a second time.
    // Checked before the next Ask, whose answer would add to the count.
    EXPECT_EQ(posts.load(), 3);
    // Not left in hand: asked again, it is answered, from the cache it was written to.
    worker.Ask(shown[1]);
    ASSERT_TRUE(answers.WaitFor(shown.size() + 1));
    EXPECT_EQ(answers.list.back().path, shown[1].path);
    EXPECT_FALSE(answers.list.back().thumbnail.isNull());
    EXPECT_TRUE(answers.list.back().fromCache);
}

}  // namespace
