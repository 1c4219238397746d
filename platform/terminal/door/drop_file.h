#pragma once

// The drop file a bulletin board writes for a door program: who is calling,
// over what, with how many minutes left. Three public layouts are read, told
// apart by the file's name (in any case):
//
//   door32.sys       11 lines: 1 comm type (0 local, 1 serial, 2 telnet),
//                    2 the comm or socket handle, 9 minutes left,
//                    10 emulation (0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 Max
//                    Graphics), 11 the node; the rest is not used here.
//   door.sys         52 lines (31 in older boards): 1 the COM port (COM0:
//                    local), 19 minutes left, 20 GR for ANSI graphics, 21
//                    the screen length.
//   dorinfoN.def     13 lines (N the node, 1 on a single-line board): 4 the
//                    COM port, 10 graphics (0 ASCII, 1 ANSI...), 12 minutes
//                    left.
//
// Only the lines this program reads must be there, so a short file is one
// that ends before the last of them. Lines end with CR LF or LF. A file is
// read up to kDropFileLimit_bytes and no further, and a problem names the
// line it is on (1-based; 0 for the file as a whole) with a text that holds
// nothing taken from the file, so it is safe to print as it is.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace duvo {

enum class DropFileKind { Door32, DoorSys, DorInfo };
enum class CommType { Local, Serial, Telnet };

inline constexpr std::size_t kDropFileLimit_bytes = 64 * 1024;
// Boards write 32767 or more for "no limit"; such a value is kept as this
// many minutes (about 19 years), so adding it to a clock never overflows.
inline constexpr long kUnlimitedMinutes = 10'000'000;

struct DropFile {
    DropFileKind kind = DropFileKind::Door32;
    CommType comm = CommType::Local;
    std::optional<int> socketHandle;  // door32.sys with comm type 2 only
    long minutesLeft = 0;             // 0 ..= kUnlimitedMinutes
    bool ansi = true;                 // false: the caller's terminal is plain ASCII
    int screenRows = 25;              // 24 or 25; door.sys alone says
};

struct DropFileProblem {
    int line = 0;  // 1-based; 0: the file as a whole
    std::string what;
};

using DropFileOutcome = std::variant<DropFile, DropFileProblem>;

// The layout a file name means ("DOOR32.SYS", "dorinfo3.def"), from the
// name after the last slash; nullopt for any other name.
std::optional<DropFileKind> DropFileKindOf(std::string_view path);

// Parses a drop file's bytes, already read and no longer than the limit.
DropFileOutcome ParseDropFile(DropFileKind kind, std::string_view contents);

// Reads the file at `path` (at most the limit) and parses it.
DropFileOutcome ReadDropFile(const std::string& path);

}  // namespace duvo
