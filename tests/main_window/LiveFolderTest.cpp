// The picture folder followed while the program runs: what the game writes
// appears, what others remove goes, and nothing the user looks at moves.
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "WindowFixture.h"
#include "platform/desktop/FolderWatch.h"
#include "settings/SettingsLayout.h"
#include "tests/support/StoreHelpers.h"
#include "tools/bmpwriter/MakeBmp.h"

namespace {

// A writer at work on an open file, a byte more at each step. A test steps
// it at each pass of its wait, between which the window's looks at the file
// fall: no two of them, a poll apart, find it as it was, however little
// time the machine gives anyone.
class WritingOn {
public:
    explicit WritingOn(int fd) : fd_(fd), end_(::lseek(fd, 0, SEEK_END)) {}
    void Step() {
        ASSERT_EQ(::pwrite(fd_, "B", 1, end_), 1);
        ++end_;
    }

private:
    int fd_;
    off_t end_;
};

class LiveFolder : public testsupport::WindowFixture {
protected:
    void Write(const QString& name, int width) {
        bmpwriter::BmpSpec spec;
        spec.width = width;
        bmpwriter::WriteBytes(QFile::encodeName(PicDir() + name).toStdString(), bmpwriter::MakeBmp(spec));
    }
    QStringList Names() {
        QStringList names;
        for (int i = 0; i < C().cFile->Count(); ++i) names << C().cFile->Item(i);
        return names;
    }
    // A deadline, not a pause: returns as soon as the list holds names.
    // Polling looks once a second and wants two looks to agree, which a
    // loaded machine under a sanitizer stretches. A writer given is stepped
    // at each pass.
    bool ListBecomes(const QStringList& names, WritingOn* writer = nullptr) {
        return QTest::qWaitFor(
            [&] {
                if (writer != nullptr) writer->Step();
                return Names() == names;
            },
            20000);
    }
};

TEST_F(LiveFolder, ANewScreenshotTakesItsPlaceAndNothingElseMoves) {
    AddPictures({{"eq02.bmp", 20, 10}, {"eq04.bmp", 40, 10}, {"eq06.bmp", 60, 10}});
    Start();
    C().bLast->click();  // the last: Next and Last are off
    C().xScale->setChecked(false);
    ASSERT_EQ(C().iPic->Picture().width(), 60);
    ASSERT_FALSE(C().bNext->isEnabled());
    const bool viewBefore = C().bView->isEnabled();

    Write("eq07.bmp", 70);
    ASSERT_TRUE(ListBecomes({"eq02.bmp", "eq04.bmp", "eq06.bmp", "eq07.bmp"}));
    EXPECT_EQ(C().cFile->ItemIndex(), 2);
    EXPECT_EQ(C().iPic->Picture().width(), 60);  // not loaded again, not another
    EXPECT_TRUE(C().bNext->isEnabled());        // there is a later one now
    EXPECT_TRUE(C().Last1->isEnabled());
    EXPECT_EQ(C().bView->isEnabled(), viewBefore);
    C().bNext->click();
    EXPECT_EQ(C().iPic->Picture().width(), 70);

    // One before it: the selection follows its entry.
    Write("eq01.bmp", 10);
    ASSERT_TRUE(ListBecomes({"eq01.bmp", "eq02.bmp", "eq04.bmp", "eq06.bmp", "eq07.bmp"}));
    EXPECT_EQ(C().cFile->ItemIndex(), 4);
    EXPECT_EQ(C().cFile->Item(C().cFile->ItemIndex()), "eq07.bmp");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(LiveFolder, AFileStillBeingWrittenWaitsAndRemovedOnesGo) {
    AddPictures({{"eq02.bmp", 20, 10}, {"eq04.bmp", 40, 10}});
    Start();
    // Opened and part written, not closed: not listed, so never loaded half-way.
    const QByteArray path = QFile::encodeName(PicDir() + "eq03.bmp");
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "BM", 2), 2);
    Write("eq05.bmp", 50);  // a complete one, so that a change is known to have come
    ASSERT_TRUE(ListBecomes({"eq02.bmp", "eq04.bmp", "eq05.bmp"}));
    const std::vector<std::uint8_t> rest = bmpwriter::MakeBmp({});
    ASSERT_EQ(::write(fd, rest.data() + 2, rest.size() - 2), ssize_t(rest.size() - 2));
    ::close(fd);
    ASSERT_TRUE(ListBecomes({"eq02.bmp", "eq03.bmp", "eq04.bmp", "eq05.bmp"}));

