/*
 * Converts between day records and JSON text. For reading, JsonReader descends from array to
 * object to value, taking bytes from a shared SheetInput and never stepping back, so each choice
 * is made by peeking. Broken syntax throws at once with the position, while a surplus row is only
 * added to the error list. For writing, JsonObject renders one record and JsonString quotes its
 * texts; the brackets and commas between objects are left to the caller.
 */
#include "programs/duvostat/sheet/json_format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/cp437.h"
#include "programs/duvostat/failure.h"

namespace duvo::stat {

namespace {


// Bounds that no sheet of a DUVO.DAT comes near (its longest text is a date
// of 8 glyphs, 24 bytes of UTF-8), so that one runaway value cannot take all
// the memory.
constexpr std::size_t kLongestString_bytes = 4096;
constexpr std::size_t kLongestNumber_bytes = 64;

// A reader for just the shape a sheet has: one array of flat objects. It does not recurse, so
// nested input cannot deepen the call stack. It borrows the SheetInput, which must outlive it.
class JsonReader {
public:
    explicit JsonReader(SheetInput& input) : input_(input) {}

    // Returns the rows in input order, numbered from 1. An empty array gives no rows and no error.
    // When the table is already full and another comma follows, the full rows are returned
    // together with an error, so the caller must look at errors before using them.
    std::vector<SheetRow> ReadRows(std::vector<std::string>& errors) {
        std::vector<SheetRow> rows;
        SkipSpace();
        Expect('[', "the input must be a JSON array of objects, one for each day");
        SkipSpace();
        if (!Take(']')) {
            do {
                SkipSpace();
                if (rows.size() == static_cast<std::size_t>(kDayTableDays)) {
                    // Nothing past the table is read, however long the input.
                    errors.push_back(TooManyRowsError());
                    return rows;
                }
                rows.push_back(ReadObject(static_cast<int>(rows.size()) + 1));
                SkipSpace();
            } while (Take(','));
            Expect(']', "expected ',' or ']' after an object");
        }
        SkipSpace();
        // A second array or stray text after the closing bracket makes the whole input invalid,
        // even though the rows were read well.
        if (!input_.AtEnd()) Fail("unexpected text after the array");
        return rows;
    }

private:
    // The position is that of the next byte not yet taken, so a problem noticed after a token was
    // read points just past it. Being noreturn, it lets ReadValue end without a return statement.
    [[noreturn]] void Fail(const std::string& problem) const {
        throw Failure{"line " + std::to_string(input_.Line()) + ", column " + std::to_string(input_.Column()) + ": " +
                      problem};
    }

