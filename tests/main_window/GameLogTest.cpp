// What the game's logs add to a screenshot's information: its zone and
// character, in the entry's tooltip and description, the gallery's and full
// screen's I, filled in once the logs are read and never waited for; a
// screenshot no log covers says what it said; a log followed while the game
// writes it; and nothing written into the game's folder.
#include <QAccessible>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QToolTip>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "WindowFixture.h"
#include "platform/picture/PictureFacts.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/FilterField.h"
#include "platform/widgets/FullScreenView.h"
#include "platform/widgets/GalleryView.h"
#include "tools/bmpwriter/LogLines.h"

namespace {

constexpr int kDeadlineMs = 20000;

// A November 2026 evening in the machine's local time, as the game writes its lines.
std::time_t Local(int day, int hour, int minute, int second) {
    return bmpwriter::LocalTime(2026, 11, day, hour, minute, second);
}

class GameLog : public testsupport::WindowFixture {
protected:
    void Log(const QString& relative, const std::string& lines) {
        const QByteArray path = QFile::encodeName(game_ + "/" + relative);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, lines.data(), lines.size()), ssize_t(lines.size()));
        ::close(fd);
    }
    static std::string Line(std::time_t t, const std::string& text) { return bmpwriter::LogLine(t, text); }
    static std::string Entered(std::time_t t, const std::string& zone) { return Line(t, "You have entered " + zone + "."); }
    void Shot(const QString& name, std::time_t t) {
        AddPictures({{name, 64, 48}});
        const struct timespec times[2] = {{t, 0}, {t, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(PicDir() + name).constData(), times, 0), 0);
    }
    QString FactsOf(const QString& name) {
        const auto facts = platform::ReadPictureFacts(QFile::encodeName(PicDir() + name));
        return facts ? platform::FactsLine(*facts) : QStringLiteral("(unreadable)");
    }
    QString Description(int row) {
        return QAccessible::queryAccessibleInterface(C().cFile)->child(row)->text(QAccessible::Description);
    }
    bool DescriptionBecomes(int row, const QString& expected) {
        return QTest::qWaitFor([&] { return Description(row) == expected; }, kDeadlineMs);
    }
    // Xanthor in the Logs folder, from 20:00 on the 14th: two zones.
    void XanthorsEvening() {
        QDir(game_).mkpath(QStringLiteral("Logs"));
        Log("Logs/eqlog_Xanthor_bristlebane.txt",
            Entered(Local(14, 20, 0, 5), "Greater Faydark") + Entered(Local(14, 20, 30, 0), "The Plane of Hate") +
                Line(Local(14, 21, 0, 0), "You have gained experience!"));
    }
    // Mirela beside the game, as an older client keeps her log: an hour in one zone.
    void MirelasHour(int day, int hour, const std::string& zone) {
        Log("eqlog_Mirela_xegony.txt", Entered(Local(day, hour, 0, 0), zone) + Line(Local(day, hour, 59, 0), "bye"));
    }
    // Every file of the game folder with its size and times.
    std::map<QString, QString> GameFolderState() {
        std::map<QString, QString> state;
        QDirIterator it(game_, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat st {};
            ::lstat(QFile::encodeName(path).constData(), &st);
            state[path] = QStringLiteral("%1 %2.%3 %4.%5")
                              .arg(st.st_size)
                              .arg(st.st_mtim.tv_sec)
                              .arg(st.st_mtim.tv_nsec)
                              .arg(st.st_ctim.tv_sec)
                              .arg(st.st_ctim.tv_nsec);
        }
        return state;
    }
};

