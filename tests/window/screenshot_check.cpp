// The end-to-end window test's helper (see tests/e2e/window_test.sh).
//
//   window_screenshot_check board DIR
//       writes a board into DIR: DuvoRead.Cfg and BOARD/DUVO.DAT, ten days
//       whose bars differ in height.
//   window_screenshot_check expect DIR SHOT.ppm title|record|chart|report
//       runs the program on the board in DIR with the keys the test sends
//       (Enter, G, Enter, X), takes the screen shown at the wanted key read
//       (report: the file failure's report in a folder with no board),
//       paints it the way the window does at the shot's size, and compares
//       every pixel with the screenshot (a binary PPM of the window). The
//       record screen's cursor blinks, so either phase matches. Exit 0 on a
//       match; otherwise 1, with the first difference on standard error.

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/day_record.h"
#include "core/driver.h"
#include "programs/remembered_board.h"
#include "platform/window/screen_image.h"
#include "platform/window/screen_painter.h"
#include "screens/viewer_screens.h"

namespace {

using duvo::RgbImage;

constexpr const char* kConfig = "Window Test BBS\r\nA. Sysop\r\nBOARD\r\n10\r\n";

bool WriteBoard(const std::filesystem::path& folder) {
    duvo::DayTable table{};
    for (int day = 1; day <= duvo::kDayTableDays; ++day) {
        duvo::DayRecord& record = table.Day(day);
        const std::string date = "04/" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "/94";
        record.dateLength = static_cast<std::uint8_t>(date.size());
        std::memcpy(record.dateCharacters.data(), date.data(), date.size());
        record.percentActivity = static_cast<std::int16_t>(100 + (day * 373) % 900);
        record.totalCalls = static_cast<std::int16_t>(10 * day + 3);
        record.kbDownloaded = 40000 + day;
    }
    std::filesystem::create_directories(folder / "BOARD");
    std::ofstream config(folder / "DuvoRead.Cfg", std::ios::binary);
    config << kConfig;
    std::ofstream data(folder / "BOARD" / "DUVO.DAT", std::ios::binary);
    data.write(reinterpret_cast<const char*>(&table), sizeof table);
    return config.good() && data.good();
}

// Keeps the display shown at each key read and answers with the script.
class ScriptedFrontEnd : public duvo::FrontEnd {
public:
    void Present(const duvo::PcDisplay& display) override { last_ = display; }
    duvo::KeyEvent NextKey() override {
        shown.push_back(last_);
        if (next_ == std::size(kKeys)) return duvo::KeyEvent::EndOfInput();
        return duvo::KeyEvent::Character(kKeys[next_++]);
    }

    std::vector<duvo::PcDisplay> shown;

private:
    static constexpr std::uint8_t kKeys[] = {13, 'G', 13, 'X'};
    std::size_t next_ = 0;
    duvo::PcDisplay last_;
};

std::optional<RgbImage> ReadPpm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    if (!in || magic != "P6" || maxValue != 255 || width <= 0 || height <= 0) return std::nullopt;
    in.get();  // the one whitespace byte before the pixels
    std::vector<unsigned char> bytes(std::size_t(width) * height * 3);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) return std::nullopt;
    RgbImage image(width, height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = duvo::PackRgb(bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]);
    return image;
}

RgbImage PaintAsTheWindowDoes(const duvo::PcDisplay& display, duvo::CursorPhase cursor, int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    duvo::PaintScreen(duvo::ComposeScreen(display, cursor), *surface);
    RgbImage painted = duvo::ReadSurface(*surface);
    SDL_FreeSurface(surface);
    return painted;
}

std::string Difference(const RgbImage& expected, const RgbImage& shot) {
    std::size_t differing = 0, first = 0;
    for (std::size_t i = 0; i < shot.pixels.size(); ++i) {
        if (shot.pixels[i] != expected.pixels[i] && differing++ == 0) first = i;
    }
    if (differing == 0) return {};
    char line[160];
    std::snprintf(line, sizeof line, "%zu pixels differ; first at %zu,%zu: %06X instead of %06X", differing,
                  first % std::size_t(shot.width_px), first / std::size_t(shot.width_px), shot.pixels[first],
                  expected.pixels[first]);
    return line;
}

int Expect(const std::filesystem::path& folder, const std::string& shotPath, const std::string& screen) {
    const bool report = screen == "report";
    const int index = screen == "title" ? 0 : screen == "record" ? 1 : screen == "chart" ? 2 : report ? 0 : -1;
    if (index < 0) {
        std::cerr << "unknown screen " << screen << "\n";
        return 2;
    }
    const std::optional<RgbImage> shot = ReadPpm(shotPath);
    if (!shot) {
        std::cerr << "cannot read " << shotPath << " as a binary PPM\n";
        return 2;
    }

    ScriptedFrontEnd frontEnd;
    std::filesystem::current_path(folder);
    // A failure's words name the program, as the window's own do.
    program_invocation_short_name = const_cast<char*>("duvoread-window");
    const int exitCode = duvo::RunViewer(frontEnd, duvo::StandardScreens(),
                                         report ? duvo::ReportDisplay::StandardOutputAndScreen
                                                : duvo::ReportDisplay::StandardOutput,
                                         report ? duvo::kNoBoardNote : std::string_view{});
    const bool stoppedAsExpected = report ? exitCode != 0 : exitCode == 0;
    if (!stoppedAsExpected || frontEnd.shown.size() <= std::size_t(index)) {
        std::cerr << (report ? "the program did not stop with a report here\n"
                             : "the program did not run through its screens on this board\n");
        return 2;
    }
    const duvo::PcDisplay& display = frontEnd.shown[std::size_t(index)];
    if (report) {
        // The same painting on both sides would match an empty screen too.
        std::string firstRow;
        for (int column = 0; column < 80; ++column) firstRow += static_cast<char>(display.Cell(column, 0).character);
        if (!firstRow.starts_with("Runtime error ")) {
            std::cerr << "the report is not on the text screen's first row: " << firstRow << "\n";
            return 1;
        }
    }
    std::string difference;
    for (duvo::CursorPhase cursor : {duvo::CursorPhase::Shown, duvo::CursorPhase::Hidden}) {
        difference = Difference(PaintAsTheWindowDoes(display, cursor, shot->width_px, shot->height_px), *shot);
        if (difference.empty()) return 0;
    }
    std::cerr << screen << ": " << difference << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "board") return WriteBoard(args[1]) ? 0 : 2;
    if (args.size() == 4 && args[0] == "expect") return Expect(args[1], args[2], args[3]);
    std::cerr << "usage: window_screenshot_check board DIR | expect DIR SHOT.ppm title|record|chart|report\n";
    return 2;
}