    // Another program removes one that is not shown: it leaves; the shown one
    // stays listed and shown until the user moves.
    C().cFile->SelectAsUser(1);
    ASSERT_EQ(C().iPic->Picture().width(), 4);
    QFile::remove(PicDir() + "eq04.bmp");
    QFile::remove(PicDir() + "eq03.bmp");
    ASSERT_TRUE(ListBecomes({"eq02.bmp", "eq03.bmp", "eq05.bmp"}));
    EXPECT_EQ(C().cFile->Item(C().cFile->ItemIndex()), "eq03.bmp");
    EXPECT_EQ(C().iPic->Picture().width(), 4);
    C().bNext->click();
    EXPECT_EQ(C().iPic->Picture().width(), 50);
}

// What happens to the folder (or is done in the window) in one step of a sequence.
enum class Act {
    Write,        // a complete screenshot, written and closed
    Hold,         // created and part written by a writer that keeps it open
    HoldAndPeek,  // the same, and at once another program opens it and closes it (a thumbnailer)
    Finish,       // the held writer writes the rest and closes
    Remove,       // another program removes it
    HardLink,     // a second name for other
    SymLink,      // a symbolic link to other
    TmpLink,      // written unnamed (O_TMPFILE) and given its name whole
    MoveIn,       // moved in from another folder, over a name still open too
    MoveOut,      // moved away to another folder
    Rename,       // renamed in the folder from other
    Select,       // the user clicks its entry
    Next,         // the user presses Next
    CopyAs,       // the window's Copy to, of the selected picture, under name
    Delete,       // the window's Delete of the selected picture, confirmed
    HoldAndDelete,  // a writer creates name, and before the window reads a thing the user deletes
};

struct Step {
    Act act;
    const char* name;
    const char* other = "";
};

struct Sequence {
    const char* title;
    std::vector<const char*> start;  // the folder at the start; the first is shown
    std::vector<Step> steps;
    QStringList listed;              // at the end
    const char* selected;            // at the end
};

void PrintTo(const Sequence& q, std::ostream* out) { *out << q.title; }

