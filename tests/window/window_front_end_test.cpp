// The window as SDL's dummy video driver shows it: what lands on the window
// surface, where, in which colour, and how SDL events become keys.
#include "platform/window/window_front_end.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/day_record.h"
#include "core/driver.h"
#include "platform/fonts/vga_font.h"
#include "platform/pc_platform.h"
#include "platform/program_halt.h"
#include "screens/activity_chart.h"
#include "screens/title_screen.h"
#include "screens/viewer_screens.h"

namespace duvo {
namespace {

constexpr RgbPixel kBlack = 0x000000, kBlue = 0x0000AA, kCyan = 0x00AAAA, kRed = 0xAA0000, kMagenta = 0xAA00AA,
                   kLightBlue = 0x5555FF, kYellow = 0xFFFF55, kWhite = 0xFFFFFF;

// The common 1280x960 window: 2 window pixels per picture pixel across, 2.4
// down, so a 640x200 pixel covers 2x4.8 window pixels.
constexpr PixelSize kWindowSize{1280, 960};

// What the window shows for picture pixel (x, y) of the 640x400 picture:
// the window pixel under the picture pixel's centre. With a whole prescale
// of 2 or more both ways, that pixel is untouched by the final filtering.
RgbPixel ShownAt(const RgbImage& window, PixelRect viewport, int x, int y) {
    return window.At(viewport.x_px + (2 * x + 1) * viewport.width_px / 1280,
                     viewport.y_px + (2 * y + 1) * viewport.height_px / 800);
}

// The same for a pixel of the 640x200 frame, which covers two picture rows:
// both must show it.
::testing::AssertionResult FramePixelShown(const RgbImage& window, PixelRect viewport, int x, int y,
                                           RgbPixel expected) {
    for (int row : {2 * y, 2 * y + 1}) {
        const RgbPixel shown = ShownAt(window, viewport, x, row);
        if (shown != expected)
            return ::testing::AssertionFailure() << "frame pixel " << x << "," << y << " shows " << std::hex << shown
                                                 << " instead of " << expected;
    }
    return ::testing::AssertionSuccess();
}

// Records what the window showed at each key read, then answers with the
// next scripted key.
class ScriptedWindow : public WindowFrontEnd {
public:
    struct Shown {
        PcDisplay display;
        RgbImage window;
    };

    ScriptedWindow(PixelSize size, std::vector<KeyEvent> keys) : WindowFrontEnd(WindowOptions{size}), keys_(keys) {}

    void Present(const PcDisplay& display) override {
        lastDisplay_ = display;
        WindowFrontEnd::Present(display);
    }
    KeyEvent NextKey() override {
        shown.push_back({lastDisplay_, WindowPixels()});
        if (next_ == keys_.size()) return KeyEvent::EndOfInput();
        return keys_[next_++];
    }

    std::vector<Shown> shown;

private:
    std::vector<KeyEvent> keys_;
    std::size_t next_ = 0;
    PcDisplay lastDisplay_;
};

class WindowFrontEndTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
};

// Every frame pixel shows in its palette colour at its place in the window.
void ExpectWindowShowsFrame(const ScriptedWindow::Shown& shown, PixelRect viewport) {
    ASSERT_EQ(shown.display.mode, DisplayMode::Graphics);
    for (int y = 0; y < kFrameHeight_px; ++y)
        for (int x = 0; x < kFrameWidth_px; ++x)
            ASSERT_TRUE(FramePixelShown(shown.window, viewport, x, y, PcColor(shown.display.Pixel(x, y))));
}

TEST_F(WindowFrontEndTest, TitleScreenFramesLandWhereTheScaleSays) {
    ScriptedWindow window(kWindowSize, {KeyEvent::Character(13)});
    PcPlatform platform(window);
    RegisterGraphicsResources(platform.graphics, platform.console);
    ShowTitleScreen(platform, GraphicsSelection{});

    ASSERT_EQ(window.shown.size(), 1u);
    const ScriptedWindow::Shown& title = window.shown[0];
    ASSERT_EQ(title.window.width_px, 1280);
    ASSERT_EQ(title.window.height_px, 960);
    const PixelRect viewport{0, 0, 1280, 960};
    ExpectWindowShowsFrame(title, viewport);

    // The frames themselves, outside the black panel and the "Hit [Enter]"
    // line, whose glyphs are the kernel's business.
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 640; ++x) {
            const auto inside = [&](int left, int top, int right, int bottom) {
                return x >= left && x <= right && y >= top && y <= bottom;
            };
            if (inside(56, 56, 583, 143) || inside(2, 190, 89, 197)) continue;
            RgbPixel expected = kBlack;
            if (x == 0 || x == 639 || y == 0 || y == 199) expected = kRed;
            else if (inside(40, 40, 599, 159)) expected = kCyan;
            else if (inside(24, 24, 615, 175)) expected = kLightBlue;
            else if (inside(8, 8, 631, 191)) expected = kBlue;
            ASSERT_TRUE(FramePixelShown(title.window, viewport, x, y, expected));
        }
    }
}

