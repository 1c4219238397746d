/*
 * Writes day records as CSV or tab-separated text and reads such text back into sheet rows.
 * Reading has two stages: RecordSplitter cuts the whole text into records of plain fields, then
 * ReadDelimited checks the first record as the header and pairs each later field with its column
 * name. Broken quoting, a bad header or empty input is thrown and ends the read, while a row with
 * the wrong number of fields is added to the caller's error list and reading goes on. Values are
 * not interpreted here; they leave as untyped text.
 */
#include "programs/duvostat/delimited_format.h"

#include <algorithm>

#include "programs/duvostat/command_line.h"

namespace duvo::stat {

namespace {

struct FormatRules {
    char separator;
    bool quoting;
    std::string_view lineEnd;
};

// In the tab-separated form a quote is an ordinary character, and fields are written and read as
// they stand.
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

// Splits the text into records of fields, undoing CSV quoting.
class RecordSplitter {
public:
    RecordSplitter(std::string_view text, FormatRules rules) : text_(text), rules_(rules) {
        // A UTF-8 byte order mark is skipped, since it would otherwise become part of the first
        // column's name.
        if (text_.starts_with("\xEF\xBB\xBF")) position_ = 3;
    }

    std::vector<TextRecord> Split() {
        std::vector<TextRecord> records;
        while (!AtEnd()) {
            // An empty line makes no record but still counts in line_, so line numbers in messages
            // match the file while row numbers pass over such lines.
            if (TakeLineEnd()) continue;  // a line with nothing on it
            TextRecord record{line_, {}};
            // A field follows every separator, even at the end of a line: "a,,b" gives three
            // fields, and "a," gives "a" and an empty one.
            do {
                record.fields.push_back(rules_.quoting && Peek() == '"' ? QuotedField() : PlainField());
            } while (Take(rules_.separator));
            // A plain field stops only at a separator, a line end or the end of the text, so
            // anything else here comes after a closing quote, as in "a"b.
            if (!AtEnd() && !TakeLineEnd()) ThrowAtLine(line_, "unexpected text after a quoted field");
            records.push_back(std::move(record));
        }
        return records;
    }

private:
    bool AtEnd() const { return position_ >= text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[position_]; }
    bool Take(char c) {
        if (AtEnd() || text_[position_] != c) return false;
        ++position_;
        return true;
    }
    // LF, CR and CR LF each end one line; the LF after a CR is taken along so that the pair is not
    // counted twice.
    bool TakeLineEnd() {
        if (Take('\n')) {
        } else if (Take('\r')) {
            Take('\n');
        } else {
            return false;
        }
        ++line_;
        return true;
    }

    std::string PlainField() {
        std::string field;
        while (!AtEnd() && Peek() != rules_.separator && Peek() != '\r' && Peek() != '\n') {
            if (rules_.quoting && Peek() == '"') ThrowAtLine(line_, "a quote inside an unquoted field");
            field += text_[position_++];
        }
        return field;
    }

    std::string QuotedField() {
        // The starting line is kept because an unclosed quote swallows the rest of the text, and
        // the line reached by then would not help to find it.
        const int startLine = line_;
        ++position_;
        std::string field;
        for (;;) {
            if (AtEnd()) ThrowAtLine(startLine, "a quoted field is not closed");
            if (Take('"')) {
                // Two quotes in a row stand for one and the field goes on; a single quote closes
                // it.
                if (!Take('"')) return field;
                field += '"';
            } else {
                // Line ends inside quotes stay in the field as they are but must still be counted.
                // The CR of a CR LF pair is passed over here, and its LF does the counting.
                if (Peek() == '\n' || (Peek() == '\r' && position_ + 1 < text_.size() && text_[position_ + 1] != '\n')) {
                    ++line_;
                }
                field += text_[position_++];
            }
        }
    }

    std::string_view text_;
    FormatRules rules_;
    std::size_t position_ = 0;
    int line_ = 1;
};

std::string CsvField(const std::string& text) {
    // Only text holding a comma, a quote or a line end needs quoting; a"b becomes "a""b".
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
            for (std::string_view column : SheetColumns()) known += (known.empty() ? "" : ", ") + std::string(column);
            ThrowAtLine(header.line, "unknown column " + QuoteForMessage(name) + "; the columns are " + known);
        }
        // Only the names before this one are searched, so the error comes at the second use of a
        // name.
        if (std::count(header.fields.begin(), header.fields.begin() + static_cast<std::ptrdiff_t>(i), name) > 0) {
            ThrowAtLine(header.line, "the column " + QuoteForMessage(name) + " is named twice");
        }
    }
}

}  // namespace

std::string WriteDelimited(std::span<const DayRecord> records, Delimited format) {
    const FormatRules rules = RulesFor(format);
    auto writeLine = [&](std::string& out, const std::vector<std::string>& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) out += rules.separator;
            out += rules.quoting ? CsvField(fields[i]) : fields[i];
        }
        out += rules.lineEnd;
    };

    std::string out;
    // The header comes from SheetColumns and the cells from RowFromRecord, so both must keep the
    // same column order for the values to stand under their names.
    writeLine(out, std::vector<std::string>(SheetColumns().begin(), SheetColumns().end()));
    for (const DayRecord& record : records) {
        std::vector<std::string> fields;
        for (const Cell& cell : RowFromRecord(record)) fields.push_back(cell.text);
        writeLine(out, fields);
    }
    return out;
}

std::vector<SheetRow> ReadDelimited(std::string_view text, Delimited format, std::vector<std::string>& errors) {
    const std::vector<TextRecord> records = RecordSplitter(text, RulesFor(format)).Split();
    if (records.empty()) throw Failure{"the input is empty: a header line naming the columns comes first"};
    const TextRecord& header = records.front();
    CheckHeader(header);

    std::vector<SheetRow> rows;
    // Record 0 is the header, so the index doubles as the row number and the first data row is 1.
    // A header alone gives no rows and no error.
    for (std::size_t i = 1; i < records.size(); ++i) {
        const TextRecord& record = records[i];
        const int rowNumber = static_cast<int>(i);
        if (record.fields.size() != header.fields.size()) {
            errors.push_back("row " + std::to_string(rowNumber) + " (line " + std::to_string(record.line) +
                             "): " + std::to_string(record.fields.size()) + " fields, but the header names " +
                             std::to_string(header.fields.size()));
            rows.push_back({rowNumber, {}});  // keeps the later rows at their numbers
            continue;
        }
        SheetRow row{rowNumber, {}};
        for (std::size_t f = 0; f < record.fields.size(); ++f) {
            const std::string& value = record.fields[f];
            // An empty field gets a kind of its own, which keeps "nothing entered" apart from text
            // still to be interpreted.
            row.cells.push_back({header.fields[f], Cell{value.empty() ? CellKind::Empty : CellKind::Untyped, value}});
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace duvo::stat
