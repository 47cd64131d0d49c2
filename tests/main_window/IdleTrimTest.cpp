// Freed memory goes back to the system once the window is quiet: never on a
// step's or a resize's own path, and once after a burst of them.
#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "platform/system/IdleTrim.h"

namespace {

class IdleTrim : public testsupport::WindowFixture {};

TEST_F(IdleTrim, FreedMemoryGoesBackOnceAfterABurstOfStepsOrResizesNeverOnTheirPath) {
    AddPictures({{"eq1.bmp", 1024, 768}, {"eq2.bmp", 1024, 768}, {"eq3.bmp", 1024, 768}});
    Start();
    int trims = 0;
    // No quiet to wait for: what is left is that the trim waits for the event loop.
    W().IdleTrimForTests().SetTrimForTests([&trims] { ++trims; }, std::chrono::milliseconds(0));
    const struct {
        const char* name;
        std::function<void()> burst;
    } rows[] = {
        {"steps",
         [this] {
             C().bNext->click();
             C().bNext->click();
             C().bBack->click();
         }},
        {"resizes",
         [this] {
             W().resize(W().width() + 40, W().height() + 30);
             W().resize(W().width() + 40, W().height() + 30);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        trims = 0;
        row.burst();
        EXPECT_EQ(trims, 0) << "given back on the work's own path";
        EXPECT_TRUE(W().IdleTrimForTests().PendingForTests());
        EXPECT_TRUE(QTest::qWaitFor([&trims] { return trims > 0; }, 10000));
        QCoreApplication::processEvents();
        EXPECT_EQ(trims, 1);
        EXPECT_FALSE(W().IdleTrimForTests().PendingForTests());
    }
}

}  // namespace
