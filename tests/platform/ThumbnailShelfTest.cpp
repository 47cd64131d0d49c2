// The gallery's thumbnails in memory: made in the order wanted, let go when
// scrolled away before they are made, bounded however far the user scrolls,
// and a picture that cannot be had held as failed; the rest of the folder
// swept into the cache behind what shows, a few at a time, none of it held.
#include <QFile>
#include <QSignalSpy>
#include <QDeadlineTimer>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>

#include "platform/picture/ThumbnailShelf.h"
#include "tests/platform/ThumbnailFixture.h"

namespace {

using platform::ThumbnailCache;
using platform::ThumbnailFlavour;
using platform::ThumbnailShelf;
using testsupport::ThumbnailFolders;

constexpr int kDeadlineMs = 20000;

std::vector<QByteArray> Pictures(const ThumbnailFolders& folders, int count, int width = 64, int height = 48) {
    std::vector<QByteArray> paths;
    for (int i = 0; i < count; ++i) {
        const std::string name = "eq" + std::to_string(100000 + i) + ".bmp";
        folders.Picture(name, width, height);
        paths.push_back(QByteArray::fromStdString(folders.PicturePath(name)));
    }
    return paths;
}

std::vector<QByteArray> Slice(const std::vector<QByteArray>& all, std::size_t from, std::size_t count) {
    return {all.begin() + std::ptrdiff_t(from), all.begin() + std::ptrdiff_t(std::min(all.size(), from + count))};
}

bool AllHeld(const ThumbnailShelf& shelf, const std::vector<QByteArray>& paths) {
    for (const QByteArray& path : paths)
        if (shelf.Find(path).image == nullptr && !shelf.Find(path).failed) return false;
    return true;
}

TEST(ThumbnailShelf, ThumbnailsAreMadeInTheOrderWanted) {
    ThumbnailFolders folders;
    const std::vector<QByteArray> paths = Pictures(folders, 8);
    ThumbnailShelf shelf(ThumbnailCache(folders.CacheRoot()), ThumbnailShelf::kDefaultBudget, 1);
    std::vector<QByteArray> arrived;
    QObject::connect(&shelf, &ThumbnailShelf::Arrived, [&](const QByteArray& path) { arrived.push_back(path); });
    shelf.Hold();
    // Wanted from the last to the first: the order asked, not the folder's.
    const std::vector<QByteArray> wanted(paths.rbegin(), paths.rend());
    shelf.Want(wanted, ThumbnailFlavour::Normal);
    shelf.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.size() == wanted.size(); }, kDeadlineMs));
    // One may have started before the hold: every other comes in order.
    EXPECT_EQ(Slice(arrived, 1, 7), Slice(wanted, 1, 7));
    EXPECT_EQ(shelf.Find(paths[0]).image->size(), QSize(64, 48));
}

TEST(ThumbnailShelf, WhatIsScrolledAwayBeforeItIsMadeIsAbandoned) {
    ThumbnailFolders folders;
    const std::vector<QByteArray> paths = Pictures(folders, 40);
    ThumbnailShelf shelf(ThumbnailCache(folders.CacheRoot()), ThumbnailShelf::kDefaultBudget, 2);
    std::vector<QByteArray> arrived;
    QObject::connect(&shelf, &ThumbnailShelf::Arrived, [&](const QByteArray& path) { arrived.push_back(path); });
    shelf.Hold();
    const std::vector<QByteArray> first = Slice(paths, 0, 20), then = Slice(paths, 20, 20);
    shelf.Want(first, ThumbnailFlavour::Normal);
    EXPECT_EQ(shelf.Outstanding(), 20);
    shelf.Want(then, ThumbnailFlavour::Normal);
    // What the threads took before the hold is still answered, but never kept.
    EXPECT_LE(shelf.Outstanding(), 20 + 2);
    shelf.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllHeld(shelf, then); }, kDeadlineMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shelf.Outstanding() == 0; }, kDeadlineMs));
    for (const QByteArray& path : first) {
        EXPECT_EQ(shelf.Find(path).image, nullptr) << path.toStdString();
        EXPECT_EQ(std::count(arrived.begin(), arrived.end(), path), 0) << path.toStdString();
    }
    // Hidden: nothing wanted, nothing asked.
    shelf.Hold();
    shelf.Want(first, ThumbnailFlavour::Normal);
    shelf.Want({}, ThumbnailFlavour::Normal);
    EXPECT_EQ(shelf.Outstanding(), 0);
    shelf.Release();
}

