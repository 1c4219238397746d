// duvostat, driven as a sysop drives it: the built program run in a board
// folder, its output and exit code checked.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/day_fields.h"
#include "core/day_record.h"
#include "tests/support/temp_board.h"

namespace duvo {
namespace {

namespace fs = std::filesystem;

// What one run of the program left behind. The exit code is -1 when the child did not exit
// normally, as when a signal ended it.
struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Reads in binary mode, so CR LF and control bytes arrive unchanged. A file that cannot be opened
// gives an empty string rather than an error.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The table's memory is taken as the bytes of the file, which holds as long as DayTable has no
// padding: 25 records of 45 bytes make 1125.
std::string TableBytes(const DayTable& table) {
    return std::string(reinterpret_cast<const char*>(&table), sizeof table);
}

// How the child is started, beyond its arguments and input.
struct RunSetting {
    bool standardInputClosed = false;  // as `<&-` leaves it
    rlim_t fileSize_bytes = RLIM_INFINITY;  // as `ulimit -f` sets it
};

// Runs build/duvostat in the current folder with `input` on its standard
// input. The streams go through files, so a large output cannot block it.
RunResult RunDuvostat(const std::vector<std::string>& arguments, std::string_view input = "",
                      RunSetting setting = {}) {
    // The process id in the name keeps test programs that run at the same time apart. Runs within
    // one process share the name, so they have to follow one another.
    const fs::path io = fs::temp_directory_path() / ("duvostat-io-" + std::to_string(::getpid()));
    fs::create_directories(io);
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the child opens the file.
        std::ofstream(io / "in", std::ios::binary).write(input.data(), static_cast<std::streamsize>(input.size()));
    }
    const std::string program = std::string(DUVO_BUILD_DIR) + "/duvostat";
    // The array points into program and arguments without copying them, so both have to stay alive
    // until execv. The casts only fit its parameter type, which is not const.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        const int in = ::open((io / "in").c_str(), O_RDONLY);
        const int out = ::open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // Closing comes after the dup2 calls, which would otherwise put descriptor 0 back. The
        // first file the program opens then gets number 0, the lowest one free.
        if (setting.standardInputClosed) ::close(0);
        // The limit is set in the child, so the test process keeps its own. It also covers the
        // files that take the two output streams, so messages must fit within it too.
        const rlimit fileSize{setting.fileSize_bytes, setting.fileSize_bytes};
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    // The output files are complete only once the child has ended, so the wait comes before they
    // are read. A program that could not be started shows as exit code 127.
    int status = 0;
    ::waitpid(child, &status, 0);
    RunResult result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(io / "out"), ReadFile(io / "err")};
    fs::remove_all(io);
    return result;
}

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// A day whose fields all differ, so that a swapped or shifted field shows.
DayRecord DistinctDay(std::string_view date) {
    // The date may have at most 8 characters, the room in dateCharacters, and callers must keep to
    // that. A shorter date leaves zero bytes behind it, since the record starts zeroed.
    DayRecord record{};
    record.dateLength = static_cast<std::uint8_t>(date.size());
    std::copy(date.begin(), date.end(), record.dateCharacters.begin());
    std::int64_t value = 1;
    // Values follow the order of kDayFields: users300 gets 1, usersOther 5, percentActivity 6 and
    // kbDownloaded 16.
    for (const DayField& field : kDayFields) SetFieldValue(record, field, value++);
    // In turn this field would get 7, below the 1 + 2 + 3 + 4 + 5 = 15 users of the day, and check
    // would report it.
    record.totalCalls = 100;
    return record;
}

// A table of bytes no program wrote: random, except that every third date
// length is 0 to 8 so that the bytes after a short date are random too, and
// day 1's date holds the bytes a CSV or a terminal would trip over.
DayTable RandomTable() {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(8);
    DayTable table;
    auto* bytes = reinterpret_cast<unsigned char*>(&table);
    for (std::size_t i = 0; i < sizeof table; ++i) bytes[i] = static_cast<unsigned char>(random() & 0xFF);
    // Days 1, 4, 7 and so on up to 25 get the lengths 1, 4 and 7 in turn, so each of them has
    // random bytes after its date.
    for (int day = 1; day <= kDayTableDays; day += 3) table.Day(day).dateLength = static_cast<std::uint8_t>(day % 9);
    // With length 7 the eighth byte, 0x7F, falls outside the date and has to come through the
    // dateTail column, while the other seven have to come through the date itself.
    table.Day(1).dateLength = 7;
    std::memcpy(table.Day(1).dateCharacters.data(), "\0\",\x1B\r\n\t\x7F", 8);
    return table;
}

// Each test gets a board of its own, with the table written before its body runs. The folder is
// BOARD in the configuration but board on disk, so show without a FILE works only if the lookup
// ignores case.
class Duvostat : public ::testing::Test {
protected:
    // A board of three days in BOARD, found as board/duvo.dat.
    test::TempBoard board_{test::ConfigText("Night Owl", "J. Doe", "BOARD", "3")};

    void SetUp() override { board_.WriteDayTable("board/duvo.dat", test::NumberedDayTable()); }
};

