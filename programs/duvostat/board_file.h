#pragma once

// Where duvostat's day table comes from, and where a new one goes.
//
// A FILE named on the command line is found the way the viewer finds its
// names ("\" and "/" both separate folders; a name that does not exist as
// written is matched without regard to case). With no FILE, the table is
// the one the viewer itself would load: DUVO.DAT in the folder that
// DuvoRead.Cfg in the current folder names. Either way the file is opened,
// read and closed by the viewer's own code, so it fails with the viewer's
// error numbers and its "Runtime error" line. A FILE of "-" is read from
// standard input, with the same checks and numbers.
//
// A file shorter than the table stops the viewer (error 100), and the
// commands refuse it too, unless told to salvage it: then the whole records
// it holds are loaded, the days from the first cut or missing one on are
// empty, and the board says which are missing.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/day_record.h"
#include "core/reader_config.h"

namespace duvo::stat {

struct LoadedBoard {
    std::string fileName;                // as named: the argument, or the configured folder + "\DUVO.DAT"
    DayTable table{};
    std::optional<ReaderConfig> config;  // when the name came from DuvoRead.Cfg
    bool longerThanTable = false;        // bytes follow the first 1125, which the viewer ignores
    int wholeDays = kDayTableDays;       // fewer only for a short file salvaged
    std::string missingDays;             // for a short file salvaged: which days are missing, and why
};

struct LoadFailure {
    std::string fileName;  // the file that failed: DuvoRead.Cfg or the table
    int errorNumber = 0;   // the viewer's exit code for it
    std::string report;    // the viewer's "Runtime error ..." line, without its line end
};

enum class ShortFile { Refuse, Salvage };

std::variant<LoadedBoard, LoadFailure> LoadBoard(const std::optional<std::string>& fileArgument,
                                                 ShortFile shortFile = ShortFile::Refuse);

// The same, with a failure thrown as a Failure for the command's message.
// A salvaged board's missing days are said on standard error.
LoadedBoard LoadBoardOrFail(const std::optional<std::string>& fileArgument, ShortFile shortFile = ShortFile::Refuse);

// The working folder while a board is read from FOLDER (as collect reads
// the folder that holds DuvoRead.Cfg), given back after. No folder: no
// visit. A folder that cannot be entered is a Failure naming it.
class FolderVisit {
public:
    explicit FolderVisit(const std::optional<std::string>& folder);
    ~FolderVisit();
    FolderVisit(const FolderVisit&) = delete;
    FolderVisit& operator=(const FolderVisit&) = delete;

private:
    int previous_ = -1;
};

// What the viewer's error numbers mean, in a sysop's words.
std::string_view DosErrorMeaning(int errorNumber);

// The days a listing covers: the configuration's dayCount when the table
// came from it, 25 otherwise, unless --days was given. The viewer shows day 1
// alone for a count of 0 or less, and so do the listings. Never more than the
// whole days of a salvaged file.
int DaysToList(const LoadedBoard& board, const std::optional<int>& daysOption);

// The --days option, 1 to 25, if given.
class CommandLine;
std::optional<int> DaysOption(const CommandLine& commandLine);

// Writes `bytes` to the file `name`, or to standard output for "-". The name
// is found as input names are (so BOARD/DUVO.DAT replaces board/duvo.dat,
// and never makes a second file that differs only in case), and the file is
// replaced whole or not at all (platform/host/file_replacement.h): a failed write
// leaves the file that was there as it was. A file that is already there is
// a Failure unless Overwrite::Allow (the --force option) says to replace it;
// a folder is a Failure that says so.
// `option` is the option that named the file, for the messages.
enum class Overwrite { Refuse, Allow };
void WriteOutputFile(const std::string& name, std::string_view bytes, Overwrite overwrite,
                     std::string_view option = "-o");

// The --salvage option.
ShortFile ShortFileOption(const CommandLine& commandLine);

}  // namespace duvo::stat