TEST(ThumbnailShelf, MemoryStaysBoundedHoweverFarTheUserScrolls) {
    ThumbnailFolders folders;
    const std::vector<QByteArray> paths = Pictures(folders, 240, 128, 96);
    const std::size_t one = 128 * 96 * 4;
    const std::size_t budget = 30 * one;
    ThumbnailShelf shelf(ThumbnailCache(folders.CacheRoot()), budget, 2);
    const std::size_t screen = 12;
    std::size_t most = 0;
    for (std::size_t top = 0; top < paths.size(); top += screen / 2) {
        const std::vector<QByteArray> wanted = Slice(paths, top, screen);
        shelf.Want(wanted, ThumbnailFlavour::Normal);
        ASSERT_TRUE(QTest::qWaitFor([&] { return AllHeld(shelf, wanted); }, kDeadlineMs)) << top;
        most = std::max(most, shelf.Bytes());
        EXPECT_LE(shelf.Bytes(), budget + screen * one) << top;
    }
    EXPECT_GE(most, budget - screen * one) << "the budget was reached, so the bound was at work";
    // The most recently wanted are the ones kept; the first are long gone.
    EXPECT_NE(shelf.Find(paths.back()).image, nullptr);
    EXPECT_EQ(shelf.Find(paths.front()).image, nullptr);
}

// The budget bounds what is kept beyond the wanted ones: a screenful
// larger than it is held whole, however little the budget allows, and what
// is let go is only what no longer shows.
TEST(ThumbnailShelf, WantedThumbnailsAreNeverLetGoByTheBudget) {
    ThumbnailFolders folders;
    const std::vector<QByteArray> paths = Pictures(folders, 16, 128, 96);
    const std::size_t one = 128 * 96 * 4;
    ThumbnailShelf shelf(ThumbnailCache(folders.CacheRoot()), 2 * one, 2);
    std::size_t arrived = 0;
    QObject::connect(&shelf, &ThumbnailShelf::Arrived, [&] { ++arrived; });
    for (const std::vector<QByteArray>& wanted : {Slice(paths, 0, 8), Slice(paths, 8, 8)}) {
        arrived = 0;
        shelf.Want(wanted, ThumbnailFlavour::Normal);
        ASSERT_TRUE(QTest::qWaitFor([&] { return arrived == wanted.size(); }, kDeadlineMs));
        for (const QByteArray& path : wanted) EXPECT_NE(shelf.Find(path).image, nullptr) << path.toStdString();
        EXPECT_LE(shelf.Bytes(), (wanted.size() + 2) * one);
    }
    EXPECT_EQ(shelf.Find(paths[0]).image, nullptr) << "no longer shown, past the budget";
}

TEST(ThumbnailShelf, APictureThatCannotBeHadIsHeldAsFailed) {
    ThumbnailFolders folders;
    const std::vector<QByteArray> good = Pictures(folders, 1);
    const QByteArray broken = QByteArray::fromStdString(folders.PicturePath("eq999999.bmp"));
    testsupport::WriteBytes(broken.toStdString(), "BM but nothing a bitmap needs");
    const QByteArray gone = QByteArray::fromStdString(folders.PicturePath("eq888888.bmp"));
    ThumbnailShelf shelf(ThumbnailCache(folders.CacheRoot()), ThumbnailShelf::kDefaultBudget, 1);
    const std::vector<QByteArray> wanted{broken, good[0], gone};
    shelf.Want(wanted, ThumbnailFlavour::Large);
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllHeld(shelf, wanted); }, kDeadlineMs));
    for (const QByteArray& path : {broken, gone}) {
        EXPECT_TRUE(shelf.Find(path).failed) << path.toStdString();
        EXPECT_EQ(shelf.Find(path).image, nullptr) << path.toStdString();
    }
    EXPECT_FALSE(shelf.Find(good[0]).failed);
    ASSERT_NE(shelf.Find(good[0]).image, nullptr);
    // Another flavour is other thumbnails: the old ones go.
    shelf.Want({good[0]}, ThumbnailFlavour::Normal);
    EXPECT_EQ(shelf.Find(good[0]).image, nullptr);
    EXPECT_EQ(shelf.Count(), 0u);
}

