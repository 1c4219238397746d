/*
 * Turns day records into a JSON array with one object a day, and reads such an array back into
 * rows of named cells. Writing pairs the sheet's column names with the cells of each record by
 * position. Reading is a descent over a single text: ReadRows calls ReadObject, which calls
 * ReadString for keys and ReadValue for values, and all of them move one shared position forward.
 * Rows are flat, so a value is a string, a number or null. The first error ends the reading with a
 * Failure that gives line and column.
 */
#include "programs/duvostat/json_format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/cp437.h"
#include "programs/duvostat/command_line.h"

namespace duvo::stat {

namespace {

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // Backslash, u, four digits and the closing zero make exactly 7.
            char escape[7];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class JsonReader {
public:
    // Keeps only a view, so the text must outlive the reader. The rows it returns own their
    // strings and do not depend on it.
    explicit JsonReader(std::string_view text) : text_(text) {}

    std::vector<SheetRow> ReadRows() {
        std::vector<SheetRow> rows;
        SkipSpace();
        Expect('[', "the input must be a JSON array of objects, one for each day");
        SkipSpace();
        if (!Take(']')) {
            // After a comma another object must follow, so "[{},]" fails at the bracket instead of
            // passing with a trailing comma.
            do {
                SkipSpace();
                rows.push_back(ReadObject(static_cast<int>(rows.size()) + 1));
                SkipSpace();
            } while (Take(','));
            Expect(']', "expected ',' or ']' after an object");
        }
        SkipSpace();
        if (!AtEnd()) Fail("unexpected text after the array");
        return rows;
    }

private:
    [[noreturn]] void Fail(const std::string& problem) const {
        const std::string_view before = text_.substr(0, std::min(position_, text_.size()));
        const auto line = 1 + std::count(before.begin(), before.end(), '\n');
        const std::size_t lineStart = before.find_last_of('\n');
        const std::size_t column = position_ - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
        throw Failure{"line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + problem};
    }

    bool AtEnd() const { return position_ >= text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[position_]; }
    bool Take(char c) {
        // Peek gives a zero byte at the end of the text, so the AtEnd test keeps the end from
        // being taken for a real character.
        if (Peek() != c || AtEnd()) return false;
        ++position_;
        return true;
    }
    void Expect(char c, const std::string& problem) {
        if (!Take(c)) Fail(problem);
    }
    void SkipSpace() {
        while (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r') ++position_;
    }

    SheetRow ReadObject(int rowNumber) {
        SheetRow row{rowNumber, {}};
        Expect('{', "row " + std::to_string(rowNumber) + ": expected an object");
        SkipSpace();
        if (Take('}')) return row;
        do {
            SkipSpace();
            if (Peek() != '"') Fail("row " + std::to_string(rowNumber) + ": expected a key in quotes");
            std::string key = ReadString();
            // A repeated key would put two cells under one column name, with nothing to say which
            // of them counts.
            const bool repeated = std::any_of(row.cells.begin(), row.cells.end(),
                                              [&key](const NamedCell& c) { return c.column == key; });
            if (repeated) Fail("row " + std::to_string(rowNumber) + ": the key " + QuoteForMessage(key) + " is given twice");
            SkipSpace();
            Expect(':', "expected ':' after a key");
            SkipSpace();
            Cell cell = ReadValue(rowNumber, key);
            // The key is moved only now, because ReadValue still needs it for its error message.
            row.cells.push_back({std::move(key), std::move(cell)});
            SkipSpace();
        } while (Take(','));
        Expect('}', "expected ',' or '}' in an object");
        return row;
    }

    Cell ReadValue(int rowNumber, const std::string& key) {
        if (Peek() == '"') return {CellKind::Text, ReadString()};
        if (Peek() == '-' || IsDigit(Peek())) return {CellKind::Number, ReadNumber()};
        // Only the four letters are matched; in "nullx" the x is left over and fails in
        // ReadObject, which expects ',' or '}'. true, false and nested arrays or objects end in
        // the failure below.
        if (text_.substr(position_).starts_with("null")) {
            position_ += 4;
            return {};
        }
        Fail("row " + std::to_string(rowNumber) + ", field " + key + ": expected a number, a string or null");
    }

    // Checks the form but keeps the number as written, so "1.50" loses no digits to a conversion.
    std::string ReadNumber() {
        const std::size_t start = position_;
        Take('-');
        // A leading zero must stand alone: for "007" the number ends after the first 0, and
        // ReadObject then fails on the next one.
        if (!Take('0')) {
            if (!IsDigit(Peek())) Fail("a number needs digits");
            while (IsDigit(Peek())) ++position_;
        }
        if (Take('.')) {
            if (!IsDigit(Peek())) Fail("a number needs digits after its point");
            while (IsDigit(Peek())) ++position_;
        }
        if (Take('e') || Take('E')) {
            if (!Take('+')) Take('-');
            if (!IsDigit(Peek())) Fail("a number needs digits in its exponent");
            while (IsDigit(Peek())) ++position_;
        }
        return std::string(text_.substr(start, position_ - start));
    }

    unsigned ReadHexQuad() {
        unsigned value = 0;
        const char* start = text_.data() + position_;
        // The length is tested first, so from_chars never reads past the text. It stops at the
        // first character that is no hex digit, so for "12G4" its end is not start + 4 and the
        // quad is refused.
        if (position_ + 4 > text_.size() || std::from_chars(start, start + 4, value, 16).ptr != start + 4) {
            Fail("\\u needs four hex digits");
        }
        position_ += 4;
        return value;
    }

    // The position must be on the opening quote, which both callers check. Returns the text with
    // its escapes decoded and leaves the position after the closing quote.
    std::string ReadString() {
        ++position_;  // the opening quote
        std::string out;
        for (;;) {
            if (AtEnd()) Fail("a string is not closed");
            const char c = text_[position_++];
            if (c == '"') return out;
            if (static_cast<unsigned char>(c) < 0x20) {
                // Steps back so that the error names the control character itself, not the one
                // after it.
                --position_;
                Fail("a control character inside a string must be escaped");
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            const char escaped = Peek();
            ++position_;
            switch (escaped) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': AppendUtf8(out, ReadEscapedCodePoint()); break;
                // Also reached when the text ends right after a backslash, where Peek gave a zero
                // byte; stepping back undoes the move past the end.
                default: --position_; Fail("unknown escape in a string");
            }
        }
    }

    // After "\u": one code point, a surrogate pair counted as one.
    char32_t ReadEscapedCodePoint() {
        const unsigned first = ReadHexQuad();
        if (first >= 0xDC00 && first <= 0xDFFF) Fail("a lone low surrogate");
        if (first < 0xD800 || first > 0xDBFF) return first;
        if (!text_.substr(position_).starts_with("\\u")) Fail("a high surrogate must be followed by a low one");
        position_ += 2;
        const unsigned second = ReadHexQuad();
        if (second < 0xDC00 || second > 0xDFFF) Fail("a high surrogate must be followed by a low one");
        // Each half carries 10 bits above 0x10000: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
        // 0x1F600.
        return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    }

    std::string_view text_;
    std::size_t position_ = 0;
};

}  // namespace

// Relies on RowFromRecord giving its cells in the order of SheetColumns. No records give "[", a
// line break and "]", which ReadJson accepts as an empty array.
std::string WriteJson(std::span<const DayRecord> records) {
    const auto& columns = SheetColumns();
    std::string out = "[\n";
    for (std::size_t day = 0; day < records.size(); ++day) {
        const std::vector<Cell> cells = RowFromRecord(records[day]);
        out += "  {";
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) out += ", ";
            out += JsonString(columns[i]) + ": ";
            switch (cells[i].kind) {
                case CellKind::Empty: out += "null"; break;
                // Written without quotes or checks, so the cell's text must itself be a valid JSON
                // number.
                case CellKind::Number: out += cells[i].text; break;
                case CellKind::Text:
                case CellKind::Untyped: out += JsonString(cells[i].text); break;
            }
        }
        out += day + 1 < records.size() ? "},\n" : "}\n";
    }
    return out + "]\n";
}

std::vector<SheetRow> ReadJson(std::string_view text) { return JsonReader(text).ReadRows(); }

}  // namespace duvo::stat
