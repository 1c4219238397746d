// The terminal front end on the graphics screens: the probe, keys typed
// meanwhile, the picture over the mosaic, and the way back to text.

#include <poll.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "platform/terminal/terminal_front_end.h"
#include "tests/support/pty.h"
#include "tests/support/vterm_screen.h"

namespace duvo {
namespace {

using test::Pty;
using test::VtermScreen;

// The tests play the terminal's side of a pseudo-terminal: what they type into it reaches the
// front end as keys or answers, and what the front end paints is collected and matched against
// escape sequences. Collecting the output also empties it, so a check sees just what was sent
// since the previous one, and an empty string proves that nothing went out. Answers have to be
// typed before the call expected to use them. The last test runs the front end on plain pipes
// instead.
constexpr std::string_view kQueryStart = "\x1b_Gi=31,s=1,v=1,a=q";
constexpr std::string_view kKittyImage = "\x1b_Ga=T,f=100,";
constexpr std::string_view kKittyDelete = "\x1b_Ga=d,d=I,";

// Both flags are false and TERM names no multiplexer; the table of cases further down changes
// these to stop the probe.
const TerminalEnvironment kXterm{false, false, "xterm-256color", ""};

PcDisplay TextScreen() {
    PcDisplay display;
    const std::string_view title = "DUVO Reader!  Version 1.0";
    // Writes the 25 characters into row 0, columns 0 to 24, which is why the emulator check below
    // reads exactly 25 characters.
    for (std::size_t i = 0; i < title.size(); ++i)
        display.Cell(static_cast<int>(i), 0) = TextCell{static_cast<std::uint8_t>(title[i]), MakeAttribute(14, 0)};
    display.cursorRow = 24;
    return display;
}

PcDisplay GraphicsScreen() {
    PcDisplay display = TextScreen();
    display.mode = DisplayMode::Graphics;
    for (int x = 0; x < kFrameWidth_px; ++x) display.Pixel(x, 100) = 4;
    // This text is a record beside the pixels, which hold just a line in colour 4. If "Exits"
    // turns up in the output, the mosaic was painted.
    display.drawnTexts.push_back(DrawnText{8, 16, 0, 1, 14, "[Enter] Exits"});
    return display;
}

bool Contains(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}

// The terminal's answer to the DA1 that follows each paced frame.
constexpr std::string_view kDeviceAnswer = "\x1b[?62;c";

// Types the terminal's answers (or keys) and waits until they can be read,
// so a Present that takes what has come finds them.
void Answer(Pty& pty, std::string_view bytes) {
    pty.Type(bytes);
    // Polls the front end's end of the pty, returning as soon as input is readable and after one
    // second at the latest.
    pollfd fd = {pty.Terminal(), POLLIN, 0};
    poll(&fd, 1, 1000);
}

TEST(TerminalGraphics, KittyAnswerGivesThePictureAloneAndKeysTypedMeanwhileArriveInOrder) {
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    // The size has to be set before the first Present, whose output is checked for the missing
    // size question.
    pty.Resize(80, 25, 720, 450);  // 9x18 cells
    TerminalFrontEnd frontEnd(pty.Terminal(), pty.Terminal(), kXterm);
    frontEnd.Present(TextScreen());
    const std::string first = pty.Output();
    EXPECT_TRUE(first.starts_with(kQueryStart)) << "asked before the first screen goes out";
    EXPECT_FALSE(Contains(first, "\x1b[16t")) << "the pixel size is known, so not asked";

    // The terminal's answers, with keys typed before, between and after.
    Answer(pty, "a\x1b_Gi=31;OK\x1b\\b\x1b[?62;c\x1b[A");
    // This Present has to pick the two answers out of the typed bytes and keep a, b and Up for the
    // NextKey calls below.
    frontEnd.Present(GraphicsScreen());
    const std::string shown = pty.Output();
    EXPECT_TRUE(Contains(shown, kKittyImage));
    EXPECT_TRUE(Contains(shown, ",c=80,r=25,C=1,"));
    EXPECT_TRUE(Contains(shown, "\x1b[?25l"));
    // The picture covers every cell: no mosaic goes out under it.
    EXPECT_LT(shown.find(kKittyImage), 40u) << "only the cursor, a clear and the picture";
    EXPECT_FALSE(Contains(shown, "Exits"));
    EXPECT_TRUE(shown.ends_with("\x1b[c")) << "a paced frame asks for the round trip";
    EXPECT_EQ(frontEnd.NextKey(), KeyEvent::Character('a'));
    EXPECT_EQ(frontEnd.NextKey(), KeyEvent::Character('b'));
    // The three bytes of ESC [ A arrive as a single key event, and neither answer leaves a key
    // behind.
    EXPECT_EQ(frontEnd.NextKey(), KeyEvent::Extended(72)) << "Up";

    // The echo changes the frame: the picture is sent again, once the
    // terminal has answered for the last one.
    PcDisplay echoed = GraphicsScreen();
    // One pixel in the bottom row is enough to make this a different frame from the one on the
    // screen.
    echoed.Pixel(0, 199) = 14;
    frontEnd.Present(echoed);
    EXPECT_EQ(pty.Output(), "") << "the terminal has not answered yet";
    Answer(pty, kDeviceAnswer);
    // The held-back frame is presented a second time, because the answer by itself sends nothing
    // here.
    frontEnd.Present(echoed);
    EXPECT_TRUE(Contains(pty.Output(), kKittyImage));
    Answer(pty, kDeviceAnswer);
    frontEnd.Present(echoed);
    EXPECT_EQ(pty.Output(), "") << "nothing changed, nothing sent";

    // Back to text: the image is deleted and the text screen painted whole.
    frontEnd.Present(TextScreen());
    const std::string back = pty.Output();
    // The deletion has to come first, ahead of the text.
    EXPECT_TRUE(back.starts_with(std::string(kKittyDelete)));
    EXPECT_TRUE(Contains(back, "\x1b[?25h"));
    EXPECT_TRUE(Contains(back, "\x1b[2J"));
    VtermScreen screen;
    // The emulator is new and gets just the bytes of this Present, so the title appears only if it
    // was sent again in full. An update limited to changed cells would leave row 0 without it.
    screen.Feed(back);
    EXPECT_EQ(screen.RowText(0).substr(0, 25), "DUVO Reader!  Version 1.0");

    // A later graphics screen does not ask again.
    Answer(pty, kDeviceAnswer);
    frontEnd.Present(GraphicsScreen());
    const std::string again = pty.Output();
    // The method found by the first probe is kept across the text screen, so the picture follows
    // with no new question.
    EXPECT_FALSE(Contains(again, kQueryStart));
    EXPECT_TRUE(Contains(again, kKittyImage));
    Answer(pty, kDeviceAnswer);
    frontEnd.Close();
    EXPECT_TRUE(pty.Output().starts_with("\x1b[?25h")) << "the cursor comes back";
}

// The first graphics screen waits a little for the probe's answer: from a
// terminal that answers at once it is the picture alone, with no mosaic the
// picture would hide; from one that answers later, the mosaic until then.
TEST(TerminalGraphics, AGraphicsScreenWaitsBrieflyForTheProbesAnswer) {
    constexpr std::string_view kKittyAnswers = "\x1b_Gi=31;OK\x1b\\\x1b[?62;c";
    {
        SCOPED_TRACE("answered during the wait");
        Pty pty;
        ASSERT_TRUE(pty.Ok());
        TerminalFrontEnd frontEnd(pty.Terminal(), pty.Terminal(), kXterm);
        // The terminal reads the probe, then answers.
        std::thread terminal([&pty, kKittyAnswers] {
            pollfd probe = {pty.Master(), POLLIN, 0};
            poll(&probe, 1, 1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            pty.Type(kKittyAnswers);
        });
        frontEnd.Present(GraphicsScreen());
        terminal.join();
        const std::string shown = pty.Output();
        EXPECT_TRUE(shown.starts_with(kQueryStart));
        EXPECT_TRUE(Contains(shown, kKittyImage));
        EXPECT_FALSE(Contains(shown, "Exits")) << "no mosaic before the picture";
        Answer(pty, kDeviceAnswer);
        frontEnd.Close();
    }
    {
        SCOPED_TRACE("answered after the wait");
        Pty pty;
        ASSERT_TRUE(pty.Ok());
        TerminalFrontEnd frontEnd(pty.Terminal(), pty.Terminal(), kXterm);
        frontEnd.Present(GraphicsScreen());
        const std::string mosaic = pty.Output();
        EXPECT_FALSE(Contains(mosaic, kKittyImage));
        VtermScreen screen;
        screen.Feed(mosaic);
        EXPECT_EQ(screen.RowText(2).substr(1, 13), "[Enter] Exits");
        // The answer comes while the screen waits for a key.
        pty.Type(std::string(kKittyAnswers) + "k");
        EXPECT_EQ(frontEnd.NextKey(), KeyEvent::Character('k'));
        EXPECT_TRUE(Contains(pty.Output(), kKittyImage));
        Answer(pty, kDeviceAnswer);
        frontEnd.Close();
    }
    {
        SCOPED_TRACE("a text screen first");
        Pty pty;
        ASSERT_TRUE(pty.Ok());
        TerminalFrontEnd frontEnd(pty.Terminal(), pty.Terminal(), kXterm);
        const auto start = std::chrono::steady_clock::now();
        frontEnd.Present(TextScreen());
        EXPECT_LT(std::chrono::steady_clock::now() - start, TerminalFrontEnd::kProbeWait) << "it never waits";
        frontEnd.Close();
    }
}

TEST(TerminalGraphics, SixelAnswerDrawsAtTheReportedCellSize) {
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    TerminalFrontEnd frontEnd(pty.Terminal(), pty.Terminal(), kXterm);
    // Both answers wait in the pty before the question is asked. The first gives the cell height,
    // 16, then the width, 8; the 4 in the second list announces sixel.
    pty.Type("\x1b[6;16;8t\x1b[?63;1;2;4;6c");
    frontEnd.Present(GraphicsScreen());
    const std::string shown = pty.Output();
    EXPECT_TRUE(Contains(shown, "\x1b[16t")) << "no pixel size from the driver: asked";
    EXPECT_TRUE(Contains(shown, "\x1b[?80h\x1bP"));
    EXPECT_TRUE(Contains(shown, "\"1;1;640;400")) << "80x25 cells of 8x16 pixels";
    EXPECT_FALSE(Contains(shown, kKittyImage));

    // On 24 rows the picture is fitted into them.
    Answer(pty, kDeviceAnswer);
    // No pixel size is given and no second report is typed, so the height of 384 below, 24 x 16,
    // rests on the cell size reported earlier.
    pty.Resize(80, 24);
    // The front end runs in the test's own process, so the test signals itself to announce the new
    // size.
    kill(getpid(), SIGWINCH);
    pty.Type("k");
    // No Present follows the resize: the picture checked below is redrawn while NextKey handles
    // the signal and fetches the key.
    EXPECT_EQ(frontEnd.NextKey(), KeyEvent::Character('k'));
    EXPECT_TRUE(Contains(pty.Output(), "\"1;1;640;384")) << "80x24 cells of 8x16 pixels";
    frontEnd.Close();
}

TEST(TerminalGraphics, NoProbeInsideMultiplexersAndTheMosaicWhereNoPictureCanShow) {
    struct Case {
        const char* name;
        TerminalEnvironment environment;
        std::string answers;
        bool asks;
    };
    const Case cases[] = {
        {"tmux", {true, false, "tmux-256color", ""}, "", false},
        {"screen", {false, true, "screen", ""}, "", false},
        {"TERM=screen inside ssh", {false, false, "screen.xterm-256color", ""}, "", false},
        {"a terminal that answers no graphics", kXterm, "\x1b[?64;1;2;6;22c", true},
        {"a terminal that does not answer at all", kXterm, "", true},
        // Sixel, but a cell of 1000x2000 pixels: a picture that size is not
        // believed, so the mosaic shows, not a blank screen.
        {"sixel at an unbelievable cell size", kXterm, "\x1b[6;2000;1000t\x1b[?63;1;2;4;6c", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pty pty;
        ASSERT_TRUE(pty.Ok());
        TerminalFrontEnd frontEnd(pty.Terminal(), pty.Terminal(), c.environment);
        pty.Type(c.answers + "k");
        frontEnd.Present(GraphicsScreen());
        const std::string shown = pty.Output();
        EXPECT_EQ(Contains(shown, kQueryStart), c.asks);
        EXPECT_FALSE(Contains(shown, kKittyImage));
        EXPECT_FALSE(Contains(shown, "\x1bP"));
        EXPECT_TRUE(Contains(shown, "\x1b[?25l")) << "no cursor on a graphics screen, as on the PC";
        VtermScreen screen;
        screen.Feed(shown);
        EXPECT_EQ(screen.RowText(2).substr(1, 13), "[Enter] Exits");
        EXPECT_EQ(frontEnd.NextKey(), KeyEvent::Character('k'));
        frontEnd.Close();
    }
}

TEST(TerminalGraphics, StreamModeNeverProbes) {
    int input[2], output[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    ASSERT_EQ(write(input[1], "\n", 1), 1);
    // End of input follows the newline, since no write end of this pipe stays open.
    close(input[1]);
    {
        TerminalFrontEnd frontEnd(input[0], output[1], kXterm);
        frontEnd.Present(GraphicsScreen());
        // The newline from the pipe is delivered as character 13, the code for Enter.
        EXPECT_EQ(frontEnd.NextKey(), KeyEvent::Character(13));
        frontEnd.Close();
    }
    // ReadToEnd needs the last write end closed, or it would wait for more. Nothing reads this
    // pipe before then, so the whole painting has to fit in its buffer.
    close(output[1]);
    const std::string painted = test::ReadToEnd(output[0]);
    close(input[0]);
    close(output[0]);
    EXPECT_FALSE(Contains(painted, kQueryStart));
    EXPECT_FALSE(Contains(painted, "\x1b[c"));
    VtermScreen screen;
    screen.Feed(painted);
    // The text was drawn at pixel (8, 16), which is column 1, row 2 in cells of 8x8 pixels.
    EXPECT_EQ(screen.RowText(2).substr(1, 13), "[Enter] Exits");
}

}  // namespace
}  // namespace duvo