// A picture of one colour, written aside and renamed over path as an editor
// saves; with the time it had, as a save within the same second leaves it.
void ReplaceWith(const QByteArray& path, std::uint32_t colour) {
    struct stat before {};
    ASSERT_EQ(::stat(path.constData(), &before), 0);
    bmpwriter::BmpSpec spec;
    spec.width = 64;
    spec.height = 48;
    spec.pixel = [colour](int, int) { return colour; };
    const QByteArray aside = path + ".saving";
    bmpwriter::WriteBytes(aside.toStdString(), bmpwriter::MakeBmp(spec));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, aside.constData(), times, 0), 0);
    ASSERT_EQ(::rename(aside.constData(), path.constData()), 0);
}

QColor ColourOf(const ThumbnailShelf& shelf, const QByteArray& path) {
    const QImage* image = shelf.Find(path).image;
    return image != nullptr ? image->pixelColor(5, 5) : QColor();
}

TEST(ThumbnailShelf, AThumbnailHeldFollowsItsFileAsItStands) {
    ThumbnailFolders folders;
    const std::vector<QByteArray> paths = Pictures(folders, 2);
    ThumbnailShelf shelf(folders.OpenCache(), ThumbnailShelf::kDefaultBudget, 1);
    std::vector<QByteArray> arrived;
    QObject::connect(&shelf, &ThumbnailShelf::Arrived, [&](const QByteArray& path) { arrived.push_back(path); });
    ReplaceWith(paths[0], 0xff0000);
    shelf.Want(paths, ThumbnailFlavour::Normal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllHeld(shelf, paths); }, kDeadlineMs));
    ASSERT_EQ(ColourOf(shelf, paths[0]), QColor(0xff, 0, 0));

    // Unchanged: nothing is made again.
    arrived.clear();
    shelf.RecheckAll();
    EXPECT_EQ(shelf.Outstanding(), 0);

    // Replaced while wanted: the old one shows until the new one is in, in its place.
    ReplaceWith(paths[0], 0x00ff00);
    shelf.Recheck({paths[0], paths[1]});
    EXPECT_EQ(ColourOf(shelf, paths[0]), QColor(0xff, 0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ColourOf(shelf, paths[0]) == QColor(0, 0xff, 0); }, kDeadlineMs));
    EXPECT_EQ(arrived, std::vector<QByteArray>{paths[0]});
    EXPECT_EQ(shelf.Count(), 2u);

    // Replaced again once the one on its way is made of the file before (in
    // the shared cache, its answer not yet taken): what is held is of the
    // file as it is last.
    ReplaceWith(paths[0], 0x0000ff);
    shelf.Recheck({paths[0]});
    const ThumbnailCache cache = folders.OpenCache();
    const QString shared = QString::fromStdString(
        cache.PathOf(platform::ThumbnailSource::Of(paths[0]).value(), ThumbnailFlavour::Normal));
    QDeadlineTimer deadline(kDeadlineMs);
    QImage made;
    while (!(made.load(shared) && made.pixelColor(5, 5) == QColor(0, 0, 0xff)) && !deadline.hasExpired())
        std::this_thread::yield();
    ASSERT_FALSE(deadline.hasExpired());
    ReplaceWith(paths[0], 0xffff00);
    shelf.Recheck({paths[0]});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shelf.Outstanding() == 0; }, kDeadlineMs));
    EXPECT_EQ(ColourOf(shelf, paths[0]), QColor(0xff, 0xff, 0));

    // Held but no longer wanted: let go, not made.
    shelf.Want({paths[1]}, ThumbnailFlavour::Normal);
    ReplaceWith(paths[0], 0xffffff);
    shelf.Recheck({paths[0]});
    EXPECT_EQ(shelf.Find(paths[0]).image, nullptr);
    EXPECT_EQ(shelf.Outstanding(), 0);
    EXPECT_EQ(shelf.Count(), 1u);
}

