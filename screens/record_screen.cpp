#include "screens/record_screen.h"

#include <cstddef>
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
constexpr int kNoField = -1;

struct RecordRow {
    int column;
    int row;
    std::string_view heading;  // a row with no value
    int field;                 // else the index of the field it shows
};

// A field of the record by its member, found at compile time.
#define DUVO_FIELD(member) DayFieldIndex(offsetof(DayRecord, member))

constexpr RecordRow kRecordRows[] = {
    {1, 6, "Number of Users @", kNoField},
    {1, 8, {}, DUVO_FIELD(users300)},
    {1, 9, {}, DUVO_FIELD(users1200)},
    {1, 10, {}, DUVO_FIELD(users2400)},
    {1, 11, {}, DUVO_FIELD(users9600)},
    {1, 12, {}, DUVO_FIELD(usersOther)},
    {30, 6, "Statistical Data", kNoField},
    {30, 8, {}, DUVO_FIELD(percentActivity)},
    {30, 9, {}, DUVO_FIELD(totalCalls)},
    {30, 10, {}, DUVO_FIELD(newUsers)},
    {30, 11, {}, DUVO_FIELD(publicPosts)},
    {30, 12, {}, DUVO_FIELD(privatePosts)},
    {30, 13, {}, DUVO_FIELD(sysopNotes)},
    {1, 15, "File Information", kNoField},
    {1, 17, {}, DUVO_FIELD(uploads)},
    {1, 18, {}, DUVO_FIELD(kbUploaded)},
    {1, 19, {}, DUVO_FIELD(downloads)},
    {1, 20, {}, DUVO_FIELD(kbDownloaded)},
};

#undef DUVO_FIELD

constexpr bool EveryRowHeadsOrShowsAField() {
    for (const RecordRow& row : kRecordRows)
        if (row.heading.empty() == (row.field == kNoField)) return false;
    return true;
}
static_assert(EveryRowHeadsOrShowsAField());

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
        if (row.field == kNoField) {
            WriteHeading(console, row.column, row.row, kBrown, row.heading);
        } else {
            const DayField& field = kDayFields[static_cast<std::size_t>(row.field)];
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