    int Peek(std::size_t ahead = 0) { return input_.Peek(ahead); }
    bool Take(char c) { return input_.Take(c); }
    // Callers must have peeked at the byte first: at the end of input, kEnd would be turned into
    // an ordinary char.
    char TakeByte() {
        const char c = static_cast<char>(input_.Peek());
        input_.Skip();
        return c;
    }
    bool PeekDigit() {
        const int c = Peek();
        return c >= '0' && c <= '9';
    }
    // Compares without taking anything, so a mismatch leaves the input where it was. The word must
    // fit in Peek's range of 8 bytes. The end of input matches no character.
    bool NextIs(std::string_view word) {
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (Peek(i) != static_cast<unsigned char>(word[i])) return false;
        }
        return true;
    }
    void Expect(char c, const std::string& problem) {
        if (!Take(c)) Fail(problem);
    }
    void SkipSpace() {
        while (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r') input_.Skip();
    }

    // An object without keys gives a row without cells. A comma before the closing brace fails,
    // because after each comma a quoted key is required.
    SheetRow ReadObject(int rowNumber) {
        SheetRow row{rowNumber, {}};
        Expect('{', "row " + std::to_string(rowNumber) + ": expected an object");
        SkipSpace();
        if (Take('}')) return row;
        do {
            SkipSpace();
            if (Peek() != '"') Fail("row " + std::to_string(rowNumber) + ": expected a key in quotes");
            // Keys cannot repeat, so one past the columns is a key no sheet has.
            if (row.cells.size() == SheetColumns(SheetDates::WithCalendarDay).size()) {
                Fail("row " + std::to_string(rowNumber) + ": more keys than the " +
                     std::to_string(SheetColumns(SheetDates::WithCalendarDay).size()) + " columns");
            }
            std::string key = ReadString();
            const bool repeated = std::any_of(row.cells.begin(), row.cells.end(),
                                              [&key](const NamedCell& c) { return c.column == key; });
            if (repeated) Fail("row " + std::to_string(rowNumber) + ": the key " + QuoteForMessage(key) + " is given twice");
            SkipSpace();
            Expect(':', "expected ':' after a key");
            SkipSpace();
            Cell cell = ReadValue(rowNumber, key);
            // The key is moved only now because ReadValue still needed it for its message.
            row.cells.push_back({std::move(key), std::move(cell)});
            SkipSpace();
        } while (Take(','));
        Expect('}', "expected ',' or '}' in an object");
        return row;
    }

    // The first byte decides the kind of cell. Null becomes a default Cell; true, false, arrays
    // and objects are refused. Whatever follows the value is judged by ReadObject, so "nullx"
    // fails there on the x.
    Cell ReadValue(int rowNumber, const std::string& key) {
        if (Peek() == '"') return {CellKind::Text, ReadString()};
        if (Peek() == '-' || PeekDigit()) return {CellKind::Number, ReadNumber()};
        if (NextIs("null")) {
            for (int i = 0; i < 4; ++i) input_.Skip();
            return {};
        }
        Fail("row " + std::to_string(rowNumber) + ", field " + key + ": expected a number, a string or null");
    }

    void TakeDigits(std::string& number) {
        while (PeekDigit()) {
            if (number.size() == kLongestNumber_bytes) {
                Fail("a number longer than " + std::to_string(kLongestNumber_bytes) + " characters");
            }
            number += TakeByte();
        }
    }

    // Checks the number against JSON's grammar and returns its characters unconverted, so 1.50
    // stays "1.50".
    std::string ReadNumber() {
        std::string number;
        if (Take('-')) number += '-';
        // A leading zero must stand alone. For 012 the number ends after the 0, and ReadObject
        // then fails on the 1, where it expects a comma or brace.
        if (Take('0')) {
            number += '0';
        } else {
            if (!PeekDigit()) Fail("a number needs digits");
            TakeDigits(number);
        }
        if (Take('.')) {
            number += '.';
            if (!PeekDigit()) Fail("a number needs digits after its point");
            TakeDigits(number);
        }
        if (Peek() == 'e' || Peek() == 'E') {
            number += TakeByte();
            if (Peek() == '+' || Peek() == '-') number += TakeByte();
            if (!PeekDigit()) Fail("a number needs digits in its exponent");
            TakeDigits(number);
        }
        return number;
    }

    // Peeks at all four digits before taking them, so a failure reports the position of the first
    // digit. For 00E9 it returns 233.
    unsigned ReadHexQuad() {
        char digits[4];
        // The end of input becomes 'x', which is no hex digit, so a quad cut short stops the parse
        // early and fails the check below.
        for (std::size_t i = 0; i < 4; ++i) digits[i] = Peek(i) == SheetInput::kEnd ? 'x' : static_cast<char>(Peek(i));
        unsigned value = 0;
        if (std::from_chars(digits, digits + 4, value, 16).ptr != digits + 4) Fail("\\u needs four hex digits");
        for (int i = 0; i < 4; ++i) input_.Skip();
        return value;
    }

    // Expects the next byte to be the opening quote, and returns the decoded text without quotes.
    // Bytes from 0x80 up are copied as they are, with no check that they form valid UTF-8.
    std::string ReadString() {
        input_.Skip();  // the opening quote
        std::string out;
        for (;;) {
            if (input_.AtEnd()) Fail("a string is not closed");
            // The test runs before the next byte is looked at, so a string of exactly 4096 decoded
            // bytes can still be closed, while one of 4097 fails.
            if (out.size() > kLongestString_bytes) {
                Fail("a string longer than " + std::to_string(kLongestString_bytes) + " bytes");
            }
            const int c = Peek();
            // Peek gives 0 to 255 here, as the end was ruled out above, so bytes of UTF-8
            // sequences are not mistaken for controls.
            if (c < 0x20) Fail("a control character inside a string must be escaped");
            input_.Skip();
            if (c == '"') return out;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            switch (Peek()) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u':
                    input_.Skip();
                    AppendUtf8(out, ReadEscapedCodePoint());
                    // The escape's digits are already taken; falling through to the Skip below
                    // would lose the character after them.
                    continue;
                default: Fail("unknown escape in a string");
            }
            input_.Skip();
        }
    }

    // After "\u": one code point, a surrogate pair counted as one.
    char32_t ReadEscapedCodePoint() {
        const unsigned first = ReadHexQuad();
        if (first >= 0xDC00 && first <= 0xDFFF) Fail("a lone low surrogate");
        if (first < 0xD800 || first > 0xDBFF) return first;
        if (!NextIs("\\u")) Fail("a high surrogate must be followed by a low one");
        input_.Skip();
        input_.Skip();
        const unsigned second = ReadHexQuad();
        if (second < 0xDC00 || second > 0xDFFF) Fail("a high surrogate must be followed by a low one");
        // Each half carries 10 bits. For D83D DE00 that is 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600.
        return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    }

    SheetInput& input_;
};

}  // namespace

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            // The cast matters where char is signed: without it, bytes from 0x80 up would be
            // negative and be escaped as controls.
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[7];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string JsonObject(const DayRecord& record, SheetDates dates) {
    // Names and cells are paired by index below, so both must be asked for with the same dates
    // value.
    const auto& columns = SheetColumns(dates);
    const std::vector<Cell> cells = RowFromRecord(record, dates);
    std::string out = "  {";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out += ", ";
        out += JsonString(columns[i]) + ": ";
        switch (cells[i].kind) {
            case CellKind::Empty: out += "null"; break;
            // Number text goes out unquoted and unchecked, so RowFromRecord must supply a valid
            // JSON number.
            case CellKind::Number: out += cells[i].text; break;
            case CellKind::Text:
            case CellKind::Untyped: out += JsonString(cells[i].text); break;
        }
    }
    return out + "}";
}

std::vector<SheetRow> ReadJson(SheetInput& input, std::vector<std::string>& errors) {
    return JsonReader(input).ReadRows(errors);
}

}  // namespace duvo::stat
