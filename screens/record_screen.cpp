#include "screens/record_screen.h"

#include <string_view>

#include "core/day_fields.h"
#include "screens/pc_colours.h"

namespace duvo {
namespace {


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

// The record's three groups, headings and numbers, in the order they are
// written. A number's label is the one the field table gives it, so the
// screen and the tools name a field alike. The file keeps the two transfer
// counts before the two kilobyte totals, while the screen interleaves them.
struct RecordRow {
    int column;
    int row;
    std::string_view heading;    // a row with no value
    std::string_view fieldName;  // else the field it shows
};

constexpr RecordRow kRecordRows[] = {
    {1, 6, "Number of Users @", {}},
    {1, 8, {}, "users300"},
    {1, 9, {}, "users1200"},
    {1, 10, {}, "users2400"},
    {1, 11, {}, "users9600"},
    {1, 12, {}, "usersOther"},
    {30, 6, "Statistical Data", {}},
    {30, 8, {}, "percentActivity"},
    {30, 9, {}, "totalCalls"},
    {30, 10, {}, "newUsers"},
    {30, 11, {}, "publicPosts"},
    {30, 12, {}, "privatePosts"},
    {30, 13, {}, "sysopNotes"},
    {1, 15, "File Information", {}},
    {1, 17, {}, "uploads"},
    {1, 18, {}, "kbUploaded"},
    {1, 19, {}, "downloads"},
    {1, 20, {}, "kbDownloaded"},
};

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

    for (const RecordRow& row : kRecordRows) {
        if (row.fieldName.empty()) {
            WriteHeading(console, row.column, row.row, kBrown, row.heading);
        } else {
            const DayField& field = *FindDayField(row.fieldName);
            WriteNumberRow(console, row.column, row.row, kMagenta, field.screenLabel,
                           static_cast<std::int32_t>(FieldValue(record, field)));
        }
    }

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
