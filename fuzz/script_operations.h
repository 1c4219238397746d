#pragma once

// The operation bytes of the console and graphics fuzzers' scripts, shared
// with the seed generator. A script byte selects operation byte % Count.
//
// Arguments, in order (see fuzz_script.h for Coordinate and Text):
//
//   ConsoleOperation
//     SetWindow       x1, y1, x2, y2 (Coordinate each)
//     MoveCursor      column, row (Coordinate each)
//     WriteText       Text
//     WriteCharacter  one byte
//     WriteInteger    Coordinate
//     EndLine, ClearWindow, SwitchMode (text <-> graphics): none
//     SetTextColor    Coordinate
//     ReadKey         kind byte (% 8: 0 extended, 1 Ctrl-Break, else a
//                     character), code byte
//     ReadLine        kind byte (as for ReadKey, counting up per key), Text
//                     of key codes; Enter follows unless kind % 4 == 0
//
//   GraphicsOperation
//     Rectangle       x1, y1, x2, y2
//     Bar3D           x1, y1, x2, y2, depth (Coordinate each), top byte (odd: drawn)
//     FloodFill       x, y, border (Coordinate each)
//     OutTextXY       x, y (Coordinate each), Text
//     SetFillStyle    pattern byte (% 4: 0 empty, 1 solid, 2 interleave,
//                     3 the byte itself as the pattern), colour (Coordinate)
//     SetTextStyle    font byte (% 7 - 1), direction byte (% 4 == 0: 0, else
//                     the byte), size (Coordinate)
//     SetColor        Coordinate
//     InitGraph       selector byte; % 4 == 0: driver Coordinate follows,
//                     % 4 == 1: mode Coordinate follows; else EGA, mode 0
//     CloseGraph      none

#include <cstdint>

namespace duvo::fuzz {

enum class ConsoleOperation : std::uint8_t {
    SetWindow,
    MoveCursor,
    WriteText,
    WriteCharacter,
    WriteInteger,
    EndLine,
    ClearWindow,
    SetTextColor,
    SwitchMode,
    ReadKey,
    ReadLine,
    Count,
};

enum class GraphicsOperation : std::uint8_t {
    Rectangle,
    Bar3D,
    FloodFill,
    OutTextXY,
    SetFillStyle,
    SetTextStyle,
    SetColor,
    InitGraph,
    CloseGraph,
    Count,
};

// After two bytes: the frame to start from (black, title, chart) and the
// mosaic's symbols (blocks and quadrants, or sextants too).
enum class MosaicOperation : std::uint8_t {
    FillBox,     // left / 3, top, width, height % 64, colour % 16: bytes
    SetPixels,   // x / 3, y: bytes; then a text of pixel values % 16
    AddText,     // x, y, font, size: coordinates; colour: byte; text
    WriteCell,   // column, row, character, attribute: bytes
    FirstShown,  // the frame so far is the one first shown
    Count,
};

}  // namespace duvo::fuzz