TEST_F(GameLog, EachScreenshotSaysItsZoneAndCharacterWhereverItsInformationShows) {
    // Xanthor in the Logs folder plays from 20:00; Mirela, in an older
    // client's place beside the game, from 22:00.
    QDir(game_).mkpath(QStringLiteral("Logs"));
    Log("Logs/eqlog_Xanthor_bristlebane.txt",
        Entered(Local(14, 20, 0, 5), "Greater Faydark") + Line(Local(14, 20, 1, 0), "You say, 'hail'") +
            Entered(Local(14, 20, 30, 0), "The Plane of Hate") + Line(Local(14, 21, 0, 0), "You have gained experience!"));
    Log("eqlog_Mirela_xegony.txt",
        Entered(Local(14, 22, 0, 0), "<b>Lower</b> Guk") + Line(Local(14, 22, 59, 0), "You say, 'bye'"));
    Shot("eq000001.bmp", Local(14, 20, 1, 40));
    Shot("eq000002.bmp", Local(14, 20, 45, 0));
    Shot("eq000003.bmp", Local(14, 22, 10, 0));
    Shot("eq000004.bmp", Local(1, 12, 0, 0));  // no log covers it
    const std::map<QString, QString> before = GameFolderState();
    Start();

    const QString first = FactsOf("eq000001.bmp") + QString::fromUtf8(" \u00B7 Greater Faydark \u00B7 Xanthor (bristlebane)");
    ASSERT_TRUE(DescriptionBecomes(0, first)) << Description(0).toStdString();
    EXPECT_TRUE(FactsOf("eq000001.bmp").startsWith(QStringLiteral("64 \u00D7 48 \u00B7 ")));
    EXPECT_EQ(Description(1), FactsOf("eq000002.bmp") + QString::fromUtf8(" \u00B7 The Plane of Hate \u00B7 Xanthor (bristlebane)"));
    const QString third = FactsOf("eq000003.bmp") + QString::fromUtf8(" \u00B7 <b>Lower</b> Guk \u00B7 Mirela (xegony)");
    EXPECT_EQ(Description(2), third);
    EXPECT_EQ(Description(3), FactsOf("eq000004.bmp"));

    // The tooltip says it too, a zone's text shown as it is, never as markup.
    const auto tooltipOf = [this](int row) {
        QWidget* rows = C().cFile->viewport();
        const QPoint on = C().cFile->visualRect(C().cFile->model()->index(row, 0)).center();
        QHelpEvent asked(QEvent::ToolTip, on, rows->mapToGlobal(on));
        QApplication::sendEvent(rows, &asked);
        EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, kDeadlineMs));
        return QToolTip::text();
    };
    EXPECT_EQ(tooltipOf(0), first);
    EXPECT_EQ(tooltipOf(2), platform::PlainToolTip(third));
    EXPECT_EQ(tooltipOf(3), FactsOf("eq000004.bmp"));

    // The gallery's items are described as the list's entries are.
    QTest::keyClick(&W(), Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(W().GalleryShown());
    QAccessibleInterface* gallery = QAccessible::queryAccessibleInterface(W().GalleryForTests());
    EXPECT_EQ(gallery->child(0)->text(QAccessible::Description), first);
    EXPECT_EQ(gallery->child(3)->text(QAccessible::Description), FactsOf("eq000004.bmp"));
    QTest::keyClick(W().GalleryForTests(), Qt::Key_Escape);

    // Full screen's I.
    QTest::keyClick(&W(), Qt::Key_F11);
    platform::FullScreenView* view = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<platform::FullScreenView*>(w); v != nullptr && v->isVisible()) view = v;
    ASSERT_NE(view, nullptr);
    QTest::keyClick(view, Qt::Key_I);
    EXPECT_EQ(view->Information(), QStringLiteral("eq000001.bmp\n") + first);
    EXPECT_EQ(view->accessibleDescription(), first);
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(view->accessibleDescription(), FactsOf("eq000004.bmp"));
    QTest::keyClick(view, Qt::Key_Escape);

    EXPECT_TRUE(dialogs.messages.empty());
    // The logs were read, and nothing of the game's folder was touched.
    EXPECT_EQ(GameFolderState(), before);
}