class LiveSequence : public LiveFolder, public ::testing::WithParamInterface<Sequence> {
protected:
    ~LiveSequence() override {
        for (auto [name, fd] : held) ::close(fd);
        for (int fd : nameless) ::close(fd);
    }
    QByteArray Path(const char* name) { return QFile::encodeName(PicDir()) + name; }
    void Do(const Step& step) {
        const QByteArray path = Path(step.name);
        const std::vector<std::uint8_t> bmp = bmpwriter::MakeBmp({});
        switch (step.act) {
            case Act::Write: Write(step.name, 8); break;
            case Act::Hold:
            case Act::HoldAndPeek: {
                const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(::write(fd, bmp.data(), 10), 10);
                held[step.name] = fd;
                if (step.act == Act::HoldAndPeek) {
                    // Before the window reads a thing: the kernel merges this
                    // open into the writer's, and only this close is told.
                    const int reader = ::open(path.constData(), O_RDONLY);
                    ASSERT_GE(reader, 0);
                    ::close(reader);
                }
                break;
            }
            case Act::Finish: {
                const int fd = held.at(step.name);
                ASSERT_EQ(::write(fd, bmp.data() + 10, bmp.size() - 10), ssize_t(bmp.size() - 10));
                ::close(fd);
                held.erase(step.name);
                break;
            }
            case Act::Remove: ASSERT_EQ(::unlink(path.constData()), 0); break;
            case Act::HardLink: ASSERT_EQ(::link(Path(step.other).constData(), path.constData()), 0); break;
            case Act::SymLink: ASSERT_EQ(::symlink(step.other, path.constData()), 0); break;
            case Act::TmpLink: {
                const int fd = ::open(QFile::encodeName(PicDir()).constData(), O_TMPFILE | O_WRONLY, 0644);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(::write(fd, bmp.data(), bmp.size()), ssize_t(bmp.size()));
                const std::string proc = "/proc/self/fd/" + std::to_string(fd);
                ASSERT_EQ(::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW), 0);
                ::close(fd);
                break;
            }
            case Act::MoveIn: {
                const QByteArray outside = QFile::encodeName(folders.Root()) + "/" + step.name;
                bmpwriter::WriteBytes(outside.toStdString(), bmp);
                ASSERT_EQ(::rename(outside.constData(), path.constData()), 0);
                // A writer still at the name writes on into a file the folder no longer holds.
                if (const auto open = held.find(step.name); open != held.end()) {
                    nameless.push_back(open->second);
                    held.erase(open);
                }
                break;
            }
            case Act::MoveOut: {
                const QByteArray outside = QFile::encodeName(folders.Root()) + "/" + step.name;
                ASSERT_EQ(::rename(path.constData(), outside.constData()), 0);
                break;
            }
            case Act::Rename: ASSERT_EQ(::rename(Path(step.other).constData(), path.constData()), 0); break;
            case Act::Select: C().cFile->SelectAsUser(int(Names().indexOf(step.name))); break;
            case Act::Next: C().bNext->click(); break;
            case Act::CopyAs:
                dialogs.saveAnswers = {PicDir() + step.name};
                C().bCopy->click();
                break;
            case Act::Delete:
                dialogs.messageAnswers = {platform::MessageButton::Yes};
                C().bDelete->click();
                break;
            case Act::HoldAndDelete: {
                const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(::write(fd, bmp.data(), 10), 10);
                held[step.name] = fd;
                dialogs.messageAnswers = {platform::MessageButton::Yes};
                C().bDelete->click();
                // The Delete's own reading of the folder, before any event is handled.
                EXPECT_FALSE(Names().contains(step.name));
                break;
            }
        }
    }
    // A screenshot of its own after each step: once the list holds it, the
    // list has seen everything the step did.
    void Settle() {
        const QString mark = QStringLiteral("eq~%1.bmp").arg(++marks, 2, 10, QChar(u'0'));
        Write(mark, 4);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Names().contains(mark); }, 5000)) << mark.toStdString();
    }
    QStringList Unmarked() {
        QStringList names = Names();
        names.removeIf([](const QString& n) { return n.startsWith("eq~"); });
        return names;
    }
    // What holds after every step whatever came before: the selection is a
    // real entry, and every entry is a finished file of the folder or the
    // selected one, once each, in order.
    void ExpectSound() {
        const int i = C().cFile->ItemIndex();
        ASSERT_GE(i, 0);
        ASSERT_LT(i, C().cFile->Count());
        const QStringList names = Names();
        for (int k = 0; k < names.size(); ++k) {
            ASSERT_FALSE(names[k].isEmpty()) << k;
            if (k > 0) {
                EXPECT_LT(names[k - 1].compare(names[k], Qt::CaseInsensitive), 0) << names[k].toStdString();
            }
            struct stat st {};
            const bool file = ::stat(Path(names[k].toUtf8().constData()).constData(), &st) == 0 && S_ISREG(st.st_mode);
            const bool open = held.count(names[k].toStdString()) > 0;
            EXPECT_TRUE((file && !open) || k == i) << names[k].toStdString();
        }
    }

    std::map<std::string, int> held;
    std::vector<int> nameless;
    int marks = 0;
};

