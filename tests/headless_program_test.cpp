// The headless program driven end to end: a board on disk, keys on standard
// input, and the frames it writes read back as the user would have seen them.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/pc_palette.h"
#include "platform/host/png_writer.h"
#include "tests/support/png_reader.h"
#include "tests/support/temp_board.h"

namespace duvo {
namespace {

namespace fs = std::filesystem;
using test::ConfigText;
using test::IndexedPng;
using test::NumberedDayTable;
using test::ReadIndexedPng;
using test::TempBoard;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::set<std::string> FilesIn(const fs::path& folder) {
    std::set<std::string> names;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

struct ProgramRun {
    int exitCode = -1;
    std::string errors;
};

// Runs build/duvoread-headless in the board's folder with `keys` on standard
// input and `arguments` (already quoted) on its command line, after the
// shell command `before` if one is given, standard output going to the file
// `output` (in the board's folder).
ProgramRun RunHeadless(const TempBoard& board, std::string_view keys, const std::string& arguments,
                       const std::string& before = "true", const std::string& output = "/dev/null") {
    board.WriteFile("keys.in", keys);
    const fs::path program = fs::path(DUVO_BUILD_DIR) / "duvoread-headless";
    const std::string command = "cd " + Quoted(board.Folder().string()) + " && " + before + " && " +
                                Quoted(program.string()) + " " +
                                arguments + " < keys.in 2> errors.out > " + Quoted(output);
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWhole(board.Folder() / "errors.out")};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Row `row` (1-based) of a text frame, or "" if there is none.
std::string TextRow(const fs::path& file, std::size_t row) {
    const std::vector<std::string> rows = Lines(ReadWhole(file));
    return row <= rows.size() ? rows[row - 1] : "";
}

class HeadlessProgram : public ::testing::Test {
protected:
    HeadlessProgram() : board(ConfigText("Night Owl BBS", "J. Doe", "BOARD", "3")) {
        board.WriteDayTable("BOARD/DUVO.DAT", NumberedDayTable());
        fs::create_directory(Frames());
    }
    fs::path Frames() const { return board.Folder() / "frames"; }
    IndexedPng Png(const std::string& name) const {
        const std::optional<IndexedPng> png = ReadIndexedPng(Frames() / name);
        EXPECT_TRUE(png.has_value()) << name;
        return png.value_or(IndexedPng{});
    }

    TempBoard board;
};

TEST_F(HeadlessProgram, TitleRecordChartAndBackWritesEveryPresentedFrame) {
    // Enter on the title, G on day 1, Enter on the chart, Enter on day 1 (to
    // day 2), X.
    const ProgramRun run = RunHeadless(board, "\nG\n\nX", "frames");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errors, "");
    // The console presents before each of the five reads, and once more at
    // the end; none is dropped for repeating the one before.
    EXPECT_EQ(FilesIn(Frames()), (std::set<std::string>{"001.png", "002.txt", "002.attr", "003.png", "004.txt",
                                                        "004.attr", "005.txt", "005.attr", "006.txt", "006.attr"}));

    const IndexedPng title = Png("001.png");
    ASSERT_EQ(title.width_px, 640);
    ASSERT_EQ(title.height_px, 200);
    EXPECT_EQ(title.palette, std::vector<Rgb>(kPcPalette.begin(), kPcPalette.end()));
    EXPECT_EQ(title.Index(0, 0), 4);      // the red border
    EXPECT_EQ(title.Index(8, 100), 1);    // the blue band
    EXPECT_EQ(title.Index(300, 120), 0);  // the black panel

    const std::vector<std::string> record = Lines(ReadWhole(Frames() / "002.txt"));
    ASSERT_EQ(record.size(), 25u);
    EXPECT_EQ(record[3].substr(0, 15), "Date  --> DAY 1");
    const std::vector<std::string> attributes = Lines(ReadWhole(Frames() / "002.attr"));
    ASSERT_EQ(attributes.size(), 25u);
    EXPECT_EQ(attributes[3].size(), 160u);
    EXPECT_EQ(attributes[3].substr(0, 2), "01");  // "Date  --> " in blue on black

    const IndexedPng chart = Png("003.png");
    ASSERT_EQ(chart.width_px, 640);
    EXPECT_EQ(chart.Index(100, 1), 9);  // the band above the frame
    EXPECT_EQ(chart.Index(0, 20), 4);   // the frame

    // After the chart, the same day's record screen; then day 2, which stays
    // on screen at the end.
    EXPECT_EQ(ReadWhole(Frames() / "004.txt"), ReadWhole(Frames() / "002.txt"));
    EXPECT_EQ(ReadWhole(Frames() / "004.attr"), ReadWhole(Frames() / "002.attr"));
    EXPECT_EQ(TextRow(Frames() / "005.txt", 4).substr(0, 15), "Date  --> DAY 2");
    EXPECT_EQ(ReadWhole(Frames() / "006.txt"), ReadWhole(Frames() / "005.txt"));
}

TEST_F(HeadlessProgram, EndOfInputStopsLikeCtrlBreak) {
    const ProgramRun run = RunHeadless(board, "\n", "frames");
    EXPECT_EQ(run.exitCode, 255);
    const std::set<std::string> files = FilesIn(Frames());
    ASSERT_FALSE(files.empty());
    const std::string last = *files.rbegin();
    ASSERT_EQ(fs::path(last).extension(), ".txt");
    const std::vector<std::string> rows = Lines(ReadWhole(Frames() / last));
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const std::string& row) { return row.rfind("^C", 0) == 0; }))
        << ReadWhole(Frames() / last);
}

