// The gallery's thumbnails in memory: made in the order wanted, let go when
// scrolled away before they are made, bounded however far the user scrolls,
// and a picture that cannot be had held as failed.
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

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

}  // namespace
