#include "screens/record_screen.h"

#include <string_view>

namespace duvo {
namespace {

enum Colour : int {
    kBlue = 1,
    kRed = 4,
    kMagenta = 5,
    kBrown = 6,
    kLightGrey = 7,
    kLightGreen = 10,
    kLightRed = 12,
    kYellow = 14,
};

// Every row is written the same way: move, label colour, label, value
// colour, value, line end. A long value wraps and later rows overwrite it.
void WriteHeading(TextConsole& console, int column, int row, int colour, std::string_view label) {
    console.MoveCursor(column, row);
    console.SetTextColor(colour);
    console.WriteText(label);
    console.EndLine();
}

void WriteTextRow(TextConsole& console, int column, int row, int labelColour, std::string_view label,
                  int valueColour, std::string_view value) {
    console.MoveCursor(column, row);
    console.SetTextColor(labelColour);
    console.WriteText(label);
    console.SetTextColor(valueColour);
    console.WriteText(value);
    console.EndLine();
}

void WriteNumberRow(TextConsole& console, int column, int row, int labelColour, std::string_view label,
                    std::int32_t value) {
    console.MoveCursor(column, row);
    console.SetTextColor(labelColour);
    console.WriteText(label);
    console.SetTextColor(kYellow);
    console.WriteInteger(value);
    console.EndLine();
}

void WriteLegendRow(TextConsole& console, int row, std::string_view key, std::string_view action) {
    console.MoveCursor(1, row);
    console.SetTextColor(kLightGreen);
    console.WriteText("Hit ");
    console.SetTextColor(kLightRed);
    console.WriteText(key);
    console.SetTextColor(kLightGreen);
    console.WriteText(action);
    console.EndLine();
}

}  // namespace

void DrawRecordScreen(TextConsole& console, const DayRecord& record, const ReaderConfig& config) {
    console.SetTextColor(kLightGrey);
    console.ClearWindow();
    for (int column = 1; column <= 78; ++column) {
        console.MoveCursor(column, 3);
        console.WriteText("-");
        console.EndLine();
    }

    WriteHeading(console, 1, 1, kYellow, "DUVO Reader!  Version 1.0");
    WriteHeading(console, 1, 2, kYellow, kRecordCopyrightLine);
    WriteTextRow(console, 1, 4, kBlue, "Date  --> ", kRed, record.Date());

    WriteHeading(console, 1, 6, kBrown, "Number of Users @");
    WriteNumberRow(console, 1, 8, kMagenta, "300  bps --> ", record.users300);
    WriteNumberRow(console, 1, 9, kMagenta, "1200 bps --> ", record.users1200);
    WriteNumberRow(console, 1, 10, kMagenta, "2400 bps --> ", record.users2400);
    WriteNumberRow(console, 1, 11, kMagenta, "9600 bps --> ", record.users9600);
    WriteNumberRow(console, 1, 12, kMagenta, "Other    --> ", record.usersOther);

    WriteHeading(console, 30, 6, kBrown, "Statistical Data");
    WriteNumberRow(console, 30, 8, kMagenta, "Percent Activity --> ", record.percentActivity);
    WriteNumberRow(console, 30, 9, kMagenta, "Tot Number Calls --> ", record.totalCalls);
    WriteNumberRow(console, 30, 10, kMagenta, "Number New Users --> ", record.newUsers);
    WriteNumberRow(console, 30, 11, kMagenta, "Number Pub Posts --> ", record.publicPosts);
    WriteNumberRow(console, 30, 12, kMagenta, "Number Pri Posts --> ", record.privatePosts);
    WriteNumberRow(console, 30, 13, kMagenta, "# Notes to Sysop --> ", record.sysopNotes);

    WriteHeading(console, 1, 15, kBrown, "File Information");
    WriteNumberRow(console, 1, 17, kMagenta, "# Uploads    --> ", record.uploads);
    WriteNumberRow(console, 1, 18, kMagenta, "K Uploads    --> ", record.kbUploaded);
    WriteNumberRow(console, 1, 19, kMagenta, "# Downloads  --> ", record.downloads);
    WriteNumberRow(console, 1, 20, kMagenta, "K Downloads  --> ", record.kbDownloaded);

    WriteTextRow(console, 30, 15, kBrown, "BBS Name  --> ", kYellow, config.bbsName.View());
    WriteTextRow(console, 30, 16, kBrown, "Sysop     --> ", kYellow, config.sysopName.View());
    WriteTextRow(console, 30, 17, kBrown, "Path      --> ", kYellow, config.dataPath.View());
    WriteNumberRow(console, 30, 18, kBrown, "# Days    --> ", config.dayCount);

    WriteLegendRow(console, 22, "[Enter] ", "to view next record.");
    WriteLegendRow(console, 23, "[X] ", "to EXIT program.");
    WriteLegendRow(console, 24, "[G] ", "to GRAPH.");

    console.MoveCursor(1, 25);
    console.SetTextColor(kYellow);
}

}  // namespace duvo