TEST_P(LiveSequence, TheListHoldsWhatTheFolderHoldsAndTheSelectionItsName) {
    const Sequence& q = GetParam();
    for (const char* name : q.start) Write(name, 8);
    QDir().mkpath(folders.Root() + "/a-folder");
    Start();
    ASSERT_EQ(C().cFile->Item(0), q.start.front());
    for (const Step& step : q.steps) {
        Do(step);
        Settle();
        ExpectSound();
    }
    EXPECT_EQ(Unmarked(), q.listed);
    EXPECT_EQ(C().cFile->Item(C().cFile->ItemIndex()), q.selected);
    EXPECT_TRUE(dialogs.messages.size() <= 1u);  // only Delete's question, never a load's error
}

INSTANTIATE_TEST_SUITE_P(
    Orders, LiveSequence,
    ::testing::Values(
        Sequence{"ShownRemovedRewrittenStillOpenThenOneArrives",
                 {"eq000001.bmp", "eq000002.bmp"},
                 {{Act::Remove, "eq000001.bmp"}, {Act::Hold, "eq000001.bmp"}, {Act::Write, "eq000003.bmp"}},
                 {"eq000001.bmp", "eq000002.bmp", "eq000003.bmp"},
                 "eq000001.bmp"},
        Sequence{"ShownRemovedRewrittenStillOpenThenLeft",
                 {"eq000001.bmp", "eq000002.bmp"},
                 {{Act::Remove, "eq000001.bmp"}, {Act::Hold, "eq000001.bmp"}, {Act::Next, ""}},
                 {"eq000002.bmp"},
                 "eq000002.bmp"},
        Sequence{"ARewriteHeldOpenWaitsUntilClosed",
                 {"eq01.bmp", "eq02.bmp"},
                 {{Act::Remove, "eq02.bmp"}, {Act::Hold, "eq02.bmp"}, {Act::Write, "eq03.bmp"},
                  {Act::Finish, "eq02.bmp"}},
                 {"eq01.bmp", "eq02.bmp", "eq03.bmp"},
                 "eq01.bmp"},
        Sequence{"AReaderOpensAndClosesWhileTheGameWrites",
                 {"eq01.bmp", "eq02.bmp"},
                 {{Act::HoldAndPeek, "eq03.bmp"}, {Act::Write, "eq04.bmp"}, {Act::Finish, "eq03.bmp"}},
                 {"eq01.bmp", "eq02.bmp", "eq03.bmp", "eq04.bmp"},
                 "eq01.bmp"},
        Sequence{"AFinishedFileMovedOverANameStillOpen",
                 {"eq01.bmp"},
                 {{Act::Hold, "eq02.bmp"}, {Act::MoveIn, "eq02.bmp"}},
                 {"eq01.bmp", "eq02.bmp"},
                 "eq01.bmp"},
        Sequence{"ADeleteWhileTheGameWrites",
                 {"eq01.bmp", "eq02.bmp"},
                 {{Act::HoldAndDelete, "eq03.bmp"}, {Act::Finish, "eq03.bmp"}},
                 {"eq02.bmp", "eq03.bmp"},
                 "eq02.bmp"},
        Sequence{"TheWindowsOwnCopyDeleteAndANewOne",
                 {"eq000001.bmp"},
                 {{Act::CopyAs, "eq000001a.bmp"}, {Act::Delete, ""}, {Act::Write, "eq000002.bmp"}},
                 {"eq000001a.bmp", "eq000002.bmp"},
                 "eq000001a.bmp"},
        Sequence{"LinkedNamesArriveWhole",
                 {"eq01.bmp"},
                 {{Act::HardLink, "eq02.bmp", "eq01.bmp"}, {Act::SymLink, "eq03.bmp", "eq01.bmp"},
                  {Act::TmpLink, "eq04.bmp"}, {Act::SymLink, "eq05.bmp", "../a-folder"}, {Act::MoveIn, "eq06.bmp"}},
                 {"eq01.bmp", "eq02.bmp", "eq03.bmp", "eq04.bmp", "eq06.bmp"},
                 "eq01.bmp"},
        Sequence{"AGoneEntryLeavesOnceLeft",
                 {"eq11.bmp", "eq12.bmp", "eq13.bmp", "eq14.bmp"},
                 {{Act::Select, "eq12.bmp"}, {Act::Remove, "eq12.bmp"}, {Act::Next, ""}, {Act::MoveOut, "eq14.bmp"}},
                 {"eq11.bmp", "eq13.bmp"},
                 "eq13.bmp"},
        Sequence{"AGoneEntryLeavesWhenTheUserClicksAway",
                 {"eq11.bmp", "eq12.bmp", "eq13.bmp"},
                 {{Act::Remove, "eq11.bmp"}, {Act::Select, "eq13.bmp"}, {Act::Remove, "eq12.bmp"}},
                 {"eq13.bmp"},
                 "eq13.bmp"},
        Sequence{"RenamedInTheFolder",
                 {"eq01.bmp", "eq02.bmp", "eq03.bmp"},
                 {{Act::Rename, "eq00.bmp", "eq03.bmp"}, {Act::Rename, "eq04.bmp", "eq02.bmp"}},
                 {"eq00.bmp", "eq01.bmp", "eq04.bmp"},
                 "eq01.bmp"},
        Sequence{"ShownRemovedAndWrittenAgainStaysOnce",
                 {"eq01.bmp", "eq02.bmp"},
                 {{Act::Remove, "eq01.bmp"}, {Act::Write, "eq01.bmp"}, {Act::Select, "eq02.bmp"}},
                 {"eq01.bmp", "eq02.bmp"},
                 "eq02.bmp"}),
    [](const ::testing::TestParamInfo<Sequence>& row) { return std::string(row.param.title); });

