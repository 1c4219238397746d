/*
 * Carries out the export command: it settles the options, loads the board, turns its days into a
 * sheet and writes that out. The whole sheet is built in memory before the output is written, so a
 * failure in loading or formatting comes before OUT is touched.
 */
#include <span>

#include "programs/duvostat/board_file.h"
#include "programs/duvostat/command_line.h"
#include "programs/duvostat/commands.h"
#include "programs/duvostat/sheet/sheet_format.h"
#include "programs/duvostat/tool_output.h"

namespace duvo::stat {

namespace {

constexpr std::string_view kExportHelp =
    "Usage: duvostat export [FILE] [-o OUT] [--format csv|tsv|json] [--force]\n"
    "                       [--salvage]\n"
    "\n"
    "Writes every record of a DUVO.DAT, all 25 with all their fields. The\n"
    "columns are date, users300 ... kbDownloaded (file order, reserved31\n"
    "included), dateLength and dateTail; import reads them back into the same\n"
    "bytes.\n"
    "\n"
    "  FILE           the DUVO.DAT to export (\"-\": standard input); without it,\n"
    "                 the one that DuvoRead.Cfg in the current folder names\n"
    "  -o, --output OUT\n"
    "                 the file to write; standard output when it is \"-\" or absent\n"
    "  --format F     csv (RFC 4180), tsv or json, in any case; without it, the\n"
    "                 one OUT's extension names (.csv, .tsv, .json), else csv\n"
    "  --force        replace OUT when it exists\n"
    "  --salvage      export the whole days of a file shorter than 1125 bytes,\n"
    "                 which is otherwise refused, and say which are missing\n"
    "  --help         show this help\n";

// The last member is true for the options read with a value, format and output, and false for the
// plain switches.
constexpr OptionSpec kExportOptions[] = {
    {"format", 0, true}, {"output", 'o', true}, {"force", 0, false}, {"salvage", 0, false}};

}  // namespace

int RunExport(Arguments arguments) {
    const std::optional<CommandLine> parsed = ParseCommandLine(arguments, kExportOptions, kExportHelp);
    if (!parsed) return 0;
    const CommandLine& commandLine = *parsed;
    const std::optional<std::string> output = commandLine.Value("output");
    // Checked before the board is loaded, and kept apart from an absent option, which means
    // standard output.
    if (output && output->empty()) throw Failure{"-o needs a file name, or \"-\" for standard output", true};
    // Gets the output name as well, because its extension decides when --format is absent.
    const SheetFormat format = ChooseSheetFormat(commandLine.Value("format"), output);
    const std::optional<std::string> file = commandLine.OptionalArgument();

    const LoadedBoard board = LoadBoardOrFail(file, ShortFileOption(commandLine));
    if (board.longerThanTable) {
        WriteMessage("note: " + board.fileName +
                     " holds more than 1125 bytes; the viewer reads only the first 1125, and only those are exported");
    }
    // Only the whole days are passed on: if 10 were salvaged, the sheet has 10 rows and not 15
    // more of zeros. The span borrows from `board`, which lives until the end of the function.
    const std::string sheet =
        WriteSheet(std::span<const DayRecord>(board.table.records.data(), static_cast<std::size_t>(board.wholeDays)),
                   format);
    WriteOutputFile(output.value_or("-"), sheet, commandLine.Has("force") ? Overwrite::Allow : Overwrite::Refuse);
    return 0;
}

}  // namespace duvo::stat