TEST_F(GameLog, TheDemosGameFolderNamesEachScreenshotsZoneAndCharacter) {
    const QString demo = folders.Root() + "/demo";
    // Spawned, not forked: nothing of this process's threads runs in the child.
    const QByteArray folder = QFile::encodeName(demo);
    char* const argv[] = {const_cast<char*>(LUMIVALE_MAKEGAMEFOLDER), const_cast<char*>(folder.constData()), nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, LUMIVALE_MAKEGAMEFOLDER, nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    StartAt(demo);
    const QString expected[] = {
        "Greater Faydark \u00B7 Xanthor (bristlebane)", "The Plane of Hate \u00B7 Xanthor (bristlebane)",
        "The Plane of Hate \u00B7 Xanthor (bristlebane)", "North Freeport \u00B7 Mirela (xegony)",
        "Lower Guk \u00B7 Mirela (xegony)",
    };
    ASSERT_EQ(C().cFile->Count(), 5);
    for (int row = 0; row < 5; ++row) {
        const auto facts = platform::ReadPictureFacts(QFile::encodeName(demo + "/Screenshots/" + C().cFile->Item(row)));
        ASSERT_TRUE(facts);
        EXPECT_TRUE(DescriptionBecomes(row, platform::FactsLine(*facts) + QString::fromUtf8(" \u00B7 ") + expected[row]))
            << Description(row).toStdString();
    }
}

TEST_F(GameLog, AScreenshotArrivingIsNamedWithTheZoneTheLogSaysNow) {
    const std::time_t now = std::time(nullptr);
    QDir(game_).mkpath(QStringLiteral("Logs"));
    Log("Logs/eqlog_Xanthor_bristlebane.txt", Entered(now - 120, "Greater Faydark") + Line(now - 60, "You say, 'hail'"));
    Shot("eq000001.bmp", now - 90);
    Start();
    ASSERT_TRUE(DescriptionBecomes(0, FactsOf("eq000001.bmp") +
                                          QString::fromUtf8(" \u00B7 Greater Faydark \u00B7 Xanthor (bristlebane)")));
    // The game goes on: the character zones, and a screenshot is taken there.
    Log("Logs/eqlog_Xanthor_bristlebane.txt", Entered(now - 5, "The Plane of Hate"));
    Shot("eq000002.bmp", now);
    ASSERT_TRUE(QTest::qWaitFor([this] { return C().cFile->Count() == 2; }, kDeadlineMs));
    EXPECT_TRUE(DescriptionBecomes(1, FactsOf("eq000002.bmp") +
                                          QString::fromUtf8(" \u00B7 The Plane of Hate \u00B7 Xanthor (bristlebane)")))
        << Description(1).toStdString();
    // What the earlier one says is as it was.
    EXPECT_TRUE(Description(0).endsWith(QString::fromUtf8("Greater Faydark \u00B7 Xanthor (bristlebane)")));
}

TEST_F(GameLog, TheGallerysFilterKeepsTheThumbnailsWhoseZoneCharacterServerOrNameHoldTheText) {
    XanthorsEvening();
    MirelasHour(14, 22, "Lower Guk");
    Shot("eq000001.bmp", Local(14, 20, 1, 40));   // Greater Faydark, Xanthor
    Shot("eq000002.bmp", Local(14, 20, 45, 0));   // The Plane of Hate, Xanthor
    Shot("eq000003.bmp", Local(14, 22, 10, 0));   // Lower Guk, Mirela
    Shot("eqhatred.bmp", Local(1, 12, 0, 0));     // no log covers it; its name holds "hat"
    Shot("eq000005.bmp", Local(14, 22, 30, 0));   // Lower Guk, Mirela
    Start();
    ASSERT_TRUE(DescriptionBecomes(0, FactsOf("eq000001.bmp") +
                                          QString::fromUtf8(" · Greater Faydark · Xanthor (bristlebane)")));
    QTest::keyClick(&W(), Qt::Key_G, Qt::ControlModifier);
    platform::GalleryView* gallery = W().GalleryForTests();
    ASSERT_TRUE(W().GalleryShown());
    const auto shown = [gallery] {
        QStringList names;
        for (int at = 0; at < gallery->ShownCount(); ++at)
            names << gallery->model()->index(gallery->RowAt(at), 0).data().toString();
        return names;
    };
    const QStringList all = {"eq000001.bmp", "eq000002.bmp", "eq000003.bmp", "eq000005.bmp", "eqhatred.bmp"};
    ASSERT_EQ(shown(), all);

    // Typing in the gallery opens the field with what was typed.
    QTest::keyClicks(gallery, QStringLiteral("H"));
    platform::FilterField* field = W().FilterForTests();
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("aT"));
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(field->objectName(), QStringLiteral("Filter"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name), QStringLiteral("Filter"));
    EXPECT_EQ(field->text(), QStringLiteral("HaT"));
    EXPECT_EQ(shown(), (QStringList{"eq000002.bmp", "eqhatred.bmp"}));  // the zone, and a file's name
    // The field sits over the grid, and the grid below it.
    EXPECT_LE(field->geometry().bottom(), gallery->geometry().top());
    // What is left out is not there for the keys, a screen reader or a command.
    // The shown picture was left out: the first left is shown.
    EXPECT_TRUE(QTest::qWaitFor([this] { return C().cFile->Item(C().cFile->ItemIndex()) == "eq000002.bmp"; }, kDeadlineMs));
    gallery->setFocus();
    gallery->selectAll();
    EXPECT_EQ(gallery->SelectedRows(), (std::vector<int>{1, 4}));
    QAccessibleInterface* readable = QAccessible::queryAccessibleInterface(gallery);
    EXPECT_TRUE(readable->child(0)->state().invisible);
    EXPECT_FALSE(readable->child(1)->state().invisible);
    QTest::keyClick(gallery, Qt::Key_End);
    ASSERT_TRUE(QTest::qWaitFor([this] { return C().cFile->Item(C().cFile->ItemIndex()) == "eqhatred.bmp"; }, kDeadlineMs));
    QTest::keyClick(gallery, Qt::Key_Left);
    ASSERT_TRUE(QTest::qWaitFor([this] { return C().cFile->Item(C().cFile->ItemIndex()) == "eq000002.bmp"; }, kDeadlineMs));

    const struct {
        const char* typed;
        QStringList left;
    } cases[] = {
        {"xanthor", {"eq000001.bmp", "eq000002.bmp"}},                  // a character
        {"XEGONY", {"eq000003.bmp", "eq000005.bmp"}},                   // a server
        {"lower guk", {"eq000003.bmp", "eq000005.bmp"}},                // a zone of two words
        {"000005", {"eq000005.bmp"}},                                   // a file's name
        {"faydark", {"eq000001.bmp"}},
        {"nowhere", {}},
    };
    for (const auto& c : cases) {
        // Ctrl+F in the gallery opens the field, its text selected to be typed over.
        gallery->setFocus();
        QTest::keyClick(gallery, Qt::Key_F, Qt::ControlModifier);
        ASSERT_EQ(QApplication::focusWidget(), field);
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(shown(), c.left) << c.typed;
    }
    // Nothing left: Delete there reaches nothing, not even the picture the window still shows.
    ASSERT_EQ(gallery->ShownCount(), 0);
    const QString hidden = C().cFile->Item(C().cFile->ItemIndex());
    gallery->setFocus();
    QTest::keyClick(gallery, Qt::Key_Delete);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(QFile::exists(PicDir() + hidden));
    // Escape clears it: every thumbnail again, the keys back in the grid.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(shown(), all);
    EXPECT_EQ(QApplication::focusWidget(), gallery);
    EXPECT_TRUE(W().GalleryShown());
    // Over the grid, the current thumbnail's play session.
    QLabel* session = W().SessionForTests();
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(session->isVisible());
    EXPECT_LE(session->geometry().bottom(), gallery->geometry().top());
    // Left and Right in the field move its cursor; they never step the list.
    QTest::keyClicks(gallery, QStringLiteral("e"));
    QTest::keyClicks(field, QStringLiteral("q"));
    const int selected = C().cFile->ItemIndex();
    QTest::keyClick(field, Qt::Key_Left);
    EXPECT_EQ(field->cursorPosition(), 1);
    EXPECT_LE(field->geometry().bottom(), session->geometry().top());
    EXPECT_EQ(C().cFile->ItemIndex(), selected);
    // Leaving the gallery gives the filter up.
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), gallery);
    QTest::keyClick(gallery, Qt::Key_Escape);
    EXPECT_FALSE(W().GalleryShown());
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(session->isVisible());
}

