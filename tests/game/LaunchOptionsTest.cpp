/*
 * Checks how a command line becomes a launch mode and a path. A table feeds split arguments to
 * ParseLaunchOptions and compares both results; two more tests cover the length limit on a folder
 * and ParseCommandLine, which stores its result in the process-wide LaunchMode and LaunchPath.
 */
#include <gtest/gtest.h>

#include "game/LaunchOptions.h"

using namespace game;

namespace {

// For lmPath the path is the folder; for lmUnknown it is the whole text that was not understood;
// in the other modes it is empty.
struct LaunchCase {
    const char* name;
    QStringList arguments;  // as the shell split them
    std::int32_t mode;
    QString path;
};

// Longer than the 255 characters a folder may have.
const QString kLong = QString(300, u'x');

// Arguments are joined with one blank between them, so an unquoted folder is put together again,
// but two blanks in a row survive only inside one argument.
const LaunchCase kCases[] = {
    {"NoArguments", {}, lmDefault, ""},
    {"OnlyBlanks", {" ", "\t"}, lmDefault, ""},
    {"DashT", {"-t"}, lmTest, ""},
    {"SlashUpperT", {"/T"}, lmTest, ""},
    {"TWithArgument", {"-t", "x"}, lmUnknown, "-t x"},
    {"TX", {"-tx"}, lmUnknown, "-tx"},
    {"PathFolder", {"-p", "C:\\Games\\EverQuest"}, lmPath, "C:\\Games\\EverQuest"},
    {"PAlone", {"-p"}, lmUnknown, "-p"},
    {"PWithoutBlank", {"-pC:\\Games"}, lmUnknown, "-pC:\\Games"},
    {"QuotedFolder", {"/P", "C:\\Program Files\\EverQuest"}, lmPath, "C:\\Program Files\\EverQuest"},
    {"UnquotedFolder", {"/P", "C:\\Program", "Files\\EverQuest"}, lmPath, "C:\\Program Files\\EverQuest"},
    {"TwoBlanksQuoted", {"-p", "/games/Ever  Quest"}, lmPath, "/games/Ever  Quest"},
    {"TwoBlanksUnquoted", {"-p", "/games/Ever", "Quest"}, lmPath, "/games/Ever Quest"},
    {"FolderTrimmedAfterCut", {"-p", "  /eq  "}, lmPath, "/eq"},
    {"HelpDash", {"-?"}, lmHelp, ""},
    {"HelpSlash", {"/?"}, lmHelp, ""},
    {"BareFolder", {"/home/me/EverQuest"}, lmUnknown, "/home/me/EverQuest"},
    {"BareWord", {"EverQuest"}, lmUnknown, "EverQuest"},
    {"ControlCharactersTrimmed", {"\x01-t\x1f"}, lmTest, ""},
    {"NonAsciiNotLowered", {"-\u00C4"}, lmUnknown, "-\u00C4"},
};

class LaunchOptionsTable : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchOptionsTable, ParsesAsTheSwitchSays) {
    const LaunchCase& c = GetParam();
    const LaunchOptions parsed = ParseLaunchOptions(c.arguments);
    EXPECT_EQ(parsed.mode, c.mode);
    EXPECT_EQ(parsed.path.toStdString(), c.path.toStdString());
}

INSTANTIATE_TEST_SUITE_P(CommandLines, LaunchOptionsTable, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(LaunchOptions, FolderIsCutTo255CharactersBeforeTrimming) {
    // 254 letters, a blank, then more: the cut lands right after the blank, which trimming removes.
    const QString folder = QString(254, u'a') + u' ' + QString(40, u'b');
    // Of these 295 characters the first 255 are kept. Trimming first would find no blank at the
    // end and leave 255 instead of 254.
    const LaunchOptions parsed = ParseLaunchOptions({"-p", folder});
    EXPECT_EQ(parsed.mode, lmPath);
    EXPECT_EQ(parsed.path, QString(254, u'a'));
    EXPECT_EQ(ParseLaunchOptions({"-p", kLong}).path.size(), 255);
}

TEST(LaunchOptions, CommandLineFillsTheProcessValues) {
    char program[] = "vantrel", sw[] = "-p", folder[] = "/srv/eq";
    char* argv[] = {program, sw, folder, nullptr};
    // The count includes the program's name, which must not end up in the path.
    ParseCommandLine(3, argv);
    EXPECT_EQ(LaunchMode, lmPath);
    EXPECT_EQ(LaunchPath, "/srv/eq");
}

}  // namespace
