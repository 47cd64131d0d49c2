#include <QDir>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>

#include "platform/system/FileMask.h"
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
    const platform::NameList listed = platform::ListMatchingNames(QFile::encodeName(dir), "eq*.bmp");
    std::vector<std::string> names;
    for (std::size_t i = 0; i < listed.size(); ++i) names.emplace_back(listed[i]);
    const std::vector<std::string> expected = {"eq000001.bmp", "EQ000002.bmp", "eq000003.bmp", "EQ1.BMP",
                                               "eq1.bmp", "eqlink.bmp"};
    EXPECT_EQ(names, expected);
}

// The start's one-pass search for the first name agrees with the list: the
// same files left out, the same order, whatever the folder's own order.
TEST(FileMask, FirstMatchingNameIsTheListsFirst) {
    testsupport::ScopedUserFolders folders;
    const QByteArray dir = QFile::encodeName(folders.Root());
    const auto first = [&] { return platform::FirstMatchingName(dir, "eq*.bmp"); };
    EXPECT_EQ(first(), "");
    const auto add = [&](const char* name) {
        QFile f(folders.Root() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    for (const char* name : {"notes.txt", ".eq0.bmp", "eq0.bmp.txt"}) add(name);
    QDir(folders.Root()).mkdir("eq0.bmp");
    QFile::link(folders.Root() + "/missing", folders.Root() + "/eq00.bmp");
    EXPECT_EQ(first(), "");  // nothing the list would show
    for (const char* name : {"eq2.bmp", "EQ10.BMP", "eq1.bmp", "EQ1.bmp", "eq1.bmpx.bmp"}) {
        add(name);
        const auto listed = platform::ListMatchingNames(dir, "eq*.bmp");
        ASSERT_GT(listed.size(), 0u);
        EXPECT_EQ(first().toStdString(), listed[0]) << "after adding " << name;
    }
    EXPECT_EQ(first(), "EQ1.bmp");
}

// The list's fast sort of a folder's names keeps the order the plain sort
// gives: folded, shorter first, equal but for case in byte order, including
// names alike in their first twelve bytes and bytes beside the letters.
TEST(FileMask, NameListSortsAsTheNamesSort) {
    std::vector<std::string> names = {
        "eq000001.bmp", "EQ000001.bmp", "eq000001.bmpx", "eq000001.bmp~", "eq000001.bm", "eq00000.bmp",
        "eq0000010.bmp", "Eq000001.BMP", "eqscreenshot-long-name-b.bmp", "eqscreenshot-long-name-a.bmp",
        "EQSCREENSHOT-LONG-NAME-A.bmp", "eqscreenshot", "eqscreenshoT", "eq@.bmp", "eq[.bmp", "eq`.bmp",
        "eq{.bmp", "eqa.bmp", "eqZ.bmp", "eq\xc3\xa9.bmp", "eq\xc3\x89.bmp", "eq\x7f.bmp", "eq", "e", "EQ",
        "eq12345678.bmp", "eq12345679.bmp", "eq1234567.bmp"};
    // And many alike but for digits far in, in no order.
    for (int i = 0; i < 300; ++i) names.push_back("eqscreenshot-" + std::to_string((i * 7919) % 1000) + ".bmp");
    platform::NameList list;
    for (const std::string& n : names) list.push_back(n);
    // The plain sort by the list's rule of two names.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return platform::SortsBefore(a, b); });
    const platform::NameList sorted = list.Sorted();
    ASSERT_EQ(sorted.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(sorted[i], names[i]) << "at " << i;
}

}  // namespace