TEST_F(GameLog, TheGallerySaysTheCurrentThumbnailsPlaySessionItsDayCharacterAndZonesInOrder) {
    XanthorsEvening();
    MirelasHour(15, 19, "<b>Lower</b> Guk");
    Shot("eq000001.bmp", Local(14, 20, 1, 40));
    Shot("eq000002.bmp", Local(15, 19, 10, 0));
    Shot("eq000003.bmp", Local(1, 12, 0, 0));  // no log covers it
    Start();
    ASSERT_TRUE(DescriptionBecomes(0, FactsOf("eq000001.bmp") +
                                          QString::fromUtf8(" \u00B7 Greater Faydark \u00B7 Xanthor (bristlebane)")));
    QTest::keyClick(&W(), Qt::Key_G, Qt::ControlModifier);
    platform::GalleryView* gallery = W().GalleryForTests();
    QLabel* session = W().SessionForTests();
    ASSERT_NE(session, nullptr);
    const QLocale locale;
    const auto day = [&](int d) { return locale.toString(QDate(2026, 11, d), QLocale::LongFormat); };
    EXPECT_TRUE(session->isVisible());
    EXPECT_TRUE(session->accessibleName().startsWith(day(14) + ", ")) << session->accessibleName().toStdString();
    EXPECT_TRUE(session->accessibleName().endsWith(
        QString::fromUtf8(" \u00B7 Xanthor (bristlebane) \u00B7 Greater Faydark \u2192 The Plane of Hate")))
        << session->accessibleName().toStdString();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(gallery)->text(QAccessible::Description), session->accessibleName());
    EXPECT_LE(session->geometry().bottom(), gallery->geometry().top());
    // Longer than the designed window is wide: shown cut to its width, whole in its tooltip.
    EXPECT_LT(session->text().size(), session->accessibleName().size());
    EXPECT_LE(session->fontMetrics().horizontalAdvance(session->text()), session->width());
    EXPECT_EQ(session->toolTip(), platform::PlainToolTip(session->accessibleName()));
    // It follows the current thumbnail; a log's text stays text.
    QTest::keyClick(gallery, Qt::Key_Right);
    EXPECT_TRUE(session->accessibleName().startsWith(day(15) + ", "));
    EXPECT_TRUE(session->accessibleName().endsWith(QString::fromUtf8(" \u00B7 Mirela (xegony) \u00B7 <b>Lower</b> Guk")));
    EXPECT_EQ(session->textFormat(), Qt::PlainText);
    // None for a screenshot no log covers: the grid takes its place.
    QTest::keyClick(gallery, Qt::Key_Right);
    EXPECT_FALSE(session->isVisible());
    EXPECT_EQ(gallery->geometry().top(), 0);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(gallery)->text(QAccessible::Description), QString());
}

}  // namespace
