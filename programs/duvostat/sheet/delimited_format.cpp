/*
 * Writes day records as CSV or TSV lines and reads such text back into rows of named cells. On
 * reading, RecordReader splits the input into records of fields; ReadDelimited takes the first as
 * the header, checks it, and pairs the fields of each later record with its names. Faults in the
 * text's structure are thrown with a line number, while a row with the wrong field count is
 * collected so that reading can go on. Both directions take their separator and quoting from
 * RulesFor.
 */
#include "programs/duvostat/sheet/delimited_format.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>

#include "core/day_fields.h"
#include "programs/duvostat/failure.h"
#include "programs/duvostat/pc_text.h"

namespace duvo::stat {

namespace {

// `lineEnd` is used only for writing; the reader takes CR LF, LF or CR whatever the format.
struct FormatRules {
    char separator;
    bool quoting;
    std::string_view lineEnd;
};

FormatRules RulesFor(Delimited format) {
    return format == Delimited::Csv ? FormatRules{',', true, "\r\n"} : FormatRules{'\t', false, "\n"};
}

struct TextRecord {
    int line = 0;  // where it starts, for messages
    std::vector<std::string> fields;
};

[[noreturn]] void ThrowAtLine(int line, const std::string& problem) {
    throw Failure{"line " + std::to_string(line) + ": " + problem};
}

// A line longer than this is no row of a sheet (a row of the widest values
// is some 300 bytes), and reading it whole would let one runaway line take
// all the memory.
constexpr std::size_t kLongestRecord_bytes = 65536;

// Reads the text a record of fields at a time, undoing CSV quoting.
class RecordReader {
public:
    RecordReader(SheetInput& input, FormatRules rules, UnendedLastLine unended)
        : input_(input), rules_(rules), unended_(unended) {
        // All three bytes are compared before one is skipped, so a text that merely begins with
        // 0xEF loses nothing. This runs in the constructor, ahead of the first record, as the mark
        // would otherwise become part of the first column's name.
        if (input_.Peek(0) == 0xEF && input_.Peek(1) == 0xBB && input_.Peek(2) == 0xBF) {
            for (int i = 0; i < 3; ++i) input_.Skip();
        }
    }

    // The next record, or nullopt at the end of the text. Lines with nothing
    // on them are passed over. `rowName` names it in the message when the
    // text ends inside it.
    std::optional<TextRecord> Next(const std::string& rowName) {
        if (!MoreRecords()) return std::nullopt;
        // The line number is taken after MoreRecords has passed the empty lines and before the
        // fields are read, since a quoted field can move line_ further on.
        TextRecord record{line_, {}};
        recordBytes_ = 0;
        // One field is read before each test for a separator, so "a,,b" gives three fields and
        // "a," gives two, the last one empty.
        do {
            record.fields.push_back(rules_.quoting && input_.Peek() == '"' ? QuotedField() : PlainField());
        } while (Take(rules_.separator));
        // A record that stops at the end of the text has no line end of its own. Otherwise a line
        // end must follow; after a closing quote something else may stand there, as in "a"b, and
        // that is refused.
        if (input_.AtEnd()) {
            if (unended_ == UnendedLastLine::Refuse) {
                ThrowAtLine(record.line, rowName + " ends without a line end, so the text may be cut short inside "
                                                   "it; --accept-unended takes it as it is");
            }
        } else if (!TakeLineEnd()) {
            ThrowAtLine(line_, "unexpected text after a quoted field");
        }
        return record;
    }

    // Whether a record follows; only the empty lines before it are read.
    bool MoreRecords() {
        while (TakeLineEnd()) {
        }
        return !input_.AtEnd();
    }

private:
    // Separators and quotes taken here count towards the record's length, just as the bytes from
    // TakeByte do.
    bool Take(char c) {
        if (!input_.Take(c)) return false;
        Count();
        return true;
    }
    void Count() {
        if (++recordBytes_ > kLongestRecord_bytes) {
            ThrowAtLine(line_, "the line is longer than " + std::to_string(kLongestRecord_bytes) +
                                   " bytes, which no row of a sheet is");
        }
    }
    // CR followed by LF is taken as one line end, which keeps line_ right for messages. It reads
    // from input_ directly, so these bytes do not count towards the record's length.
    bool TakeLineEnd() {
        if (input_.Take('\n')) {
        } else if (input_.Take('\r')) {
            input_.Take('\n');
        } else {
            return false;
        }
        ++line_;
        return true;
    }
    // The caller must have made sure that the text has not ended, because the end marker would be
    // cast to a character here.
    char TakeByte() {
        const char c = static_cast<char>(input_.Peek());
        input_.Skip();
        Count();
        return c;
    }

    std::string PlainField() {
        std::string field;
        // Peek's result stays an int so that the end marker can be told from a byte. The character
        // that stops the loop is left for Next to judge.
        for (int c = input_.Peek(); c != SheetInput::kEnd && c != rules_.separator && c != '\r' && c != '\n';
             c = input_.Peek()) {
            // Only CSV refuses this; in TSV a quote is an ordinary character.
            if (rules_.quoting && c == '"') ThrowAtLine(line_, "a quote inside an unquoted field");
            field += TakeByte();
        }
        return field;
    }

