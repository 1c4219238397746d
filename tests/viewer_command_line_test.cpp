// The viewers' command line as parsed: what runs, with which options, and
// what is written instead. The programs themselves are driven in
// tests/e2e/command_line_test.sh.
#include "programs/viewer_command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "programs/remembered_board.h"

namespace duvo {
namespace {

// Takes the arguments as a vector so that a test can write them as a braced list, in the order
// they would stand on the command line and without the program's name.
CommandLineOutcome Parse(ViewerKind kind, std::vector<std::string_view> arguments) {
    return ParseViewerCommandLine(kind, arguments);
}

TEST(ViewerCommandLine, OptionsAndFolderThatRun) {
    struct Case {
        const char* name;
        ViewerKind kind;
        std::vector<std::string_view> arguments;
        // No value means that no folder was given, which differs from "", a folder argument that
        // is present but empty; the table has a row for each.
        std::optional<std::string> folder;
        std::string charset;
        bool palette;
    };
    const auto T = ViewerKind::Terminal, W = ViewerKind::Window;
    const std::vector<Case> cases = {
        {"none: the PC program", T, {}, std::nullopt, "", false},
        {"a folder", T, {"board"}, "board", "", false},
        {"charset with =, any case", T, {"--charset=UTF-8"}, std::nullopt, "utf-8", false},
        {"charset as two words", T, {"--charset", "cp437", "x"}, "x", "cp437", false},
        {"options after the folder", T, {"b", "--terminal-palette", "--charset=ascii"}, "b", "ascii", true},
        {"-- ends the options", T, {"--", "--help"}, "--help", "", false},
        {"an empty folder is still a folder", T, {""}, "", "", false},
        {"the window takes a folder", W, {"/srv/bbs"}, "/srv/bbs", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLineOutcome outcome = Parse(c.kind, c.arguments);
        // ASSERT leaves the whole test at the first refused row, since the options of an outcome
        // that does not run say nothing; the parser's own message is printed as the reason.
        ASSERT_TRUE(outcome.run) << outcome.standardError;
        EXPECT_EQ(outcome.options.boardFolder, c.folder);
        EXPECT_EQ(outcome.options.charset, c.charset);
        EXPECT_EQ(outcome.options.terminalPalette, c.palette);
        // Joining the two streams checks in one comparison that both are empty: a command line
        // that runs writes nothing.
        EXPECT_EQ(outcome.standardOutput + outcome.standardError, "");
    }
}

TEST(ViewerCommandLine, TheDoorAndWhatOverridesItsDropFile) {
    // Mixes both spellings of a value, "--socket=7" and "--minutes" followed by its number. The
    // fourteen nines do not fit in 32 bits, so they show that a large count is brought down to a
    // limit instead of wrapping or being refused.
    const std::vector<std::string_view> arguments = {"--door", "node1/door32.sys", "--socket=7", "--minutes",
                                                     "99999999999999", "--idle=0", "--raw-socket", "/bbs/duvo"};
    const CommandLineOutcome outcome = Parse(ViewerKind::Terminal, arguments);
    ASSERT_TRUE(outcome.run) << outcome.standardError;
    EXPECT_EQ(outcome.options.dropFile, "node1/door32.sys");
    EXPECT_EQ(outcome.options.socket, 7);
    EXPECT_EQ(outcome.options.minutes, 1'000'000'000);  // a huge number, not an overflow
    // Zero is a valid value here, while "-1" is refused as no number in the table of mistakes
    // below.
    EXPECT_EQ(outcome.options.idleMinutes, 0);
    EXPECT_TRUE(outcome.options.rawSocket);
    // Stays off beside --raw-socket; giving both options is a mistake of its own.
    EXPECT_FALSE(outcome.options.telnet);
    EXPECT_EQ(outcome.options.boardFolder, "/bbs/duvo");
}

TEST(ViewerCommandLine, TheWindowRemembersTheFolderItIsGiven) {
    // The first element spells out its type because a braced list alone gives the loop nothing to
    // deduce; the second is then converted to the same vector type.
    for (const auto& arguments : {std::vector<std::string_view>{"--remember", "/srv/bbs"}, {"--remember=/srv/bbs"}}) {
        const CommandLineOutcome outcome = Parse(ViewerKind::Window, arguments);
        ASSERT_TRUE(outcome.run) << outcome.standardError;
        EXPECT_EQ(outcome.options.boardFolder, "/srv/bbs");
        EXPECT_TRUE(outcome.options.rememberBoard);
    }
    // A folder given without the option still opens, but must not ask for it to be kept.
    EXPECT_FALSE(Parse(ViewerKind::Window, {"/srv/bbs"}).options.rememberBoard);
}

// viewer.conf: where it is, what --remember writes and what is read back.
TEST(RememberedBoard, KeptInTheUsersConfigurationFolder) {
    const std::string home = (std::filesystem::temp_directory_path() / "duvo-remember-XXXXXX").string();
    std::string folder = home;
    // mkdtemp replaces the six X's in place, so it needs a writable string that ends in them. On
    // failure the test stops here, before HOME is changed.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    ::setenv("HOME", folder.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    // With XDG_CONFIG_HOME unset the path is built from HOME and .config.
    EXPECT_EQ(ViewerConfPath(), folder + "/.config/duvoread/viewer.conf");
    ::setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(ViewerConfPath(), folder + "/.config/duvoread/viewer.conf");
    ::setenv("XDG_CONFIG_HOME", (folder + "/xdg").c_str(), 1);
    // An absolute XDG_CONFIG_HOME takes the place of HOME and .config together, so .config no
    // longer appears in the path.
    const std::string conf = ViewerConfPath();
    EXPECT_EQ(conf, folder + "/xdg/duvoread/viewer.conf");

    EXPECT_EQ(RememberedBoard(conf), std::nullopt) << "nothing remembered yet";
    std::filesystem::create_directory(folder + "/bbs");
    // An empty string means success; anything else is the reason for refusal. The test itself
    // makes only the bbs folder, so the xdg/duvoread folders must come from the code under test.
    EXPECT_EQ(RememberBoard(conf, folder + "/bbs"), "");
    EXPECT_EQ(RememberedBoard(conf), folder + "/bbs");
    // What cannot be a board folder is refused, and the one kept stays.
    EXPECT_EQ(RememberBoard(conf, folder + "/none"), "No such file or directory");
    // Relies on the successful call above: the configuration file exists by now, so it is a path
    // that is there but is not a folder.
    EXPECT_EQ(RememberBoard(conf, conf), "it is not a folder");
    // Written as it is, this name would add a second line, "board=/etc", and as the last board
    // line counts, /etc would be read back.
    EXPECT_EQ(RememberBoard(conf, folder + "/a\nboard=/etc"), "that folder name cannot be kept");
    EXPECT_EQ(RememberedBoard(conf), folder + "/bbs");
    // The last board line counts; comments and other lines are passed over.
    std::ofstream(conf) << "# mine\nboard=/first\ncolour=green\n\nboard=/second\n";
    // The temporary stream is closed at the end of its statement, so the text is on disk before
    // this read. The test creates neither /first nor /second: reading back returns the name
    // without requiring the folder to exist.
    EXPECT_EQ(RememberedBoard(conf), "/second");
    ::unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(folder);
}

TEST(ViewerCommandLine, HeadlessTakesExactlyOneOutputFolder) {
    const CommandLineOutcome one = Parse(ViewerKind::Headless, {"frames"});
    ASSERT_TRUE(one.run);
    // For this kind the single plain argument is the output folder, so boardFolder stays without a
    // value.
    EXPECT_EQ(one.options.outputFolder, "frames");
    EXPECT_FALSE(one.options.boardFolder.has_value());
    for (const auto& arguments : {std::vector<std::string_view>{}, {"a", "b"}}) {
        const CommandLineOutcome outcome = Parse(ViewerKind::Headless, arguments);
        EXPECT_FALSE(outcome.run);
        EXPECT_EQ(outcome.exitCode, kUsageExitCode);
    }
}

TEST(ViewerCommandLine, HelpAndVersionWriteOnlyStandardOutput) {
    for (const ViewerKind kind : {ViewerKind::Terminal, ViewerKind::Window, ViewerKind::Headless}) {
        // --help wins over what follows, even a bad option.
        const CommandLineOutcome help = Parse(kind, {"--help", "--bogus"});
        // Not running is no error by itself: help and version end with exit code 0, mistakes with
        // kUsageExitCode.
        EXPECT_FALSE(help.run);
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.standardOutput.starts_with("Usage: duvoread")) << help.standardOutput;
        EXPECT_EQ(help.standardError, "");
        EXPECT_EQ(Parse(kind, {"-h"}).standardOutput, help.standardOutput);

        const CommandLineOutcome version = Parse(kind, {"--version"});
        EXPECT_FALSE(version.run);
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_NE(version.standardOutput.find(" (DuvoRead) "), std::string::npos) << version.standardOutput;
        EXPECT_EQ(version.standardError, "");
    }
    EXPECT_NE(Parse(ViewerKind::Terminal, {"--help"}).standardOutput.find("--charset=NAME"), std::string::npos);
    // Each kind's help leaves out what that kind refuses; --charset for the window is an unknown
    // option in the table below.
    EXPECT_EQ(Parse(ViewerKind::Window, {"--help"}).standardOutput.find("--charset"), std::string::npos);
}

TEST(ViewerCommandLine, MistakesAreOneSafeLineOnStandardErrorWithExit64) {
    struct Case {
        const char* name;
        ViewerKind kind;
        std::vector<std::string_view> arguments;
        std::string_view mentions;
    };
    const auto T = ViewerKind::Terminal, W = ViewerKind::Window;
    // Arguments are taken in order and the first mistake decides, so "--bogus" before "--help" is
    // an error. In the last row the literal is split because \x9b would otherwise take the
    // following 2 as another hex digit; the quote inside the option is escaped too, as quotes
    // enclose it in the message.
    const std::vector<Case> cases = {
        {"unknown long option", T, {"--bogus"}, "unknown option '--bogus'"},
        {"unknown short option", T, {"-x"}, "unknown option '-x'"},
        {"an error before --help", T, {"--bogus", "--help"}, "unknown option '--bogus'"},
        {"unknown charset", T, {"--charset=latin9"}, "unknown charset 'latin9'"},
        {"charset with no name", T, {"--charset"}, "--charset needs a NAME"},
        {"a flag given a value", T, {"--terminal-palette=yes"}, "unknown option"},
        {"two folders", T, {"a", "b"}, "one FOLDER only"},
        {"the window has no charset", W, {"--charset=ascii"}, "duvoread-window: unknown option"},
        {"remember with no folder", W, {"--remember"}, "--remember needs a FOLDER"},
        {"remember and a second folder", W, {"--remember", "a", "b"}, "one FOLDER only"},
        {"only the window remembers", T, {"--remember", "a"}, "unknown option '--remember'"},
        {"door with no drop file", T, {"--door"}, "--door needs a DROPFILE"},
        {"a socket that is no number", T, {"--door", "d", "--socket", "-1"}, "--socket takes a descriptor, not '-1'"},
        {"minutes that are no number", T, {"--door=d", "--minutes=5m"}, "--minutes takes a number, not '5m'"},
        {"door options without the door", T, {"--telnet"}, "go with --door"},
        {"idle without the door", T, {"--idle", "3"}, "go with --door"},
        {"idle that is no number", T, {"--door=d", "--idle", "-1"}, "--idle takes a number, not '-1'"},
        {"telnet and raw both", T, {"--door", "d", "--telnet", "--raw-socket"}, "not both"},
        {"only the terminal is a door", W, {"--door", "d"}, "unknown option '--door'"},
        {"control bytes are escaped", T, {"--\x1b]0;owned\x07\x9b" "2J'"}, "'--\\x1B]0;owned\\x07\\x9B2J\\x27'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLineOutcome outcome = Parse(c.kind, c.arguments);
        EXPECT_FALSE(outcome.run);
        EXPECT_EQ(outcome.exitCode, kUsageExitCode);
        EXPECT_EQ(outcome.standardOutput, "");
        const std::string& line = outcome.standardError;
        EXPECT_NE(line.find(c.mentions), std::string::npos) << line;
        // Must come before the newline check: for an empty line, find gives npos and size() - 1
        // wraps round to the same value, so that check would pass.
        ASSERT_FALSE(line.empty());
        // The first newline has to be the last character, which rules out both a missing newline
        // and a second line.
        EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line: " << line;
        // Leaves out the final newline and accepts 0x20 to 0x7E. A byte such as 0x9B fails whether
        // char is signed or not: it is either negative or above the upper bound.
        for (const char byte : line.substr(0, line.size() - 1))
            EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << "byte " << int(static_cast<unsigned char>(byte));
    }
}

}  // namespace
}  // namespace duvo
