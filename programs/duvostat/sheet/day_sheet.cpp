/*
 * Turns day records into rows of cells and rows back into records. Going out, RowFromRecord puts
 * its cells in the order SheetColumns gives the names. Coming in, TableFromRows hands each row to
 * a RowReader, which looks cells up by column name, so their order in the row does not matter.
 * Problems are appended to one shared error list instead of stopping the read, so a single run can
 * report several. The date is the delicate part: its text, length byte and tail share eight stored
 * characters and one length, and are checked against each other.
 */
#include "programs/duvostat/sheet/day_sheet.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

#include "core/day_fields.h"
#include "programs/duvostat/board_date.h"
#include "programs/duvostat/failure.h"
#include "programs/duvostat/pc_text.h"

namespace duvo::stat {

namespace {

constexpr std::size_t kDateCapacity = DayRecord::kDateCapacity;
// The length is stored in one byte, so a dateLength cell may go up to 255 although only 8
// characters are stored.
constexpr std::int64_t kLengthByteMaximum = 255;

// The number of date characters that carry the text for a length byte.
std::size_t ShownDateCharacters(std::uint8_t lengthByte) { return std::min<std::size_t>(lengthByte, kDateCapacity); }

std::string HexBytes(std::string_view bytes) {
    std::string hex;
    for (char c : bytes) {
        char pair[3];
        // The cast to std::uint8_t comes first because char may be signed: 0xE9 would otherwise
        // widen to FFFFFFE9 and be cut to "FF" by the three-byte buffer.
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned>(static_cast<std::uint8_t>(c)));
        hex += pair;
    }
    return hex;
}

// An empty text gives zero bytes, not a failure, so a missing dateTail cell passes through here
// without an error.
std::optional<std::string> BytesFromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        // The end must be checked as well as the error: for "4G" from_chars succeeds on the 4 and
        // stops one character early.
        if (error != std::errc{} || end != hex.data() + i + 2) return std::nullopt;
        bytes += static_cast<char>(value);
    }
    return bytes;
}

// Turns one input row into a record, noting each problem with its place.
class RowReader {
public:
    RowReader(const SheetRow& row, std::vector<std::string>& errors) : row_(row), errors_(errors) {}

    // Starts from an all-zero record, so a field with no cell, or with a bad one, stays 0. The
    // date has to be read before CheckIsoDate, which works out the expected day from the record.
    DayRecord Read() {
        DayRecord record{};
        for (const NamedCell& named : row_.cells) {
            if (!IsSheetColumn(named.column)) Error("", "unknown column " + QuoteForMessage(named.column));
        }
        for (const DayField& field : kDayFields) {
            if (const auto value = Number(field.name, field.Minimum(), field.Maximum())) {
                SetFieldValue(record, field, *value);
            }
        }
        ReadDate(record);
        CheckIsoDate(record);
        return record;
    }

private:
    // Gives messages such as "row 3, field dateTail: ..."; an empty column leaves out the field
    // part, for problems with the row as a whole.
    void Error(std::string_view column, const std::string& problem) {
        std::string place = "row " + std::to_string(row_.row);
        if (!column.empty()) place += ", field " + std::string(column);
        errors_.push_back(place + ": " + problem);
    }

    const Cell* Find(std::string_view column) const {
        const auto found = std::find_if(row_.cells.begin(), row_.cells.end(),
                                        [column](const NamedCell& c) { return c.column == column; });
        // An empty cell and an absent one both come back as nullptr, so the callers treat them
        // alike. The pointer leads into row_ and is valid as long as the row is.
        return found == row_.cells.end() || found->cell.kind == CellKind::Empty ? nullptr : &found->cell;
    }

    // nullopt for a missing cell, and for a bad one after noting it.
    std::optional<std::int64_t> Number(std::string_view column, std::int64_t minimum, std::int64_t maximum) {
        const Cell* cell = Find(column);
        if (cell == nullptr) return std::nullopt;
        if (cell->kind == CellKind::Text) {
            Error(column, "expected a number, found the text " + QuoteForMessage(cell->text));
            return std::nullopt;
        }
        const std::string& text = cell->text;
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Comparing the end with the end of the text refuses trailing characters: "12a" and "1.5"
        // both parse a leading number but stop before the end.
        const bool wholeNumber = !text.empty() && end == text.data() + text.size() && text.front() != '+';
        if (!wholeNumber || (error != std::errc{} && error != std::errc::result_out_of_range)) {
            Error(column, QuoteForMessage(text) + " is not a whole number");
            return std::nullopt;
        }
        // The overflow code is tested before the value, since from_chars leaves the value at 0
        // when the number does not fit, and 0 could pass the range check.
        if (error == std::errc::result_out_of_range || value < minimum || value > maximum) {
            Error(column, text + " is out of range (" + std::to_string(minimum) + " to " + std::to_string(maximum) +
                              ")");
            return std::nullopt;
        }
        return value;
    }

