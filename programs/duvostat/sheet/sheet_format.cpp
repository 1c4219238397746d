/*
 * Picks a sheet's format and passes the work to the delimited or the JSON code. Reading is one
 * dispatch in ReadSheet. Writing goes through SheetWriter, called as Begin, then Row or AppendRow
 * for each day, then End. The one state that changes between those calls is anyRow_, which places
 * JSON's commas and line ends; Begin does not reset it, so each sheet needs a new writer.
 */
#include "programs/duvostat/sheet/sheet_format.h"

#include <algorithm>
#include <array>
#include <utility>

#include "programs/duvostat/failure.h"
#include "programs/duvostat/sheet/json_format.h"

namespace duvo::stat {

namespace {

constexpr std::array<std::pair<std::string_view, SheetFormat>, 3> kFormatNames{{
    {"csv", SheetFormat::Csv},
    {"tsv", SheetFormat::Tsv},
    {"json", SheetFormat::Json},
}};

// Changes only A to Z, so the result does not depend on the locale and other bytes pass through.
std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

std::optional<SheetFormat> FormatNamed(std::string_view name) {
    const std::string lower = AsciiLower(name);
    for (const auto& [formatName, format] : kFormatNames) {
        if (formatName == lower) return format;
    }
    return std::nullopt;
}

}  // namespace

// An option that is given decides alone: an unknown one throws even when the file name has a known
// extension. An unknown extension is no error and gives CSV.
SheetFormat ChooseSheetFormat(const std::optional<std::string>& formatOption,
                              const std::optional<std::string>& sheetFileName) {
    if (formatOption) {
        if (const auto format = FormatNamed(*formatOption)) return *format;
        throw Failure{"--format takes csv, tsv or json, not " + QuoteForMessage(*formatOption), true};
    }
    if (sheetFileName) {
        const std::string_view name = *sheetFileName;
        const std::size_t dot = name.find_last_of('.');
        const std::size_t separator = name.find_last_of("/\\");
        // The dot must come after the last separator, or it belongs to a folder. In
        // "out.json/days" the dot is at 3 and the slash at 8, so the result is CSV.
        if (dot != std::string_view::npos && (separator == std::string_view::npos || dot > separator)) {
            if (const auto format = FormatNamed(name.substr(dot + 1))) return *format;
        }
    }
    return SheetFormat::Csv;
}

std::string WriteSheet(std::span<const DayRecord> records, SheetFormat format) {
    SheetWriter writer(format);
    std::string out = writer.Begin();
    for (const DayRecord& record : records) out += writer.Row(record);
    return out + writer.End();
}

std::string SheetWriter::Begin() const {
    switch (format_) {
        case SheetFormat::Csv: return DelimitedHeader(Delimited::Csv, dates_);
        case SheetFormat::Tsv: return DelimitedHeader(Delimited::Tsv, dates_);
        case SheetFormat::Json: break;
    }
    return "[\n";
}

std::string SheetWriter::Row(const DayRecord& record) {
    std::string out;
    AppendRow(out, record);
    return out;
}

// The delimited formats end here without touching anyRow_, since their rows do not depend on what
// came before.
void SheetWriter::AppendRow(std::string& out, const DayRecord& record) {
    switch (format_) {
        case SheetFormat::Csv: return AppendDelimitedLine(out, record, Delimited::Csv, dates_);
        case SheetFormat::Tsv: return AppendDelimitedLine(out, record, Delimited::Tsv, dates_);
        case SheetFormat::Json: break;
    }
    // A comma goes between two objects, so it is written before the next.
    if (anyRow_) out += ",\n";
    anyRow_ = true;
    out += JsonObject(record, dates_);
}

// JSON objects are written without a line end, so the last one gets it here. Without any row,
// Begin's line end is enough and the sheet is "[\n]\n".
std::string SheetWriter::End() const {
    if (format_ != SheetFormat::Json) return "";
    return anyRow_ ? "\n]\n" : "]\n";
}

// The rows may be incomplete when errors has grown, so callers must check it before using them.
std::vector<SheetRow> ReadSheet(SheetInput& input, SheetFormat format, UnendedLastLine unended,
                                std::vector<std::string>& errors) {
    switch (format) {
        case SheetFormat::Csv: return ReadDelimited(input, Delimited::Csv, unended, errors);
        case SheetFormat::Tsv: return ReadDelimited(input, Delimited::Tsv, unended, errors);
        case SheetFormat::Json: break;
    }
    return ReadJson(input, errors);
}

}  // namespace duvo::stat
