// The terminal front end over slow and distant links, against a terminal
// model on the far side of a pseudo-terminal: the graphics probe's answer
// counts whenever it comes, and frames are paced on the link's round trip so
// a held key leaves no backlog.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "platform/terminal/link_pacing.h"
#include "platform/terminal/terminal_front_end.h"
#include "tests/support/pty.h"
#include "tests/support/terminal_model.h"
#include "tests/support/vterm_screen.h"

namespace duvo {
namespace {

using test::Pty;
using test::TerminalModel;
using test::VtermScreen;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::string_view kQueryStart = "\x1b_Gi=31,s=1,v=1,a=q";
constexpr std::string_view kKittyImage = "\x1b_Ga=T,f=100,";

const TerminalEnvironment kKitty{false, false, "xterm-kitty", ""};

void WriteText(PcDisplay& display, int column, int row, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        display.Cell(column + static_cast<int>(i), row) =
            TextCell{static_cast<std::uint8_t>(text[i]), MakeAttribute(14, 1)};
}

PcDisplay GraphicsScreen() {
    PcDisplay display;
    display.mode = DisplayMode::Graphics;
    for (int x = 0; x < kFrameWidth_px; ++x) display.Pixel(x, 100) = 4;
    display.drawnTexts.push_back(DrawnText{8, 16, 0, 1, 14, "[Enter] Exits"});
    display.cursorRow = 24;
    return display;
}

// A record screen for day `day`: a dozen values that all change from one day
// to the next, about 150 bytes of difference.
PcDisplay DayScreen(int day) {
    PcDisplay display;
    WriteText(display, 0, 0, "DUVO Reader!  Version 1.0");
    for (int field = 0; field < 12; ++field)
        WriteText(display, 40, 3 + field, std::to_string(day * 1000 + field * 37 + 10000));
    display.cursorRow = 24;
    return display;
}

bool Contains(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}

TEST(TerminalLink, TheProbeIsSentFirstAndALateAnswerStillGivesThePicture) {
    struct Case {
        const char* name;
        int delay_ms;  // negative: never answers
    };
    // Each later than the first graphics screen waits for it.
    for (const Case& c : {Case{"150 ms", 150}, Case{"600 ms", 600}, Case{"2 s", 2000}, Case{"never", -1}}) {
        SCOPED_TRACE(c.name);
        Pty pty;
        ASSERT_TRUE(pty.Ok());
        pty.Resize(80, 25, 640, 400);
        TerminalModel model(pty.Master(), {.kitty = true, .probeDelay_ms = c.delay_ms});
        const auto start = Clock::now();
        // A key typed while the probe is out, and Enter after the answer.
        model.TypeAt(start + milliseconds(10), "k\x1b[A");
        model.TypeAt(start + milliseconds(std::max(c.delay_ms, 0) + 300), "\r");
        {
            TerminalFrontEnd frontEnd(pty.Terminal(), pty.Terminal(), kKitty);
            frontEnd.Present(GraphicsScreen());
            EXPECT_EQ(frontEnd.NextKey(), KeyEvent::Character('k'));
            EXPECT_EQ(frontEnd.NextKey(), KeyEvent::Extended(72));
            EXPECT_EQ(frontEnd.NextKey(), KeyEvent::Character(13));
            model.WaitQuiet(50, 1000);
            const std::string title = model.Received();
            EXPECT_TRUE(title.starts_with(kQueryStart)) << "asked before the first screen's bytes";
            EXPECT_TRUE(Contains(title, "Exits")) << "the mosaic went out meanwhile";
            // The screen still showing gets the picture when the answer comes.
            EXPECT_EQ(Contains(title, kKittyImage), c.delay_ms >= 0);

            // The next graphics screen: the picture alone, or the mosaic.
            PcDisplay text;
            frontEnd.Present(text);
            frontEnd.Present(GraphicsScreen());
            frontEnd.Close();
        }
        model.WaitQuiet(50, 3000);
        const std::string all = model.Received();
        const std::string next = all.substr(all.find("\x1b[2J", all.find(kKittyImage) + 1));
        EXPECT_EQ(Contains(next, kKittyImage), c.delay_ms >= 0);
        EXPECT_EQ(Contains(next, "Exits"), c.delay_ms < 0) << "no mosaic under a picture";
    }
}

// The pacing's patience on its own, with the times given: what the link has
// shown decides it, never the size of a frame.
TEST(LinkPacing, APatienceOfTwiceTheRoundTripThenTheQuestionAgain) {
    using Overdue = LinkPacing::Overdue;
    const auto t0 = Clock::now();
    auto at = [&](int ms) { return t0 + milliseconds(ms); };
    struct Case {
        const char* name;
        int roundTrip_ms;
    };
    for (const Case& c : {Case{"local", 2}, Case{"ssh far away", 300}}) {
        SCOPED_TRACE(c.name);
        LinkPacing pacing;
        pacing.QuerySent(0, at(0));  // the probe
        EXPECT_FALSE(pacing.On()) << "a terminal not known to answer is not paced";
        pacing.AnswersCame(1, at(c.roundTrip_ms));
        const int patience = 2 * c.roundTrip_ms + LinkPacing::kSlack_ms;
        EXPECT_EQ(pacing.Patience_ms(), patience);

        // A 17 KB sixel chart whose answer is lost: given up after the
        // patience, not after the chart's time at an assumed slow rate.
        pacing.QuerySent(17000, at(1000));
        EXPECT_TRUE(pacing.Holding());
        EXPECT_EQ(pacing.Left_ms(at(1000)), patience + 1);
        EXPECT_EQ(pacing.CheckOverdue(at(1000 + patience - 1)), Overdue::No);
        EXPECT_EQ(pacing.CheckOverdue(at(1000 + patience)), Overdue::AskAgain);
        EXPECT_FALSE(pacing.Holding());
        // Asked again; its answer comes after the chart, however slow the
        // link, and lets the next frame go.
        pacing.QuerySent(0, at(1000 + patience));
        EXPECT_TRUE(pacing.Holding());
        pacing.AnswersCame(1, at(1000 + patience + c.roundTrip_ms));
        EXPECT_FALSE(pacing.Holding());
        EXPECT_TRUE(pacing.On());
        EXPECT_EQ(pacing.Patience_ms(), patience) << "the chart's own transfer does not count as latency";

        // The lost answer was only late: it comes first, counts for the
        // oldest query owed, and the one left over is ignored.
        pacing.QuerySent(150, at(5000));
        pacing.AnswersCame(1, at(5000 + c.roundTrip_ms));
        EXPECT_FALSE(pacing.Holding());
        pacing.QuerySent(150, at(6000));
        EXPECT_TRUE(pacing.Holding()) << "a left-over answer frees no later frame";
    }
}

// A link that answers at once is asked after a small frame only now and
// then; a slow one after every frame, and any link after a large one.
TEST(LinkPacing, OnAQuickLinkSmallFramesGoUnasked) {
    const auto t0 = Clock::now();
    auto at = [&](int ms) { return t0 + milliseconds(ms); };
    struct Case {
        const char* name;
        int roundTrip_ms;
        int askedOfSixteen;
    };
    // Locally the probe's answer alone is not enough to go by: the first
    // frame asks, then every eighth.
    for (const Case& c : {Case{"local", 1, 2}, Case{"9600 baud", 50, 16}}) {
        SCOPED_TRACE(c.name);
        LinkPacing pacing;
        EXPECT_FALSE(pacing.WantsQuery(100)) << "a terminal not known to answer is not asked";
        pacing.QuerySent(0, at(0));
        pacing.AnswersCame(1, at(c.roundTrip_ms));
        int asked = 0, now = 1000;
        for (int frame = 0; frame < 16; ++frame, now += 1000) {
            if (!pacing.WantsQuery(120)) continue;
            ++asked;
            pacing.QuerySent(120, at(now));
            pacing.AnswersCame(1, at(now + c.roundTrip_ms));
        }
        EXPECT_EQ(asked, c.askedOfSixteen);
        EXPECT_TRUE(pacing.WantsQuery(1000)) << "a large frame is always asked";
    }
}

TEST(LinkPacing, ATerminalThatStopsAnsweringIsNoLongerPaced) {
    using Overdue = LinkPacing::Overdue;
    const auto t0 = Clock::now();
    auto at = [&](int ms) { return t0 + milliseconds(ms); };
    LinkPacing pacing;
    pacing.QuerySent(0, at(0));
    pacing.AnswersCame(1, at(1));
    const int patience = pacing.Patience_ms();
    int now = 100;
    pacing.QuerySent(1000, at(now));
    for (int ask = 1; ask < LinkPacing::kAsksBeforeStopping; ++ask) {
        now += patience;
        EXPECT_EQ(pacing.CheckOverdue(at(now)), Overdue::AskAgain);
        pacing.QuerySent(0, at(now));
    }
    now += patience;
    EXPECT_EQ(pacing.CheckOverdue(at(now)), Overdue::StopPacing);
    EXPECT_FALSE(pacing.On());
    EXPECT_FALSE(pacing.Holding());
    // A key's screen was held back this long in all, once.
    EXPECT_EQ(now - 100, LinkPacing::kAsksBeforeStopping * patience);
}

// The program's side of a held key: every key read and dispatched, the
// screen presented after each.
int HoldKey(TerminalFrontEnd& frontEnd, int presses) {
    int day = 0;
    frontEnd.Present(DayScreen(day));
    while (day < presses) {
        const KeyEvent key = frontEnd.NextKey();
        if (key == KeyEvent::EndOfInput()) break;
        frontEnd.Present(DayScreen(++day));
    }
    return day;
}

TEST(TerminalLink, AHeldKeyOnA9600BaudLinkLeavesNoBacklog) {
    constexpr int kPresses = 30;
    constexpr int kBytesPerSecond = 960;
    struct Result {
        std::size_t afterRelease;
        int days;
        std::string shown;
    };
    auto run = [&](bool answers) {
        Pty pty;
        TerminalModel model(pty.Master(),
                            {.kitty = false, .probeDelay_ms = answers ? 0 : -1, .bytesPerSecond = kBytesPerSecond});
        TerminalFrontEnd frontEnd(pty.Terminal(), pty.Terminal(), kKitty);
        // The first screen goes out before the key is held.
        frontEnd.Present(DayScreen(0));
        model.WaitQuiet(300, 10000);
        const auto start = Clock::now();
        for (int i = 0; i < kPresses; ++i) model.TypeAt(start + milliseconds(33 * i), "\r");
        const auto release = start + milliseconds(33 * (kPresses - 1));
        const int days = HoldKey(frontEnd, kPresses);
        model.Type("q");
        EXPECT_EQ(frontEnd.NextKey(), KeyEvent::Character('q'));
        frontEnd.Close();
        model.WaitQuiet(500, 60000);
        return Result{model.ReceivedSince(release), days, model.Received()};
    };

    const Result paced = run(true);
    EXPECT_EQ(paced.days, kPresses) << "every key dispatched";
    VtermScreen screen;
    screen.Feed(paced.shown);
    EXPECT_EQ(screen.RowText(3).substr(40, 5), std::to_string(kPresses * 1000 + 10000));
    // What is in flight at the release, and the last difference.
    const std::size_t oneDiff = 160;
    EXPECT_LE(paced.afterRelease, 2 * oneDiff);
    RecordProperty("paced_bytes_after_release", static_cast<int>(paced.afterRelease));

    // A terminal that never answers: no pacing, every frame the program
    // can write goes out. With output processing off the tty takes less
    // ahead, so the program blocks sooner and skips more frames, yet at
    // least a step more is still on the wire after the release.
    const Result unpaced = run(false);
    EXPECT_EQ(unpaced.days, kPresses);
    EXPECT_GT(unpaced.afterRelease, paced.afterRelease + oneDiff);
}

}  // namespace
}  // namespace duvo
