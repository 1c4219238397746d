// The history's web page: what it holds, how it is put in place, and what a
// real browser shows of it.

#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/pc_palette.h"
#include "programs/duvostat/board_date.h"
#include "core/byte_source.h"
#include "core/day_table.h"
#include "core/reader_config.h"
#include "programs/duvostat/report/site_chart.h"
#include "platform/host/base64.h"
#include "programs/duvostat/report/viewer_folder.h"
#include "tests/support/history_fixture.h"
#include "tests/support/png_reader.h"

namespace duvo {
namespace {

namespace fs = std::filesystem;
using test::DatedTable;
using test::HistoryBoardFolder;
using test::ProgramRun;
using test::ReadWholeFile;

// Builds a history by running collect on dated tables, publishes it with report, and checks the
// outcome from several sides: the HTML and the list of files, the chart against a frame from the
// headless viewer, and the page as chromium renders it. The fixture collects before each test, but
// a test has to call Write itself before it reads anything in site_. The helpers run other
// programs through the shell and bring back their exit code, output or pixels.
bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// Makes one shell word of a path with spaces or other special characters. The text must not hold a
// single quote, which would end the quoting.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Returns -1 if the shell did not exit normally, which no real exit code (0 to 255) can equal.
int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A board with 40 days collected: 03-01 to 03-25, then 03-26 to 04-09
// with the same file's days 16-25 unchanged.
class Report : public ::testing::Test {
protected:
    // The name holds all five characters that HTML escapes. The 25 is the number of days in the
    // tables written below.
    HistoryBoardFolder board_{25, "Night <b>Owl</b> & \"Friends\" 'BBS'"};
    // Needs board_ to be constructed, so it is declared after it.
    fs::path site_ = board_.Board().Folder() / "site";

    void SetUp() override {
        board_.WriteTable(DatedTable(0, 25));
        ASSERT_EQ(board_.Run("collect").exitCode, 0);
        board_.WriteTable(DatedTable(15, 25));
        ASSERT_EQ(board_.Run("collect").exitCode, 0);
    }
    ProgramRun Write() const { return board_.Run("report", {site_.string()}); }
    // The same with standard error on a terminal, as a sysop runs it: what
    // it says there, and the exit code.
    ProgramRun WriteAtTerminal() const {
        const fs::path said = board_.Board().Folder() / "said.txt";
        const std::string command = Quoted(std::string(DUVO_BUILD_DIR) + "/duvostat") + " report " +
                                    Quoted(site_.string()) + " --db " + Quoted(board_.Database()) + " > /dev/null";
        ProgramRun run;
        run.exitCode = Shell("script -qec \"" + command + "\" /dev/null > " + Quoted(said.string()));
        run.err = ReadWholeFile(said);
        return run;
    }
};

std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Each file's bytes but the report's record of its pages, which names
// each file's inode and times.
std::map<std::string, std::string> SiteBytes(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : FilesIn(folder)) {
        if (name != ".report-pages") files[name] = ReadWholeFile(folder / name);
    }
    return files;
}

// Which file a name has now and when it was last written.
std::string FileIdentity(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return "none";
    return std::to_string(info.st_ino) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec);
}

// The cells of the row whose head holds `head`, in a table of that class.
std::vector<std::string> RowCells(const std::string& html, const std::string& tableClass, const std::string& head) {
    const std::size_t table = html.find("<table class=\"" + tableClass + "\"");
    if (table == std::string::npos) return {};
    const std::size_t end = html.find("</table>", table);
    const std::size_t at = html.find(head, table);
    if (at == std::string::npos || at > end) return {};
    const std::size_t rowEnd = html.find("</tr>", at);
    std::vector<std::string> cells;
    for (std::size_t cell = html.find("<td", at); cell < rowEnd; cell = html.find("<td", cell + 1)) {
        const std::size_t open = html.find('>', cell) + 1;
        cells.push_back(html.substr(open, html.find("</td>", open) - open));
    }
    return cells;
}

TEST_F(Report, EveryPageEscapesTheBoardsTextsAndTheSiteHoldsItsFiles) {
    const ProgramRun run = Write();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(FilesIn(site_),
              (std::vector<std::string>{".report-pages", "activity-10.png", "badge.svg", "data.html", "days.csv", "days.html",
                                        "embed.html", "favicon.svg", "feed.xml", "history.json", "index.html",
                                        "month-1994-03.html", "month-1994-04.html", "months.html", "style.css",
                                        "year-1994.html", "years.html"}));
    const std::string escaped = "Night &lt;b&gt;Owl&lt;/b&gt; &amp; &quot;Friends&quot; &#39;BBS&#39;";
    for (const std::string& name : FilesIn(site_)) {
        if (!name.ends_with(".html") && name != "feed.xml") continue;
        const std::string text = ReadWholeFile(site_ / name);
        EXPECT_TRUE(Contains(text, escaped)) << name;
        EXPECT_FALSE(Contains(text, "<b>")) << name;
    }
    EXPECT_TRUE(Contains(ReadWholeFile(site_ / "index.html"), "<h1>" + escaped + "</h1>"));
    EXPECT_TRUE(Contains(ReadWholeFile(site_ / "history.json"),
                         "\"name\": \"Night <b>Owl</b> & \\\"Friends\\\" 'BBS'\""));
    // The time shown is the last collect's, so the same history gives the same bytes.
    const std::string lastCollect =
        test::QueryColumn(board_.Database(), "SELECT max(collected_at) FROM collection").front();
    EXPECT_TRUE(Contains(ReadWholeFile(site_ / "index.html"), "<time datetime=\"" + lastCollect + "\">"));
    EXPECT_TRUE(Contains(ReadWholeFile(site_ / "month-1994-04.html"), "1\u20139 April 1994, so far"));
}

