/*
 * Loads a day table from a named file, the configured folder or standard input, and writes output
 * files. LoadBoard returns a failure as a value, and LoadBoardOrFail turns it into a thrown
 * message. When a file ends early and salvage is wanted, the file is read a second time and
 * Salvage keeps its whole records; standard input is salvaged from the one read it gets. Salvage
 * lowers wholeDays, which DaysToList then uses as its upper limit. FolderVisit moves the whole
 * process to another folder, so relative names resolve there until it is destroyed.
 */
#include "programs/duvostat/board_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

#include "core/day_table.h"
#include "core/dos_path.h"
#include "core/input_file.h"
#include "core/runtime_error.h"
#include "platform/host/file_replacement.h"
#include "platform/program_halt.h"
#include "programs/duvostat/command_line.h"
#include "programs/duvostat/tool_output.h"

namespace duvo::stat {

namespace {

// A file whose size cannot be had counts as not longer, so this check cannot make a finished load
// fail.
bool LongerThanTable(const std::string& dosName) {
    struct stat info {};
    return ::stat(ResolveDosPath(dosName).c_str(), &info) == 0 &&
           static_cast<std::size_t>(info.st_size) > kDayTable_bytes;
}

std::string WithoutLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    return text;
}

std::string SystemError(const std::string& name, int errnoValue) {
    return name + ": " + std::strerror(errnoValue);
}

constexpr const char* kStandardInputName = "standard input";

// The bytes of a short file, for salvage: read with the viewer's own file
// code (so with its error numbers), into `table`, which is zero past them.
std::size_t ReadPresentBytes(const std::string& dosName, DayTable& table) {
    InputFile file(dosName, {ErrorLocation::DayTableOpen, ErrorLocation::DayTableRead, ErrorLocation::DayTableClose,
                             "the day table"});
    table = DayTable{};
    const std::size_t present_bytes = file.Read(std::span<char>(reinterpret_cast<char*>(&table), sizeof table));
    file.Close();
    return present_bytes;
}

// Keeps the whole records of a short table and says which days are
// missing; false when not even day 1 is whole.
bool Salvage(LoadedBoard& board, std::size_t present_bytes) {
    // The division drops a cut record: 100 bytes at 45 a day are 2 whole days, with 10 bytes of
    // day 3 left over.
    const int wholeDays = static_cast<int>(present_bytes / kDayRecord_bytes);
    if (wholeDays == 0) return false;
    auto* bytes = reinterpret_cast<char*>(&board.table);
    // The read also stored the start of the cut record, so everything after the last whole one is
    // cleared; otherwise that day would show half its values.
    std::memset(bytes + wholeDays * kDayRecord_bytes, 0, sizeof board.table - wholeDays * kDayRecord_bytes);
    board.wholeDays = wholeDays;
    const std::string days = wholeDays == 1 ? "day 1 is" : "days 1 to " + std::to_string(wholeDays) + " are";
    // With 24 whole days just one is missing, so the wording is singular; with 2 it reads "days 3
    // to 25 are".
    const std::string missing = wholeDays + 1 == kDayTableDays ? "day 25 is"
                                                               : "days " + std::to_string(wholeDays + 1) + " to 25 are";
    board.missingDays = "holds " + std::to_string(present_bytes) + " of 1125 bytes: " + days + " whole, " + missing +
                        " missing";
    // A file cut exactly between two records skips this; 100 bytes add "(day 3 ends after 10 of
    // its 45 bytes)".
    if (const std::size_t cut_bytes = present_bytes % kDayRecord_bytes; cut_bytes != 0) {
        board.missingDays += " (day " + std::to_string(wholeDays + 1) + " ends after " + std::to_string(cut_bytes) +
                             " of its 45 bytes)";
    }
    return true;
}

// Reads up to `buffer.size()` bytes of standard input; -1 (errno set) for a
// failed read.
ssize_t ReadStandardInput(std::span<char> buffer) {
    std::size_t total_bytes = 0;
    // A pipe may hand over less than was asked for, so reading goes on until the buffer is full or
    // the input ends. A read interrupted by a signal is simply tried again, and only other errors
    // return -1.
    while (total_bytes < buffer.size()) {
        const ssize_t count = ::read(STDIN_FILENO, buffer.data() + total_bytes, buffer.size() - total_bytes);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return -1;
        if (count == 0) break;
        total_bytes += static_cast<std::size_t>(count);
    }
    return static_cast<ssize_t>(total_bytes);
}

// A table on standard input, checked as the viewer checks a file: short is
// error 100, a failed read the error's own number.
std::variant<LoadedBoard, LoadFailure> LoadStandardInput(ShortFile shortFile) {
    LoadedBoard board;
    board.fileName = kStandardInputName;
    const auto failure = [](int errorNumber) {
        return LoadFailure{kStandardInputName, errorNumber,
                           WithoutLineEnd(FormatRuntimeErrorReport(errorNumber, ErrorLocation::DayTableRead))};
    };
    // A closed stream is thrown as a Failure, even to callers of LoadBoard, which otherwise get
    // load errors back as a value.
    if (StandardStreamWasClosed(STDIN_FILENO)) throw Failure{"standard input is closed"};
    const ssize_t present_bytes =
        ReadStandardInput(std::span<char>(reinterpret_cast<char*>(&board.table), sizeof board.table));
    // errno still belongs to the failed read here; another system call in between could replace
    // it.
    if (present_bytes < 0) return failure(DosErrorFromErrno(errno));
    if (static_cast<std::size_t>(present_bytes) < sizeof board.table) {
        // The bytes are already in board.table, so Salvage can work on them directly. Refusing, or
        // holding less than one whole day, ends in the same error.
        if (shortFile == ShortFile::Refuse || !Salvage(board, static_cast<std::size_t>(present_bytes))) {
            return failure(static_cast<int>(DosError::ReadPastEnd));
        }
        return board;
    }
    char more = 0;
    // One further byte is asked for just to learn whether input follows the table. End of input
    // and a failed read both leave the flag false.
    board.longerThanTable = ReadStandardInput(std::span<char>(&more, 1)) == 1;
    return board;
}

}  // namespace

