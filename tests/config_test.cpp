/*
 * Checks how the configuration is read: three text lines, then a day count. One group of tests
 * feeds byte strings to ParseConfiguration through an in-memory source; the other writes real
 * files and calls LoadConfiguration. A comparison of the two on the same bytes ties file reading
 * to the parsing rules, so the rules need spelling out just once. Errors arrive as a thrown
 * ProgramHalt, whose exit code and report are checked.
 */
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/reader_config.h"
#include "platform/program_halt.h"
#include "tests/support/temp_board.h"

namespace duvo {
namespace {

using namespace std::string_literals;

// A plain copy of the configuration, so that a test can compare all four values with one == and
// print them on failure.
struct ParsedConfig {
    std::string bbsName;
    std::string sysopName;
    std::string dataPath;
    int dayCount = 0;
    bool operator==(const ParsedConfig&) const = default;
};

// Values are printed escaped: they hold control characters on purpose.
std::ostream& operator<<(std::ostream& out, const ParsedConfig& c) {
    using ::testing::PrintToString;
    return out << "{bbs " << PrintToString(c.bbsName) << ", sysop " << PrintToString(c.sysopName) << ", path "
               << PrintToString(c.dataPath) << ", days " << c.dayCount << "}";
}

// Copies the text into owned strings, so the result does not depend on how long the config passed
// in lives.
ParsedConfig Plain(const ReaderConfig& config) {
    return {std::string(config.bbsName.View()), std::string(config.sysopName.View()),
            std::string(config.dataPath.View()), config.dayCount};
}

// Three ordinary lines before the fourth under test.
std::string WithDayLine(const std::string& dayLine) { return "Night Owl\r\nJ. Doe\r\nC:\\BBS\r\n" + dayLine; }
// Must hold the same three strings as WithDayLine, since the cases pair the two.
ParsedConfig Days(int dayCount) { return {"Night Owl", "J. Doe", "C:\\BBS", dayCount}; }

constexpr int kInvalidNumber = 106;

// An expectedError of 0 means the bytes must parse.
struct ConfigCase {
    const char* name;
    std::string bytes;
    ParsedConfig expected;  // ignored when an error is expected
    int expectedError = 0;
};

// The number is cut to its low 16 bits, read as signed, and only then limited to 25. 40000 shows
// the order: it becomes 40000 - 65536 = -25536, whereas limiting first would give 25. Likewise
// 2147483647 has low bits FFFF and gives -1.
TEST(ConfigParse, ReadsLinesAndNumberByTheFileRules) {
    // A line keeps 255 characters, but the other 45 must still be consumed, or they would be taken
    // for the sysop's name.
    const std::string name300(300, 'N');
    // Thirty zeros and "12" fill the 32 characters that count, so the "abc" behind them is not
    // seen and causes no error. Forty ones are cut to 32 as well, which still exceeds 2147483647.
    const std::string zeros30(30, '0');
    // Input that ends before a number gives 0, but a lone sign or dollar is an error. Ctrl-Z
    // counts as the end of input, so later lines come out empty. CR LF is one line end, while LF
    // CR is two and leaves an empty second line.
    const std::vector<ConfigCase> cases = {
        {"crlf lines, 30 clamped", WithDayLine("30\r\n"), Days(25)},
        {"blank before, words after", WithDayLine(" 7 days\r\n"), Days(7)},
        {"zero", WithDayLine("0\r\n"), Days(0)},
        {"negative, no lower bound", WithDayLine("-3\r\n"), Days(-3)},
        {"plus sign", WithDayLine("+9"), Days(9)},
        {"hex 1A clamped", WithDayLine("$1A\r\n"), Days(25)},
        {"hex lower case all ones", WithDayLine("$ffffffff"), Days(-1)},
        {"negated hex", WithDayLine("-$10"), Days(-16)},
        {"low 16 bits 65561", WithDayLine("65561"), Days(25)},
        {"low 16 bits signed 40000", WithDayLine("40000"), Days(-25536)},
        {"largest decimal keeps low bits", WithDayLine("2147483647"), Days(-1)},
        {"three lines", "Night Owl\r\nJ. Doe\r\nC:\\BBS\r\n", Days(0)},
        {"one line", "Night Owl\r\n", {"Night Owl", "", "", 0}},
        {"one line without end", "Night Owl", {"Night Owl", "", "", 0}},
        {"only blanks before the end", WithDayLine(" \t\r\n  "), Days(0)},
        {"number on a later line", WithDayLine("\r\n\r\n\t 12\r\n"), Days(12)},
        {"blanks, tabs, controls kept", " Night\tOwl \x01\r\nJ. Doe\r\nC:\\BBS\r\n5",
         {" Night\tOwl \x01", "J. Doe", "C:\\BBS", 5}},
        {"300-char name keeps 255, next line read", name300 + "\r\nJ. Doe\r\nC:\\BBS\r\n4",
         {std::string(255, 'N'), "J. Doe", "C:\\BBS", 4}},
        {"cr-only lines", "Night Owl\rJ. Doe\rC:\\BBS\r6\r", Days(6)},
        {"lf-only lines", "Night Owl\nJ. Doe\nC:\\BBS\n6\n", Days(6)},
        {"lf cr is two line ends", "Night Owl\n\rC:\\BBS\r\n8", {"Night Owl", "", "C:\\BBS", 8}},
        {"ctrl-z mid line 2", "Night Owl\r\nJ. D\x1Aoe\r\nC:\\BBS\r\n7\r\n", {"Night Owl", "J. D", "", 0}},
        {"ctrl-z before the number", WithDayLine(" \x1A 12"), Days(0)},
        {"ctrl-z right after digits", WithDayLine("12\x1A"), Days(12)},
        {"only first 32 characters count", WithDayLine(zeros30 + "12abc"), Days(12)},
        {"first 32 characters overflow", WithDayLine(std::string(40, '1')), {}, kInvalidNumber},
        {"letter after digits", WithDayLine("12a\r\n"), {}, kInvalidNumber},
        {"semicolon after digits", WithDayLine("25;"), {}, kInvalidNumber},
        {"decimal point", WithDayLine("1.5"), {}, kInvalidNumber},
        {"bare plus", WithDayLine("+"), {}, kInvalidNumber},
        {"bare minus", WithDayLine("- 5"), {}, kInvalidNumber},
        {"bare dollar", WithDayLine("$"), {}, kInvalidNumber},
        {"decimal one past the limit", WithDayLine("2147483648"), {}, kInvalidNumber},
        {"hex over 32 bits", WithDayLine("$100000000"), {}, kInvalidNumber},
        {"not a hex digit", WithDayLine("$1G"), {}, kInvalidNumber},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryByteSource source(c.bytes);
        try {
            // A halt skips the two checks below it, so each case is judged either here or in the
            // handler.
            const ParsedConfig parsed = Plain(ParseConfiguration(source));
            // Catches a case that should have failed but parsed.
            EXPECT_EQ(c.expectedError, 0) << "no error for " << parsed;
            EXPECT_EQ(parsed, c.expected);
        } catch (const ProgramHalt& halt) {
            // Also catches an unexpected halt, because expectedError is then 0 and the exit code
            // is not.
            EXPECT_EQ(halt.exitCode, c.expectedError);
            // rfind from position 0 tests for a prefix; the address after it is left open.
            EXPECT_EQ(halt.report.rfind("Runtime error 106 at ", 0), 0u) << ::testing::PrintToString(halt.report);
        }
    }
}

// Bytes followed by a fault: looking at anything past them stops with 162,
// as a failing disk would.
class FaultAfterSource : public ByteSource {
public:
    explicit FaultAfterSource(std::string bytes) : bytes_(std::move(bytes)) {}
    // The fault comes from looking, not from skipping, so a parser may step past the last good
    // byte as long as it does not peek again. The cast keeps bytes from 0x80 up from turning
    // negative.
    int Peek() override {
        if (position_ >= bytes_.size()) throw ProgramHalt{162, "read past the good bytes"};
        return static_cast<unsigned char>(bytes_[position_]);
    }
    void Skip() override { ++position_; }

private:
    std::string bytes_;
    std::size_t position_ = 0;
};

// Three ways for the number to end: a blank, a CR whose possible LF must not be looked for, and
// the 32nd character, after which not even a peek is allowed.
TEST(ConfigParse, ReadsNothingAfterTheNumber) {
    const std::string token32 = std::string(31, '0') + "7";
    for (const std::string& bytes : {WithDayLine("7 "), WithDayLine("7\r"), WithDayLine(token32)}) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        FaultAfterSource source(bytes);
        try {
            EXPECT_EQ(ParseConfiguration(source).dayCount, 7);
        } catch (const ProgramHalt&) {
            ADD_FAILURE() << "read past the number";
        }
    }
}

// On real files in a fresh current folder.
class ConfigLoad : public ::testing::Test {
protected:
    // board_ is constructed before this body runs, so the removal happens in the temporary folder
    // and not where the tests were started.
    ConfigLoad() { std::filesystem::remove(kConfigFileName); }
    test::TempBoard board_{""};
};

TEST_F(ConfigLoad, FindsTheFileWhateverItsCaseAndReadsPastTheFirstChunk) {
    // The long name makes the reader fetch more than one 128-byte chunk.
    const std::string name300(300, 'N');
    board_.WriteFile("duvoread.cfg", name300 + "\r\nJ. Doe\r\nC:\\BBS\r\n 12 days\r\n");
    EXPECT_EQ(Plain(LoadConfiguration()), (ParsedConfig{std::string(255, 'N'), "J. Doe", "C:\\BBS", 12}));
}

// The file is read in chunks that grow from 128 bytes; wherever a chunk
// ends (inside a CR LF, just before a Ctrl-Z, in a line far too long), the
// file must read exactly as the same bytes in memory do.
TEST_F(ConfigLoad, ReadsAFileExactlyAsTheSameBytesInMemoryWhereverItsChunksEnd) {
    // The chunk sizes double from 128: 128 + 256 = 384, + 512 = 896, + 1024 = 1920. The last two
    // ends are 65536 apart, so they cover the stage where the size no longer grows.
    std::vector<std::string> files;
    // Chunk ends at 128, 384, 896, 1920 ... and then every 64 KiB.
    for (const std::size_t end : {128u, 384u, 896u, 1920u, 3968u, 262016u, 327552u}) {
        // With 1, the CR is the chunk's last byte and its LF opens the next chunk; with 2, the
        // pair just fits.
        for (const std::size_t before : {1u, 2u}) {
            // Line 1 ends so that its CR (or the CR LF) sits at the chunk's end.
            files.push_back(std::string(end - before, 'N') + "\r\nJ. Doe\r\nBOARD\r\n 12\r\n");
            // The zero bytes are ordinary text here, and everything behind the Ctrl-Z must be
            // ignored, even when it lies in a later chunk.
            files.push_back(std::string(end - before, '\0') + "\x1A" + "\r\nJ. Doe\r\n");
        }
        // The three lines take 21 bytes, so the blanks end at end - 3 and "17" plus the blank that
        // closes it are the chunk's last three bytes.
        files.push_back("Board\r\nSysop\r\nBOARD\r\n" + std::string(end - 24, ' ') + "17 days");
        // The text takes 19 bytes, so the LFs run up to the chunk's end and the CR starts the next
        // one. That pair must not be joined into a single line end.
        files.push_back("Board\r\nSysop\r\nBOARD" + std::string(end - 19, '\n') + "\r7");
    }
    for (const std::string& bytes : files) {
        // Only the last 40 bytes are shown, as the longest files exceed 300,000.
        SCOPED_TRACE(::testing::PrintToString(bytes.substr(bytes.size() > 40 ? bytes.size() - 40 : 0)));
        board_.WriteFile(kConfigFileName, bytes);
        // The in-memory parse serves as the expected value.
        MemoryByteSource memory(bytes);
        EXPECT_EQ(Plain(LoadConfiguration()), Plain(ParseConfiguration(memory))) << bytes.size() << " bytes";
    }
}

TEST_F(ConfigLoad, StopsWithTheErrorNumberForAMissingOrUnreadableFile) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas capture nothing. A failed ASSERT
        // inside one leaves only that lambda, and the load is still tried.
        void (*make)();
        const char* report;
        int exitCode;
    };
    const Case cases[] = {
        {"missing", [] {}, "Runtime error 002 at 0001:0041.\r\n", 2},
        {"a folder", [] { std::filesystem::create_directory(kConfigFileName); },
         "Runtime error 005 at 0001:0041.\r\n", 5},
        // A FIFO would block a plain open until a writer came.
        {"a fifo", [] { ASSERT_EQ(::mkfifo(kConfigFileName, 0600), 0); }, "Runtime error 005 at 0001:0041.\r\n", 5},
        // A socket cannot be opened at all (ENXIO); it is no file either.
        {"a Unix socket",
         [] {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::strcpy(address.sun_path, kConfigFileName);
             // Binding creates the socket's name in the current folder, and the name stays after
             // the close.
             ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         },
         "Runtime error 005 at 0001:0041.\r\n", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The node from the case before must go first, or mkfifo and bind would fail on an
        // existing name. remove_all also copes with the folder.
        std::filesystem::remove_all(kConfigFileName);
        c.make();
        try {
            LoadConfiguration();
            ADD_FAILURE() << "loaded";
        } catch (const ProgramHalt& halt) {
            EXPECT_EQ(halt.report, c.report);
            EXPECT_EQ(halt.exitCode, c.exitCode);
        }
    }
}

}  // namespace
}  // namespace duvo