// March 1994 is whole: days 0 to 30 of the fixture, k = 1 to 31, so every
// total is the field's factor times 496 but for those taken modulo.
TEST_F(Report, AMonthsRowHoldsEveryTotalOfItsDays) {
    ASSERT_EQ(Write().exitCode, 0);
    const std::string months = ReadWholeFile(site_ / "months.html");
    const std::string march = "Mar 1994</a></th>";
    const std::map<std::string, std::vector<std::string>> expected = {
        // days, missing, activity's average (37k tenths, less 1000 for k = 28 to 31), calls, new users
        {"periods-calls", {"31", "0", "46.3", "7936", "90"}},
        {"periods-messages", {"2976", "3472", "31"}},
        {"periods-files", {"3968", "4464"}},
        {"periods-kilobytes", {"49600000", "99200000"}},
        {"periods-speeds", {"496", "992", "1488", "1984", "2480"}},
    };
    for (const auto& [table, cells] : expected) EXPECT_EQ(RowCells(months, table, march), cells) << table;
    // The month's own page foots its days with the same totals.
    const std::string page = ReadWholeFile(site_ / "month-1994-03.html");
    EXPECT_EQ(RowCells(page, "days-calls", "Total, 31 days"), (std::vector<std::string>{"46.3", "7936", "90"}));
    EXPECT_EQ(RowCells(page, "days-calls", "Average a day"), (std::vector<std::string>{"46.3", "256.0", "2.9"}));
    EXPECT_TRUE(Contains(page, "data-days-collected=\"31\" data-days-missing=\"0\""));
}

TEST_F(Report, TheChartIsTheViewersOwnFrameOfTheLastTenDays) {
    ASSERT_EQ(Write().exitCode, 0);
    // The viewer itself, on a board whose days 1-10 are the history's last
    // ten: Enter past the title, G for the chart, Enter, X.
    HistoryBoardFolder viewer(10);
    viewer.WriteTable(DatedTable(30, 10));
    fs::create_directory(viewer.Board().Folder() / "frames");
    const std::string command = "cd " + Quoted(viewer.Board().Folder().string()) + " && printf '\\ng\\nx' | " +
                                Quoted(std::string(DUVO_BUILD_DIR) + "/duvoread-headless") + " frames > /dev/null";
    ASSERT_EQ(Shell(command), 0);
    const auto shown = test::ReadIndexedPng(viewer.Board().Folder() / "frames/003.png");
    const auto published = test::ReadIndexedPng(site_ / "activity-10.png");
    ASSERT_TRUE(shown && published);
    EXPECT_EQ(published->width_px, 640);
    EXPECT_EQ(published->height_px, 200);
    // Colour by colour: the published PNG keeps only the colours it uses.
    int differ = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 640; ++x) differ += published->Colour(x, y) != shown->Colour(x, y);
    }
    EXPECT_EQ(differ, 0);
}

