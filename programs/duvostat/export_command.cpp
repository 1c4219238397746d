/*
 * Turns one command line into one sheet on standard output. The arguments and the format are
 * settled before the board is loaded, so a mistyped option is reported without reading a file. The
 * whole table is then written, not just the days that DuvoRead.Cfg counts as valid.
 */
#include "programs/duvostat/board_file.h"
#include "programs/duvostat/command_line.h"
#include "programs/duvostat/commands.h"
#include "programs/duvostat/sheet_format.h"

namespace duvo::stat {

namespace {

constexpr std::string_view kExportHelp =
    "Usage: duvostat export --format csv|tsv|json [FILE]\n"
    "\n"
    "Writes every record of a DUVO.DAT, all 25 with all their fields, on\n"
    "standard output. The columns are date, users300 ... kbDownloaded (file\n"
    "order, reserved31 included), dateLength and dateTail; import reads them\n"
    "back into the same bytes.\n"
    "\n"
    "  FILE           the DUVO.DAT to export; without it, the one that\n"
    "                 DuvoRead.Cfg in the current folder names\n"
    "  --format F     csv (RFC 4180), tsv or json\n"
    "  --help         show this help\n";

constexpr OptionSpec kExportOptions[] = {{"format", 0, true}};

}  // namespace

int RunExport(Arguments arguments) {
    const std::optional<CommandLine> parsed = ParseCommandLine(arguments, kExportOptions, kExportHelp);
    // With no command line to act on there is nothing to export, and that counts as success.
    if (!parsed) return 0;
    const CommandLine& commandLine = *parsed;
    const SheetFormat format = ParseSheetFormat(commandLine.Value("format"));
    const std::optional<std::string> file = commandLine.OptionalArgument();

    const LoadedBoard board = LoadBoardOrFail(file);
    // A longer file is a note and not a failure: the export goes on and still returns 0.
    if (board.longerThanTable) {
        WriteMessage("note: " + board.fileName +
                     " holds more than 1125 bytes; the viewer reads only the first 1125, and only those are exported");
    }
    WriteStandardOutput(WriteSheet(board.table, format));
    return 0;
}

}  // namespace duvo::stat
