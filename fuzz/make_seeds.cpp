// duvoread_fuzz_seeds OUTDIR: writes the seed corpus of every fuzzer into
// OUTDIR/<fuzzer>/, one file per seed. The seeds are the inputs the program
// is known to meet: the configuration and table examples it must handle,
// the keys common terminals send, and call sequences like those of the
// program's own screens, written here so that each says what it is for.
// The corpora in fuzz/corpus/ hold what the fuzzing found beyond them.

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/day_record.h"
#include "fuzz/fuzz_script.h"
#include "fuzz/script_operations.h"
#include "tests/support/temp_board.h"

namespace duvo::fuzz {
namespace {

namespace fs = std::filesystem;

// Seeds are numbered by their place in the list, from seed-001, so one inserted in the middle
// renames all those after it. The folder and its missing parents are created and files of the same
// name are replaced, but a file left from a longer list stays.
void WriteSeeds(const fs::path& folder, const std::vector<std::string>& seeds) {
    fs::create_directories(folder);
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "seed-%03zu", i + 1);
        // Binary mode keeps CR, LF and 0x1A bytes as they are on every platform. The stream is a
        // temporary, so the file is closed at the end of this statement; an empty seed gives an
        // empty file.
        std::ofstream(folder / name, std::ios::binary) << seeds[i];
    }
}