TEST_F(Report, ReplacesOnlyItsOwnFilesAndRefusesAnythingElseNamingIt) {
    ASSERT_EQ(Write().exitCode, 0);
    const std::string first = ReadWholeFile(site_ / "index.html");
    board_.WriteTable(DatedTable(40, 25));
    ASSERT_EQ(board_.Run("collect").exitCode, 0);
    ASSERT_EQ(Write().exitCode, 0);
    EXPECT_NE(ReadWholeFile(site_ / "index.html"), first);
    EXPECT_TRUE(fs::exists(site_ / "month-1994-05.html"));

    struct Case {
        const char* name;
        std::function<void(const fs::path&)> plant;
        std::string said;
    };
    const Case cases[] = {
        {"a folder of a page's name",
         [](const fs::path& site) {
             fs::remove(site / "index.html");
             fs::create_directories(site / "index.html/deep");
             std::ofstream(site / "index.html/deep/mine.txt") << "precious";
         },
         "/index.html is not a file a report wrote"},
        {"a link of a page's name",
         [this](const fs::path& site) {
             fs::remove(site / "style.css");
             std::ofstream(board_.Board().Folder() / "mine.css") << "precious";
             fs::create_symlink(board_.Board().Folder() / "mine.css", site / "style.css");
         },
         "/style.css is not a file a report wrote"},
        {"a FIFO of a data file's name",
         [](const fs::path& site) {
             fs::remove(site / "days.csv");
             ASSERT_EQ(::mkfifo((site / "days.csv").c_str(), 0600), 0);
         },
         "/days.csv is not a file a report wrote"},
        {"a folder of a staged file's name",
         [](const fs::path& site) { fs::create_directories(site / ".index.html.new/deep"); },
         "/.index.html.new is not a file a report staged"},
        {"a file of the user's",
         [](const fs::path& site) { std::ofstream(site / "cat.jpg") << "meow"; },
         "holds \"cat.jpg\", which a report does not write"},
        {"a file of the viewer's folder's name",
         [](const fs::path& site) { std::ofstream(site / "viewer") << "precious"; },
         "/viewer is not a folder a report wrote"},
        {"a file of the user's in the viewer's folder",
         [](const fs::path& site) {
             fs::create_directory(site / "viewer");
             std::ofstream(site / "viewer" / "notes.txt") << "precious";
         },
         "holds \"notes.txt\", which a report does not write"},
    };
    for (const Case& c : cases) {
        const fs::path site = board_.Board().Folder() / "refused";
        fs::remove_all(site);
        ASSERT_EQ(board_.Run("report", {site.string()}).exitCode, 0) << c.name;
        c.plant(site);
        std::map<std::string, std::string> before;
        for (const auto& entry : fs::recursive_directory_iterator(site)) {
            before[entry.path().string()] = entry.is_regular_file() && !entry.is_symlink() ? ReadWholeFile(entry.path()) : "";
        }
        const ProgramRun refused = board_.Run("report", {site.string()});
        EXPECT_EQ(refused.exitCode, 2) << c.name;
        EXPECT_TRUE(Contains(refused.err, c.said)) << c.name << ": " << refused.err;
        std::map<std::string, std::string> after;
        for (const auto& entry : fs::recursive_directory_iterator(site)) {
            after[entry.path().string()] = entry.is_regular_file() && !entry.is_symlink() ? ReadWholeFile(entry.path()) : "";
        }
        EXPECT_EQ(after, before) << c.name << ": the folder changed";
    }
    EXPECT_EQ(ReadWholeFile(board_.Board().Folder() / "mine.css"), "precious");
}

// The viewer's installed files, as a stand-in for duvoread-web's: a page
// with the board's place, a script and a style sheet.
class ViewerFiles {
public:
    explicit ViewerFiles(const fs::path& folder) : folder_(folder) {
        fs::create_directories(folder_);
        std::ofstream(folder_ / "index.html") << kPage;
        std::ofstream(folder_ / "duvoread.js") << "/* the program */";
        std::ofstream(folder_ / "duvoread.css") << "body { }";
        Use(folder_);
    }
    ~ViewerFiles() { ::setenv("DUVOREAD_WEB_DIR", previous_.c_str(), 1); }
    ViewerFiles(const ViewerFiles&) = delete;
    ViewerFiles& operator=(const ViewerFiles&) = delete;
    static void Use(const fs::path& folder) { ::setenv("DUVOREAD_WEB_DIR", folder.c_str(), 1); }
    const fs::path& Folder() const { return folder_; }

    static constexpr std::string_view kPage = "<!DOCTYPE html>\n<body>\n<!--BOARD-->\n<script src=\"duvoread.js\"></script>\n";

private:
    fs::path folder_;
    std::string previous_ = std::getenv("DUVOREAD_WEB_DIR") ? std::getenv("DUVOREAD_WEB_DIR") : "";
};

std::string FromBase64(std::string_view text) {
    static constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    std::uint32_t bits = 0;
    int held = 0;
    for (const char c : text) {
        if (c == '=') break;
        bits = bits << 6 | static_cast<std::uint32_t>(kDigits.find(c));
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes += static_cast<char>((bits >> held) & 0xFF);
        }
    }
    return bytes;
}

// The bytes of the page's data block `id`.
std::string EmbeddedFile(const std::string& page, const std::string& id) {
    const std::string open = "<script type=\"application/octet-stream\" id=\"" + id + "\">";
    const std::size_t at = page.find(open);
    if (at == std::string::npos) return "(no block " + id + ")";
    const std::size_t from = at + open.size();
    return FromBase64(page.substr(from, page.find("</script>", from) - from));
}

std::size_t CountOf(const std::string& text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(ReportViewer, Base64IsTheStandardOne) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"},
        {std::string_view("\0\xff\xfe<", 4), "AP/+PA=="}};
    for (const auto& [bytes, text] : cases) EXPECT_EQ(duvo::Base64(bytes), text);
}