    // A text cell's PC bytes, or nullopt (noted) when it has none.
    std::optional<std::string> Text(std::string_view column) {
        const Cell* cell = Find(column);
        // A missing cell is an empty text, so nullopt stands only for an error already noted. An
        // untyped cell is accepted both here and in Number.
        if (cell == nullptr) return std::string();
        if (cell->kind == CellKind::Number) {
            Error(column, "expected a text, found the number " + cell->text);
            return std::nullopt;
        }
        return cell->text;
    }

    // All three cells are fetched before the first return, so a wrong kind of cell is noted for
    // each of them even when the date itself is unusable.
    void ReadDate(DayRecord& record) {
        const std::optional<std::string> dateCell = Text(kDateColumn);
        const std::optional<std::string> tailCell = Text(kDateTailColumn);
        const std::optional<std::int64_t> lengthByte = Number(kDateLengthColumn, 0, kLengthByteMaximum);
        if (!dateCell || !tailCell) return;

        const std::optional<std::string> characters = Utf8ToPcText(*dateCell);
        if (!characters) {
            Error(kDateColumn, QuoteForMessage(*dateCell) + " holds a character that is not in the PC character set");
            return;
        }
        // The limit applies to the converted PC characters, not to the UTF-8 bytes, which can be
        // more numerous for the same date.
        if (characters->size() > kDateCapacity) {
            Error(kDateColumn, QuoteForMessage(*dateCell) + " is longer than 8 characters");
            return;
        }
        // The length follows from the text unless a dateLength cell replaces it below.
        record.dateLength = static_cast<std::uint8_t>(characters->size());
        std::copy(characters->begin(), characters->end(), record.dateCharacters.begin());

        if (lengthByte) {
            // Up to 8, the length must equal the number of characters: 6 beside an 8-character
            // date is refused. Above 8 it cannot be told from the text, so 200 is taken, but only
            // with all 8 characters present.
            if (*lengthByte <= static_cast<std::int64_t>(kDateCapacity) &&
                *lengthByte != static_cast<std::int64_t>(characters->size())) {
                Error(kDateLengthColumn, std::to_string(*lengthByte) + " does not match the " +
                                             std::to_string(characters->size()) +
                                             " characters of the date; it is needed only above 8");
            } else if (*lengthByte > static_cast<std::int64_t>(kDateCapacity) &&
                       characters->size() != kDateCapacity) {
                Error(kDateLengthColumn, "a length above 8 needs a date of 8 characters");
            }
            record.dateLength = static_cast<std::uint8_t>(*lengthByte);
        }

        const std::optional<std::string> tail = BytesFromHex(*tailCell);
        // The tail gets what the date leaves free: a 6-character date leaves room for 2 bytes, so
        // "0041" fits and "004100" is refused.
        const std::size_t room = kDateCapacity - characters->size();
        if (!tail) {
            Error(kDateTailColumn, QuoteForMessage(*tailCell) + " is not pairs of hex digits");
        } else if (tail->size() > room) {
            Error(kDateTailColumn, "holds " + std::to_string(tail->size()) + " bytes, but only " +
                                       std::to_string(room) + " follow the date");
        } else {
            // The tail starts right after the date's characters; if it is shorter than the room,
            // the bytes behind it stay zero.
            std::copy(tail->begin(), tail->end(), record.dateCharacters.begin() + characters->size());
        }
    }

