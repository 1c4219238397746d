/*
 * Draws the record screen into an in-memory PC display and checks the result cell by cell, once as
 * text and once as colours. DrawRecordScreen writes through the TextConsole of a Drawn, and
 * TextRows and ColourRows then read the same display back as one string per row. Trailing blanks
 * or untouched cells are cut off before comparing, so the expected rows stay short. The first test
 * pins the whole layout, and the others cover an empty record, a path too long for its row and
 * control bytes in a name.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "platform/headless/headless_front_end.h"
#include "platform/host/snapshot.h"
#include "screens/record_screen.h"

namespace duvo {
namespace {

// One letter per PC colour on black, '.' for the untouched light grey.
const std::map<char, std::uint8_t> kColourLetters = {{'.', 0x07}, {'b', 0x01}, {'r', 0x04}, {'m', 0x05}, {'n', 0x06},
                                                     {'G', 0x0A}, {'R', 0x0C}, {'Y', 0x0E}};

// Works on its own copy of the string. One made up of nothing but `c` comes back empty, which is
// why a blank row is expected as "".
std::string Rstrip(std::string s, char c = ' ') {
    while (!s.empty() && s.back() == c) s.pop_back();
    return s;
}

// Turns the letter table round and looks up each cell's whole attribute byte. A colour outside the
// table, or a known one on another background, becomes '?' and so fails the comparison instead of
// slipping through.
std::vector<std::string> ColourRows(const PcDisplay& display) {
    std::map<std::uint8_t, char> letters;
    for (auto [letter, attribute] : kColourLetters) letters[attribute] = letter;
    std::vector<std::string> rows;
    for (int row = 0; row < kTextRows; ++row) {
        std::string line;
        for (int column = 0; column < kTextColumns; ++column) {
            const auto it = letters.find(display.Cell(column, row).attribute);
            line += it == letters.end() ? '?' : it->second;
        }
        // Dots inside a row stay, so that a letter's place in the string is its column. Light grey
        // text at the end is cut like untouched cells, which is why the row of dashes has an empty
        // colour row.
        rows.push_back(Rstrip(line, '.'));
    }
    return rows;
}

// The values all differ, so two fields drawn in each other's place show up in the text.
DayRecord DistinctRecord() {
    DayRecord record{};
    record.dateLength = 8;
    // No terminating zero is copied; dateLength says how many characters count.
    std::memcpy(record.dateCharacters.data(), "12/24/93", 8);
    record.users300 = 3;
    record.users1200 = 12;
    record.users2400 = 24;
    record.users9600 = 96;
    record.usersOther = -7;
    record.percentActivity = 455;
    record.totalCalls = 1234;
    record.newUsers = 5;
    record.publicPosts = 77;
    record.privatePosts = 31;
    record.sysopNotes = 2;
    // This value is in none of the expected rows, so a screen that showed it would fail.
    record.reserved31 = 0xBEEF;
    record.uploads = 14;
    record.downloads = -41;
    record.kbUploaded = 100000;
    // The largest signed 32-bit number, which must come out with all its ten digits.
    record.kbDownloaded = 2147483647;
    return record;
}

ReaderConfig NightOwl() {
    ReaderConfig config;
    config.bbsName.Assign("Night Owl");
    config.sysopName.Assign("J. Doe");
    config.dataPath.Assign("C:\\BBS\\DUVO.DAT");
    config.dayCount = 25;
    return config;
}

// Members are set up in the order they are declared, so the display and the front end must stay
// above the console that is built on them.
struct Drawn {
    PcDisplay display;
    HeadlessFrontEnd frontEnd;
    TextConsole console{display, frontEnd};
};

TEST(RecordScreen, ShowsEveryFieldAtItsPlaceInItsColour) {
    const char* const kExpectedText[25] = {
        "DUVO Reader!  Version 1.0",
        "Copyright (C) 1993 Duvo Software.  All rights reserved.",
        "------------------------------------------------------------------------------",
        "Date  --> 12/24/93",
        "",
        "Number of Users @            Statistical Data",
        "",
        "300  bps --> 3               Percent Activity --> 455",
        "1200 bps --> 12              Tot Number Calls --> 1234",
        "2400 bps --> 24              Number New Users --> 5",
        "9600 bps --> 96              Number Pub Posts --> 77",
        "Other    --> -7              Number Pri Posts --> 31",
        "                             # Notes to Sysop --> 2",
        "",
        "File Information             BBS Name  --> Night Owl",
        "                             Sysop     --> J. Doe",
        "# Uploads    --> 14          Path      --> C:\\BBS\\DUVO.DAT",
        "K Uploads    --> 100000      # Days    --> 25",
        "# Downloads  --> -41",
        "K Downloads  --> 2147483647",
        "",
        "Hit [Enter] to view next record.",
        "Hit [X] to EXIT program.",
        "Hit [G] to GRAPH.",
        "",
    };
    // Blanks have a colour too. On the row "Date  --> 12/24/93" the ten b's cover the label with
    // its last blank and the eight r's the date; in "Hit [Enter] " the eight r's are the seven
    // characters of the key and the blank after it.
    const char* const kExpectedColours[25] = {
        "YYYYYYYYYYYYYYYYYYYYYYYYY",
        "YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY",
        "",
        "bbbbbbbbbbrrrrrrrr",
        "",
        "nnnnnnnnnnnnnnnnn............nnnnnnnnnnnnnnnn",
        "",
        "mmmmmmmmmmmmmY...............mmmmmmmmmmmmmmmmmmmmmYYY",
        "mmmmmmmmmmmmmYY..............mmmmmmmmmmmmmmmmmmmmmYYYY",
        "mmmmmmmmmmmmmYY..............mmmmmmmmmmmmmmmmmmmmmY",
        "mmmmmmmmmmmmmYY..............mmmmmmmmmmmmmmmmmmmmmYY",
        "mmmmmmmmmmmmmYY..............mmmmmmmmmmmmmmmmmmmmmYY",
        ".............................mmmmmmmmmmmmmmmmmmmmmY",
        "",
        "nnnnnnnnnnnnnnnn.............nnnnnnnnnnnnnnYYYYYYYYY",
        ".............................nnnnnnnnnnnnnnYYYYYY",
        "mmmmmmmmmmmmmmmmmYY..........nnnnnnnnnnnnnnYYYYYYYYYYYYYYY",
        "mmmmmmmmmmmmmmmmmYYYYYY......nnnnnnnnnnnnnnYY",
        "mmmmmmmmmmmmmmmmmYYY",
        "mmmmmmmmmmmmmmmmmYYYYYYYYYY",
        "",
        "GGGGRRRRRRRRGGGGGGGGGGGGGGGGGGGG",
        "GGGGRRRRGGGGGGGGGGGGGGGG",
        "GGGGRRRRGGGGGGGGG",
        "",
    };
    Drawn screen;
    // Leftovers of an earlier screen must all be cleared away.
    screen.console.WriteText(std::string(1999, '#'));
    // The 1999 characters written above fill all but the last of the 80 x 25 = 2000 cells. One
    // more would take the cursor past the end, where a PC text screen scrolls.
    DrawRecordScreen(screen.console, DistinctRecord(), NightOwl());

    const auto text = TextRows(screen.display);
    const auto colours = ColourRows(screen.display);
    for (int row = 0; row < kTextRows; ++row) {
        EXPECT_EQ(Rstrip(text[static_cast<std::size_t>(row)]), kExpectedText[row]) << "row " << row + 1;
        EXPECT_EQ(colours[static_cast<std::size_t>(row)], kExpectedColours[row]) << "row " << row + 1;
    }
    // Counted from zero, this is the start of the empty last row, below the [G] line. The console
    // is left in yellow, so anything written next appears there in that colour.
    EXPECT_EQ(screen.display.cursorColumn, 0);
    EXPECT_EQ(screen.display.cursorRow, 24);
    EXPECT_EQ(screen.console.Attribute(), 0x0E);
}

// With a date length of 0 nothing follows the arrow, but a number that is 0 is still written as
// "0" and not left blank.
TEST(RecordScreen, EmptyDateAndZeroFieldsShowNothingAndZeros) {
    Drawn screen;
    DrawRecordScreen(screen.console, DayRecord{}, ReaderConfig{});
    const auto text = TextRows(screen.display);
    EXPECT_EQ(Rstrip(text[3]), "Date  -->");
    EXPECT_EQ(Rstrip(text[7]), "300  bps --> 0               Percent Activity --> 0");
    EXPECT_EQ(Rstrip(text[19]), "K Downloads  --> 0");
    EXPECT_EQ(Rstrip(text[17]), "K Uploads    --> 0           # Days    --> 0");
}

TEST(RecordScreen, ALongPathWrapsOntoTheNextRowAndIsPartlyOverwritten) {
    ReaderConfig config = NightOwl();
    std::string path;
    for (int i = 0; i < 7; ++i) path += "ABCDEFGHI" + std::to_string(i);  // 70 characters
    config.dataPath.Assign(path);
    Drawn screen;
    DrawRecordScreen(screen.console, DistinctRecord(), config);
    const auto text = TextRows(screen.display);
    // Columns 44-80 of row 17 hold the first 37 characters, columns 1-33 of
    // row 18 the other 33, of which "# Days    --> 25" then covers 30-45.
    EXPECT_EQ(text[16].substr(43), path.substr(0, 37));
    // Of the 33 characters that wrapped, 29 stay and the last four are lost under "# Days". The
    // path in turn covers "K Uploads    --> 100000", so the order of drawing matters: K Uploads,
    // then the path, then the day count.
    EXPECT_EQ(Rstrip(text[17]), path.substr(37, 29) + "# Days    --> 25");
    EXPECT_EQ(ColourRows(screen.display)[17], std::string(29, 'Y') + std::string(14, 'n') + "YY");
}

TEST(RecordScreen, BytesOfAnyValueAreStoredAsCharactersNotObeyed) {
    ReaderConfig config = NightOwl();
    // The length is given because the name holds a zero byte, at which a plain C string would end.
    config.bbsName.Assign(std::string_view("\x1b[2J\r\n\x07\x08\x00\xff", 10));
    Drawn screen;
    DrawRecordScreen(screen.console, DistinctRecord(), config);
    const auto text = TextRows(screen.display);
    // Each byte takes one cell and moves nothing: ESC shows as an arrow, CR as a note and the zero
    // byte as a blank. Rstrip cuts plain blanks only, so the no-break space of 0xFF stays at the
    // end and keeps the blank before it.
    EXPECT_EQ(Rstrip(text[14]), "File Information             BBS Name  --> \u2190[2J\u266a\u25d9\u2022\u25d8 \u00a0");
}

}  // namespace
}  // namespace duvo