// The page holds the board as the last collect read it: a DuvoRead.Cfg
// the viewer reads the board's own values from, and the first 1125 bytes
// of DUVO.DAT, both out of reach of the page's markup; the overview links
// to it once.
TEST_F(Report, TheViewerShowsTheBoardAsTheLastCollectReadIt) {
    const ViewerFiles files(board_.Board().Folder() / "web");
    // Bytes past the table the viewer ignores, and the history does too.
    std::ofstream(board_.Board().Folder() / "BOARD" / "DUVO.DAT", std::ios::app) << "</script><script>alert(1)";
    ASSERT_EQ(board_.Run("collect").exitCode, 0);
    const ProgramRun run = Write();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(FilesIn(site_ / "viewer"), (std::vector<std::string>{"duvoread.css", "duvoread.js", "index.html"}));
    EXPECT_EQ(ReadWholeFile(site_ / "viewer" / "duvoread.js"), "/* the program */");
    const std::string page = ReadWholeFile(site_ / "viewer" / "index.html");
    EXPECT_FALSE(Contains(page, "<b>") || Contains(page, "<script>alert") || Contains(page, "<!--BOARD-->")) << page;
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<body>\n<script") && page.ends_with("<script src=\"duvoread.js\"></script>\n"));

    const std::string embeddedConfig = EmbeddedFile(page, "board-cfg");
    const std::string ownConfig = ReadWholeFile(board_.Board().Folder() / "DuvoRead.Cfg");
    MemoryByteSource embedded(embeddedConfig);
    MemoryByteSource own(ownConfig);
    const ReaderConfig config = ParseConfiguration(embedded);
    const ReaderConfig expected = ParseConfiguration(own);
    EXPECT_EQ(config.bbsName, expected.bbsName);
    EXPECT_EQ(config.sysopName, expected.sysopName);
    EXPECT_EQ(config.dataPath, expected.dataPath);
    EXPECT_EQ(config.dayCount, expected.dayCount);
    EXPECT_EQ(EmbeddedFile(page, "board-dat"),
              ReadWholeFile(board_.Board().Folder() / "BOARD" / "DUVO.DAT").substr(0, kDayTable_bytes));
    EXPECT_EQ(CountOf(ReadWholeFile(site_ / "index.html"), "href=\"viewer/index.html\""), 1U);

    // The files gone: the report is written without the viewer, says so
    // once at a terminal and not at all to cron, and takes the old viewer
    // away with its link.
    ViewerFiles::Use(board_.Board().Folder() / "none");
    const ProgramRun scheduled = Write();
    ASSERT_EQ(scheduled.exitCode, 0) << scheduled.err;
    EXPECT_EQ(scheduled.err, "");
    EXPECT_FALSE(fs::exists(site_ / "viewer"));
    EXPECT_FALSE(Contains(ReadWholeFile(site_ / "index.html"), "viewer/"));
    const ProgramRun atTerminal = WriteAtTerminal();
    ASSERT_EQ(atTerminal.exitCode, 0) << atTerminal.err;
    EXPECT_EQ(CountOf(atTerminal.err, "\n"), 1U) << atTerminal.err;
    EXPECT_TRUE(Contains(atTerminal.err, "the viewer was left out: its files are not in " +
                                             (board_.Board().Folder() / "none").string())) << atTerminal.err;

    // A page with no place for the board is not the viewer's.
    std::ofstream(files.Folder() / "index.html") << "<!DOCTYPE html>\n";
    ViewerFiles::Use(files.Folder());
    EXPECT_TRUE(Contains(WriteAtTerminal().err, "has no place for the board"));
    EXPECT_FALSE(fs::exists(site_ / "viewer"));
}

// A history from before the board's files were kept reads as it was; the
// viewer waits for the next collect, which keeps them.
TEST_F(Report, AHistoryOfTheFirstSchemaGetsTheViewerAtItsNextCollect) {
    const ViewerFiles files(board_.Board().Folder() / "web");
    test::ExecuteSql(board_.Database(), "DROP TABLE board_file; PRAGMA user_version = 1");
    const ProgramRun before = WriteAtTerminal();
    ASSERT_EQ(before.exitCode, 0) << before.err;
    EXPECT_TRUE(Contains(before.err, "the history has not kept the board's files yet")) << before.err;
    EXPECT_FALSE(fs::exists(site_ / "viewer"));
    ASSERT_EQ(board_.Run("collect").exitCode, 0);
    EXPECT_EQ(test::QueryColumn(board_.Database(), "PRAGMA user_version"), std::vector<std::string>{"2"});
    const ProgramRun after = Write();
    ASSERT_EQ(after.exitCode, 0) << after.err;
    EXPECT_TRUE(fs::exists(site_ / "viewer" / "index.html"));
}

// Runs duvostat as a user whom file modes bind: root loses the
// capabilities that override them.
ProgramRun RunBoundByModes(const HistoryBoardFolder& board, const std::vector<std::string>& arguments) {
    std::string command = ::geteuid() == 0 ? "setpriv --bounding-set=-dac_override,-dac_read_search,-fowner -- " : "";
    command += Quoted(std::string(DUVO_BUILD_DIR) + "/duvostat");
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    const fs::path err = board.Board().Folder() / "err.txt";
    command += " --db " + Quoted(board.Database()) + " 2> " + Quoted(err.string()) + " > /dev/null";
    ProgramRun run;
    run.exitCode = Shell(command);
    run.err = ReadWholeFile(err);
    return run;
}

