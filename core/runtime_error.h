#pragma once

// The run-time error report: the one way a file failure stops the program.
//
//   "Runtime error 002 at 0001:0042.\r\n"   on standard output, exit code 2
//
// Each failing operation has its own fixed location, so a sysop who reports
// the line tells us which operation failed.

#include <cstdint>
#include <string>
#include <utility>

namespace duvo {

// The DOS error numbers the program reports.
enum class DosError : int {
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    ReadPastEnd = 100,
    InvalidNumber = 106,
    DiskWriteProtected = 150,
    DriveNotReady = 152,
    DataError = 154,
    GeneralFailure = 162,
};

// Where a failure happened, as segment:offset.
enum class ErrorLocation : std::uint32_t {
    ConfigOpen = 0x0001'0041,
    ConfigRead = 0x0001'0087,
    ConfigNumber = 0x0001'00C3,
    ConfigClose = 0x0001'00E5,
    DayTableOpen = 0x0001'0152,
    DayTableRead = 0x0001'0178,
    DayTableClose = 0x0001'019B,
};

// "Runtime error NNN at SSSS:OOOO." followed by CR LF.
std::string FormatRuntimeErrorReport(int errorNumber, ErrorLocation location);

// Stops the program: throws a ProgramHalt carrying the report, with the error
// number as the exit code.
[[noreturn]] void StopWithRuntimeError(int errorNumber, ErrorLocation location);
[[noreturn]] inline void StopWithRuntimeError(DosError error, ErrorLocation location) {
    StopWithRuntimeError(static_cast<int>(error), location);
}
// The same, with the failure in plain words (ProgramHalt::words).
[[noreturn]] void StopWithRuntimeError(int errorNumber, ErrorLocation location, std::string words);
[[noreturn]] inline void StopWithRuntimeError(DosError error, ErrorLocation location, std::string words) {
    StopWithRuntimeError(static_cast<int>(error), location, std::move(words));
}

// The DOS error number for an operating-system error (errno) from opening,
// reading or closing an input file.
int DosErrorFromErrno(int errnoValue);

}  // namespace duvo