TEST_F(WindowFrontEndTest, ChartBarsLandWhereTheScaleSays) {
    // Heights round(percentActivity * 0.15): 68, 150, 2, 0, 1, 38, 90, 120, 14, 100.
    constexpr std::int16_t kActivity[10] = {455, 1000, 10, 0, 4, 250, 600, 800, 90, 667};
    DayTable table{};
    for (int day = 1; day <= 10; ++day) table.Day(day).percentActivity = kActivity[day - 1];

    ScriptedWindow window(kWindowSize, {KeyEvent::Character(13)});
    PcPlatform platform(window);
    RegisterGraphicsResources(platform.graphics, platform.console);
    ShowActivityChart(platform, GraphicsSelection{}, table, 1, 10);

    ASSERT_EQ(window.shown.size(), 1u);
    const ScriptedWindow::Shown& chart = window.shown[0];
    const PixelRect viewport{0, 0, 1280, 960};
    ExpectWindowShowsFrame(chart, viewport);

    constexpr int kHeights[10] = {68, 150, 2, 0, 1, 38, 90, 120, 14, 100};
    // "[Enter] Exits" is written over the foot of the first two bars.
    const auto underExitLine = [](int x, int y) { return x <= 107 && y >= 190; };
    for (int bar = 0; bar < 10; ++bar) {
        const int left = 50 * bar + 10, right = 50 * bar + 40;
        const int top = std::min(197 - kHeights[bar], 196);
        // The front outline: both sides and the bottom row in magenta.
        for (int y = top; y <= 196; ++y) {
            if (underExitLine(left, y)) continue;
            ASSERT_TRUE(FramePixelShown(chart.window, viewport, left, y, kMagenta)) << "bar " << bar;
            ASSERT_TRUE(FramePixelShown(chart.window, viewport, right, y, kMagenta)) << "bar " << bar;
        }
        for (int x = left; x <= right && !underExitLine(x, 196); ++x)
            ASSERT_TRUE(FramePixelShown(chart.window, viewport, x, 196, kMagenta)) << "bar " << bar;
        // Inside, the red interleave: red and black only, and both once the
        // bar has room for them.
        int redPixels = 0, blackPixels = 0;
        for (int y = top + 1; y <= 195; ++y) {
            for (int x = left + 1; x < right; ++x) {
                if (underExitLine(x, y)) continue;
                const RgbPixel shown = ShownAt(chart.window, viewport, x, 2 * y);
                ASSERT_TRUE(shown == kRed || shown == kBlack) << "bar " << bar << " at " << x << "," << y;
                (shown == kRed ? redPixels : blackPixels)++;
            }
        }
        if (kHeights[bar] >= 4) {
            EXPECT_GT(redPixels, 0) << "bar " << bar;
            EXPECT_GT(blackPixels, 0) << "bar " << bar;
        }
    }
    // Right of the last bar and its side, the chart area is empty.
    EXPECT_TRUE(FramePixelShown(chart.window, viewport, 560, 150, kBlack));
}