// The system's refusal of an inotify instance, as a user with many watching programs meets it.
int RefuseInstance(int) {
    errno = EMFILE;
    return -1;
}

TEST_F(LiveFolder, ANewScreenshotIsNamedAndShownWhenFollowed) {
    // One by name, and one found by a whole reading (polling): it sorts
    // between the two there, so a reading that only finds names at the end
    // misses it.
    const QString said = " New screenshot: eq03.bmp";
    for (const bool polled : {false, true}) {
        for (const bool follow : {false, true}) {
            SCOPED_TRACE(std::string(follow ? "followed" : "not followed") + (polled ? ", polled" : ""));
            testsupport::PutValue(platform::RegRoot::User, settings::kOptionsKey, "FollowNew", follow ? "1" : "0");
            AddPictures({{"eq01.bmp", 10, 10}, {"eq04.bmp", 40, 10}});
            const auto before = platform::FolderWatch::SetMakeInstanceForTests(polled ? &RefuseInstance : nullptr);
            Start();
            platform::FolderWatch::SetMakeInstanceForTests(before);
            EXPECT_EQ(C().FollowNew1->isChecked(), follow);
            Write("eq03.bmp", 30);
            ASSERT_TRUE(ListBecomes({"eq01.bmp", "eq03.bmp", "eq04.bmp"}));
            EXPECT_EQ(C().Status->SimpleText(), said);
            EXPECT_EQ(C().cFile->ItemIndex(), follow ? 1 : 0);
            EXPECT_EQ(C().iPic->Picture().width(), follow ? 30 : 10);
            // The next command clears the message: it never stands for what came after.
            C().bLast->click();
            C().cFile->SelectAsUser(0);
            EXPECT_NE(C().Status->SimpleText(), said);
            Stop();
            for (const QString& name : QDir(PicDir()).entryList(QDir::Files)) QFile::remove(PicDir() + name);
        }
    }
    // The menu's check is the stored choice.
    testsupport::PutValue(platform::RegRoot::User, settings::kOptionsKey, "FollowNew", "0");
    Start();
    C().FollowNew1->trigger();
    EXPECT_EQ(testsupport::GetValue(platform::RegRoot::User, settings::kOptionsKey, "FollowNew"), "1");
}