// The sweep's source over a folder's pictures, from one past from, round
// to there, as a gallery gives it; counts how often it was asked.
struct Round {
    const std::vector<QByteArray>* paths = nullptr;
    std::size_t next = 0, given = 0, asked = 0;
    std::optional<QByteArray> operator()() {
        ++asked;
        if (given == paths->size()) return std::nullopt;
        ++given;
        return (*paths)[next++ % paths->size()];
    }
};

bool Cached(const ThumbnailFolders& folders, const QByteArray& path, ThumbnailFlavour flavour) {
    const auto source = platform::ThumbnailSource::Of(path);
    return source && QFile::exists(QString::fromStdString(ThumbnailCache(folders.CacheRoot()).PathOf(*source, flavour)));
}

std::size_t CountCached(const ThumbnailFolders& folders, const std::vector<QByteArray>& paths) {
    return std::size_t(std::count_if(paths.begin(), paths.end(),
                                     [&](const QByteArray& p) { return Cached(folders, p, ThumbnailFlavour::Normal); }));
}

TEST(ThumbnailShelf, TheRestOfTheFolderIsSweptIntoTheCacheWithinTheBoundsNoneOfItHeld) {
    ThumbnailFolders folders;
    const std::vector<QByteArray> paths = Pictures(folders, 90, 128, 96);
    const std::size_t one = 128 * 96 * 4;
    const std::size_t budget = 8 * one;
    ThumbnailShelf shelf(ThumbnailCache(folders.CacheRoot()), budget, 2);
    const std::vector<QByteArray> wanted = Slice(paths, 0, 6);
    Round round{&paths, 6};
    shelf.SetSweep(std::ref(round));
    std::size_t swept = 0;
    int mostOutstanding = 0, mostWhileWanted = 0;
    std::size_t mostBytes = 0, mostCount = 0;
    bool scrolled = false;
    const auto sample = [&](int& most) {
        if (scrolled) return;
        most = std::max(most, shelf.Outstanding());
        mostBytes = std::max(mostBytes, shelf.Bytes());
        mostCount = std::max(mostCount, shelf.Count());
    };
    QObject::connect(&shelf, &ThumbnailShelf::Swept, [&] { ++swept, sample(mostOutstanding); });
    QObject::connect(&shelf, &ThumbnailShelf::Arrived, [&] { sample(mostWhileWanted); });
    shelf.Want(wanted, ThumbnailFlavour::Normal);
    // Nothing scrolled: every picture gets its file, the wanted ones first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return CountCached(folders, paths) == paths.size(); }, kDeadlineMs))
        << CountCached(folders, paths) << " of " << paths.size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shelf.Outstanding() == 0; }, kDeadlineMs));
    EXPECT_EQ(swept, paths.size() - wanted.size());
    EXPECT_EQ(shelf.SweepBound(), 4u);
    EXPECT_GE(mostOutstanding, 2) << "the threads were kept busy";
    EXPECT_LE(mostOutstanding, int(shelf.SweepBound()));
    EXPECT_LT(mostWhileWanted, int(wanted.size())) << "no sweep before the wanted ones are in";
    // Only the wanted ones are held, however many were swept.
    EXPECT_LE(mostBytes, budget);
    EXPECT_EQ(mostCount, wanted.size());
    EXPECT_TRUE(AllHeld(shelf, wanted));
    EXPECT_EQ(shelf.Find(paths[50]).image, nullptr);
    // Asked again, the swept ones are found in the cache, fresh.
    const std::vector<QByteArray> later = Slice(paths, 40, 6);
    scrolled = true;
    shelf.Want(later, ThumbnailFlavour::Normal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllHeld(shelf, later); }, kDeadlineMs));
    EXPECT_EQ(shelf.Find(later[0]).image->size(), QSize(128, 96));
}

