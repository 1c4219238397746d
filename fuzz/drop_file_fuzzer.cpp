// Any bytes as each of the three drop files.
//
// What must hold: a parse either gives a drop file whose fields are in
// their ranges, or a problem on a line the file has (or the line after its
// last, for a short file), with a message of printable ASCII only, since it
// goes to the board's log and terminal as it is.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "fuzz/fuzz_script.h"
#include "platform/terminal/door/drop_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace duvo;
    using duvo::fuzz::Require;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t lines = 0;
    for (const char c : text) lines += c == '\n';
    lines += !text.empty() && text.back() != '\n';

    for (const DropFileKind kind : {DropFileKind::Door32, DropFileKind::DoorSys, DropFileKind::DorInfo}) {
        const DropFileOutcome outcome = ParseDropFile(kind, text);
        if (const auto* drop = std::get_if<DropFile>(&outcome)) {
            Require(drop->minutesLeft >= 0 && drop->minutesLeft <= kUnlimitedMinutes, "minutes out of range");
            Require(drop->screenRows == 24 || drop->screenRows == 25, "a screen neither 24 nor 25 rows");
            Require(!drop->socketHandle || (*drop->socketHandle >= 0 && drop->comm == CommType::Telnet),
                    "a socket that is not telnet's");
            Require(drop->kind == kind, "the wrong kind");
        } else {
            const auto& problem = std::get<DropFileProblem>(outcome);
            Require(problem.line >= 1 && static_cast<std::size_t>(problem.line) <= lines + 1, "a line the file lacks");
            Require(!problem.what.empty(), "a problem with no text");
            for (const char c : problem.what) Require(c >= 0x20 && c < 0x7F, "a byte of the file in the message");
        }
    }
    return 0;
}
