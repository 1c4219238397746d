// Any bytes as DuvoRead.Cfg.
//
// The reader either fills a configuration whose day count is at most 25, or
// stops with error 106 and its report; nothing else may happen. Two
// properties tie the results together:
//   - Ctrl-Z ends all reading, so whatever follows the first one changes
//     nothing;
//   - the same bytes read from a real file, through its 128-byte buffer,
//     give the same result (tried for a quarter of the inputs, as writing
//     the file costs more than the parse);
//   - the same bytes offered a byte at a time, as by a source with no
//     buffer of its own, give the same result as when the reader takes
//     whole runs of them at once.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/reader_config.h"
#include "core/runtime_error.h"
#include "fuzz/fuzz_folder.h"
#include "fuzz/fuzz_script.h"
#include "platform/program_halt.h"

namespace duvo::fuzz {
namespace {

constexpr char kCtrlZ = '\x1a';

struct Outcome {
    bool halted = false;
    int exitCode = 0;
    std::string report;
    ReaderConfig config;

    friend bool operator==(const Outcome& a, const Outcome& b) {
        return a.halted == b.halted && a.exitCode == b.exitCode && a.report == b.report &&
               a.config.bbsName == b.config.bbsName && a.config.sysopName == b.config.sysopName &&
               a.config.dataPath == b.config.dataPath && a.config.dayCount == b.config.dayCount;
    }
};

template <typename Read>
Outcome Capture(Read read) {
    try {
        return Outcome{false, 0, {}, read()};
    } catch (const ProgramHalt& halt) {
        return Outcome{true, halt.exitCode, halt.report, {}};
    }
}

Outcome ParseBytes(std::string_view bytes) {
    return Capture([bytes] {
        MemoryByteSource source(bytes);
        return ParseConfiguration(source);
    });
}

// Offers one byte at a time: the reader's runs all come through the
// default AtHand and Take.
class ByteAtATimeSource : public ByteSource {
public:
    explicit ByteAtATimeSource(std::string_view bytes) : bytes_(bytes) {}
    int Peek() override { return position_ < bytes_.size() ? static_cast<std::uint8_t>(bytes_[position_]) : kEnd; }
    void Skip() override {
        if (position_ < bytes_.size()) ++position_;
    }

private:
    std::string_view bytes_;
    std::size_t position_ = 0;
};

Outcome ParseByteAtATime(std::string_view bytes) {
    return Capture([bytes] {
        ByteAtATimeSource source(bytes);
        return ParseConfiguration(source);
    });
}

Outcome LoadFromFile(std::string_view bytes) {
    WriteWholeFile(FuzzFolder() / kConfigFileName, bytes);
    const int previous = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Require(previous >= 0 && ::chdir(FuzzFolder().c_str()) == 0, "enter the fuzzer's folder");
    const Outcome outcome = Capture([] { return LoadConfiguration(); });
    Require(::fchdir(previous) == 0, "leave the fuzzer's folder");
    ::close(previous);
    return outcome;
}

}  // namespace
}  // namespace duvo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace duvo;
    using namespace duvo::fuzz;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const Outcome outcome = ParseBytes(bytes);
    if (outcome.halted) {
        Require(outcome.exitCode == static_cast<int>(DosError::InvalidNumber), "a stop other than error 106");
        Require(outcome.report == FormatRuntimeErrorReport(outcome.exitCode, ErrorLocation::ConfigNumber),
                "the report of error 106");
    } else {
        Require(outcome.config.dayCount <= kMaxDayCount, "day count above 25");
    }

    if (const std::size_t end = bytes.find(kCtrlZ); end != std::string_view::npos)
        Require(ParseBytes(bytes.substr(0, end)) == outcome, "bytes after Ctrl-Z changed the result");

    Require(ParseByteAtATime(bytes) == outcome, "a byte at a time differs from whole runs");
    if (size % 4 == 0) Require(LoadFromFile(bytes) == outcome, "the file read differs from the memory read");
    return 0;
}
