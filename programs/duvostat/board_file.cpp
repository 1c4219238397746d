#include "programs/duvostat/board_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/day_table.h"
#include "core/dos_path.h"
#include "platform/program_halt.h"
#include "programs/duvostat/command_line.h"

namespace duvo::stat {

namespace {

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

}  // namespace

std::variant<LoadedBoard, LoadFailure> LoadBoard(const std::optional<std::string>& fileArgument) {
    LoadedBoard board;
    try {
        if (fileArgument) {
            board.fileName = *fileArgument;
            board.table = ReadDayTableFile(board.fileName);
        } else {
            board.fileName = kConfigFileName;
            ReaderConfig config = LoadConfiguration();
            board.fileName = std::string(config.dataPath.View()) + "\\" + kDayTableFileName;
            board.table = LoadDayTable(config);
            board.config = config;
        }
    } catch (const ProgramHalt& halt) {
        return LoadFailure{board.fileName, halt.exitCode, WithoutLineEnd(halt.report)};
    }
    board.longerThanTable = LongerThanTable(board.fileName);
    return board;
}

LoadedBoard LoadBoardOrFail(const std::optional<std::string>& fileArgument) {
    auto loaded = LoadBoard(fileArgument);
    if (const auto* failure = std::get_if<LoadFailure>(&loaded)) {
        throw Failure{failure->fileName + ": error " + std::to_string(failure->errorNumber) + ", " +
                      std::string(DosErrorMeaning(failure->errorNumber))};
    }
    return std::get<LoadedBoard>(std::move(loaded));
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

int DaysToList(const LoadedBoard& board, const std::optional<int>& daysOption) {
    if (daysOption) return *daysOption;
    if (!board.config) return kDayTableDays;
    return board.config->dayCount < 1 ? 1 : board.config->dayCount;
}

std::optional<int> DaysOption(const CommandLine& commandLine) {
    const std::optional<std::string> value = commandLine.Value("days");
    if (!value) return std::nullopt;
    return ParseOptionNumber("days", *value, 1, kDayTableDays);
}

std::string ReadWholeInput(const std::optional<std::string>& name) {
    const bool standardInput = !name || *name == "-";
    const std::string shownName = standardInput ? "standard input" : *name;
    std::FILE* file = standardInput ? stdin : std::fopen(name->c_str(), "rb");
    if (file == nullptr) throw Failure{SystemError(shownName, errno)};
    std::string bytes;
    std::array<char, 65536> chunk;
    std::size_t count = 0;
    while ((count = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) bytes.append(chunk.data(), count);
    const int readError = std::ferror(file) ? errno : 0;
    if (!standardInput) std::fclose(file);
    if (readError != 0) throw Failure{SystemError(shownName, readError)};
    return bytes;
}

void WriteOutputFile(const std::string& name, std::string_view bytes, Overwrite overwrite) {
    const int replace = overwrite == Overwrite::Allow ? O_TRUNC : O_EXCL;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | replace, 0666);
    if (fd < 0 && errno == EEXIST) throw Failure{name + " already exists; --force replaces it"};
    if (fd < 0) throw Failure{SystemError(name, errno)};
    std::size_t written_bytes = 0;
    while (written_bytes < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + written_bytes, bytes.size() - written_bytes);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            const int error = errno;
            ::close(fd);
            throw Failure{SystemError(name, error)};
        }
        written_bytes += static_cast<std::size_t>(count);
    }
    if (::close(fd) != 0 && errno != EINTR) throw Failure{SystemError(name, errno)};
}

}  // namespace duvo::stat