TEST_F(WindowFrontEndTest, TextGlyphLandsWhereTheScaleSays) {
    PcDisplay display;
    display.Cell(37, 11) = {'W', MakeAttribute(14, 1)};
    display.cursorColumn = 0;
    display.cursorRow = 24;
    ScriptedWindow window(kWindowSize, {});
    window.Present(display);
    const RgbImage shown = window.WindowPixels();
    ASSERT_EQ(shown.width_px, 1280);

    const PixelRect viewport{0, 0, 1280, 960};
    for (int y = 0; y < 16 * 24; ++y) {  // every row but the cursor's, whose underline blinks
        for (int x = 0; x < 640; ++x) {
            const TextCell& cell = display.Cell(x / 8, y / 16);
            const bool set = (VgaFontGlyph(cell.character)[std::size_t(y % 16)] >> (7 - x % 8)) & 1;
            const RgbPixel expected = cell.character == 'W' ? (set ? kYellow : kBlue) : kBlack;
            ASSERT_EQ(ShownAt(shown, viewport, x, y), expected) << "picture pixel " << x << "," << y;
        }
    }
}

TEST_F(WindowFrontEndTest, PictureIsLetterboxedAt4By3) {
    PcDisplay display;
    display.mode = DisplayMode::Graphics;
    display.frame.fill(15);
    ScriptedWindow window({1000, 600}, {});
    window.Present(display);
    const RgbImage shown = window.WindowPixels();
    ASSERT_EQ(shown.width_px, 1000);
    ASSERT_EQ(shown.height_px, 600);
    // 800x600 in the middle, black bars of 100 each side.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 1000; ++x)
            ASSERT_EQ(shown.At(x, y), x >= 100 && x < 900 ? kWhite : kBlack) << x << "," << y;
}

void PushKeyDown(SDL_Scancode scancode, SDL_Keycode keycode, std::uint16_t modifiers) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = keycode;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

void PushText(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
    SDL_PushEvent(&event);
}

TEST_F(WindowFrontEndTest, EventsBecomeKeysAndF11TogglesFullScreen) {
    WindowFrontEnd window(WindowOptions{kWindowSize});
    window.Present(PcDisplay{});

    PushKeyDown(SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE);
    PushText("g");
    EXPECT_EQ(window.NextKey(), KeyEvent::Character('g')) << "F11 is not a key for the program";
    EXPECT_TRUE(window.FullScreen());

    // A key SDL reports both ways (Alt-X brings the text "x") counts once.
    PushKeyDown(SDL_SCANCODE_X, SDLK_x, KMOD_LALT);
    PushText("x");
    PushKeyDown(SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE);
    PushKeyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    PushKeyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE);
    PushText("\xC3\xA9");
    EXPECT_EQ(window.NextKey(), KeyEvent::Extended(45));
    EXPECT_EQ(window.NextKey(), KeyEvent::Extended(71));
    EXPECT_EQ(window.NextKey(), KeyEvent::Character(13));
    EXPECT_FALSE(window.FullScreen()) << "Alt-Enter toggles back";
    EXPECT_EQ(window.NextKey(), KeyEvent::Character(0x82));
}

TEST_F(WindowFrontEndTest, ClosingTheWindowIsCtrlBreak) {
    WindowFrontEnd window(WindowOptions{kWindowSize});
    window.Present(PcDisplay{});
    PushText("a");
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(window.NextKey(), KeyEvent::Character('a'));
    EXPECT_EQ(window.NextKey(), KeyEvent::CtrlBreak());
    EXPECT_EQ(window.NextKey(), KeyEvent::CtrlBreak()) << "and stays closed";
}

// A folder dropped on the window ends the run, so that the program can
// start again in it; a file dropped is passed over.
TEST_F(WindowFrontEndTest, AFolderDroppedEndsTheRunAndIsKept) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string file = (folder / "duvo-window-drop-XXXXXX").string();
    std::string created = file;
    const int fd = mkstemp(created.data());
    ASSERT_GE(fd, 0);
    close(fd);
    WindowFrontEnd window(WindowOptions{kWindowSize});
    window.Present(PcDisplay{});
    PushText("a");
    for (const std::string& path : {created, folder.string()}) {
        SDL_Event drop{};
        drop.type = SDL_DROPFILE;
        drop.drop.file = SDL_strdup(path.c_str());
        SDL_PushEvent(&drop);
    }
    EXPECT_EQ(window.NextKey(), KeyEvent::Character('a'));
    try {
        window.NextKey();
        ADD_FAILURE() << "the run went on after the drop";
    } catch (const ProgramHalt& halt) {
        EXPECT_EQ(halt.exitCode, kBoardDroppedExitCode);
        EXPECT_EQ(halt.report, "");
    }
    EXPECT_EQ(window.DroppedFolder(), folder.string());
    std::filesystem::remove(created);
}