TEST_F(LiveFolder, TheListsScrollPlaceHoldsWhileNamesComeAndGo) {
    // Names applied one by one, and the whole folder read again, as it is
    // when the system's watches are used up.
    for (const bool polled : {false, true}) {
        SCOPED_TRACE(polled ? "polled" : "followed by events");
        const auto before = platform::FolderWatch::SetMakeInstanceForTests(polled ? &RefuseInstance : nullptr);
        std::vector<testsupport::Shot> shots;
        for (int i = 100; i < 300; ++i) shots.push_back({QStringLiteral("eq%1.bmp").arg(i), 4, 4});
        AddPictures(shots);
        Start();
        platform::FolderWatch::SetMakeInstanceForTests(before);
        QScrollBar* bar = C().cFile->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 100);
        bar->setValue(80);
        Write("eq999.bmp", 4);  // after every other
        ASSERT_TRUE(QTest::qWaitFor([&] { return C().cFile->Count() == 201; }, 5000));
        EXPECT_EQ(bar->value(), 80);
        Write("eq000.bmp", 4);  // before every other
        QFile::remove(PicDir() + "eq150.bmp");
        ASSERT_TRUE(QTest::qWaitFor([&] { return C().cFile->Count() == 201 && Names().first() == "eq000.bmp"; }, 5000));
        EXPECT_EQ(bar->value(), 80);
        EXPECT_EQ(C().cFile->Item(C().cFile->ItemIndex()), "eq100.bmp");
        Stop();
        for (const QString& name : QDir(PicDir()).entryList(QDir::Files)) QFile::remove(PicDir() + name);
    }
}

}  // namespace