// board.fileName is set before each step that may halt, so the handler below reports the file
// being worked on: first the configuration, then the table it names.
std::variant<LoadedBoard, LoadFailure> LoadBoard(const std::optional<std::string>& fileArgument,
                                                 ShortFile shortFile) {
    LoadedBoard board;
    if (fileArgument && *fileArgument == "-") return LoadStandardInput(shortFile);
    try {
        if (fileArgument) {
            board.fileName = *fileArgument;
            board.table = ReadDayTableFile(board.fileName);
        } else {
            board.fileName = kConfigFileName;
            board.config = LoadConfiguration();
            board.fileName = DayTableFileName(board.config->dataPath.View());
            board.table = LoadDayTable(*board.config);
        }
    } catch (const ProgramHalt& halt) {
        // Only the short-file error goes on to salvage; other errors, such as a missing file, are
        // returned with their own number and report.
        if (halt.exitCode != static_cast<int>(DosError::ReadPastEnd) || shortFile == ShortFile::Refuse) {
            return LoadFailure{board.fileName, halt.exitCode, WithoutLineEnd(halt.report)};
        }
        // The viewer's load has refused it; now read what is there.
        std::size_t present_bytes = 0;
        try {
            // This second read can fail in its own way, for instance if the file has gone since,
            // and then the newer error is the one returned.
            present_bytes = ReadPresentBytes(board.fileName, board.table);
        } catch (const ProgramHalt& again) {
            return LoadFailure{board.fileName, again.exitCode, WithoutLineEnd(again.report)};
        }
        // Without one whole day there is nothing to show, so the first load's error stands.
        if (!Salvage(board, present_bytes)) {
            return LoadFailure{board.fileName, halt.exitCode, WithoutLineEnd(halt.report)};
        }
        return board;
    }
    board.longerThanTable = LongerThanTable(board.fileName);
    return board;
}

// Builds a message such as "DUVO.DAT: error 100, the file is shorter than 1125 bytes". For that
// error the ending depends on shortFile: it suggests --salvage if that was not given, and
// otherwise says that no whole day was found.
LoadedBoard LoadBoardOrFail(const std::optional<std::string>& fileArgument, ShortFile shortFile) {
    auto loaded = LoadBoard(fileArgument, shortFile);
    if (const auto* failure = std::get_if<LoadFailure>(&loaded)) {
        std::string message = failure->fileName + ": error " + std::to_string(failure->errorNumber) + ", " +
                              std::string(DosErrorMeaning(failure->errorNumber));
        if (failure->errorNumber == static_cast<int>(DosError::ReadPastEnd)) {
            message += shortFile == ShortFile::Refuse ? "; --salvage reads the whole days it holds"
                                                      : ", and it holds no whole day";
        }
        throw Failure{message};
    }
    LoadedBoard board = std::get<LoadedBoard>(std::move(loaded));
    if (!board.missingDays.empty()) WriteMessage("note: " + board.fileName + " " + board.missingDays);
    return board;
}