TEST_F(WindowFrontEndTest, ResizingRedrawsAtTheNewSize) {
    PcDisplay display;
    display.mode = DisplayMode::Graphics;
    display.frame.fill(4);
    WindowFrontEnd window(WindowOptions{kWindowSize});
    window.Present(display);

    SDL_Window* sdlWindow = SDL_GetWindowFromID(1);
    ASSERT_NE(sdlWindow, nullptr);
    SDL_SetWindowSize(sdlWindow, 800, 900);
    PushText("k");
    EXPECT_EQ(window.NextKey(), KeyEvent::Character('k'));

    const RgbImage shown = window.WindowPixels();
    ASSERT_EQ(shown.width_px, 800);
    ASSERT_EQ(shown.height_px, 900);
    // 800x600 from row 150.
    for (int y = 0; y < 900; ++y)
        ASSERT_EQ(shown.At(400, y), y >= 150 && y < 750 ? kRed : kBlack) << "row " << y;
}

TEST_F(WindowFrontEndTest, NothingOpensBeforeTheFirstPresent) {
    WindowFrontEnd window(WindowOptions{kWindowSize});
    EXPECT_EQ(window.WindowPixels().width_px, 0);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    window.Close();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

// Started from a desktop menu in a folder with no DuvoRead.Cfg: the report
// goes on the window's text screen as well as on standard output, and the
// window waits; here it is closed at once, and the exit code stays 2.
TEST_F(WindowFrontEndTest, AFileFailureShowsItsReportUntilTheWindowCloses) {
    class ClosedAtOnce : public WindowFrontEnd {
    public:
        ClosedAtOnce() : WindowFrontEnd(WindowOptions{kWindowSize}) {}
        void Present(const PcDisplay& display) override {
            WindowFrontEnd::Present(display);
            presented.push_back({display, WindowPixels()});
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        std::vector<ScriptedWindow::Shown> presented;
    };

    std::string folder = (std::filesystem::temp_directory_path() / "duvo-window-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    ClosedAtOnce window;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int exitCode = RunViewer(window, StandardScreens(), ReportDisplay::StandardOutputAndScreen);
    const std::string standardOutput = ::testing::internal::GetCapturedStdout();
    const std::string standardError = ::testing::internal::GetCapturedStderr();
    const std::string words = FailureLine(
        program_invocation_short_name,
        "the configuration " + folder + "/DuvoRead.Cfg cannot be opened: No such file or directory");
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);

    EXPECT_EQ(exitCode, 2);
    EXPECT_EQ(standardOutput, "Runtime error 002 at 0001:0041.\r\n");
    EXPECT_EQ(standardError, words + "\n");
    ASSERT_EQ(window.presented.size(), 1u);
    const ScriptedWindow::Shown& shown = window.presented[0];
    const std::string line = "Runtime error 002 at 0001:0041.";
    const PixelRect viewport{0, 0, 1280, 960};
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 640; ++x) {
            const std::size_t column = std::size_t(x / 8);
            const char character = column < line.size() ? line[column] : ' ';
            const bool set = (VgaFontGlyph(std::uint8_t(character))[std::size_t(y)] >> (7 - x % 8)) & 1;
            ASSERT_EQ(ShownAt(shown.window, viewport, x, y), set ? 0xAAAAAA : kBlack) << "picture pixel " << x << "," << y;
        }
    }
    // The words under the DOS line, on as many rows as they need, broken
    // between words.
    std::string shownWords;
    int row = 1;
    for (; row < kTextRows; ++row) {
        std::string text;
        for (int column = 0; column < kTextColumns; ++column) text += char(shown.display.Cell(column, row).character);
        text.erase(text.find_last_not_of(' ') + 1);
        if (text.empty()) break;
        shownWords += (shownWords.empty() ? "" : " ") + text;
    }
    EXPECT_EQ(shownWords, words);
    EXPECT_GT(row, 2) << "the words take more than one row";
    EXPECT_EQ(shown.display.cursorRow, row) << "the cursor below the words";
}

}  // namespace
}  // namespace duvo