    std::string QuotedField() {
        // An unclosed quote swallows the text up to its end, so the message names the line where
        // the field began.
        const int startLine = line_;
        TakeByte();
        std::string field;
        for (;;) {
            if (input_.AtEnd()) ThrowAtLine(startLine, "a quoted field is not closed");
            if (Take('"')) {
                // A quote closes the field unless a second one follows directly; the pair then
                // stands for one quote, so "a""b" reads as a"b.
                if (!Take('"')) return field;
                field += '"';
                continue;
            }
            // A line end inside the field: CR LF counts once.
            const char c = TakeByte();
            if (c == '\n' || (c == '\r' && input_.Peek() != '\n')) ++line_;
            field += c;
        }
    }

    SheetInput& input_;
    FormatRules rules_;
    UnendedLastLine unended_;
    // Counts from 1 and includes empty lines and line ends inside quotes, so that messages match
    // what an editor shows.
    int line_ = 1;
    std::size_t recordBytes_ = 0;
};

// Text without a comma, quote or line end is returned unchanged. Otherwise it is wrapped and its
// quotes are doubled, which QuotedField undoes: a"b becomes "a""b".
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

void CheckHeader(const TextRecord& header) {
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        const std::string& name = header.fields[i];
        if (!IsSheetColumn(name)) {
            std::string known;
            for (std::string_view column : SheetColumns(SheetDates::WithCalendarDay)) known += (known.empty() ? "" : ", ") + std::string(column);
            ThrowAtLine(header.line, "unknown column " + QuoteForMessage(name) + "; the columns are " + known);
        }
        // Counts only the names before this one, so the repeat is what triggers the error. A
        // repeat cannot be let through: RowReader takes the first cell with a matching name and
        // would pass over the second.
        if (std::count(header.fields.begin(), header.fields.begin() + static_cast<std::ptrdiff_t>(i), name) > 0) {
            ThrowAtLine(header.line, "the column " + QuoteForMessage(name) + " is named twice");
        }
    }
}

}  // namespace

namespace {

std::string Line(const std::vector<std::string>& fields, const FormatRules& rules) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += rules.separator;
        out += rules.quoting ? CsvField(fields[i]) : fields[i];
    }
    return out + std::string(rules.lineEnd);
}

}  // namespace

std::string DelimitedHeader(Delimited format, SheetDates dates) {
    const std::vector<std::string_view>& columns = SheetColumns(dates);
    return Line(std::vector<std::string>(columns.begin(), columns.end()), RulesFor(format));
}

// Put together in place, with no cell of its own: a history of a hundred
// years is 36,525 of these.
void AppendDelimitedLine(std::string& out, const DayRecord& record, Delimited format, SheetDates dates) {
    const FormatRules rules = RulesFor(format);
    const auto text = [&](const std::string& cell) { out += rules.quoting ? CsvField(cell) : cell; };
    text(PcTextToUtf8(record.Date()));
    for (const DayField& field : kDayFields) {
        // The longest 64-bit integer takes 20 characters with its sign, so 24 are enough and the
        // conversion's error code is not looked at.
        char digits[24];
        const auto written = std::to_chars(std::begin(digits), std::end(digits), FieldValue(record, field));
        out += rules.separator;
        out.append(digits, written.ptr);
    }
    out += rules.separator;
    // An empty cell adds nothing between its separators, but the separators are still written, so
    // the field count equals the header's.
    text(DateLengthCell(record).text);
    out += rules.separator;
    text(DateTailCell(record).text);
    if (dates == SheetDates::WithCalendarDay) {
        out += rules.separator;
        text(IsoDateCell(record).text);
    }
    out += rules.lineEnd;
}

std::vector<SheetRow> ReadDelimited(SheetInput& input, Delimited format, UnendedLastLine unended,
                                    std::vector<std::string>& errors) {
    RecordReader reader(input, RulesFor(format), unended);
    const std::optional<TextRecord> header = reader.Next("the header line");
    if (!header) throw Failure{"the input is empty: a header line naming the columns comes first"};
    CheckHeader(*header);

    std::vector<SheetRow> rows;
    for (int rowNumber = 1;; ++rowNumber) {
        // After the 25th row only empty lines may follow; MoreRecords passes over those without
        // parsing a record, so blank lines at the end are no error.
        if (rowNumber > kDayTableDays) {
            // Nothing past the table is read, however long the input.
            if (reader.MoreRecords()) errors.push_back(TooManyRowsError());
            break;
        }
        const std::optional<TextRecord> record = reader.Next("row " + std::to_string(rowNumber));
        if (!record) break;
        // Without equal counts there is no telling which field is missing, and pairing by position
        // could put values under the wrong names.
        if (record->fields.size() != header->fields.size()) {
            errors.push_back("row " + std::to_string(rowNumber) + " (line " + std::to_string(record->line) +
                             "): " + std::to_string(record->fields.size()) + " fields, but the header names " +
                             std::to_string(header->fields.size()));
            rows.push_back({rowNumber, {}});  // keeps the later rows at their numbers
            continue;
        }
        SheetRow row{rowNumber, {}};
        for (std::size_t f = 0; f < record->fields.size(); ++f) {
            const std::string& value = record->fields[f];
            // The text does not say whether 12 is a number or a text, so the cell is untyped and
            // RowReader decides by column.
            row.cells.push_back({header->fields[f], Cell{value.empty() ? CellKind::Empty : CellKind::Untyped, value}});
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace duvo::stat