TEST(ThumbnailShelf, AScreenfulWantedDuringTheSweepIsAnsweredBeforeTheSweepGoesOn) {
    // The machine is busy from the screenful's wish until it is in: the
    // sweep's threads, beside the window's, wait then, so the screenful is
    // seen not to wait for them, whoever the machine runs first.
    std::atomic<bool> busy{false};
    ThumbnailFolders folders;
    platform::ThumbnailWorker::SetCoresBusyForTests([&] { return busy.load(); });
    const std::vector<QByteArray> paths = Pictures(folders, 60);
    ThumbnailShelf shelf(ThumbnailCache(folders.CacheRoot()), ThumbnailShelf::kDefaultBudget, 2);
    Round round{&paths, 4};
    shelf.SetSweep(std::ref(round));
    const std::vector<QByteArray> first = Slice(paths, 0, 4);
    std::vector<std::pair<char, QByteArray>> answers;  // 'w' wanted, 's' swept
    // The sweep's first requests are asked with the worker held: they all
    // wait, none in a thread's hands, when a screenful far ahead is wanted.
    QObject::connect(&shelf, &ThumbnailShelf::Arrived, [&](const QByteArray& p) {
        answers.emplace_back('w', p);
        if (answers.size() == first.size()) {
            shelf.Hold();
            busy = true;
        }
    });
    QObject::connect(&shelf, &ThumbnailShelf::Swept, [&](const QByteArray& p) { answers.emplace_back('s', p); });
    shelf.Want(first, ThumbnailFlavour::Normal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllHeld(shelf, first); }, kDeadlineMs));
    ASSERT_EQ(shelf.Outstanding(), int(shelf.SweepBound())) << "the sweep asked, and waits";
    const std::size_t before = answers.size();
    const std::vector<QByteArray> screen = Slice(paths, 48, 8);
    shelf.Want(screen, ThumbnailFlavour::Normal);
    shelf.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllHeld(shelf, screen); }, kDeadlineMs));
    ASSERT_EQ(answers.size(), before + screen.size());
    for (std::size_t i = before; i < answers.size(); ++i) {
        EXPECT_EQ(answers[i].first, 'w') << i - before;
        EXPECT_NE(std::find(screen.begin(), screen.end(), answers[i].second), screen.end())
            << answers[i].second.toStdString();
    }
    EXPECT_EQ(shelf.Outstanding(), int(shelf.SweepBound())) << "nothing more swept while the sweep waits";
    busy = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return round.given == paths.size() && shelf.Outstanding() == 0; }, kDeadlineMs));
    EXPECT_GT(answers.size() - before - screen.size(), shelf.SweepBound()) << "the sweep went on after";
}

TEST(ThumbnailShelf, HidingStopsTheSweep) {
    ThumbnailFolders folders;
    const std::vector<QByteArray> paths = Pictures(folders, 60);
    std::size_t cachedWhenHidden = 0, askedWhenHidden = 0;
    Round round{&paths, 4};
    {
        ThumbnailShelf shelf(ThumbnailCache(folders.CacheRoot()), ThumbnailShelf::kDefaultBudget, 2);
        shelf.SetSweep(std::ref(round));
        std::size_t swept = 0;
        QObject::connect(&shelf, &ThumbnailShelf::Swept, [&] { ++swept; });
        shelf.Want(Slice(paths, 0, 4), ThumbnailFlavour::Normal);
        ASSERT_TRUE(QTest::qWaitFor([&] { return swept >= 3; }, kDeadlineMs));
        shelf.Want({}, ThumbnailFlavour::Normal);
        EXPECT_EQ(shelf.Outstanding(), 0);
        cachedWhenHidden = CountCached(folders, paths);
        askedWhenHidden = round.asked;
        // Answers already on their way go unheard.
        QCoreApplication::processEvents();
        EXPECT_EQ(round.asked, askedWhenHidden);
    }  // the threads finish what is in their hands
    const std::size_t cached = CountCached(folders, paths);
    EXPECT_LE(cached, cachedWhenHidden + 2) << "at most what the two threads held";
    EXPECT_LT(cached, paths.size() / 2);
}

}  // namespace