TEST_F(Report, WritesInAFolderWhoseParentItCannotWriteAndSaysWhichFolderIsReadOnly) {
    const fs::path root = board_.Board().Folder() / "www";
    const fs::path site = root / "bbs-stats";
    fs::create_directories(site);
    ASSERT_EQ(board_.Run("report", {site.string()}).exitCode, 0);
    // A stopped run of ours left a staged file.
    std::ofstream(site / ".index.html.new") << "<p>half a pa";
    board_.WriteTable(DatedTable(40, 25));
    ASSERT_EQ(board_.Run("collect").exitCode, 0);
    fs::permissions(root, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

    const ProgramRun inPlace = RunBoundByModes(board_, {"report", site.string()});
    EXPECT_EQ(inPlace.exitCode, 0) << inPlace.err;
    EXPECT_TRUE(Contains(ReadWholeFile(site / "index.html"), "1994-05-"));
    for (const std::string& name : FilesIn(site)) EXPECT_FALSE(name.ends_with(".new")) << name;
    EXPECT_EQ(FilesIn(root), (std::vector<std::string>{"bbs-stats"}));

    // A folder not yet there cannot be made: the message names the parent.
    const ProgramRun notMade = RunBoundByModes(board_, {"report", (root / "new-stats").string()});
    EXPECT_EQ(notMade.exitCode, 2);
    EXPECT_TRUE(Contains(notMade.err, root.string() + ": Permission denied (the folder \"new-stats\" cannot be made"))
        << notMade.err;

    // The report's own folder read-only: that folder is named, and it is left as it was.
    fs::permissions(root, fs::perms::owner_all);
    const std::string before = ReadWholeFile(site / "index.html");
    board_.WriteTable(DatedTable(60, 25));
    ASSERT_EQ(board_.Run("collect").exitCode, 0);
    fs::permissions(site, fs::perms::owner_read | fs::perms::owner_exec);
    const ProgramRun readOnly = RunBoundByModes(board_, {"report", site.string()});
    fs::permissions(site, fs::perms::owner_all);
    EXPECT_EQ(readOnly.exitCode, 2);
    EXPECT_TRUE(Contains(readOnly.err, site.string() + ": Permission denied (no file can be written in this folder)"))
        << readOnly.err;
    EXPECT_EQ(ReadWholeFile(site / "index.html"), before);
    for (const std::string& name : FilesIn(site)) EXPECT_FALSE(name.ends_with(".new")) << name;
    EXPECT_EQ(FilesIn(root), (std::vector<std::string>{"bbs-stats"}));
}

// Under a file size limit of 20 KB (ulimit -f 20) the first page cannot be
// written: the file is named, and nothing of the report is left, neither a
// folder it made nor a staged file; an earlier site stays whole.
TEST_F(Report, AWriteThatFailsNamesTheFileAndLeavesNothingBehind) {
    const auto limited = [&](const fs::path& site) {
        const fs::path err = board_.Board().Folder() / "err.txt";
        ProgramRun run;
        run.exitCode = Shell("ulimit -f 20; " + Quoted(std::string(DUVO_BUILD_DIR) + "/duvostat") + " report " +
                             Quoted(site.string()) + " --db " + Quoted(board_.Database()) + " 2> " + Quoted(err.string()));
        run.err = ReadWholeFile(err);
        return run;
    };
    const ProgramRun fresh = limited(site_);
    EXPECT_EQ(fresh.exitCode, 2);
    EXPECT_TRUE(Contains(fresh.err, site_.string() + "/.index.html.new: File too large")) << fresh.err;
    EXPECT_FALSE(fs::exists(site_));

    ASSERT_EQ(Write().exitCode, 0);
    std::map<std::string, std::string> before;
    for (const std::string& name : FilesIn(site_)) before[name] = ReadWholeFile(site_ / name);
    board_.WriteTable(DatedTable(40, 25));
    ASSERT_EQ(board_.Run("collect").exitCode, 0);
    EXPECT_EQ(limited(site_).exitCode, 2);
    std::map<std::string, std::string> after;
    for (const std::string& name : FilesIn(site_)) after[name] = ReadWholeFile(site_ / name);
    EXPECT_EQ(after, before);
}

TEST_F(Report, TheSameHistoryLeavesEveryFileAsItWasAndFilesNoLongerWrittenGo) {
    ASSERT_EQ(Write().exitCode, 0);
    std::map<std::string, std::pair<std::string, fs::file_time_type>> before;
    for (const std::string& name : FilesIn(site_)) before[name] = {ReadWholeFile(site_ / name), fs::last_write_time(site_ / name)};
    // A month page the history no longer has (written by a report of another board, say) is the report's to remove,
    // and so is the staging folder an earlier version of the report left beside the folder when it was stopped,
    // but not a folder of that name that holds anything else.
    std::ofstream(site_ / "month-1990-01.html") << "old";
    const fs::path folder = board_.Board().Folder();
    fs::create_directory(folder / "site.tmp-AbC123");
    std::ofstream(folder / "site.tmp-AbC123/index.html") << "an old page";
    fs::create_directory(folder / "site.tmp-XyZ789");
    std::ofstream(folder / "site.tmp-XyZ789/notes.txt") << "mine";
    ASSERT_EQ(Write().exitCode, 0);
    EXPECT_FALSE(fs::exists(folder / "site.tmp-AbC123"));
    EXPECT_EQ(ReadWholeFile(folder / "site.tmp-XyZ789/notes.txt"), "mine");
    std::map<std::string, std::pair<std::string, fs::file_time_type>> after;
    for (const std::string& name : FilesIn(site_)) after[name] = {ReadWholeFile(site_ / name), fs::last_write_time(site_ / name)};
    EXPECT_EQ(after, before);
}

// A report into the folder of the last one makes again only the pages
// whose days or neighbours changed, and the site is then byte for byte
// the one a report into a new folder makes: after a day more, a gap over
// two months, a past day changed, a new year, a day changed that the new
// year's 30-day average reaches back to, a month that gains a next one
// with no day of its own changed, pages edited and removed by hand, and
// the board renamed.
TEST_F(Report, AReportIntoItsOwnFolderIsTheFullReportAndLeavesUnchangedPagesAlone) {
    ASSERT_EQ(Write().exitCode, 0);
    const auto collect = [&](DayTable table) {
        board_.WriteTable(table);
        ASSERT_EQ(board_.Run("collect", {"--quiet"}).exitCode, 0);
    };
    const auto changed = [](int first, int count, int day) {
        DayTable table = DatedTable(first, count);
        table.records[static_cast<std::size_t>(day - first)].totalCalls += 1000;
        return table;
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> untouched;  // pages not written again
    };
    const Step steps[] = {
        {"a day more", [&] { collect(DatedTable(16, 25)); }, {"month-1994-03.html"}},
        {"a gap over two months", [&] { collect(DatedTable(70, 25)); }, {"month-1994-03.html"}},
        {"a past day changed", [&] { collect(changed(0, 25, 10)); }, {"month-1994-04.html", "month-1994-05.html"}},
        {"a new year", [&] { collect(DatedTable(290, 25)); }, {"month-1994-03.html", "month-1994-05.html"}},
        {"a day changed in the year before's last 30", [&] { collect(changed(290, 25, 300)); },
         {"month-1994-11.html", "month-1995-01.html"}},
        {"to a month's last day", [&] { collect(DatedTable(312, 25)); }, {"month-1994-12.html"}},
        {"and the next month begun", [&] { collect(DatedTable(313, 25)); }, {"month-1994-12.html"}},
        {"pages edited and removed by hand",
         [&] {
             const fs::path march = site_ / "month-1994-03.html";
             const auto written = fs::last_write_time(march);
             std::string page = ReadWholeFile(march);
             page.replace(page.find("<h1>"), 4, "<h2>");
             std::ofstream(march, std::ios::trunc) << page;
             fs::last_write_time(march, written);
             fs::remove(site_ / "month-1994-04.html");
             fs::remove(site_ / "year-1995.html");
         },
         {"month-1994-05.html"}},
        {"the board renamed",
         [&] {
             board_.Board().WriteFile("DuvoRead.Cfg", test::ConfigText("Owl Two", "J. Doe", "BOARD", "25"));
             collect(DatedTable(340, 25));
         },
         {}},
    };
    int fresh = 0;
    for (const Step& step : steps) {
        step.change();
        std::map<std::string, std::string> before;
        for (const std::string& name : step.untouched) before[name] = FileIdentity(site_ / name);
        const ProgramRun run = Write();
        ASSERT_EQ(run.exitCode, 0) << step.what << ": " << run.err;
        const fs::path full = board_.Board().Folder() / ("fresh-" + std::to_string(++fresh));
        ASSERT_EQ(board_.Run("report", {full.string()}).exitCode, 0) << step.what;
        const auto ours = SiteBytes(site_), theirs = SiteBytes(full);
        EXPECT_EQ(ours.size(), theirs.size()) << step.what;
        for (const auto& [name, bytes] : theirs) {
            EXPECT_TRUE(ours.count(name) && ours.at(name) == bytes) << step.what << ": " << name;
        }
        for (const std::string& name : step.untouched) {
            EXPECT_EQ(FileIdentity(site_ / name), before[name]) << step.what << ": " << name << " was written again";
        }
    }
    // A record the site does not trust is no record: every page made again.
    std::ofstream(site_ / ".report-pages", std::ios::trunc) << "duvostat report pages 1\nprogram elsewhere\n";
    const std::string march = FileIdentity(site_ / "month-1994-03.html");
    ASSERT_EQ(Write().exitCode, 0);
    EXPECT_EQ(SiteBytes(site_), SiteBytes(board_.Board().Folder() / ("fresh-" + std::to_string(fresh))));
    EXPECT_EQ(FileIdentity(site_ / "month-1994-03.html"), march) << "the same bytes are left as they are";
}

// Collects that rename the board and add a day each, one after another,
// while reports run: every page shows one state of the history, the name
// that went with those days, and no report fails for the collect's lock.
TEST_F(Report, ACollectMeanwhileIsInTheSiteWholeOrNotAtAll) {
    std::atomic<bool> stop = false;
    std::atomic<int> collects = 0;
    std::thread collector([&] {
        for (int i = 1; !stop && i < 1000; ++i) {
            board_.Board().WriteFile("DuvoRead.Cfg", test::ConfigText("Board " + std::to_string(i), "J. Doe", "BOARD", "25"));
            board_.WriteTable(DatedTable(15 + i, 25));
            if (board_.Run("collect", {"--quiet"}).exitCode != 0) break;
            ++collects;
        }
    });
    int reports = 0;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
         std::chrono::steady_clock::now() < until || reports < 5; ++reports) {
        const ProgramRun run = Write();
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string json = ReadWholeFile(site_ / "history.json");
        const std::size_t name = json.find("\"name\": \"");
        ASSERT_NE(name, std::string::npos);
        const std::string shownName = json.substr(name + 9, json.find('"', name + 9) - name - 9);
        const std::size_t count = json.find("\"daysCollected\": ");
        const int days = std::stoi(json.substr(count + 17));
        // Board i's collect brought the history to 40 + i days; the fixture's name went with 40.
        const int expected = shownName.starts_with("Board ") ? 40 + std::stoi(shownName.substr(6)) : 40;
        EXPECT_EQ(days, expected) << shownName;
    }
    stop = true;
    collector.join();
    EXPECT_GT(collects.load(), 5);
}