// The smallest signed values and an unsigned value above 32767 show that reading keeps the sign
// right. Values such as 0x0102 have two different bytes, so a swapped byte order shows, and
// users1200 is left at 0 to catch a field read at the wrong offset.
TEST(DayFields, ReadAndWriteEachFieldAtItsOffsetWithItsSign) {
    DayRecord record{};
    record.users300 = -32768;
    record.usersOther = 0x0102;
    record.sysopNotes = -2;
    record.reserved31 = 0xFFFE;
    record.uploads = 0x0304;
    record.downloads = 0x0506;
    record.kbUploaded = 100000;
    record.kbDownloaded = -2147483647 - 1;
    const std::vector<std::pair<std::string_view, std::int64_t>> expected = {
        {"users300", -32768}, {"usersOther", 0x0102},       {"sysopNotes", -2},          {"reserved31", 65534},
        {"uploads", 0x0304},  {"downloads", 0x0506},        {"kbUploaded", 100000},      {"kbDownloaded", -2147483648},
        {"users1200", 0},
    };
    for (const auto& [name, value] : expected) {
        const DayField* field = FindDayField(name);
        // The lines below dereference the field, so an unknown name has to end the test here.
        ASSERT_NE(field, nullptr) << name;
        EXPECT_EQ(FieldValue(record, *field), value) << name;
        // Writing into a zeroed record and reading back shows that SetFieldValue and FieldValue
        // agree on offset and width.
        DayRecord copy{};
        SetFieldValue(copy, *field, value);
        EXPECT_EQ(FieldValue(copy, *field), value) << name;
    }
    EXPECT_EQ(FindDayField("reserved31")->Maximum(), 65535);
    EXPECT_EQ(FindDayField("kbUploaded")->Minimum(), -2147483648);
    EXPECT_EQ(FindDayField("users300")->Maximum(), 32767);
}

// One command line and what it must give. The three lists have the same type, so their order
// counts: standard output, standard error, then what standard output must lack.
struct CliCase {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    std::vector<std::string> inOut;      // parts the standard output holds
    std::vector<std::string> inErr;      // parts the standard error holds
    std::vector<std::string> notInOut;   // parts it must not hold
    std::string input = "";              // on standard input
};

// A Unix socket at `path`, with no one listening.
void MakeSocket(const fs::path& path) {
    // Binding is what creates the entry in the folder, and it stays there after the descriptor is
    // closed.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying one byte less than the array holds keeps a final zero from the zeroed structure. The
    // field has room for about a hundred bytes, so a short relative path such as "socket.dat" is
    // used.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
    ::close(fd);
}

