/*
 * Reads a board's drop file into a DropFile, or into the first problem found. ReadDropFile picks
 * the layout from the name, reads a bounded number of bytes and hands them to ParseDropFile, which
 * splits them into trimmed lines and checks that enough are there before a Reader looks at them by
 * number. The lines are views into the caller's bytes, so those must outlive the parse; the result
 * holds only numbers, flags and its own text. Field readers record a problem and carry on, so the
 * optionals may be dereferenced only after the problem check.
 */
#include "platform/terminal/door/drop_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace duvo {
namespace {

// The highest descriptor a board could hand over; anything above is a
// misread field, not a socket.
constexpr long kHighestHandle = 1 << 20;

// Only A to Z change, whatever the locale; other bytes pass through as they are.
std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// Blank lines are kept as empty views, so positions match the file's line numbers. A final newline
// adds no extra line: "a\nb\n" gives two.
std::vector<std::string_view> LinesOf(std::string_view contents) {
    std::vector<std::string_view> lines;
    while (!contents.empty()) {
        const std::size_t end = contents.find('\n');
        lines.push_back(Trimmed(contents.substr(0, end)));
        // Without this break, npos + 1 would wrap to 0, nothing would be removed and the loop
        // would never end.
        if (end == std::string_view::npos) break;
        contents.remove_prefix(end + 1);
    }
    return lines;
}

// A count of decimal digits, saturating at `ceiling` so that "99999999999"
// is a large number, never an overflow. nullopt unless all digits.
std::optional<long> CountOf(std::string_view text, long ceiling) {
    if (text.empty()) return std::nullopt;
    long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // Multiplies only while the value is below the ceiling, so it stays under ten times the
        // ceiling. With ceiling 256, "9999" goes 9, 99, 999, 256. The loop still runs to the end
        // after that, so a later non-digit is refused.
        value = value >= ceiling ? ceiling : value * 10 + (c - '0');
    }
    return value < ceiling ? value : ceiling;
}

// "COM0:", "COM1" and the like: the port number, 0 being no port (local).
std::optional<long> ComPortOf(std::string_view text) {
    std::string port = Lowered(text);
    if (!port.starts_with("com")) return std::nullopt;
    std::string_view digits = std::string_view(port).substr(3);
    if (digits.ends_with(':')) digits.remove_suffix(1);
    // Three digits at most, so the value stays below the ceiling of 1000 and is exact. "COM0:"
    // gives 0; "COM" alone leaves no digits and gives nullopt.
    return digits.size() <= 3 ? CountOf(digits, 1000) : std::nullopt;
}

// Reads fields by their 1-based line number and remembers what went wrong. Line does no bounds
// check: the line count must have been compared with kLinesNeeded first.
struct Reader {
    const std::vector<std::string_view>& lines;
    std::optional<DropFileProblem> problem;

    std::string_view Line(int number) const { return lines[static_cast<std::size_t>(number - 1)]; }

    bool Fail(int line, std::string what) {
        // The first problem wins. The layouts read their fields in ascending order, so the one
        // reported is on the earliest bad line.
        if (!problem) problem = DropFileProblem{line, std::move(what)};
        return false;
    }

    // A number in [low, high] (high may be the saturation ceiling).
    std::optional<long> Number(int line, std::string_view field, long low, long high) {
        // Saturating at high + 1 keeps a huge number distinguishable from a valid one: for 0 to 4,
        // "99" becomes 5 and is reported as out of range, not as a wrong value.
        const std::optional<long> value = CountOf(Line(line), high + 1);
        if (!value) {
            Fail(line, std::string(field) + " is not a number");
            return std::nullopt;
        }
        if (*value < low || *value > high) {
            Fail(line, std::string(field) + " is out of range (" + std::to_string(low) + " to " + std::to_string(high) +
                           ")");
            return std::nullopt;
        }
        return value;
    }

    // Unlike Number, a large value is no problem here: it becomes kUnlimitedMinutes. A minus sign
    // is not a digit, so a negative count is refused.
    std::optional<long> Minutes(int line) {
        const std::optional<long> value = CountOf(Line(line), kUnlimitedMinutes);
        if (!value) Fail(line, "the minutes left are not a number");
        return value;
    }

    std::optional<CommType> Port(int line) {
        const std::optional<long> port = ComPortOf(Line(line));
        if (!port) {
            Fail(line, "the COM port is not COMn");
            return std::nullopt;
        }
        return *port == 0 ? CommType::Local : CommType::Serial;
    }
};

// Indexed by DropFileKind, so the order must follow the enum. Each entry is the highest line its
// case in ParseDropFile reads; reading a later line means raising it.
constexpr std::array<int, 3> kLinesNeeded = {11, 21, 12};  // door32.sys, door.sys, dorinfoN.def

}  // namespace

