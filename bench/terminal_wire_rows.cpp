#include "bench/terminal_wire_rows.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "bench/chafa_anchor.h"
#include "bench/curses_painter.h"
#include "bench/our_wire.h"
#include "bench/screen_check.h"
#include "bench/wire_floor.h"
#include "platform/terminal/display_cells.h"
#include "platform/terminal/pixels/frame_scaling.h"

namespace duvo::bench {
namespace {

using PaintFunction = std::function<std::string(const PcDisplay&)>;

struct Picture {
    TerminalGrid cells;
    int cursorColumn;
    int cursorRow;
};

// The picture as the terminal front end shows it.
Picture PictureOf(const PcDisplay& display) {
    // A cursor outside the grid is brought to its nearest edge: column kTextColumns becomes
    // kTextColumns - 1. The anchor, the floor and the screen check all use this position.
    return Picture{RenderTerminalCells(display), std::clamp(display.cursorColumn, 0, kTextColumns - 1),
                   std::clamp(display.cursorRow, 0, kTextRows - 1)};
}

struct Step {
    std::size_t bytes = 0;
    std::string difference;  // empty when the terminal showed the picture
    bool sentImage = false;  // a kitty (APC G) or sixel (DCS) image
    std::size_t besideImages = 0;  // the bytes outside the images
};

// The bytes without their kitty images (APC strings), which this libvterm
// would print as text; a terminal without the protocol ignores them, and the
// images are checked in the graphics rows.
std::string WithoutImages(std::string bytes) {
    // Erasing moves the rest of the bytes to the same position, so the next search starts there
    // again and finds images that follow directly.
    for (std::size_t at = bytes.find("\x1b_"); at != std::string::npos; at = bytes.find("\x1b_", at)) {
        const std::size_t end = bytes.find("\x1b\\", at);
        bytes.erase(at, end == std::string::npos ? std::string::npos : end + 2 - at);
    }
    return bytes;
}

// The bytes without their images of either kind (APC and DCS strings).
std::string WithoutAnyImages(std::string bytes) {
    for (std::string_view start : {"\x1b_", "\x1bP"}) {
        for (std::size_t at = bytes.find(start); at != std::string::npos; at = bytes.find(start, at)) {
            const std::size_t end = bytes.find("\x1b\\", at);
            bytes.erase(at, end == std::string::npos ? std::string::npos : end + 2 - at);
        }
    }
    return bytes;
}

std::vector<Step> Play(const std::vector<const PcDisplay*>& displays, const PaintFunction& paint) {
    test::VtermScreen screen(kTextColumns, kTextRows);
    std::vector<Step> steps;
    for (const PcDisplay* display : displays) {
        const std::string bytes = paint(*display);
        screen.Feed(WithoutImages(bytes));
        const Picture picture = PictureOf(*display);
        const bool sentImage = bytes.find("\x1b_G") != std::string::npos || bytes.find("\x1bP") != std::string::npos;
        // A graphics screen sent as an image has no cells under it to check:
        // the image covers them all, and is itself checked in the graphics
        // rows.
        const bool imageOnly = sentImage && display->mode == DisplayMode::Graphics;
        steps.push_back(Step{bytes.size(),
                             imageOnly ? std::string()
                                       : PictureDifference(screen, picture.cells, picture.cursorColumn, picture.cursorRow),
                             sentImage, WithoutAnyImages(bytes).size()});
    }
    return steps;
}

// The same index in each list is the same display, which lets RowOf compare the three.
struct Painted {
    std::vector<Step> ours, anchor, floor;
};

// The anchor's image for a graphics screen, at the size ours sends: the
// frame over 80x25 cells of 8x16 pixels.
std::string ChafaPicture(const PcDisplay& display, GraphicsMethod method) {
    // An empty result adds nothing to the anchor's bytes: text screens are cells alone, and the
    // mosaic draws graphics with cells too.
    if (method == GraphicsMethod::Mosaic || display.mode != DisplayMode::Graphics) return {};
    return ChafaImage(ScaleFrame(display, kFrameWidth_px, 2 * kFrameHeight_px),
                      method == GraphicsMethod::Kitty ? ChafaProtocol::Kitty : ChafaProtocol::Sixel);
}

Painted PlayAll(const std::vector<const PcDisplay*>& displays, GraphicsMethod method = GraphicsMethod::Mosaic,
                bool trueColour = false, std::chrono::milliseconds answerDelay = {}) {
    Painted painted;
    {
        OurWire wire(method, trueColour, answerDelay);
        painted.ours = Play(displays, [&](const PcDisplay& display) { return wire.Present(display); });
    }
    {
        CursesPainter curses(trueColour);
        painted.anchor = Play(displays, [&](const PcDisplay& display) {
            const Picture picture = PictureOf(display);
            return curses.Paint(picture.cells, picture.cursorColumn, picture.cursorRow) + ChafaPicture(display, method);
        });
    }
    FloorPainter floor(trueColour ? ColourMode::TrueColour : ColourMode::Ansi16);
    painted.floor = Play(displays, [&](const PcDisplay& display) {
        const Picture picture = PictureOf(display);
        return floor.Paint(picture.cells, picture.cursorColumn, picture.cursorRow);
    });
    return painted;
}

enum class Goal {
    AtMostAnchor,
    AtMostAnchorAndNearFloor,
    Nothing,
    // A terminal that shows pixels: the graphics screen as an image, or the
    // text screen after one. The floor counts cells only, so it is left out.
    ImageAtMostAnchor,
    TextAfterImageAtMostAnchor,
    // The graphics screen as the image alone, no mosaic cells beside it.
    PictureOnly,
};

// What may go beside a picture sent alone: the probe, the clear, the cursor
// hidden and saved, the round trip's DA1.
constexpr std::size_t kBesidePictureAllowance = 128;

// Near the floor: a text screen within 2 % of it, a mosaic within 3 %.
constexpr double kTextAllowance = 1.02;
constexpr double kMosaicAllowance = 1.03;

// A mismatch by any of the three painters is printed and marked in its column, but only one of
// ours makes the row fail.
std::string CountText(const Step& step, const char* who, const std::string& measure) {
    if (step.difference.empty()) return FormatBytes(static_cast<double>(step.bytes));
    std::fprintf(stderr, "bench: %s, %s: the terminal does not show the picture: %s\n", measure.c_str(), who,
                 step.difference.c_str());
    return FormatBytes(static_cast<double>(step.bytes)) + " (not exact)";
}

// For display only, as the verdicts compare the byte counts themselves. 30 bytes of 40 give 0.75,
// and none of none gives 1.0; the test on whole keeps a zero count from being divided by.
double Ratio(std::size_t part, std::size_t whole) {
    return whole == 0 ? (part == 0 ? 1.0 : 0.0) : static_cast<double>(part) / static_cast<double>(whole);
}

TableRow RowOf(const std::string& measure, const Painted& painted, std::size_t index, Goal goal,
               double allowance = kTextAllowance) {
    const Step& ours = painted.ours[index];
    const Step& anchor = painted.anchor[index];
    const Step& floor = painted.floor[index];
    TableRow row{measure, CountText(ours, "ours", measure), CountText(anchor, "ncurses", measure),
                 CountText(floor, "floor", measure), "", "", Verdict::NotMeasured};
    const double toFloor = Ratio(ours.bytes, floor.bytes);
    row.ratio = FormatRatio(Ratio(ours.bytes, anchor.bytes)) + " of anchor, " + FormatRatio(toFloor) + " of floor";
    bool holds = ours.difference.empty();
    switch (goal) {
        case Goal::AtMostAnchor:
            row.goal = "<= anchor";
            holds = holds && ours.bytes <= anchor.bytes;
            break;
        case Goal::AtMostAnchorAndNearFloor:
            row.goal = "<= anchor, <= " + FormatRatio(allowance) + " floor";
            holds = holds && ours.bytes <= anchor.bytes &&
                    static_cast<double>(ours.bytes) <= allowance * static_cast<double>(floor.bytes);
            break;
        case Goal::Nothing:
            row.goal = "0 B";
            row.ratio.clear();
            holds = holds && ours.bytes == 0;
            break;
        case Goal::PictureOnly:
        case Goal::ImageAtMostAnchor:
        case Goal::TextAfterImageAtMostAnchor:
            row.anchor += " (ncurses + chafa)";
            row.floor = "-";
            row.ratio = FormatRatio(Ratio(ours.bytes, anchor.bytes)) + " of anchor";
            row.goal = "<= anchor";
            holds = holds && ours.bytes <= anchor.bytes;
            if (goal != Goal::TextAfterImageAtMostAnchor && !ours.sentImage) {
                row.ours += " (no image)";
                holds = false;
            }
            if (goal != Goal::TextAfterImageAtMostAnchor)
                row.ours += ", " + FormatBytes(static_cast<double>(ours.besideImages)) + " beside the image";
            if (goal == Goal::PictureOnly) {
                row.goal += ", picture only (<= " + std::to_string(kBesidePictureAllowance) + " B beside it)";
                holds = holds && ours.besideImages <= kBesidePictureAllowance;
            }
            break;
    }
    row.verdict = VerdictOf(holds);
    return row;
}

// A round trip of a link across the world, longer than the front end waits.
constexpr std::chrono::milliseconds kSlowAnswer{200};

}  // namespace

std::vector<TableRow> TerminalWireRows(const SessionScreens& session) {
    const Painted firstPaint = PlayAll({&session.firstDay});
    const Painted run = PlayAll({&session.title, &session.firstDay, &session.secondDay, &session.chart,
                                 &session.secondDayAgain, &session.secondDayAgain});
    const Painted firstPaint24 = PlayAll({&session.firstDay}, GraphicsMethod::Mosaic, true);
    const Painted run24 = PlayAll({&session.title, &session.firstDay, &session.secondDay}, GraphicsMethod::Mosaic, true);
    std::vector<TableRow> rows{
        RowOf("Terminal: first paint, record screen", firstPaint, 0, Goal::AtMostAnchorAndNearFloor),
        RowOf("Terminal: first paint, title (mosaic)", run, 0, Goal::AtMostAnchorAndNearFloor, kMosaicAllowance),
        RowOf("Terminal: Enter, title -> day 1 (mosaic)", run, 1, Goal::AtMostAnchorAndNearFloor),
        RowOf("Terminal: day step 1 -> 2", run, 2, Goal::AtMostAnchorAndNearFloor),
        RowOf("Terminal: G -> chart (mosaic)", run, 3, Goal::AtMostAnchorAndNearFloor, kMosaicAllowance),
        RowOf("Terminal: Enter, chart -> day 2 (mosaic)", run, 4, Goal::AtMostAnchorAndNearFloor),
        RowOf("Terminal: nothing changed", run, 5, Goal::Nothing),
        RowOf("Terminal: first paint, record screen (24-bit)", firstPaint24, 0, Goal::AtMostAnchorAndNearFloor),
        RowOf("Terminal: day step 1 -> 2 (24-bit)", run24, 2, Goal::AtMostAnchorAndNearFloor),
    };
    const std::pair<GraphicsMethod, const char*> pixelMethods[] = {{GraphicsMethod::Kitty, "kitty"},
                                                                  {GraphicsMethod::Sixel, "sixel"}};
    for (const auto& [method, name] : pixelMethods) {
        const Painted pixels = PlayAll(
            {&session.title, &session.firstDay, &session.secondDay, &session.chart, &session.secondDayAgain}, method);
        const std::string suffix = std::string(" (") + name + ")";
        rows.push_back(RowOf("Terminal: first paint, title" + suffix + ", answer at once", pixels, 0, Goal::PictureOnly));
        rows.push_back(RowOf("Terminal: G -> chart" + suffix, pixels, 3, Goal::ImageAtMostAnchor));
        rows.push_back(RowOf("Terminal: Enter, chart -> day 2" + suffix, pixels, 4, Goal::TextAfterImageAtMostAnchor));
        // Over a link whose round trip is longer than the front end waits,
        // the mosaic goes first and the picture once the answer is in.
        const Painted slow = PlayAll({&session.title}, method, false, kSlowAnswer);
        rows.push_back(RowOf("Terminal: first paint, title" + suffix + ", answer after " +
                                 std::to_string(kSlowAnswer.count()) + " ms",
                             slow, 0, Goal::ImageAtMostAnchor));
    }
    return rows;
}

}  // namespace duvo::bench
