/*
 * Failures become exceptions here: the error number and location are formatted into the report,
 * which a thrown ProgramHalt carries up to whoever catches it.
 */
#include "core/runtime_error.h"

#include <cerrno>
#include <cstdio>

#include "platform/program_halt.h"

namespace duvo {

std::string FormatRuntimeErrorReport(int errorNumber, ErrorLocation location) {
    const auto value = static_cast<std::uint32_t>(location);
    char line[64];
    // Only the printed number is reduced: 1106 prints as 106, but the exit code stays 1106.
    std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.\r\n", errorNumber % 1000,
                  static_cast<unsigned>(value >> 16), static_cast<unsigned>(value & 0xFFFF));
    return line;
}

void StopWithRuntimeError(int errorNumber, ErrorLocation location) {
    // The empty words tell LoadConfiguration to supply its own explanation.
    throw ProgramHalt{errorNumber, FormatRuntimeErrorReport(errorNumber, location), {}};
}

void StopWithRuntimeError(int errorNumber, ErrorLocation location, std::string words) {
    throw ProgramHalt{errorNumber, FormatRuntimeErrorReport(errorNumber, location), std::move(words)};
}

}  // namespace duvo