std::optional<DropFileKind> DropFileKindOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string name = Lowered(slash == std::string_view::npos ? path : path.substr(slash + 1));
    if (name == "door32.sys") return DropFileKind::Door32;
    if (name == "door.sys") return DropFileKind::DoorSys;
    if (name.starts_with("dorinfo") && name.ends_with(".def") && name.size() > 11) {
        // "dorinfo" and ".def" take 11 characters, so the node is what lies between:
        // "dorinfo12.def" has 13 and leaves "12". The size test above keeps the subtraction from
        // wrapping and the node from being empty.
        const std::string_view node = std::string_view(name).substr(7, name.size() - 11);
        if (node.size() <= 3 && CountOf(node, 1000)) return DropFileKind::DorInfo;
    }
    return std::nullopt;
}

DropFileOutcome ParseDropFile(DropFileKind kind, std::string_view contents) {
    if (contents.size() > kDropFileLimit_bytes)
        return DropFileProblem{0, "longer than " + std::to_string(kDropFileLimit_bytes) + " bytes"};
    const std::vector<std::string_view> lines = LinesOf(contents);
    const int needed = kLinesNeeded[static_cast<std::size_t>(kind)];
    if (static_cast<int>(lines.size()) < needed)
        return DropFileProblem{static_cast<int>(lines.size()) + 1,
                               "the file ends here, and needs " + std::to_string(needed) + " lines"};
    Reader reader{lines, std::nullopt};
    DropFile drop;
    drop.kind = kind;
    switch (kind) {
        case DropFileKind::Door32: {
            const std::optional<long> comm = reader.Number(1, "the comm type", 0, 2);
            // The handle must be a number in range for every comm type, though it is kept only for
            // telnet. The upper bound also makes the later cast to int fit.
            const std::optional<long> handle = reader.Number(2, "the comm handle", 0, kHighestHandle);
            const std::optional<long> minutes = reader.Minutes(9);
            const std::optional<long> emulation = reader.Number(10, "the emulation", 0, 4);
            // Checked for its range only; the value is not kept.
            reader.Number(11, "the node", 0, 65535);
            if (reader.problem) return *reader.problem;
            drop.comm = *comm == 0 ? CommType::Local : *comm == 1 ? CommType::Serial : CommType::Telnet;
            if (drop.comm == CommType::Telnet) drop.socketHandle = static_cast<int>(*handle);
            drop.minutesLeft = *minutes;
            drop.ansi = *emulation != 0;
            break;
        }
        case DropFileKind::DoorSys: {
            const std::optional<CommType> comm = reader.Port(1);
            const std::optional<long> minutes = reader.Minutes(19);
            const std::string graphics = Lowered(reader.Line(20));
            if (graphics != "gr" && graphics != "ng" && graphics != "7e" && graphics != "rip")
                reader.Fail(20, "the graphics mode is not GR, NG, 7E or RIP");
            const std::optional<long> rows = reader.Number(21, "the screen length", 1, 255);
            if (reader.problem) return *reader.problem;
            drop.comm = *comm;
            drop.minutesLeft = *minutes;
            // NG and 7E are accepted too, but mean a caller without ANSI.
            drop.ansi = graphics == "gr" || graphics == "rip";
            // Only a 24-line screen changes the layout; any other length
            // gets the PC's 25 rows.
            drop.screenRows = *rows == 24 ? 24 : 25;
            break;
        }
        case DropFileKind::DorInfo: {
            const std::optional<CommType> comm = reader.Port(4);
            const std::optional<long> graphics = reader.Number(10, "the graphics mode", 0, 3);
            const std::optional<long> minutes = reader.Minutes(12);
            if (reader.problem) return *reader.problem;
            drop.comm = *comm;
            drop.ansi = *graphics != 0;
            drop.minutesLeft = *minutes;
            break;
        }
    }
    return drop;
}

DropFileOutcome ReadDropFile(const std::string& path) {
    const std::optional<DropFileKind> kind = DropFileKindOf(path);
    if (!kind) return DropFileProblem{0, "not named door32.sys, door.sys or dorinfoN.def"};
    // O_NONBLOCK keeps the open from waiting when the path is a FIFO with no writer, and O_NOCTTY
    // keeps a terminal device from becoming the controlling terminal.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) return DropFileProblem{0, std::strerror(errno)};
    // One byte past the limit tells a file at the limit from a longer one.
    std::string contents(kDropFileLimit_bytes + 1, '\0');
    std::size_t filled = 0;
    // A read may return fewer bytes than asked for, so it goes on until the end of the file or a
    // full buffer.
    while (filled < contents.size()) {
        const ssize_t got = ::read(descriptor, contents.data() + filled, contents.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // Saved first, since close may change errno.
            const int error = errno;
            ::close(descriptor);
            return DropFileProblem{0, std::strerror(error)};
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(descriptor);
    // Drops the unused zero bytes, which would otherwise be parsed as text. An overlong file fills
    // the buffer, keeps its extra byte here and is refused by ParseDropFile.
    contents.resize(filled);
    return ParseDropFile(*kind, contents);
}

}  // namespace duvo