// A screenshot, as RGB.
struct Screenshot {
    int width_px = 0;
    int height_px = 0;
    std::vector<std::uint8_t> rgb;
    Rgb At(int x, int y) const {
        // Pixels are packed row by row, three bytes each: in a picture 1000 wide, (2, 1) starts at
        // 3 * 1002 = 3006. There is no bounds check, so callers must stay inside the picture.
        const std::size_t i = 3 * static_cast<std::size_t>(y * width_px + x);
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

std::optional<Screenshot> ReadRgbPng(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    // Makes libpng convert whatever the file holds to 8-bit RGB. It must be set before
    // PNG_IMAGE_SIZE, which depends on the format.
    image.format = PNG_FORMAT_RGB;
    Screenshot shot{static_cast<int>(image.width), static_cast<int>(image.height),
                    std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    // A row stride of 0 means rows without padding, as At expects.
    if (!png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr)) return std::nullopt;
    return shot;
}

// Runs headless chromium on the page with `what` (--screenshot=FILE or
// --dump-dom) in a profile of its own; the DOM comes on standard output.
std::string RunChromium(const fs::path& page, const fs::path& scratch, const std::string& what) {
    const fs::path profile = scratch / ("profile" + std::to_string(std::rand()));
    // The fixed sRGB profile, scale factor 1 and window size let the screenshot's colours be
    // compared exactly.
    std::string command =
        "chromium --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking "
        "--disable-component-update --disable-sync --force-color-profile=srgb --hide-scrollbars "
        "--force-device-scale-factor=1 --window-size=1000,1000 --user-data-dir=" + Quoted(profile.string()) + " " + what;
    // Chromium does not start as root with its sandbox on.
    if (::geteuid() == 0) command += " --no-sandbox";
    command += " " + Quoted("file://" + page.string()) + " 2> /dev/null";
    std::string out;
    // No exit code is passed on: a failed run shows up at the caller as a missing screenshot or
    // table.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char chunk[65536];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
        ::pclose(pipe);
    }
    // Comes after pclose, which waits for the command to end.
    fs::remove_all(profile);
    return out;
}

TEST_F(Report, ABrowserShowsTheViewersPixelsAndTheHistorysNumbers) {
    ASSERT_EQ(Shell("command -v chromium > /dev/null"), 0) << "chromium is not installed (scripts/install-deps)";
    ASSERT_EQ(Write().exitCode, 0);
    const fs::path page = site_ / "index.html";
    const fs::path shotFile = board_.Board().Folder() / "shot.png";
    RunChromium(page, board_.Board().Folder(), "--screenshot=" + Quoted(shotFile.string()));
    const auto shot = ReadRgbPng(shotFile);
    ASSERT_TRUE(shot) << "no screenshot";
    const auto chart = test::ReadIndexedPng(site_ / "activity-10.png");
    ASSERT_TRUE(chart);

    // The chart's red frame starts right under its light blue band; its top
    // row spans the whole width, and the band's right end holds no text.
    const Rgb band = kPcPalette[9], red = kPcPalette[4];
    const int middle = shot->width_px / 3;
    int frameRow = -1;
    for (int y = 1; y < shot->height_px && frameRow < 0; ++y) {
        if (shot->At(middle, y) == red && shot->At(middle, y - 1) == band) frameRow = y;
    }
    ASSERT_GE(frameRow, 0) << "no chart in the screenshot";
    int left = middle, right = middle;
    while (left > 0 && shot->At(left - 1, frameRow) == red) --left;
    while (right + 1 < shot->width_px && shot->At(right + 1, frameRow) == red) ++right;
    int top = frameRow;
    while (top > 0 && shot->At(right - 1, top - 1) == band) --top;
    const double scaleX = (right - left + 1) / 640.0;
    const double scaleY = (frameRow - top) / 20.0;
    // 4:3: 640 pixels wide for 200 rows shown 480 high.
    EXPECT_NEAR(scaleY / scaleX, 2.4, 0.05);
    ASSERT_LE(top + static_cast<int>(200 * scaleY), shot->height_px);

    int wrong = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 640; ++x) {
            const Rgb shown = shot->At(left + static_cast<int>((x + 0.5) * scaleX), top + static_cast<int>((y + 0.5) * scaleY));
            const Rgb published = chart->Colour(x, y);
            if (shown != published && ++wrong <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") shows " << int(shown.red) << "," << int(shown.green)
                              << "," << int(shown.blue) << ", not " << int(published.red) << "," << int(published.green)
                              << "," << int(published.blue);
            }
        }
    }
    EXPECT_EQ(wrong, 0);

    // Each row of the 30 days' tables is a day of the history, as it holds it.
    const std::string dom = RunChromium(page, board_.Board().Folder(), "--dump-dom");
    // The rows of one table by their day: the cells after the date.
    const auto rowsOf = [&](const std::string& id) {
        std::map<std::string, std::vector<std::string>> shown;
        const std::size_t start = dom.find("<table class=\"days-" + id + "\" id=\"recent-" + id + "\">");
        if (start == std::string::npos) return shown;
        const std::string table = dom.substr(start, dom.find("</table>", start) - start);
        const std::string rowStart = "<tr data-day=\"";
        for (std::size_t at = table.find(rowStart); at != std::string::npos; at = table.find(rowStart, at + 1)) {
            const std::size_t dayStart = at + rowStart.size();
            const std::size_t rowEnd = table.find("</tr>", dayStart);
            std::vector<std::string>& cells = shown[table.substr(dayStart, 10)];
            for (std::size_t cell = table.find("<td>", dayStart); cell < rowEnd; cell = table.find("<td>", cell + 1)) {
                cells.push_back(table.substr(cell + 4, table.find("</td>", cell) - cell - 4));
            }
        }
        return shown;
    };
    const auto calls = rowsOf("calls");
    const auto messages = rowsOf("messages");
    const auto speeds = rowsOf("speeds");
    const std::string csv = board_.Run("history", {"--days", "30", "--format", "tsv"}).out;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);  // the header
    int rows = 0;
    for (; std::getline(lines, line); ++rows) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
        const std::string day = stat::IsoDateText(*stat::ParseBoardDate(cells[0]));
        const int activity = std::stoi(cells[6]);
        const auto at = [&](const std::map<std::string, std::vector<std::string>>& shown) {
            const auto found = shown.find(day);
            return found == shown.end() ? std::vector<std::string>{} : found->second;
        };
        EXPECT_EQ(at(calls), (std::vector<std::string>{std::to_string(activity / 10) + "." + std::to_string(activity % 10),
                                                       cells[7], cells[8]}))
            << day;
        EXPECT_EQ(at(messages), (std::vector<std::string>{cells[9], cells[10], cells[11]})) << day;
        EXPECT_EQ(at(speeds), (std::vector<std::string>{cells[1], cells[2], cells[3], cells[4], cells[5]})) << day;
    }
    EXPECT_EQ(rows, 30);
    EXPECT_EQ(calls.size(), 30u);
}

