/*
 * Turns a text sheet into the binary day table and writes it to the output file. The command line
 * is checked first, so a wrong one ends the run before the sheet is opened. SheetInput then feeds
 * ReadSheet, whose rows TableFromRows packs into one DayTable. Both steps add to the same error
 * list, and the output is written only if that list stays empty.
 */
#include <unistd.h>

#include "programs/duvostat/board_file.h"
#include "programs/duvostat/command_line.h"
#include "programs/duvostat/commands.h"
#include "programs/duvostat/sheet/sheet_format.h"
#include "programs/duvostat/sheet/sheet_input.h"

namespace duvo::stat {

namespace {

constexpr std::string_view kImportHelp =
    "Usage: duvostat import [IN] -o FILE [--format csv|tsv|json] [--force]\n"
    "                       [--accept-unended]\n"
    "\n"
    "Builds a 1125-byte DUVO.DAT from a sheet such as export writes: a header\n"
    "line or JSON keys naming the columns, then one row per day, at most 25.\n"
    "Days after the last row are empty (zero bytes). Every column may be left\n"
    "out, and an empty cell counts as 0 or as an empty date. A value outside\n"
    "its field's range is an error naming the row and the field, and then\n"
    "nothing is written.\n"
    "\n"
    "  IN             the sheet to read; standard input when it is \"-\" or absent\n"
    "  -o, --output FILE\n"
    "                 the DUVO.DAT to write (\"-\": standard output, not a\n"
    "                 terminal); found as the viewer finds names, whatever the\n"
    "                 case, and replaced whole or not at all\n"
    "  --format F     csv, tsv or json, in any case; without it, the one IN's\n"
    "                 extension names (.csv, .tsv, .json), else csv\n"
    "  --force        replace FILE when it exists\n"
    "  --accept-unended\n"
    "                 take a CSV or TSV whose last line has no line end; without\n"
    "                 it such a sheet is refused, as it may be cut short\n"
    "  --help         show this help\n";

constexpr OptionSpec kImportOptions[] = {
    {"format", 0, true}, {"output", 'o', true}, {"force", 0, false}, {"accept-unended", 0, false}};

// A sheet with many bad cells is most often one mistake made many times.
constexpr std::size_t kShownErrors = 20;

// Joins the problems one to a line, each led by the input's name. The closing words hold only
// while callers throw the result before WriteOutputFile runs. With 23 errors, 20 are shown and one
// more line counts the other 3.
Failure InputFailure(const std::string& inputName, const std::vector<std::string>& errors) {
    std::string message;
    for (std::size_t i = 0; i < errors.size() && i < kShownErrors; ++i) message += inputName + ": " + errors[i] + "\n";
    if (errors.size() > kShownErrors) {
        message += inputName + ": and " + std::to_string(errors.size() - kShownErrors) + " more problems\n";
    }
    return Failure{message + "nothing was written"};
}

}  // namespace

int RunImport(Arguments arguments) {
    const std::optional<CommandLine> parsed = ParseCommandLine(arguments, kImportOptions, kImportHelp);
    if (!parsed) return 0;
    const CommandLine& commandLine = *parsed;
    const std::optional<std::string> input = commandLine.OptionalArgument();
    const SheetFormat format = ChooseSheetFormat(commandLine.Value("format"), input);
    const std::optional<std::string> output = commandLine.Value("output");
    if (!output || output->empty()) throw Failure{"-o FILE is needed: the DUVO.DAT to write", true};
    // The table's bytes would reach the terminal as they are, controls and all.
    if (*output == "-" && ::isatty(STDOUT_FILENO)) {
        throw Failure{"standard output is a terminal; a DUVO.DAT goes to a file or a pipe"};
    }
    const UnendedLastLine unended =
        commandLine.Has("accept-unended") ? UnendedLastLine::Accept : UnendedLastLine::Refuse;

    // Built outside the try block because its own failures already carry the input's name; the
    // handler below would add it a second time.
    SheetInput text(input);
    std::vector<std::string> errors;
    DayTable table{};
    try {
        // ReadSheet finishes before TableFromRows begins, so problems found in reading come first
        // in the list.
        table = TableFromRows(ReadSheet(text, format, unended, errors), errors);
    } catch (const Failure& failure) {
        // A failure thrown while reading, such as a failed read call, does not name the input, so
        // the name is added here. It is reported alone: problems gathered before it are dropped.
        throw InputFailure(text.Name(), {failure.message});
    }
    if (!errors.empty()) throw InputFailure(text.Name(), errors);

    // The table's memory is the file's content as it stands, viewed without a copy, so table must
    // outlive the write.
    const std::string_view bytes(reinterpret_cast<const char*>(&table), sizeof table);
    WriteOutputFile(*output, bytes, commandLine.Has("force") ? Overwrite::Allow : Overwrite::Refuse);
    return 0;
}

}  // namespace duvo::stat