// Exit code 64 marks a command line that cannot be used and 2 a file that cannot be read or
// written. check gives 1 when it has something to report, and it does so on standard output even
// for a missing or short file.
TEST_F(Duvostat, CommandLineCasesGiveTheirOutputAndExitCode) {
    board_.WriteFile("short.dat", std::string(kDayTable_bytes - 1, '\0'));
    board_.WriteFile("empty.dat", "");
    board_.WriteFile("long.dat", TableBytes(test::NumberedDayTable()) + "trailing bytes");
    // Three whole days and 20 bytes of the fourth.
    const std::string part = TableBytes(test::NumberedDayTable()).substr(0, 3 * kDayRecord_bytes + 20);
    // The part is 3 x 45 + 20 = 155 bytes long, the number the salvage notes give.
    board_.WriteFile("part.dat", part);
    MakeSocket("socket.dat");

    // Days 1 and 2 add up to 3, 0 and 6, the same figures as the row of day 3, so the --total case
    // also looks for the word Total. A FILE argument lists 25 days and the configured board its
    // own day count, unless --days says otherwise.
    const std::vector<CliCase> cases = {
        {"the configured board, its three days", {"show"}, 0,
         {"Night Owl, sysop J. Doe", "BOARD\\DUVO.DAT: days 1 to 3", "    3  DAY 3            3         0         6"},
         {}, {"DAY 4"}},
        {"a FILE lists all 25 days", {"show", "board/duvo.dat"}, 0, {"   25  DAY 25"}, {}, {}},
        {"--days", {"show", "--days", "2", "board/duvo.dat"}, 0, {"days 1 to 2", "DAY 2"}, {}, {"DAY 3"}},
        {"--days=N", {"show", "--days=4"}, 0, {"DAY 4"}, {}, {"DAY 5"}},
        {"--days out of range", {"show", "--days", "26"}, 64, {}, {"--days takes a whole number from 1 to 25"}, {}},
        {"--total", {"show", "--total", "--days", "2"}, 0, {"Total                   3         0         6"}, {}, {}},
        {"a short file", {"show", "short.dat"}, 2, {}, {"short.dat: error 100", "--salvage reads the whole days"}, {}},
        {"a short file salvaged", {"show", "--salvage", "part.dat"}, 0, {"part.dat: days 1 to 3", "DAY 3"},
         {"note: part.dat holds 155 of 1125 bytes: days 1 to 3 are whole, days 4 to 25 are missing "
          "(day 4 ends after 20 of its 45 bytes)"},
         {"DAY 4"}},
        {"salvage keeps to the days asked for", {"show", "--salvage", "--days", "2", "part.dat"}, 0, {"DAY 2"}, {},
         {"DAY 3"}},
        {"salvage with no whole day", {"export", "--salvage", "empty.dat"}, 2, {},
         {"empty.dat: error 100, the file is shorter than 1125 bytes, and it holds no whole day"}, {}},
        {"a short file on standard input salvaged", {"export", "--salvage", "--format", "tsv", "-"}, 0,
         {"DAY 3\t"}, {"standard input holds 155 of 1125 bytes"}, {"DAY 4"}, part},
        {"a Unix socket is no file", {"show", "socket.dat"}, 2, {}, {"socket.dat: error 5, access denied"}, {}},
        {"an empty file", {"export", "--format", "csv", "empty.dat"}, 2, {}, {"empty.dat: error 100"}, {}},
        {"a missing file", {"show", "gone.dat"}, 2, {}, {"gone.dat: error 2, file not found"}, {}},
        {"one FILE only", {"show", "board/duvo.dat", "b.dat"}, 64, {}, {"too many arguments (from \"b.dat\" on)"}, {}},
        {"a missing folder", {"show", "gone/duvo.dat"}, 2, {}, {"error 3, path not found"}, {}},
        {"check a short file", {"check", "short.dat"}, 1,
         {"short.dat: the viewer cannot load it: error 100", "\"Runtime error 100 at "}, {}, {}},
        {"check a missing file", {"check", "gone.dat"}, 1, {"error 2, file not found"}, {}, {}},
        {"a longer file loads its first 1125 bytes", {"check", "long.dat"}, 1,
         {"loadable by the viewer (it holds more than 1125 bytes"}, {}, {}},
        {"export notes the bytes it leaves", {"export", "--format", "tsv", "long.dat"}, 0, {"DAY 25\t"},
         {"only those are exported"}, {}},
        {"no command", {}, 64, {}, {"a command is needed"}, {}},
        {"an unknown command", {"list"}, 64, {}, {"unknown command \"list\""}, {}},
        {"an unknown option", {"show", "--all"}, 64, {}, {"show: unknown option --all", "duvostat show --help"}, {}},
        {"an unknown format", {"export", "--format", "xml"}, 64, {},
         {"duvostat: export: --format takes csv, tsv or json, not \"xml\"; run \"duvostat export --help\" for help\n"},
         {}},
        {"format names in any case", {"export", "--format", "TSV", "board/duvo.dat"}, 0, {"DAY 25\t"}, {}, {}},
        {"import needs -o", {"import", "--format", "csv"}, 64, {},
         {"duvostat: import: -o FILE is needed: the DUVO.DAT to write; run \"duvostat import --help\" for help\n"},
         {}},
        {"import -o a folder", {"import", "-o", "board"}, 2, {},
         {"board is a folder; -o names the file to write, such as board/DUVO.DAT"}, {}, "date\n"},
        // Replacing a device would break it for everyone (as root, /dev/null).
        {"import -o a device", {"import", "-o", "/dev/null", "--force"}, 2, {},
         {"/dev/null is a device, FIFO or socket, not a file; \"-o -\" writes on standard output"}, {}, "date\n"},
        // Standard output is a file here: /dev/stdout names it, and stays.
        {"export -o /dev/stdout", {"export", "-o", "/dev/stdout"}, 0, {"date,users300,"}, {}, {}},
        {"show from standard input", {"show", "-"}, 0, {"standard input: days 1 to 25", "DAY 25"}, {}, {},
         TableBytes(test::NumberedDayTable())},
        {"check from standard input", {"check", "-"}, 1, {"standard input: the viewer cannot load it: error 100"}, {},
         {}, part},
        {"a name that is not UTF-8 is shown escaped", {"show", "\xED\xBF\xBF.dat"}, 2, {},
         {"show: \\xED\\xBF\\xBF.dat: error 2"}, {}},
        {"a name that would be a control sequence", {"show", "\x1B[2J.dat"}, 2, {}, {"\\x1B[2J.dat: error 2"}, {}},
        {"help", {"import", "--help"}, 0, {"Usage: duvostat import"}, {}, {}},
    };
    for (const CliCase& c : cases) {
        const RunResult result = RunDuvostat(c.arguments, c.input);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name << "\n" << result.err;
        for (const std::string& part : c.inOut) EXPECT_TRUE(Contains(result.out, part)) << c.name << "\n" << result.out;
        for (const std::string& part : c.inErr) EXPECT_TRUE(Contains(result.err, part)) << c.name << "\n" << result.err;
        for (const std::string& part : c.notInOut) EXPECT_FALSE(Contains(result.out, part)) << c.name;
        // File names with an escape byte are among the cases, and a raw one in the output would
        // reach the terminal as a control sequence.
        EXPECT_FALSE(Contains(result.out + result.err, "\x1B")) << c.name;
    }

    // The export to /dev/stdout has to write through the link; replacing the name would have left
    // a plain file in its place.
    EXPECT_TRUE(fs::is_symlink("/dev/stdout"));

    const RunResult version = RunDuvostat({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    const std::string_view number = std::string_view(version.out).substr(std::string_view("duvostat ").size());
    EXPECT_TRUE(version.out.starts_with("duvostat ") && version.out.ends_with("\n")) << version.out;
    EXPECT_TRUE(number.size() > 1 && std::all_of(number.begin(), number.end() - 1, [](char c) {
                    return (c >= '0' && c <= '9') || c == '.';
                })) << version.out;
    EXPECT_EQ(version.err, "");
}

// The day count on the fourth line, "12a", stops both commands, since neither is given a FILE and
// both read the configuration. show fails with 2 on standard error, while check gives 1 and quotes
// the viewer's message on standard output.
TEST_F(Duvostat, ConfigurationErrorsStopShowAndCheckWithTheViewersNumber) {
    board_.WriteFile("DuvoRead.Cfg", test::ConfigText("Night Owl", "J. Doe", "BOARD", "12a"));
    const RunResult show = RunDuvostat({"show"});
    EXPECT_EQ(show.exitCode, 2);
    EXPECT_TRUE(Contains(show.err, "DuvoRead.Cfg: error 106, invalid number on line 4")) << show.err;
    const RunResult check = RunDuvostat({"check"});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_TRUE(Contains(check.out, "\"Runtime error 106 at ")) << check.out;
}

TEST_F(Duvostat, ListingFitsEightyColumnsForTheWidestValues) {
    DayTable table{};
    for (DayRecord& record : table.records) {
        // A length byte above 8 still shows eight characters, and 0x01 is written as a glyph of
        // several bytes, so a width counted in bytes would come out wrong.
        record.dateLength = 200;
        record.dateCharacters.fill('\x01');
        for (const DayField& field : kDayFields) SetFieldValue(record, field, field.Minimum());
    }
    board_.WriteDayTable("wide.dat", table);
    const RunResult result = RunDuvostat({"show", "--total", "wide.dat"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The sum does not fit in 32 bits, so totals need a wider type than the fields.
    EXPECT_TRUE(Contains(result.out, "-53687091200")) << "the total of 25 times the smallest kbUploaded";
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        // Columns are characters, not bytes: the dates are written as glyphs.
        const auto columns = std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
        // Bytes that continue a UTF-8 character have 10 as their top two bits and were left out of
        // the count, so a three-byte glyph counts as one column.
        EXPECT_LE(columns, 80) << line;
    }
}

TEST_F(Duvostat, ShowsEachGroupUnderTheRecordScreensLabels) {
    DayTable table{};
    // The figures in the listing are the ones DistinctDay hands out in field order. 12 belongs to
    // reserved31, which has no column, and 7 gave way to the total calls of 100.
    table.Day(1) = DistinctDay("03/01/94");
    table.Day(2) = DistinctDay("03/02/94");
    // A negative figure among positive ones tests the sum: 16 - 70000 = -69984.
    table.Day(2).kbDownloaded = -70000;
    board_.WriteDayTable("two.dat", table);
    const RunResult result = RunDuvostat({"show", "--days", "2", "--total", "two.dat"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The whole text is compared, since the alignment of headings and columns is part of what is
    // checked. Percent activity has no total, because percentages of single days do not add up.
    EXPECT_EQ(result.out,
              "two.dat: days 1 to 2\n"
              "\n"
              "Number of Users @\n"
              "  Day  Date       300 bps  1200 bps  2400 bps  9600 bps     Other\n"
              "-----------------------------------------------------------------\n"
              "    1  03/01/94         1         2         3         4         5\n"
              "    2  03/02/94         1         2         3         4         5\n"
              "-----------------------------------------------------------------\n"
              "Total                   2         4         6         8        10\n"
              "\n"
              "Statistical Data\n"
              "                                Tot    Number    Number    Number\n"
              "                  Percent    Number       New       Pub       Pri   # Notes\n"
              "  Day  Date      Activity     Calls     Users     Posts     Posts  to Sysop\n"
              "---------------------------------------------------------------------------\n"
              "    1  03/01/94         6       100         8         9        10        11\n"
              "    2  03/02/94         6       100         8         9        10        11\n"
              "---------------------------------------------------------------------------\n"
              "Total                           200        16        18        20        22\n"
              "\n"
              "File Information\n"
              "                        #         K          #          K\n"
              "  Day  Date       Uploads   Uploads  Downloads  Downloads\n"
              "---------------------------------------------------------\n"
              "    1  03/01/94        13        15         14         16\n"
              "    2  03/02/94        13        15         14     -70000\n"
              "---------------------------------------------------------\n"
              "Total                  26        30         28     -69984\n");
}

TEST_F(Duvostat, ExportThenImportGivesBackTheSameBytes) {
    const fs::path demo = fs::path(DUVO_BUILD_DIR) / "demo" / "board" / "duvo.dat";
    ASSERT_TRUE(fs::exists(demo)) << "the demo board is built with the programs";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"the demo board", ReadFile(demo)},
        {"random bytes", TableBytes(RandomTable())},
    };
    for (const auto& [name, bytes] : files) {
        board_.WriteFile("original.dat", bytes);
        for (const std::string format : {"csv", "tsv", "json"}) {
            const RunResult exported = RunDuvostat({"export", "--format", format, "original.dat"});
            ASSERT_EQ(exported.exitCode, 0) << name << " " << format << "\n" << exported.err;
            // Only the format's own separators and line ends are control bytes.
            for (char c : exported.out) {
                const bool allowed = c == '\n' || (c == '\r' && format == "csv") || (c == '\t' && format == "tsv");
                // The cast keeps UTF-8 bytes, which are negative in a signed char, from counting
                // as control bytes. DEL lies above 0x20, so it needs the check of its own that
                // follows.
                ASSERT_TRUE(static_cast<unsigned char>(c) >= 0x20 || allowed) << name << " " << format;
                ASSERT_NE(c, '\x7F') << name << " " << format;
            }
            // The exported text goes straight into standard input. copy.dat is there from the
            // second of the six round trips on, so --force is needed.
            const RunResult imported = RunDuvostat({"import", "--format", format, "-o", "copy.dat", "--force"}, exported.out);
            ASSERT_EQ(imported.exitCode, 0) << name << " " << format << "\n" << imported.err;
            // Comparing all bytes covers what a listing would not show: length bytes above 8, the
            // bytes behind a short date and the reserved field.
            EXPECT_EQ(ReadFile(board_.Folder() / "copy.dat"), bytes) << name << " " << format;
        }
    }
}

TEST_F(Duvostat, ImportPadsShortInputAndKeepsAnExistingFileWithoutForce) {
    // A quoted date and empty number fields are both valid input. Empty fields are stored as 0,
    // and so are columns the header does not name and the days after the last row.
    const std::string csv = "date,users300,kbDownloaded\r\n03/01/94,7,-70000\r\n\"03/02/94\",,\r\n";
    ASSERT_EQ(RunDuvostat({"import", "--format", "csv", "-o", "new.dat"}, csv).exitCode, 0);
    DayTable expected{};
    expected.Day(1).dateLength = 8;
    std::memcpy(expected.Day(1).dateCharacters.data(), "03/01/94", 8);
    expected.Day(1).users300 = 7;
    expected.Day(1).kbDownloaded = -70000;
    expected.Day(2).dateLength = 8;
    std::memcpy(expected.Day(2).dateCharacters.data(), "03/02/94", 8);
    EXPECT_EQ(ReadFile(board_.Folder() / "new.dat"), TableBytes(expected));

    const std::string json = R"([{"users1200": 5, "date": "03/03/94"}])";
    const RunResult refused = RunDuvostat({"import", "--format", "json", "-o", "new.dat"}, json);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(Contains(refused.err, "new.dat already exists; --force replaces it")) << refused.err;
    EXPECT_EQ(ReadFile(board_.Folder() / "new.dat"), TableBytes(expected));

    ASSERT_EQ(RunDuvostat({"import", "--format", "json", "-o", "new.dat", "--force"}, json).exitCode, 0);
    // Starting from a zeroed table shows that --force replaces and does not merge: users300 of day
    // 1 and the whole of day 2 have to be gone.
    DayTable replaced{};
    replaced.Day(1).dateLength = 8;
    std::memcpy(replaced.Day(1).dateCharacters.data(), "03/03/94", 8);
    replaced.Day(1).users1200 = 5;
    EXPECT_EQ(ReadFile(board_.Folder() / "new.dat"), TableBytes(replaced));
}

// The names in a folder, sorted.
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // A directory iterator gives names in no fixed order, and the tests compare the list as a
    // whole.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(Duvostat, ImportReplacesTheFileItsNameFindsWholeOrNotAtAll) {
    const std::string good = TableBytes(test::NumberedDayTable());
    const std::string csv = "date,users300\n03/01/94,7\n";
    DayTable imported{};
    imported.Day(1).dateLength = 8;
    std::memcpy(imported.Day(1).dateCharacters.data(), "03/01/94", 8);
    imported.Day(1).users300 = 7;
    const std::string fresh = TableBytes(imported);
    const fs::path table = board_.Folder() / "board" / "duvo.dat";

    // The name in another case is the file that is there, as for the viewer.
    const RunResult refused = RunDuvostat({"import", "-o", "BOARD/DUVO.DAT"}, csv);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(Contains(refused.err, "BOARD/DUVO.DAT (found as board/duvo.dat) already exists; --force replaces it"))
        << refused.err;
    // Backslashes and upper case both have to lead to board/duvo.dat on disk. The list of names
    // afterwards shows that no second file was made beside it.
    ASSERT_EQ(RunDuvostat({"import", "-o", "BOARD\\DUVO.DAT", "--force"}, csv).exitCode, 0);
    EXPECT_EQ(ReadFile(table), fresh);
    EXPECT_EQ(Entries(board_.Folder() / "board"), std::vector<std::string>{"duvo.dat"});

    // A write that fails (here the file size limit) leaves the file as it was,
    // and no temporary file behind.
    board_.WriteFile("board/duvo.dat", good);
    // The limit of 1000 bytes is below the 1125 of a table, so the write must fail, yet it leaves
    // room for the messages.
    const RunResult tooLarge =
        RunDuvostat({"import", "-o", "board/duvo.dat", "--force"}, csv, {.fileSize_bytes = 1000});
    // Writing past the limit raises SIGXFSZ, which ends a process by default. An exit code of 2
    // with the error text shows that the program gets past the signal and handles the failed
    // write.
    EXPECT_EQ(tooLarge.exitCode, 2);
    EXPECT_TRUE(Contains(tooLarge.err, "board/duvo.dat: File too large; nothing was written")) << tooLarge.err;
    EXPECT_EQ(ReadFile(table), good);
    EXPECT_EQ(Entries(board_.Folder() / "board"), std::vector<std::string>{"duvo.dat"});

    // A symlink of that name is replaced, not written through.
    board_.WriteFile("target.dat", good);
    // The link's target is relative to the folder the link is in, so ../target.dat is the file
    // just written.
    fs::create_symlink("../target.dat", board_.Folder() / "board" / "link.dat");
    ASSERT_EQ(RunDuvostat({"import", "-o", "board/link.dat", "--force"}, csv).exitCode, 0);
    EXPECT_EQ(ReadFile(board_.Folder() / "target.dat"), good);
    EXPECT_FALSE(fs::is_symlink(board_.Folder() / "board" / "link.dat"));
    EXPECT_EQ(ReadFile(board_.Folder() / "board" / "link.dat"), fresh);

    // A closed standard input is never mistaken for the output.
    board_.WriteFile("sheet.csv", csv);
    // The sheet is named as an argument, so the run has to succeed without standard input, even
    // though the first file opened may get descriptor 0.
    ASSERT_EQ(RunDuvostat({"import", "sheet.csv", "-o", "closed.dat"}, "", {.standardInputClosed = true}).exitCode, 0);
    EXPECT_EQ(ReadFile(board_.Folder() / "closed.dat"), fresh);
    // Here the rows themselves should come from standard input, so the run has to fail before it
    // creates the output.
    const RunResult closed = RunDuvostat({"import", "-o", "none.dat"}, "", {.standardInputClosed = true});
    EXPECT_EQ(closed.exitCode, 2);
    EXPECT_TRUE(Contains(closed.err, "import: standard input is closed")) << closed.err;
    EXPECT_FALSE(fs::exists(board_.Folder() / "none.dat"));

    const RunResult toStandardOutput = RunDuvostat({"import", "sheet.csv", "-o", "-"});
    EXPECT_EQ(toStandardOutput.exitCode, 0) << toStandardOutput.err;
    EXPECT_EQ(toStandardOutput.out, fresh);
}

TEST_F(Duvostat, ExportTakesItsFormatFromTheOutputNameAndEndsWithALineEnd) {
    struct Case {
        std::vector<std::string> arguments;
        std::string file;  // written, or "" for standard output
        std::string_view start;
        std::string_view lineEnd;
    };
    // The end of the name picks the format in any case of letters, the unknown .txt falls back to
    // csv, and --format overrides the name. csv ends its lines with CR LF, tsv and json with LF.
    const std::vector<Case> cases = {
        {{"export", "-o", "days.JSON"}, "days.JSON", "[\n  {\"date\": \"DAY 1\"", "\n"},
        {{"export", "-o", "days.tsv"}, "days.tsv", "date\tusers300\t", "\n"},
        {{"export", "-o", "days.txt"}, "days.txt", "date,users300,", "\r\n"},
        {{"export", "-o", "days.csv", "--format", "Json"}, "days.csv", "[\n", "\n"},
        {{"export", "-o", "-"}, "", "date,users300,", "\r\n"},
        {{"export"}, "", "date,users300,", "\r\n"},
    };
    for (const Case& c : cases) {
        const RunResult result = RunDuvostat(c.arguments);
        ASSERT_EQ(result.exitCode, 0) << c.file << "\n" << result.err;
        const std::string sheet = c.file.empty() ? result.out : ReadFile(board_.Folder() / c.file);
        EXPECT_TRUE(sheet.starts_with(c.start)) << sheet.substr(0, 40);
        EXPECT_TRUE(sheet.ends_with(c.lineEnd)) << c.file;
        if (!c.file.empty()) {
            EXPECT_EQ(result.out, "");
        }
    }
    // The loop above has written days.tsv, so this second export meets an existing file.
    const RunResult refused = RunDuvostat({"export", "-o", "days.tsv"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(Contains(refused.err, "days.tsv already exists; --force replaces it")) << refused.err;
}

TEST_F(Duvostat, SalvagedExportImportsBackIntoTheWholeDays) {
    const std::string good = TableBytes(test::NumberedDayTable());
    board_.WriteFile("part.dat", good.substr(0, 3 * kDayRecord_bytes + 20));
    const RunResult exported = RunDuvostat({"export", "--salvage", "--format", "json", "part.dat"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const RunResult imported = RunDuvostat({"import", "--format", "json", "-o", "-"}, exported.out);
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    // Three days of 45 bytes and 22 zeroed ones make the full 1125. The 20 bytes left of day 4
    // must not show up here.
    EXPECT_EQ(imported.out, good.substr(0, 3 * kDayRecord_bytes) + std::string(22 * kDayRecord_bytes, '\0'));
}

struct BadInputCase {
    const char* format;
    std::string input;
    std::string message;  // what standard error must say
};

TEST_F(Duvostat, ImportNamesTheRowAndFieldOfEveryBadValueAndWritesNothing) {
    const std::string header = "date,users300,reserved31,kbUploaded,dateLength,dateTail\n";
    // Long texts are quoted up to 40 bytes. Forty x's appear whole, while after 39 the two bytes
    // of the accented letter would be the 40th and 41st, so the text stops before it.
    const std::vector<BadInputCase> cases = {
        {"csv", header + "03/01/94,1,0,0,,\n03/02/94,32768,0,0,,\n", "row 2, field users300: 32768 is out of range (-32768 to 32767)"},
        {"csv", header + "03/01/94,-32769,0,0,,\n", "row 1, field users300: -32769 is out of range"},
        {"csv", header + "03/01/94,0,-1,0,,\n", "row 1, field reserved31: -1 is out of range (0 to 65535)"},
        {"csv", header + "03/01/94,0,0,2147483648,,\n", "row 1, field kbUploaded: 2147483648 is out of range"},
        {"csv", header + "03/01/94,1.5,0,0,,\n", "row 1, field users300: \"1.5\" is not a whole number"},
        {"csv", header + "03/01/94, 1,0,0,,\n", "row 1, field users300: \" 1\" is not a whole number"},
        {"csv", header + "03/01/1994,0,0,0,,\n", "row 1, field date: \"03/01/1994\" is longer than 8 characters"},
        {"csv", header + "3/1/94 \xE2\x82\xAC,0,0,0,,\n", "row 1, field date: \"3/1/94 \xE2\x82\xAC\" holds a character that is not in the PC character set"},
        {"csv", header + "03/01/94,0,0,0,5,\n", "row 1, field dateLength: 5 does not match the 8 characters"},
        {"csv", header + "3/1/94,0,0,0,8,\n", "row 1, field dateLength: 8 does not match the 6 characters"},
        // A long text is cut for the message before a whole character.
        {"csv", header + std::string(39, 'x') + "\xC3\xA9yy,0,0,0,,\n",
         "row 1, field date: \"" + std::string(39, 'x') + "...\" is longer than 8 characters"},
        {"csv", header + std::string(40, 'x') + ",0,0,0,,\n",
         "row 1, field date: \"" + std::string(40, 'x') + "\" is longer than 8 characters"},
        {"csv", header + "3/1/94,0,0,0,9,\n", "row 1, field dateLength: a length above 8 needs a date of 8 characters"},
        {"csv", header + "3/1/94,0,0,0,,0A0B0C\n", "row 1, field dateTail: holds 3 bytes, but only 2 follow the date"},
        {"csv", header + "3/1/94,0,0,0,,0G\n", "row 1, field dateTail: \"0G\" is not pairs of hex digits"},
        {"csv", header + "03/01/94,1,0\n", "row 1 (line 2): 3 fields, but the header names 6"},
        // CR LF is one line end, not two.
        {"csv", "date,users300\r\n03/01/94,1\r\n03/02/94,1,0\r\n", "row 2 (line 3): 3 fields, but the header names 2"},
        // An overlong form of U+FFFF is no character, and in the message its
        // bytes are escaped, never passed to the terminal.
        {"csv", header + "\xF0\x8F\xBF\xBF,0,0,0,,\n",
         "row 1, field date: \"\\xF0\\x8F\\xBF\\xBF\" holds a character that is not in the PC character set"},
        {"csv", header + "\"03/01/94,1,0,0,,\n", "line 2: a quoted field is not closed"},
        {"csv", header + "03/\"01\",1,0,0,,\n", "line 2: a quote inside an unquoted field"},
        {"csv", "date,users\n", "line 1: unknown column \"users\""},
        {"csv", "date,date\n", "line 1: the column \"date\" is named twice"},
        {"csv", "", "the input is empty"},
        // A sheet cut short inside its last line would store a cut value.
        {"csv", "users300\n14185\n141",
         "line 3: row 2 ends without a line end, so the text may be cut short inside it"},
        {"tsv", "date\tusers300\n03/01/94\t141", "line 2: row 1 ends without a line end"},
        {"csv", "date,users3", "line 1: the header line ends without a line end"},
        {"csv", "date\n\"03/01/94\"", "line 2: row 1 ends without a line end"},
        {"csv", "date\n" + std::string(70000, 'x') + "\n", "line 2: the line is longer than 65536 bytes"},
        {"tsv", "date\tusers300\n03/01/94\tmany\n", "row 1, field users300: \"many\" is not a whole number"},
        {"json", R"([{"date": "03/01/94"}, {"users300": "12"}])", "row 2, field users300: expected a number, found the text \"12\""},
        {"json", R"([{"date": 30194}])", "row 1, field date: expected a text, found the number 30194"},
        {"json", R"([{"users9600": 1e3}])", "row 1, field users9600: \"1e3\" is not a whole number"},
        {"json", R"([{"reserved": 0}])", "row 1: unknown column \"reserved\""},
        {"json", R"([{"usersOther": true}])", "row 1, field usersOther: expected a number, a string or null"},
        {"json", "[{\"date\": \"03/01/94\",\n  \"users300\" 1}]", "line 2, column 14: expected ':' after a key"},
        {"json", R"({"date": "03/01/94"})", "line 1, column 1: the input must be a JSON array"},
        {"json", R"([{"users300": 141)", "line 1, column 18: expected ',' or '}' in an object"},
        {"json", "[{\"date\": \"" + std::string(5000, 'x') + "\"}]", "a string longer than 4096 bytes"},
        // The longest string read is 4096 bytes: refused as a date, not as JSON.
        {"json", "[{\"date\": \"" + std::string(4096, 'x') + "\"}]", "is longer than 8 characters"},
        {"json", "[{\"date\": \"" + std::string(4097, 'x') + "\"}]", "a string longer than 4096 bytes"},
    };
    for (const BadInputCase& c : cases) {
        // No --force is given, and bad.dat must not exist after a case, so the next one starts
        // from the same state.
        const RunResult result = RunDuvostat({"import", "--format", c.format, "-o", "bad.dat"}, c.input);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_TRUE(Contains(result.err, c.message)) << result.err;
        EXPECT_TRUE(Contains(result.err, "nothing was written")) << result.err;
        EXPECT_FALSE(fs::exists(board_.Folder() / "bad.dat")) << c.message;
    }

    // Reading stops at the 26th row: what follows it is never looked at.
    std::string tooMany = "users300\n";
    // Row 26 is one more than the table holds. The text added after it has an open quote, which
    // would bring a different error if it were read.
    for (int row = 1; row <= 26; ++row) tooMany += "1\n";
    const RunResult result = RunDuvostat({"import", "--format", "csv", "-o", "bad.dat"}, tooMany + "\"unclosed");
    EXPECT_TRUE(Contains(result.err, "row 26: DUVO.DAT holds 25 days, but the input has more rows")) << result.err;
    EXPECT_FALSE(Contains(result.err, "unclosed") || Contains(result.err, "not closed")) << result.err;
    std::string json = "[";
    for (int row = 1; row <= 26; ++row) json += "{},";
    const RunResult jsonResult = RunDuvostat({"import", "--format", "json", "-o", "bad.dat"}, json + "not json");
    // Comparing the whole text shows that the bytes after the 26th object bring no second message.
    EXPECT_EQ(jsonResult.err, "duvostat: import: standard input: row 26: DUVO.DAT holds 25 days, but the input has "
                              "more rows\nduvostat: import: nothing was written\n");

    // One mistake made on every row is listed 20 times, then counted.
    std::string everyRow = "users300\n";
    // Exactly 25 rows keep the row limit out of it: 20 problems are listed and 25 - 20 = 5 are
    // counted.
    for (int row = 1; row <= 25; ++row) everyRow += "x\n";
    const RunResult many = RunDuvostat({"import", "-o", "bad.dat"}, everyRow);
    EXPECT_TRUE(Contains(many.err, "row 20, field users300")) << many.err;
    EXPECT_FALSE(Contains(many.err, "row 21, field users300")) << many.err;
    EXPECT_TRUE(Contains(many.err, "standard input: and 5 more problems\nduvostat: import: nothing was written\n"))
        << many.err;
}

TEST_F(Duvostat, ImportReadsJsonEscapesAndAnUnendedLastLineWhenTold) {
    const std::string json = R"([{"date": "\u0030\u0033/01/94"}, {"date": "caf\u00E9\u00e9", "users300": 2}])";
    const RunResult fromJson = RunDuvostat({"import", "--format", "json", "-o", "-"}, json);
    ASSERT_EQ(fromJson.exitCode, 0) << fromJson.err;
    DayTable expected{};
    expected.Day(1).dateLength = 8;
    std::memcpy(expected.Day(1).dateCharacters.data(), "03/01/94", 8);
    expected.Day(2).dateLength = 5;
    // The accented letter is one byte, 0x82, in the PC character set, so the length is 5, although
    // the same text takes 7 bytes in UTF-8.
    std::memcpy(expected.Day(2).dateCharacters.data(), "caf\x82\x82", 5);
    expected.Day(2).users300 = 2;
    EXPECT_EQ(fromJson.out, TableBytes(expected));

    DayTable cut{};
    cut.Day(1).users300 = 14185;
    for (const std::string format : {"csv", "tsv"}) {
        // --accept-unended takes the last value as it stands, where import would otherwise refuse
        // a sheet without a final line end.
        const RunResult accepted =
            RunDuvostat({"import", "--format", format, "-o", "-", "--accept-unended"}, "users300\n14185");
        EXPECT_EQ(accepted.exitCode, 0) << accepted.err;
        EXPECT_EQ(accepted.out, TableBytes(cut)) << format;
    }
}

// The tail appears as hex once a byte after the date is not zero, and then in full: length 3
// leaves five bytes, written as 0100000001. The length appears when it is above 8; below that, the
// date itself already tells it.
TEST_F(Duvostat, ExportWritesADateTailOnlyWhenItHoldsData) {
    struct Case {
        std::uint8_t length;
        std::string_view characters;  // all 8
        std::string dateLength;
        std::string dateTail;
    };
    // The explicit count of 8 is needed where the text holds zero bytes, because a string_view
    // made from a literal ends at the first zero.
    const std::vector<Case> cases = {
        {0, std::string_view("\0\0\0\0\0\0\0\0", 8), "", ""},
        {0, "\x01\x01\x01\x01\x01\x01\x01\x01", "", "0101010101010101"},
        {3, std::string_view("3/1\0\0\0\0\0", 8), "", ""},
        {3, std::string_view("3/1\x01\0\0\0\x01", 8), "", "0100000001"},
        {12, "03/01/94", "12", ""},
    };
    DayTable table{};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        DayRecord& record = table.records[i];
        record.dateLength = cases[i].length;
        std::copy(cases[i].characters.begin(), cases[i].characters.end(), record.dateCharacters.begin());
    }
    board_.WriteDayTable("tails.dat", table);
    const RunResult result = RunDuvostat({"export", "--format", "tsv", "tails.dat"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::istringstream lines(result.out);
    std::string line;
    std::getline(lines, line);  // the header
    for (const Case& c : cases) {
        ASSERT_TRUE(std::getline(lines, line));
        // dateLength and dateTail are the last two columns, so they are found from the right
        // without counting the others.
        const std::size_t lastTab = line.rfind('\t');
        const std::size_t secondLastTab = line.rfind('\t', lastTab - 1);
        EXPECT_EQ(line.substr(secondLastTab + 1, lastTab - secondLastTab - 1), c.dateLength) << line;
        EXPECT_EQ(line.substr(lastTab + 1), c.dateTail) << line;
    }
}

TEST_F(Duvostat, CheckReportsEachKindOfImpossibleValue) {
    DayTable table{};
    for (int day = 1; day <= 7; ++day) table.Day(day) = DistinctDay("03/01/94");
    // The users still add up to 1 + 2 + 3 + 4 - 5 = 5, below the 100 calls, so the negative count
    // brings no second finding about totalCalls.
    table.Day(2).usersOther = -5;
    table.Day(2).kbDownloaded = -1;
    // The field counts tenths of a percent, so 1001 stands for 100.1 %.
    table.Day(3).percentActivity = 1001;
    table.Day(4).totalCalls = 14;  // the users add up to 15
    // 1995 was no leap year, so February 29 is refused; day 7 has the same day in 1996 and passes.
    std::memcpy(table.Day(5).dateCharacters.data(), "02/29/95", 8);
    table.Day(6).dateLength = 12;
    std::memcpy(table.Day(7).dateCharacters.data(), "02/29/96", 8);  // a leap day, and fine
    // One call for one user avoids the calls finding, so the missing date is reported alone. Days
    // 9 to 25 have no date either, but hold zeros and bring no finding.
    table.Day(8).users300 = 1;  // a day with no date
    table.Day(8).totalCalls = 1;
    board_.WriteDayTable("findings.dat", table);

    const RunResult result = RunDuvostat({"check", "findings.dat"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out,
              "findings.dat: loadable by the viewer\n"
              "day 2, usersOther: -5 is a negative count\n"
              "day 2, kbDownloaded: -1 is a negative count\n"
              "day 3, percentActivity: 1001 is over 100 % (1000 tenths)\n"
              "day 4, totalCalls: 14 is below the 15 users of the day\n"
              "day 5, date: \"02/29/95\" does not parse as MM/DD/YY\n"
              "day 6, date: its length byte is 12, above 8 (the viewer shows \"03/01/94\")\n"
              "day 8, date: \"\" does not parse as MM/DD/YY\n"
              "7 findings in days 1 to 25.\n");

    // Day 1 alone has no finding, so the exit code changes to 0 although the file is the same.
    const RunResult clean = RunDuvostat({"check", "--days", "1", "findings.dat"});
    EXPECT_EQ(clean.exitCode, 0);
    EXPECT_TRUE(Contains(clean.out, "No findings in days 1 to 1.")) << clean.out;
}

}  // namespace
}  // namespace duvo