    // A calendar day edited beside an unchanged date would otherwise be
    // lost without a word: the file keeps the date alone.
    void CheckIsoDate(const DayRecord& record) {
        const std::optional<std::string> isoDate = Text(kIsoDateColumn);
        if (!isoDate || isoDate->empty()) return;
        const Cell expected = IsoDateCell(record);
        // The comparison is on the exact text IsoDateCell would write, so the same day in another
        // notation is refused too. When the date has no calendar day the expected text is empty,
        // and the non-empty cell is an error.
        if (*isoDate == expected.text) return;
        Error(kIsoDateColumn, QuoteForMessage(*isoDate) + " is not the day of the date " +
                                  QuoteForMessage(PcTextToUtf8(record.Date())) +
                                  (expected.text.empty() ? ", which has none" : " (" + expected.text + ")") +
                                  "; the date is what DUVO.DAT keeps, so change it there");
    }

    // Both members are references, so the row and the error list must outlive the reader.
    const SheetRow& row_;
    std::vector<std::string>& errors_;
};

}  // namespace

// The lists are built once, on the first call, and the returned reference stays valid for the rest
// of the program. RowFromRecord and AppendDelimitedLine repeat this order by hand, so a change
// here must be made there too.
const std::vector<std::string_view>& SheetColumns(SheetDates dates) {
    static const std::vector<std::string_view> columns = [] {
        std::vector<std::string_view> names{kDateColumn};
        for (const DayField& field : kDayFields) names.push_back(field.name);
        names.push_back(kDateLengthColumn);
        names.push_back(kDateTailColumn);
        return names;
    }();
    static const std::vector<std::string_view> withCalendarDay = [] {
        std::vector<std::string_view> names = columns;
        names.push_back(kIsoDateColumn);
        return names;
    }();
    return dates == SheetDates::WithCalendarDay ? withCalendarDay : columns;
}

// Searches the longer list, which contains the shorter one, so isoDate is accepted on input
// although export does not write it.
bool IsSheetColumn(std::string_view name) {
    const auto& columns = SheetColumns(SheetDates::WithCalendarDay);
    return std::find(columns.begin(), columns.end(), name) != columns.end();
}

// A length of 200 gives "200"; a length of 6 gives an empty cell, because ReadDate gets the 6 back
// from the text.
Cell DateLengthCell(const DayRecord& record) {
    return record.dateLength > kDateCapacity ? Cell{CellKind::Number, std::to_string(record.dateLength)} : Cell{};
}

// With a length of 6 and the last two bytes 00 41, the cell is "0041": leading zero bytes are kept
// so that 41 returns to its own place. A length of 8 or more leaves no tail and gives an empty
// cell.
Cell DateTailCell(const DayRecord& record) {
    const std::size_t shown = ShownDateCharacters(record.dateLength);
    const std::string_view tail(record.dateCharacters.data() + shown, kDateCapacity - shown);
    const bool tailHoldsData = std::any_of(tail.begin(), tail.end(), [](char c) { return c != 0; });
    return tailHoldsData ? Cell{CellKind::Text, HexBytes(tail)} : Cell{};
}

Cell IsoDateCell(const DayRecord& record) {
    const std::optional<CalendarDate> date = ParseBoardDate(record.Date());
    return date ? Cell{CellKind::Text, IsoDateText(*date)} : Cell{};
}

// The cells carry no names, so their position alone ties them to SheetColumns called with the same
// `dates`.
std::vector<Cell> RowFromRecord(const DayRecord& record, SheetDates dates) {
    std::vector<Cell> cells;
    cells.push_back({CellKind::Text, PcTextToUtf8(record.Date())});
    for (const DayField& field : kDayFields) {
        cells.push_back({CellKind::Number, std::to_string(FieldValue(record, field))});
    }
    cells.push_back(DateLengthCell(record));
    cells.push_back(DateTailCell(record));
    if (dates == SheetDates::WithCalendarDay) cells.push_back(IsoDateCell(record));
    return cells;
}

std::string TooManyRowsError() {
    return "row " + std::to_string(kDayTableDays + 1) + ": DUVO.DAT holds " + std::to_string(kDayTableDays) +
           " days, but the input has more rows";
}

DayTable TableFromRows(const std::vector<SheetRow>& rows, std::vector<std::string>& errors) {
    DayTable table{};
    const std::size_t used = std::min(rows.size(), table.records.size());
    // A row's position in the vector decides its day, not its `row` number, which serves only the
    // messages. That is why a reader has to keep a place even for a row it could not use.
    for (std::size_t i = 0; i < used; ++i) table.records[i] = RowReader(rows[i], errors).Read();
    return table;
}

}  // namespace duvo::stat