// The ending follows the last line too, so an empty item becomes an empty line. A seed that needs
// an unfinished or oddly broken line has to be written as a plain string.
std::string Lines(std::initializer_list<std::string> lines, const std::string& end = "\r\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

std::vector<std::string> ConfigSeeds() {
    // Most of these vary the fourth line, the number. 2147483647 is the largest 32-bit signed
    // value and the next seed is one past it; 65561 is 65536 + 25, so cutting it to 16 bits would
    // leave a harmless-looking 25. Forty zeros before 25 make a long text of a small value. The
    // others move the trouble elsewhere: missing lines, bare LF or CR endings, a 0x1A inside a
    // name, very long lines and control bytes.
    std::vector<std::string> seeds = {
        Lines({"Night Owl", "J. Doe", "C:\\BBS", "30"}),
        Lines({"Board", "Sysop", "data", " 7 days"}),
        Lines({"Board", "Sysop", "data", "-3"}),
        Lines({"Board", "Sysop", "data", "$1A"}),
        Lines({"Board", "Sysop", "data", "-$80000000"}),
        Lines({"Board", "Sysop", "data", "$ffffffff"}),
        Lines({"Board", "Sysop", "data", "2147483647"}),
        Lines({"Board", "Sysop", "data", "2147483648"}),
        Lines({"Board", "Sysop", "data", "65561"}),
        Lines({"Board", "Sysop", "data", "12a"}),
        Lines({"Board", "Sysop", "data", "1.5"}),
        Lines({"Board", "Sysop", "data", "+"}),
        Lines({"Board", "Sysop", "data", "", "12"}),
        Lines({"Board", "Sysop", "data", std::string(40, '0') + "25"}),
        Lines({"Board", "Sysop", "data"}),
        Lines({"Board"}),
        Lines({"Board", "Sysop", "data", "5"}, "\n"),
        Lines({"Board", "Sysop", "data", "5"}, "\r"),
        "Board\r\nSy\x1asop\r\ndata\r\n5\r\n",
        Lines({std::string(300, 'N'), "Sysop", "data", "5"}),
        Lines({std::string(10240, 'L'), "Sysop", "data", "5"}),
        Lines({"Bo\tard\x01\x7f\xff", "\x1b]0;title\x07", "data", "\t\x0b 5"}),
        "",
    };
    return seeds;
}

// Values at every limit: the widest numbers, dates whose length byte lies,
// bars far off both ends of the chart.
DayTable ExtremeTable() {
    DayTable table{};
    // Picked by day modulo the length of the list, 11: day 1 gets -1, day 10 gets INT16_MAX and
    // day 11 wraps round to INT16_MIN.
    const std::int16_t activities[] = {INT16_MIN, -1, 0, 4, 9, 10, 455, 1316, 1317, 1318, INT16_MAX};
    for (int day = 1; day <= kDayTableDays; ++day) {
        DayRecord& record = table.Day(day);
        // The fill has to come first, since the assignments below overwrite parts of it. Fields
        // not set there keep 0xFF bytes on odd days and 0x80 bytes on even ones.
        std::memset(&record, day % 2 ? 0xFF : 0x80, sizeof record);
        // Days 1, 2 and 3 get the lengths 0, 9 and 255, and the cycle repeats. The date's
        // characters are still fill bytes, so no length here describes a real date.
        record.dateLength = static_cast<std::uint8_t>(day % 3 == 0 ? 255 : day % 3 == 1 ? 0 : 9);
        record.percentActivity = activities[static_cast<std::size_t>(day) % std::size(activities)];
        record.kbUploaded = day % 2 ? INT32_MIN : INT32_MAX;
    }
    return table;
}

// Copies the table's memory as it stands, so the seed has the byte order and layout of the machine
// that runs this tool.
std::string Bytes(const DayTable& table) { return std::string(reinterpret_cast<const char*>(&table), sizeof table); }

std::vector<std::string> DayTableSeeds() {
    const std::string numbered = Bytes(test::NumberedDayTable());
    // 600 bytes: the values 0 to 255 twice, then 0 to 87. Appended to a whole table below, they
    // make an input that goes on after the last record.
    std::string everyByte;
    for (int i = 0; i < 600; ++i) everyByte += static_cast<char>(i % 256);
    return {
        numbered,
        numbered.substr(0, kDayTable_bytes - 1),
        "",
        Bytes(ExtremeTable()),
        numbered + everyByte,
        std::string(5000, '\x1b'),
    };
}

std::vector<std::string> KeyDecoderSeeds() {
    // Built from a count and a character because a literal "\0" would convert to an empty string
    // and lose the mode byte. Both values leave the higher bits clear, so in the key decoder
    // fuzzer every seed starts with split 0 and answer kind 0, the OSC; other choices come from
    // mutation.
    const std::string terminal(1, '\0'), stream(1, '\1');
    // 0xFE is the script's pause byte. It is joined on as a string of its own, which also keeps a
    // following letter such as the 'a' in the last seed from being read as part of a hex escape.
    const std::string pause(1, '\xfe');
    return {
        terminal + "gxG\r\x08\x7f\x03",
        terminal + "\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[F\x1b[1;5C\x1b[1;3D",
        terminal + "\x1bOP\x1bOQ\x1bO2R\x1b[15~\x1b[24;2~\x1b[[A\x1b[11^\x1b[3$",
        terminal + "\x1b" + pause + "\x1bx\x1b\x1b" + pause + "\x1b[" + pause + "\x1bO" + pause,
        terminal + "\x1b]0;title\x07\x1bP$qm\x1b\\\x1b[?62;c\x1b[<0;10;5M",
        terminal + "\xc3\xa9\xe2\x96\x88\xf0\x9f\x98\x80\xc3\x28\xed\xa0\x80",
        stream + "line\r\nnext\nlast\r",
        terminal + "\x1b[" + std::string(40, '1') + "~" + "\x1b]" + std::string(100, 'x') + pause + "a",
    };
}

// The first byte picks the terminal (see terminal_input_fuzzer.cpp): bits
// 0-1 the kind (3: inside tmux), bit 2 a text screen first, bit 3 a resize,
// bits 4-5 and 6-7 the size before and after it.
std::vector<std::string> TerminalInputSeeds() {
    // Replies in the form terminals use: a kitty graphics OK, a cell 16 pixels high and 8 wide,
    // and device attributes in which 4 stands for sixel. The seeds put keys before, between and
    // after such replies. Example of a first byte: 0x28 sets bits 3 and 5, which is kind 0 with a
    // resize from size choice 2 to choice 0.
    const std::string kittyOk = "\x1b_Gi=31;OK\x1b\\", cellSize = "\x1b[6;16;8t", sixelDa1 = "\x1b[?62;4;22c";
    return {
        std::string(1, '\0') + "\x1b[?62;4c" + "q\x1b[A",
        std::string(1, '\x01') + "x" + kittyOk + cellSize + "\x1b[?1;2c" + "\x1bOP\x1b",
        std::string(1, '\x0c') + "typed early\x1b[5~" + sixelDa1 + "\x1b[6;20;10t later\r",
        std::string(1, '\x03') + "\x1b[?6c" + "\x1b]11;rgb:0000/0000/0000\x07" + "a\x03",
        std::string(1, '\x28') + "\x1b_Gi=31;ENOENT:no\x1b\\" + "\xc3\xa9" + sixelDa1,
        std::string(1, '\x00') + "\x1b_G" + std::string(1100, 'x') + "\x1b\\\x1b[?c",
        std::string(1, '\x00') + "no answer at all \x1b",
    };
}

// Writes the operation's number as one byte and returns the script, so the arguments can be
// chained on in the order the operation takes them. The numbers come from the enumeration, so
// reordering it changes the meaning of seeds already written.
ScriptWriter& Op(ScriptWriter& script, ConsoleOperation operation) {
    return script.Byte(static_cast<std::uint8_t>(operation));
}

std::vector<std::string> ConsoleSeeds() {
    using enum ConsoleOperation;
    std::vector<std::string> seeds;
    {
        // A record screen's pattern: clear, a rule, rows of label and value.
        ScriptWriter s;
        Op(s, SetTextColor).Coordinate(7);
        Op(s, ClearWindow);
        for (int column = 1; column <= 78; ++column) {
            Op(s, MoveCursor).Coordinate(column).Coordinate(3);
            Op(s, WriteText).Text("-");
            Op(s, EndLine);
        }
        Op(s, MoveCursor).Coordinate(30).Coordinate(17);
        // From column 30 only 51 characters fit before column 80, so a text of 255 runs far past
        // the right edge.
        Op(s, WriteText).Text(std::string(255, 'P'));
        Op(s, EndLine);
        Op(s, WriteInteger).Coordinate(INT_MIN);
        Op(s, ReadKey).Byte(0).Byte(71);
        Op(s, ReadKey).Byte(2).Byte('x');
        seeds.push_back(s.Bytes());
    }
    {
        // The title screen's frames, painted by clears in graphics mode,
        // then the line editor in the inner window.
        ScriptWriter s;
        Op(s, SwitchMode);
        // Each window lies two cells inside the one before on all four sides, and the fifth number
        // is its colour. They must go from the outside in, because clearing an outer window later
        // would paint over the inner ones.
        const int frames[][5] = {{2, 2, 79, 24, 1}, {4, 4, 77, 22, 9}, {6, 6, 75, 20, 3}, {8, 8, 73, 18, 0}};
        for (const auto& frame : frames) {
            Op(s, SetWindow).Coordinate(frame[0]).Coordinate(frame[1]).Coordinate(frame[2]).Coordinate(frame[3]);
            Op(s, SetTextColor).Coordinate(frame[4]);
            Op(s, ClearWindow);
        }
        // The last frame's window, 66 columns by 11 rows, is still set here. The typed text has
        // two backspaces and an Esc in its middle.
        Op(s, ReadLine).Byte(2).Text("typed\x08\x08\x1b again");
        Op(s, SwitchMode);
        Op(s, SetWindow).Coordinate(1).Coordinate(1).Coordinate(80).Coordinate(25);
        seeds.push_back(s.Bytes());
    }
    {
        // Scrolling a small window, bad windows and cursor moves at the limits.
        ScriptWriter s;
        Op(s, SetWindow).Coordinate(70).Coordinate(20).Coordinate(80).Coordinate(25);
        // The window is 11 columns by 6 rows, 66 cells, while ten texts of 23 characters make 230.
        for (int i = 0; i < 10; ++i) Op(s, WriteText).Text("wrapping and scrolling ");
        // Column 81 is one past the screen's 80. The window after it spans INT_MIN to INT_MAX, a
        // width that does not fit an int.
        Op(s, SetWindow).Coordinate(1).Coordinate(1).Coordinate(81).Coordinate(25);
        Op(s, SetWindow).Coordinate(INT_MIN).Coordinate(1).Coordinate(INT_MAX).Coordinate(25);
        Op(s, MoveCursor).Coordinate(INT_MAX).Coordinate(INT_MAX);
        // 11 and 6 are the small window's own width and height, so this names its last cell
        // counted from its corner; the next move is one column further.
        Op(s, MoveCursor).Coordinate(11).Coordinate(6);
        Op(s, MoveCursor).Coordinate(12).Coordinate(6);
        Op(s, SwitchMode);
        Op(s, WriteText).Text(std::string(200, '\xdb'));
        Op(s, ReadLine).Byte(0).Text(std::string(200, 'a'));
        seeds.push_back(s.Bytes());
    }
    return seeds;
}

// The overload is chosen by the enumeration's type, so each seed function can use the same short
// name with its own operations.
ScriptWriter& Op(ScriptWriter& script, GraphicsOperation operation) {
    return script.Byte(static_cast<std::uint8_t>(operation));
}

std::vector<std::string> GraphicsSeeds() {
    using enum GraphicsOperation;
    std::vector<std::string> seeds;
    {
        // The activity chart's calls.
        ScriptWriter s;
        Op(s, SetColor).Coordinate(4);
        Op(s, SetFillStyle).Byte(1).Coordinate(57);
        Op(s, Rectangle).Coordinate(0).Coordinate(20).Coordinate(639).Coordinate(199);
        Op(s, Rectangle).Coordinate(1).Coordinate(21).Coordinate(638).Coordinate(198);
        // The point lies in the strip above the outer frame, whose top is at y 20. The frame must
        // be drawn first, in the colour 4 given here as the border, as it is what holds the fill
        // in; the heading comes after, so it is not filled over.
        Op(s, FloodFill).Coordinate(100).Coordinate(1).Coordinate(4);
        Op(s, SetColor).Coordinate(62);
        Op(s, OutTextXY).Coordinate(4).Coordinate(2).Text("DUVO Reader!  Version 2.0");
        for (int bar = 0; bar < 10; ++bar) {
            const int x = bar * 50;
            Op(s, SetColor).Coordinate(6);
            Op(s, SetTextStyle).Byte(3).Byte(0).Coordinate(3);
            Op(s, OutTextXY).Coordinate(x + 15).Coordinate(25).Text("01/02/93");
            Op(s, SetColor).Coordinate(5);
            Op(s, SetTextStyle).Byte(1).Byte(0).Coordinate(1);
            Op(s, OutTextXY).Coordinate(x + 15).Coordinate(35).Text("45.5");
            Op(s, SetFillStyle).Byte(2).Coordinate(4);
            // The top rises 20 pixels a bar. Bar 0 has its top at 197, below its bottom at 196,
            // and bar 9 reaches 17, above the frame's top at 20, so both ends of the row are edge
            // cases.
            Op(s, Bar3D).Coordinate(x + 10).Coordinate(197 - bar * 20).Coordinate(x + 40).Coordinate(196)
                .Coordinate(8).Byte(1);
        }
        seeds.push_back(s.Bytes());
    }
    {
        // The title screen's Triplex text, every byte in each font.
        ScriptWriter s;
        std::string everyByte;
        // Bytes 1 to 255; zero is left out.
        for (int i = 0; i < 255; ++i) everyByte += static_cast<char>(i + 1);
        for (int font = 0; font <= 5; ++font) {
            Op(s, SetTextStyle).Byte(static_cast<std::uint8_t>(font + 1)).Byte(0).Coordinate(font == 1 ? 1 : 3);
            Op(s, OutTextXY).Coordinate(140).Coordinate(60).Text(everyByte);
        }
        seeds.push_back(s.Bytes());
    }
    {
        // Extreme corners and depths, fills of patterned regions, and
        // drawing after CloseGraph.
        ScriptWriter s;
        // Right minus left is 2^32 - 1 here, and adding the depth to the right edge overflows as
        // well, so sums done in int would go wrong.
        Op(s, Bar3D).Coordinate(INT_MIN).Coordinate(INT_MIN).Coordinate(INT_MAX).Coordinate(INT_MAX)
            .Coordinate(INT_MAX).Byte(1);
        Op(s, Bar3D).Coordinate(600).Coordinate(10).Coordinate(INT_MAX).Coordinate(190).Coordinate(INT_MIN).Byte(1);
        // Left and right are swapped as well as extreme.
        Op(s, Rectangle).Coordinate(INT_MAX).Coordinate(0).Coordinate(INT_MIN).Coordinate(199);
        Op(s, SetFillStyle).Byte(2).Coordinate(12);
        Op(s, Rectangle).Coordinate(100).Coordinate(50).Coordinate(300).Coordinate(150);
        // The middle of the rectangle just drawn, while the second fill starts outside it at (5,
        // 5). This script sets no drawing colour, so the outlines have the one graphics starts
        // with.
        Op(s, FloodFill).Coordinate(200).Coordinate(100).Coordinate(15);
        Op(s, SetFillStyle).Byte(0).Coordinate(3);
        Op(s, FloodFill).Coordinate(5).Coordinate(5).Coordinate(15);
        Op(s, OutTextXY).Coordinate(INT_MAX).Coordinate(INT_MIN).Text("off the screen");
        Op(s, SetTextStyle).Byte(1).Byte(0).Coordinate(INT_MAX);
        Op(s, OutTextXY).Coordinate(630).Coordinate(190).Text("cut");
        // Must stay ahead of the last rectangle, which is there to be drawn with graphics already
        // closed.
        Op(s, CloseGraph);
        Op(s, Rectangle).Coordinate(0).Coordinate(0).Coordinate(10).Coordinate(10);
        seeds.push_back(s.Bytes());
    }
    return seeds;
}

ScriptWriter& Op(ScriptWriter& script, MosaicOperation operation) {
    return script.Byte(static_cast<std::uint8_t>(operation));
}

std::vector<std::string> MosaicSeeds() {
    using enum MosaicOperation;
    std::vector<std::string> seeds;
    {
        // The title, with texts at the extremes and in every font.
        ScriptWriter s;
        // Two setup bytes come before the first operation in each mosaic script. The first is 1
        // for the title, 2 for the chart and 0 for the black frame.
        s.Byte(1).Byte(0);
        // The fonts 0 to 5, then one below the range and one far above it.
        for (const int font : {0, 1, 2, 3, 4, 5, -1, INT_MAX})
            Op(s, AddText).Coordinate(140).Coordinate(60).Coordinate(font).Coordinate(1).Byte(3).Text("Duvo Reader!");
        Op(s, AddText).Coordinate(INT_MIN).Coordinate(INT_MIN).Coordinate(1).Coordinate(INT_MAX).Byte(255).Text("x");
        Op(s, AddText).Coordinate(INT_MAX).Coordinate(INT_MAX).Coordinate(3).Coordinate(INT_MIN).Byte(9).Text("y");
        // On a screen of 640 by 200 this leaves 10 columns and 5 rows of pixels for the text.
        Op(s, AddText).Coordinate(630).Coordinate(195).Coordinate(0).Coordinate(10).Byte(14).Text("cut at the edge");
        seeds.push_back(s.Bytes());
    }
    {
        // The chart shown first, then typed over by the console, with sextants.
        ScriptWriter s;
        s.Byte(2).Byte(1);
        Op(s, FirstShown);
        // Cells count from 0, unlike the console's coordinates: row 24 is the last of 25. Column 4
        // stays unwritten between these cells and the next one.
        for (int column = 0; column < 4; ++column)
            Op(s, WriteCell).Byte(static_cast<std::uint8_t>(column)).Byte(24).Byte('a').Byte(0x0E);
        // The character is 0x1B, which a terminal would take as the start of a sequence if it were
        // sent as it is.
        Op(s, WriteCell).Byte(5).Byte(24).Byte(0x1B).Byte(0x1F);
        Op(s, FillBox).Byte(10).Byte(100).Byte(200).Byte(30).Byte(0x25);
        seeds.push_back(s.Bytes());
    }
    {
        // A black frame with fills, a pattern of pixels and a text on a line.
        ScriptWriter s;
        s.Byte(0).Byte(0);
        Op(s, FillBox).Byte(0).Byte(0).Byte(255).Byte(63).Byte(1);
        Op(s, FillBox).Byte(40).Byte(3).Byte(9).Byte(5).Byte(4);
        std::string pattern;
        // One pixel of colour 5, then two of 0. A period of three does not divide a cell two, four
        // or eight pixels wide, so neighbouring cells get different patterns.
        for (int i = 0; i < 200; ++i) pattern += static_cast<char>(i % 3 == 0 ? 5 : 0);
        Op(s, SetPixels).Byte(20).Byte(50).Text(pattern);
        Op(s, AddText).Coordinate(60).Coordinate(4).Coordinate(0).Coordinate(1).Byte(14).Text("on the edge");
        seeds.push_back(s.Bytes());
    }
    return seeds;
}

}  // namespace
}  // namespace duvo::fuzz

int main(int argc, char** argv) {
    using namespace duvo::fuzz;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    // Folder and seed function are paired by hand. A wrong pair would still run, as a fuzzer takes
    // any bytes, but its seeds would be in another fuzzer's format.
    WriteSeeds(out / "config_reader_fuzzer", ConfigSeeds());
    WriteSeeds(out / "day_table_fuzzer", DayTableSeeds());
    WriteSeeds(out / "key_decoder_fuzzer", KeyDecoderSeeds());
    WriteSeeds(out / "console_fuzzer", ConsoleSeeds());
    WriteSeeds(out / "graphics_fuzzer", GraphicsSeeds());
    WriteSeeds(out / "mosaic_fuzzer", MosaicSeeds());
    WriteSeeds(out / "terminal_input_fuzzer", TerminalInputSeeds());
    return 0;
}