TEST_F(HeadlessProgram, BadCommandLineOrOutputFolderIsReportedOnStderr) {
    board.WriteFile("plain-file", "not a folder");
    struct Case {
        const char* name;
        std::string arguments;
        int exitCode;
    };
    for (const auto& [name, arguments, exitCode] : {
             Case{"no argument", "", 64},
             Case{"two arguments", "frames frames", 64},
             Case{"unknown option", "--bogus frames", 64},
             Case{"missing folder", "no-such-folder", 2},
             Case{"file, not folder", "plain-file", 2},
         }) {
        SCOPED_TRACE(name);
        const ProgramRun run = RunHeadless(board, "\nX", arguments);
        EXPECT_EQ(run.exitCode, exitCode);
        EXPECT_FALSE(run.errors.empty());
        EXPECT_TRUE(FilesIn(Frames()).empty()) << "the viewer ran";
    }
}

TEST_F(HeadlessProgram, FramesReplaceWhatIsInTheFolderWholeAndNeverWriteThroughASymlink) {
    board.WriteFile("outside.txt", "not a frame\n");
    board.WriteFile("outside.png", "not a picture\n");
    fs::create_symlink("../outside.png", Frames() / "001.png");
    fs::create_symlink("../outside.txt", Frames() / "002.txt");
    const ProgramRun run = RunHeadless(board, "\nX", "frames");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(ReadWhole(board.Folder() / "outside.txt"), "not a frame\n");
    EXPECT_EQ(ReadWhole(board.Folder() / "outside.png"), "not a picture\n");
    EXPECT_FALSE(fs::is_symlink(Frames() / "001.png"));
    EXPECT_FALSE(fs::is_symlink(Frames() / "002.txt"));
    EXPECT_EQ(Png("001.png").width_px, 640);
    EXPECT_EQ(TextRow(Frames() / "002.txt", 4).substr(0, 15), "Date  --> DAY 1");

    // A frame that cannot be written (the file size limit of 1 KiB holds the
    // title picture, not a text frame) leaves the earlier one as it was.
    for (const std::string& name : FilesIn(Frames())) fs::remove(Frames() / name);
    board.WriteFile("frames/002.txt", "an earlier frame\n");
    const ProgramRun failed = RunHeadless(board, "\nX", "frames", "ulimit -f 1");
    EXPECT_EQ(failed.exitCode, 2);
    EXPECT_NE(failed.errors.find("002.txt: File too large"), std::string::npos) << failed.errors;
    EXPECT_EQ(ReadWhole(Frames() / "002.txt"), "an earlier frame\n");
    for (const std::string& name : FilesIn(Frames())) EXPECT_NE(name.front(), '.') << "a temporary file is left";
}

// A frame name that links to the program's own standard output is not a
// frame file: writing through it would mix the frame into the output, and
// replacing it would take the output's name away. It is refused, and the
// run fails rather than end well with the frame nowhere.
TEST_F(HeadlessProgram, AFrameLinkedToTheProgramsOwnStandardOutputIsNotWritten) {
    for (const char* frame : {"001.png", "002.txt"}) {
        SCOPED_TRACE(frame);
        for (const std::string& name : FilesIn(Frames())) fs::remove(Frames() / name);
        board.WriteFile("output.log", "");
        fs::create_symlink("../output.log", Frames() / frame);
        const ProgramRun run = RunHeadless(board, "\nX", "frames", "true", "output.log");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.errors.find(std::string(frame) + ": is a link to a standard stream, not a file"),
                  std::string::npos)
            << run.errors;
        EXPECT_TRUE(fs::is_symlink(Frames() / frame));
        EXPECT_EQ(ReadWhole(board.Folder() / "output.log"), "");
    }
}

TEST(PngWriter, IndexedFrameReadsBackWithThePcPalette) {
    PcDisplay display;
    for (int y = 0; y < kFrameHeight_px; ++y)
        for (int x = 0; x < kFrameWidth_px; ++x) display.Pixel(x, y) = static_cast<std::uint8_t>((x / 3 + y) % 16);
    const fs::path file = fs::temp_directory_path() / ("duvo-png-" + std::to_string(::getpid()) + ".png");
    std::string failure;
    ASSERT_TRUE(WriteFramePng(file, display, failure)) << failure;
    const std::optional<IndexedPng> png = ReadIndexedPng(file);
    fs::remove(file);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width_px, kFrameWidth_px);
    EXPECT_EQ(png->height_px, kFrameHeight_px);
    EXPECT_EQ(png->palette, std::vector<Rgb>(kPcPalette.begin(), kPcPalette.end()));
    EXPECT_TRUE(std::equal(display.frame.begin(), display.frame.end(), png->indices.begin(), png->indices.end()));

    EXPECT_FALSE(WriteFramePng("/no-such-folder/frame.png", display, failure));
    EXPECT_FALSE(failure.empty());
}

}  // namespace
}  // namespace duvo
