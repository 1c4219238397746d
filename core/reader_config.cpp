#include "core/reader_config.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/input_file.h"
#include "core/runtime_error.h"
#include "platform/program_halt.h"

namespace duvo {

namespace {

constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;
constexpr int kCtrlZ = 26;
constexpr int kBlank = 32;

// Ctrl-Z marks the end of a DOS text file wherever it stands. It is never
// taken, so every read after it sees the end again.
bool AtEndOfText(int c) { return c == ByteSource::kEnd || c == kCtrlZ; }

// One text line into `value`, then past its line end. The old program knew
// only CR and CR LF; a lone LF ends a line as well, so a configuration
// written on Linux reads as its four lines and not as one.
//
// The line is taken a buffer at a time: a line of a billion characters, of
// which all past the 255th are skipped, costs what reading it costs.
void ReadTextLine(ByteSource& source, Text255& value) {
    for (;;) {
        const std::string_view ahead = source.AtHand();
        if (ahead.empty()) break;
        // Each byte that can end the line is searched for before the first
        // found so far.
        std::size_t length = ahead.size();
        for (const int stop : {kCarriageReturn, kLineFeed, kCtrlZ}) {
            const void* found = std::memchr(ahead.data(), stop, length);
            if (found != nullptr) length = static_cast<std::size_t>(static_cast<const char*>(found) - ahead.data());
        }
        value.Append(ahead.substr(0, length));  // past 255 characters: skipped
        source.Take(length);
        if (length < ahead.size()) break;
    }
    const int lineEnd = source.Peek();
    if (lineEnd == kCarriageReturn) {
        source.Skip();
        if (source.Peek() == kLineFeed) source.Skip();
    } else if (lineEnd == kLineFeed) {
        source.Skip();
    }
}

// The number's characters: everything of code 32 or below is skipped first
// (so blank lines before it are too), then the run up to the next such
// character, of which the first 32 count. The character that ends the run
// is looked at but not taken, and nothing after it is read.
std::string ReadNumberToken(ByteSource& source) {
    constexpr std::size_t kTokenCapacity = 32;
    for (;;) {  // the blanks, a buffer at a time
        const std::string_view ahead = source.AtHand();
        if (ahead.empty()) break;
        const auto blank = std::find_if(ahead.begin(), ahead.end(), [](char c) {
            const int code = static_cast<std::uint8_t>(c);
            return AtEndOfText(code) || code > kBlank;
        });
        const auto length = static_cast<std::size_t>(blank - ahead.begin());
        source.Take(length);
        if (length < ahead.size()) break;
    }
    int c = source.Peek();
    std::string token;
    while (token.size() < kTokenCapacity && c != ByteSource::kEnd && c > kBlank) {
        token += static_cast<char>(c);
        source.Skip();
        if (token.size() < kTokenCapacity) c = source.Peek();
    }
    return token;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A DOS integer: optional "+" or "-", then decimal digits up to 2147483647,
// or "$" and hexadecimal digits up to $FFFFFFFF ($80000000 and above are
// negative). The result wraps as the 32-bit value does.
std::optional<std::uint32_t> ParseInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    bool hex = false;
    if (!text.empty() && text.front() == '$') {
        hex = true;
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;

    const std::uint64_t base = hex ? 16 : 10;
    const std::uint64_t limit = hex ? 0xFFFF'FFFFu : 0x7FFF'FFFFu;
    std::uint64_t magnitude = 0;
    for (const char c : text) {
        const int digit = hex ? HexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0) return std::nullopt;
        magnitude = magnitude * base + static_cast<std::uint64_t>(digit);
        if (magnitude > limit) return std::nullopt;
    }
    const auto value = static_cast<std::uint32_t>(magnitude);
    return negative ? 0u - value : value;
}

// The day count: an empty number (the file ended first) is 0; only the low
// 16 bits of the value remain, as a signed number.
std::int16_t ReadDayCount(ByteSource& source) {
    const std::string token = ReadNumberToken(source);
    if (token.empty()) return 0;
    const std::optional<std::uint32_t> value = ParseInteger(token);
    if (!value) StopWithRuntimeError(DosError::InvalidNumber, ErrorLocation::ConfigNumber);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(*value & 0xFFFFu));
}

}  // namespace

ReaderConfig ParseConfiguration(ByteSource& source) {
    ReaderConfig config;
    ReadTextLine(source, config.bbsName);
    ReadTextLine(source, config.sysopName);
    ReadTextLine(source, config.dataPath);
    // Whatever follows the number, on its line or after, is never read.
    config.dayCount = std::min<std::int16_t>(ReadDayCount(source), kMaxDayCount);
    return config;
}

ReaderConfig LoadConfiguration() {
    InputFile file(kConfigFileName, {ErrorLocation::ConfigOpen, ErrorLocation::ConfigRead, ErrorLocation::ConfigClose,
                                     "the configuration"});
    FileByteSource source(file);
    ReaderConfig config;
    try {
        config = ParseConfiguration(source);
    } catch (const ProgramHalt& halt) {
        // Only the number's failure comes without words: the reads give theirs.
        if (!halt.words.empty()) throw;
        file.Stop(halt.exitCode, ErrorLocation::ConfigNumber, "has a number of days (its fourth line) that is not a number");
    }
    file.Close();
    return config;
}

}  // namespace duvo