namespace {

// The folder itself replaced, and the system's events lost or not to be had.
class LiveFolderItself : public LiveFolder {
protected:
    QString Game() const { return game_; }
    bool Run(const QString& command) {
        // From the game folder, or from beside where it was while it is gone.
        return std::system(QFile::encodeName("g='" + Game() + "' && cd \"$(dirname \"$g\")\" && { ! [ -d \"$g\" ] || cd \"$g\"; } && " + command).constData()) == 0;
    }
    // The game folder as it was, when a row moved it away.
    void Restore() {
        const QString old = Game() + ".old";
        if (!QDir(old).exists()) return;
        QDir(Game()).removeRecursively();
        ASSERT_TRUE(QDir().rename(old, Game()));
    }
};

// A folder on the path replaced while the list follows it.
struct Replacement {
    const char* title;
    // In the game folder ($g its path); it leaves a Screenshots at the path.
    const char* command;
    // When not empty: run once the list has seen the first (a folder gone
    // for a moment), from beside the game folder while it is gone.
    const char* then = "";
    QStringList after = {"eq01.bmp"};  // what shows once the list has seen it all
    const char* old = "/Old";          // where the old folder went: the game folder's path and this
};

void PrintTo(const Replacement& r, std::ostream* out) { *out << r.title; }

class ReplacedFolder : public LiveFolderItself, public ::testing::WithParamInterface<Replacement> {
protected:
    ~ReplacedFolder() override { Restore(); }
};

TEST_P(ReplacedFolder, IsFollowedByItsPath) {
    const Replacement& row = GetParam();
    Run("rm -rf Old Other Screenshots && mkdir Screenshots");
    AddPictures({{"eq01.bmp", 10, 10}, {"eq02.bmp", 20, 10}});
    Start();
    ASSERT_TRUE(Run(row.command));
    // The shown one stays listed while shown; its neighbour went with the old folder.
    if (*row.then != '\0') {
        ASSERT_TRUE(ListBecomes({"eq01.bmp"}));
        ASSERT_TRUE(Run(row.then));
    }
    ASSERT_TRUE(ListBecomes(row.after));
    Write("eq03.bmp", 30);
    QStringList arrived = row.after;
    arrived.insert(1, "eq03.bmp");
    ASSERT_TRUE(ListBecomes(arrived));
    const QString old = Game() + row.old;
    if (QDir(old).exists()) {
        // The old folder, wherever it went, is no longer followed.
        bmpwriter::WriteBytes(QFile::encodeName(old + "/eq00.bmp").toStdString(), bmpwriter::MakeBmp({}));
        Write("eq04.bmp", 40);
        arrived.insert(2, "eq04.bmp");
        ASSERT_TRUE(ListBecomes(arrived));
    }
    C().bNext->click();
    EXPECT_EQ(C().iPic->Picture().width(), 30);
    EXPECT_EQ(C().cFile->Item(0), "eq03.bmp");  // the gone one left once left
    EXPECT_TRUE(dialogs.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ReplacedFolder,
    ::testing::Values(
        Replacement{"MovedAwayANewOneMade", "mv Screenshots Old && mkdir Screenshots"},
        Replacement{"RemovedWholeMadeAgain", "rm -rf Screenshots && mkdir Screenshots"},
        Replacement{"ALinkToAnotherPutInItsPlace", "mkdir -p Other && rm -rf Screenshots && ln -s Other Screenshots"},
        Replacement{"GoneForAMomentAndMadeAgain", "mv Screenshots Old", "mkdir Screenshots"},
        Replacement{"TheGameFolderMovedAwayANewOneMade",
                    "cd .. && mv \"$g\" \"$g.old\" && mkdir -p \"$g/Screenshots\"", "", {"eq01.bmp"},
                    ".old/Screenshots"},
        Replacement{"TheGameFolderGoneForAMomentAndMadeAgain", "cd .. && mv \"$g\" \"$g.old\"",
                    "mkdir \"$g\" && mkdir \"$g/Screenshots\"", {"eq01.bmp"}, ".old/Screenshots"},
        Replacement{"AFolderMovedIntoThePath",
                    "mkdir -p ../In/Screenshots && cp Screenshots/eq02.bmp ../In/Screenshots/eq05.bmp && "
                    "cd .. && mv \"$g\" \"$g.old\" && mv In \"$g\"",
                    "", {"eq01.bmp", "eq05.bmp"}, ".old/Screenshots"},
        Replacement{"AFolderMovedIntoThePathWhileNoneIsThere",
                    "mkdir -p ../In/Screenshots && cp Screenshots/eq02.bmp ../In/Screenshots/eq05.bmp && "
                    "cd .. && mv \"$g\" \"$g.old\"",
                    "mv In \"$g\"", {"eq01.bmp", "eq05.bmp"}, ".old/Screenshots"}),
    [](const ::testing::TestParamInfo<Replacement>& row) { return std::string(row.param.title); });

// More events than the kernel queues, before the program reads one.
int QueuedEvents() {
    QFile limitFile("/proc/sys/fs/inotify/max_queued_events");
    if (!limitFile.open(QIODevice::ReadOnly)) return 0;
    return limitFile.readAll().trimmed().toInt();
}

TEST_F(LiveFolderItself, LostEventsMeanOneFullReading) {
    // A file's create, open and close are three events.
    const int queued = QueuedEvents();
    ASSERT_GT(queued, 0);
    ASSERT_LT(queued, 200000) << "a queue this long takes too many files to overflow here";
    AddPictures({{"eq0.bmp"}});
    Start();
    // One the game began before the flood, and the window knows it is open:
    // the flood's reading does not list it, and once its close is lost with
    // the rest it is listed when two looks agree on it.
    const std::vector<std::uint8_t> bmp = bmpwriter::MakeBmp({});
    const int early = ::open(QFile::encodeName(PicDir() + "eq999999.bmp").constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(early, 0);
    ASSERT_EQ(::write(early, bmp.data(), 10), 10);
    Write("eq00.bmp", 4);
    ASSERT_TRUE(ListBecomes({"eq0.bmp", "eq00.bmp"}));
    const int complete = queued / 2 + 100;
    const int open = 2000;
    std::vector<int> writers;
    char name[32];
    for (int i = 0; i < complete + open; ++i) {
        std::snprintf(name, sizeof name, "eq%06d.bmp", i + 1);
        const int fd = ::open(QFile::encodeName(PicDir() + name).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bmp.data(), bmp.size()), ssize_t(bmp.size()));
        if (i < complete) ::close(fd); else writers.push_back(fd);
    }
    for (int fd : writers) ::close(fd);  // all at once, as the flood's end
    const int all = 2 + complete + open;
    {
        WritingOn game(early);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                game.Step();
                return C().cFile->Count() == all || Names().contains("eq999999.bmp");
            },
            20000))
            << C().cFile->Count() << " of " << all;
        EXPECT_FALSE(Names().contains("eq999999.bmp"));
    }
    ASSERT_EQ(::write(early, bmp.data() + 10, bmp.size() - 10), ssize_t(bmp.size() - 10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Names().contains("eq999999.bmp"); }, 5000));
    ::close(early);
    EXPECT_EQ(C().cFile->Count(), all + 1);
    EXPECT_EQ(C().cFile->Item(C().cFile->ItemIndex()), "eq0.bmp");
}

