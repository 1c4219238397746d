// The history's web page: what it holds, how it is put in place, and what a
// real browser shows of it.

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/pc_palette.h"
#include "programs/duvostat/board_date.h"
#include "tests/support/history_fixture.h"
#include "tests/support/png_reader.h"

namespace duvo {
namespace {

namespace fs = std::filesystem;
using test::DatedTable;
using test::HistoryBoardFolder;
using test::ProgramRun;
using test::ReadWholeFile;

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A board with 40 days collected: 03-01 to 03-25, then 03-26 to 04-09
// with the same file's days 16-25 unchanged.
class Report : public ::testing::Test {
protected:
    HistoryBoardFolder board_{25, "Night <b>Owl</b> & \"Friends\" 'BBS'"};
    fs::path site_ = board_.Board().Folder() / "site";

    void SetUp() override {
        board_.WriteTable(DatedTable(0, 25));
        ASSERT_EQ(board_.Run("collect").exitCode, 0);
        board_.WriteTable(DatedTable(15, 25));
        ASSERT_EQ(board_.Run("collect").exitCode, 0);
    }
    ProgramRun Write() const { return board_.Run("report", {site_.string()}); }
};

TEST_F(Report, EscapesTheBoardsTextsAndHoldsTheViewsTables) {
    const ProgramRun run = Write();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string html = ReadWholeFile(site_ / "index.html");
    EXPECT_TRUE(Contains(html, "<h1>Night &lt;b&gt;Owl&lt;/b&gt; &amp; &quot;Friends&quot; &#39;BBS&#39;</h1>"));
    EXPECT_FALSE(Contains(html, "<b>"));
    EXPECT_TRUE(Contains(html, "<meta name=\"viewport\""));
    for (const char* id : {"days-10", "days-30", "months-30", "days-90", "months-90", "days-365", "months-365"}) {
        EXPECT_TRUE(Contains(html, "<table id=\"" + std::string(id) + "\">\n<caption>")) << id;
    }
    EXPECT_EQ(std::count(html.begin(), html.end(), '\n') > 100, true);
    EXPECT_TRUE(Contains(html, "<h2 id=\"last-30-title\">The last 30 days: 1994-03-11 to 1994-04-09</h2>"));
    // A file holds only the files the page names.
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(site_)) files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"activity-10.png", "index.html", "style.css"}));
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
    EXPECT_EQ(published->indices, shown->indices);
    EXPECT_EQ(published->palette, shown->palette);
}

TEST_F(Report, ReplacesOnlyAnEarlierReportAndLeavesNoHalfOfOne) {
    ASSERT_EQ(Write().exitCode, 0);
    const std::string first = ReadWholeFile(site_ / "index.html");
    board_.WriteTable(DatedTable(40, 25));
    ASSERT_EQ(board_.Run("collect").exitCode, 0);
    ASSERT_EQ(Write().exitCode, 0);
    EXPECT_NE(ReadWholeFile(site_ / "index.html"), first);

    // A folder of other things is never replaced.
    const fs::path photos = board_.Board().Folder() / "photos";
    fs::create_directory(photos);
    board_.Board().WriteFile("photos/cat.jpg", "meow");
    const ProgramRun refused = board_.Run("report", {photos.string()});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(Contains(refused.err, "\"cat.jpg\", which a report does not write")) << refused.err;
    EXPECT_EQ(ReadWholeFile(photos / "cat.jpg"), "meow");
    EXPECT_FALSE(fs::exists(photos / "index.html"));

    for (const auto& entry : fs::directory_iterator(board_.Board().Folder())) {
        EXPECT_FALSE(Contains(entry.path().filename().string(), ".tmp-")) << entry.path();
    }
}

// A screenshot, as RGB.
struct Screenshot {
    int width_px = 0;
    int height_px = 0;
    std::vector<std::uint8_t> rgb;
    Rgb At(int x, int y) const {
        const std::size_t i = 3 * static_cast<std::size_t>(y * width_px + x);
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

std::optional<Screenshot> ReadRgbPng(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    Screenshot shot{static_cast<int>(image.width), static_cast<int>(image.height),
                    std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr)) return std::nullopt;
    return shot;
}

// Runs headless chromium on the page with `what` (--screenshot=FILE or
// --dump-dom) in a profile of its own; the DOM comes on standard output.
std::string RunChromium(const fs::path& page, const fs::path& scratch, const std::string& what) {
    const fs::path profile = scratch / ("profile" + std::to_string(std::rand()));
    std::string command =
        "chromium --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking "
        "--disable-component-update --disable-sync --force-color-profile=srgb --hide-scrollbars "
        "--force-device-scale-factor=1 --window-size=1000,1000 --user-data-dir=" + Quoted(profile.string()) + " " + what;
    if (::geteuid() == 0) command += " --no-sandbox";
    command += " " + Quoted("file://" + page.string()) + " 2> /dev/null";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char chunk[65536];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
        ::pclose(pipe);
    }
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
            if (shown != kPcPalette[chart->Index(x, y)] && ++wrong <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") shows " << int(shown.red) << "," << int(shown.green)
                              << "," << int(shown.blue) << ", not PC colour " << int(chart->Index(x, y));
            }
        }
    }
    EXPECT_EQ(wrong, 0);

    // Each row of the 30-day table is a day of the history, as it holds it.
    const std::string dom = RunChromium(page, board_.Board().Folder(), "--dump-dom");
    const std::size_t start = dom.find("<table id=\"days-30\">");
    ASSERT_NE(start, std::string::npos) << dom.substr(0, 300);
    const std::string table = dom.substr(start, dom.find("</table>", start) - start);
    // Each row: its head (the date), then its cells, the day's ISO date first.
    std::map<std::string, std::vector<std::string>> shownRows;
    const std::string rowStart = "<tr><th scope=\"row\">";
    for (std::size_t at = table.find(rowStart); at != std::string::npos; at = table.find(rowStart, at + 1)) {
        const std::size_t headStart = at + rowStart.size();
        const std::size_t rowEnd = table.find("</tr>", headStart);
        std::vector<std::string>& cells = shownRows[table.substr(headStart, table.find("</th>", headStart) - headStart)];
        for (std::size_t cell = table.find("<td>", headStart); cell < rowEnd; cell = table.find("<td>", cell + 1)) {
            cells.push_back(table.substr(cell + 4, table.find("</td>", cell) - cell - 4));
        }
    }
    const std::string csv = board_.Run("history", {"--days", "30", "--format", "tsv"}).out;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);  // the header
    int rows = 0;
    for (; std::getline(lines, line); ++rows) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
        const int activity = std::stoi(cells[6]);
        const std::vector<std::string> expected = {
            stat::IsoDateText(*stat::ParseBoardDate(cells[0])),
            std::to_string(activity / 10) + "." + std::to_string(activity % 10),
            cells[7], cells[8], cells[9], cells[10],
            std::to_string(std::stoi(cells[9]) + std::stoi(cells[10]))};
        EXPECT_EQ(shownRows[cells[0]], expected) << cells[0];
    }
    EXPECT_EQ(rows, 30);
    EXPECT_EQ(shownRows.size(), 30u);
}

}  // namespace
}  // namespace duvo