// Four days from 30 January: 5, a zero day, a day never collected, 10. The
// scale's top is 10 (steps of 2.5); each slot is 576 / 4 = 144 px, a bar 70 %
// of it and centred; the zero day has no bar, the missing day a shade over
// the plot's full height and no bar.
TEST(SiteChart, ShortSeriesGivesExactlyItsRectangles) {
    const stat::DailyChart chart{"c", "Calls a day", "four days", 11, {2000, 1, 30}, {5.0, 0.0, std::nullopt, 10.0}, {}};
    const std::string svg = stat::DailyChartSvg(chart);
    std::vector<std::string> rects;
    for (std::size_t at = svg.find("<rect"); at != std::string::npos; at = svg.find("<rect", at + 1)) {
        rects.push_back(svg.substr(at, svg.find("/>", at) + 2 - at));
    }
    EXPECT_EQ(rects, (std::vector<std::string>{
                         "<rect class=\"ground\" width=\"640\" height=\"240\" fill=\"#000000\"/>",
                         "<rect class=\"band\" width=\"640\" height=\"20\" fill=\"#5555FF\"/>",
                         "<rect x=\"344\" y=\"36\" width=\"144\" height=\"164\"/>",
                         "<rect x=\"77.6\" y=\"118\" width=\"100.8\" height=\"82\"/>",
                         "<rect x=\"509.6\" y=\"36\" width=\"100.8\" height=\"164\"/>",
                     }));
    // The shade is in the gaps' group, the bars in theirs, in the bars' colour.
    EXPECT_LT(svg.find("<g class=\"gaps\" fill=\"#555555\">"), svg.find("x=\"344\""));
    EXPECT_LT(svg.find("<g class=\"bars\" fill=\"#55FFFF\">"), svg.find("x=\"77.6\""));
    // Value lines at 2.5, 5, 7.5 and 10 with their numbers, a tick and the
    // month's name at 1 February (slot 2), the first day's date and year.
    for (const char* part : {"y1=\"159\"", "y1=\"118\"", "y1=\"77\"", "y1=\"36\"", ">7.5</text>", ">10</text>",
                             "<line x1=\"344\" y1=\"200\" x2=\"344\" y2=\"205\"/>", ">Feb</text>", ">30 Jan</text>",
                             ">2000</text>", "role=\"img\" aria-labelledby=\"c-title c-desc\"",
                             "<title id=\"c-title\">Calls a day</title>", "<desc id=\"c-desc\">four days</desc>"}) {
        EXPECT_TRUE(Contains(svg, part)) << part;
    }
    EXPECT_FALSE(Contains(svg, "preserveAspectRatio"));
}

}  // namespace
}  // namespace duvo