TEST_F(LiveFolderItself, AnOverflowAloneInItsReadStillMeansAFullReading) {
    // The queue fills with what says nothing to the list (other programs
    // opening two pictures, by turns, so that the kernel merges none), then
    // a screenshot arrives: its events are lost, the overflow says so alone.
    const int queued = QueuedEvents();
    ASSERT_GT(queued, 0);
    ASSERT_LT(queued, 2000000) << "a queue this long takes too long to fill here";
    AddPictures({{"eq01.bmp"}, {"eq02.bmp"}});
    Start();
    const QByteArray pictures[] = {QFile::encodeName(PicDir() + "eq01.bmp"), QFile::encodeName(PicDir() + "eq02.bmp")};
    for (int i = 0; i < queued + 10; ++i) {
        const int fd = ::open(pictures[i % 2].constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    Write("eq03.bmp", 30);
    EXPECT_TRUE(ListBecomes({"eq01.bmp", "eq02.bmp", "eq03.bmp"}));
}

TEST_F(LiveFolderItself, WithTheSystemsWatchesUsedUpTheFolderIsLookedAt) {
    const auto before = platform::FolderWatch::SetMakeInstanceForTests(&RefuseInstance);
    AddPictures({{"eq01.bmp", 10, 10}});
    Start();
    platform::FolderWatch::SetMakeInstanceForTests(before);
    EXPECT_EQ(C().Status->SimpleText(),
              " The system's file watches are all in use: the list looks at the folder once a second.");
    Write("eq02.bmp", 20);
    EXPECT_TRUE(ListBecomes({"eq01.bmp", "eq02.bmp"}));
    QFile::remove(PicDir() + "eq02.bmp");
    EXPECT_TRUE(ListBecomes({"eq01.bmp"}));

    // A file the game is still writing: the folder changed, the list is read
    // whole, and the file is not in it until two looks agree on it.
    const QByteArray path = QFile::encodeName(PicDir() + "eq03.bmp");
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::vector<std::uint8_t> bmp = bmpwriter::MakeBmp({});
    ASSERT_EQ(::write(fd, bmp.data(), 10), 10);
    {
        WritingOn game(fd);
        Write("eq04.bmp", 40);
        EXPECT_TRUE(ListBecomes({"eq01.bmp", "eq04.bmp"}, &game)) << Names().join(' ').toStdString();
    }
    ::close(fd);
    EXPECT_TRUE(ListBecomes({"eq01.bmp", "eq03.bmp", "eq04.bmp"}));

    // Another file put at a listed name while still being written: the name
    // is known, the file is new, and it waits as well.
    const QByteArray aside = QFile::encodeName(PicDir() + ".eq04.bmp.new");
    const int again = ::open(aside.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(again, 0);
    ASSERT_EQ(::write(again, bmp.data(), 10), 10);
    ASSERT_EQ(::rename(aside.constData(), QFile::encodeName(PicDir() + "eq04.bmp").constData()), 0);
    {
        WritingOn game(again);
        Write("eq05.bmp", 50);
        EXPECT_TRUE(ListBecomes({"eq01.bmp", "eq03.bmp", "eq05.bmp"}, &game)) << Names().join(' ').toStdString();
    }
    ::close(again);
    EXPECT_TRUE(ListBecomes({"eq01.bmp", "eq03.bmp", "eq04.bmp", "eq05.bmp"}));
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
