#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "platform/ui/FileMask.h"
#include "tests/support/TestEnvironment.h"

using platform::MatchesMask;

namespace {

TEST(FileMask, MatchesWithoutRegardToCase) {
    const struct { const char* name; const char* pattern; bool match; } cases[] = {
        {"eq000001.bmp", "eq*.bmp", true},  {"EQ1.BMP", "eq*.bmp", true},       {"eq.bmp", "eq*.bmp", true},
        {"eq1.bmp.txt", "eq*.bmp", false},  {"xeq1.bmp", "eq*.bmp", false},     {"eq1.bm", "eq*.bmp", false},
        {"eq1.bmpx", "eq*.bmp", false},     {"eq.b.bmp", "eq*.bmp", true},      {"e", "?", true},
        {"", "*", true},                    {"abc", "a*b*c", true},             {"abbc", "a*b?", true},
        {"eq\xc3\xa9.bmp", "EQ*.BMP", true}, {"eqbmp", "eq*.bmp", false},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(FileMask, ListsRegularVisibleMatchingFilesSortedByFoldedName) {
    testsupport::ScopedUserFolders folders;
    const QString dir = folders.Root();
    for (const char* name : {"eq000003.bmp", "EQ000002.bmp", "eq000001.bmp", "eq1.bmp.txt", ".eq2.bmp", "EQ1.BMP",
                             "eq1.bmp", "notes.txt"}) {
        QFile f(dir + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir(dir).mkdir("eqfolder.bmp");
    QFile::link(dir + "/eq000001.bmp", dir + "/eqlink.bmp");
    QFile::link(dir + "/missing", dir + "/eqdangling.bmp");
    const auto names = platform::ListMatchingFiles(QFile::encodeName(dir).toStdString(), "eq*.bmp");
    const std::vector<std::string> expected = {"eq000001.bmp", "EQ000002.bmp", "eq000003.bmp", "EQ1.BMP",
                                               "eq1.bmp", "eqlink.bmp"};
    EXPECT_EQ(names, expected);
}

}  // namespace