std::string_view DosErrorMeaning(int errorNumber) {
    switch (errorNumber) {
        case 2: return "file not found";
        case 3: return "path not found (a folder on the way is missing)";
        case 4: return "too many open files";
        case 5: return "access denied (or not a regular file)";
        case 100: return "the file is shorter than 1125 bytes";
        case 106: return "invalid number on line 4 of DuvoRead.Cfg";
        case 150: return "disk is write-protected";
        case 152: return "drive not ready";
        case 154: return "data error";
        case 162: return "general failure (device or I/O error)";
        default: return "failure";
    }
}

// The --days option wins over the configured count, and that wins over 25. The last step caps the
// result: --days 10 on a file salvaged with 3 whole days lists 3, and a configured count above 25
// comes down to at most 25.
int DaysToList(const LoadedBoard& board, const std::optional<int>& daysOption) {
    int days = kDayTableDays;
    if (daysOption) {
        days = *daysOption;
    } else if (board.config) {
        days = board.config->dayCount < 1 ? 1 : board.config->dayCount;
    }
    return std::min(days, board.wholeDays);
}

std::optional<int> DaysOption(const CommandLine& commandLine) {
    const std::optional<std::string> value = commandLine.Value("days");
    if (!value) return std::nullopt;
    return ParseOptionNumber("days", *value, 1, kDayTableDays);
}

void WriteOutputFile(const std::string& name, std::string_view bytes, Overwrite overwrite, std::string_view option) {
    if (name == "-") {
        WriteStandardOutput(bytes);
        return;
    }
    const std::string path = ResolveDosPath(name);
    // The message shows both names when the lookup changed the one given, so the user can tell
    // which file on disk is meant.
    const std::string shownName = path == name ? name : name + " (found as " + path + ")";
    const FileWriteResult written =
        WriteFileWhole(path, bytes, overwrite == Overwrite::Allow ? ExistingFile::Replace : ExistingFile::Refuse);
    switch (written.status) {
        case FileWriteResult::Status::Written: return;
        case FileWriteResult::Status::AlreadyExists: throw Failure{shownName + " already exists; --force replaces it"};
        case FileWriteResult::Status::NotARegularFile:
            throw Failure{shownName + " is a device, FIFO or socket, not a file; \"" + std::string(option) +
                          " -\" writes on standard output"};
        // The name leads to a stream this process already has open. Standard output is written as
        // for "-", while input and error are refused.
        case FileWriteResult::Status::StandardStream:
            // /dev/stdout with standard output on a file: the stream it names.
            if (written.standardStream == STDOUT_FILENO) {
                WriteStandardOutput(bytes);
                return;
            }
            throw Failure{shownName + " is standard input or error, not a file"};
        case FileWriteResult::Status::Failed: break;
    }
    if (written.errorNumber == EISDIR) {
        // Trailing separators are cut so that the example path has just one: "BOARD/" gives
        // "BOARD/DUVO.DAT". For "/" alone nothing is left, and the example becomes "/DUVO.DAT".
        const std::string folder = name.substr(0, name.find_last_not_of("/\\") + 1);
        throw Failure{shownName + " is a folder; " + std::string(option) + " names the file to write, such as " +
                      folder + "/DUVO.DAT"};
    }
    throw Failure{SystemError(shownName, written.errorNumber) + "; nothing was written"};
}

ShortFile ShortFileOption(const CommandLine& commandLine) {
    return commandLine.Has("salvage") ? ShortFile::Salvage : ShortFile::Refuse;
}

FolderVisit::FolderVisit(const std::optional<std::string>& folder) {
    if (!folder) return;
    // The old folder is held as an open descriptor, not as a path, so the way back still works if
    // the folder is renamed meanwhile.
    previous_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (previous_ < 0 || ::chdir(folder->c_str()) != 0) {
        // errno is saved before close can change it. The descriptor must be closed here, because
        // the destructor does not run for an object whose constructor throws.
        const int error = errno;
        if (previous_ >= 0) ::close(previous_);
        throw Failure{*folder + ": " + std::strerror(error)};
    }
}

FolderVisit::~FolderVisit() {
    // -1 means that no folder was given and nothing was changed.
    if (previous_ < 0) return;
    if (::fchdir(previous_) != 0) {
        // Nothing after the visit uses a relative name.
    }
    ::close(previous_);
}

}  // namespace duvo::stat
