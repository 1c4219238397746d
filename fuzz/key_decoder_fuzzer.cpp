// Any byte stream, with pauses anywhere, through the terminal key decoder.
//
// The first byte picks the mode (bit 0: Stream) and how the properties
// below are exercised; the rest is the script. Byte 0xFE is a pause (the
// escape timeout), 0xFF feeds the byte after it as it is, and any other byte
// is fed as itself.
//
// What must hold for every stream:
//   - no EndOfInput and no extended key with scan code 0 ever comes out, and
//     after a pause nothing is left half read;
//   - without Esc and bytes from 0x80 up, every byte is one key of its own
//     (in Stream mode the LF of a CR LF is none, a lone LF is Enter);
//   - an answer a terminal sends (OSC up to BEL, DCS up to ST, CSI with a
//     private marker) or a sequence cut off by a pause, arriving after a
//     pause anywhere in the stream, adds no key and changes none of the
//     others.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_script.h"
#include "platform/host/key_decoder.h"

namespace duvo::fuzz {
namespace {

constexpr std::uint8_t kPauseByte = 0xFE;
constexpr std::uint8_t kLiteralByte = 0xFF;
constexpr std::uint8_t kCtrlC = 3;
constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kEscape = 27;
constexpr std::size_t kMaxAnswer_bytes = 40;

// A step of the script: a byte fed, or a pause (no byte).
struct Step {
    bool pause = false;
    std::uint8_t byte = 0;
};

std::vector<Step> ReadSteps(ScriptReader& script) {
    std::vector<Step> steps;
    while (!script.Done()) {
        const std::uint8_t byte = script.Byte();
        if (byte == kPauseByte) {
            steps.push_back({true, 0});
        } else {
            steps.push_back({false, byte == kLiteralByte ? script.Byte() : byte});
        }
    }
    return steps;
}

std::vector<KeyEvent> Decode(KeyDecoder::Mode mode, const std::vector<Step>& steps) {
    KeyDecoder decoder(mode);
    std::vector<KeyEvent> events;
    for (const Step& step : steps) {
        if (step.pause) {
            decoder.Timeout(events);
            Require(!decoder.Pending(), "still pending after a pause");
        } else {
            decoder.Feed(step.byte, events);
        }
    }
    for (const KeyEvent& event : events) {
        Require(event.kind != KeyEvent::Kind::EndOfInput, "EndOfInput from a byte");
        Require(event.kind != KeyEvent::Kind::Extended || event.code != 0, "an extended key with scan code 0");
    }
    return events;
}

// The key a PC gives for a byte that is neither Esc nor from 0x80 up.
std::vector<KeyEvent> PlainKeys(KeyDecoder::Mode mode, const std::vector<Step>& steps) {
    std::vector<KeyEvent> keys;
    bool afterCarriageReturn = false;
    for (const Step& step : steps) {
        if (step.pause) continue;
        const std::uint8_t byte = step.byte;
        const bool stream = mode == KeyDecoder::Mode::Stream;
        if (byte == kCtrlC) {
            keys.push_back(KeyEvent::CtrlBreak());
        } else if (byte == 0) {
            keys.push_back(KeyEvent::Extended(3));  // Ctrl-2
        } else if (byte == 8 || byte == 127) {
            keys.push_back(KeyEvent::Character(8));
        } else if (byte == kLineFeed && stream) {
            if (!afterCarriageReturn) keys.push_back(KeyEvent::Character(kCarriageReturn));
        } else {
            keys.push_back(KeyEvent::Character(byte));
        }
        afterCarriageReturn = stream && byte == kCarriageReturn;
    }
    return keys;
}

bool IsPlain(const std::vector<Step>& steps) {
    for (const Step& step : steps)
        if (!step.pause && (step.byte == kEscape || step.byte >= 0x80)) return false;
    return true;
}

void Append(std::vector<Step>& steps, std::string_view bytes) {
    for (const char c : bytes) steps.push_back({false, static_cast<std::uint8_t>(c)});
}

// Something a terminal may send that is no key, built from `material`.
std::vector<Step> Answer(int kind, const std::vector<Step>& material) {
    std::string body;
    for (const Step& step : material) {
        if (body.size() == kMaxAnswer_bytes) break;
        const std::uint8_t byte = step.byte;
        if (kind <= 1) {
            // A control string's content: anything but what ends it (BEL,
            // Esc) or breaks through it (Ctrl-C).
            if (byte != kBell && byte != kEscape && byte != kCtrlC) body += static_cast<char>(byte);
        } else {
            body += "0123456789;:"[byte % 12];
        }
    }
    std::vector<Step> steps;
    switch (kind) {
        case 0:  // OSC, e.g. a title or clipboard report
            Append(steps, "\x1b]" + body + "\x07");
            break;
        case 1:  // DCS, e.g. a DECRQSS answer
            Append(steps, "\x1bP" + body + "\x1b\\");
            break;
        case 2: {  // CSI with a private marker, e.g. a device attributes answer
            const std::uint8_t marker = material.empty() ? 0 : material.front().byte;
            const char finalByte = static_cast<char>(0x40 + (material.empty() ? 3 : material.back().byte % 63));
            Append(steps, std::string("\x1b[") + "<=>?"[marker % 4] + body + finalByte);
            break;
        }
        default:  // a CSI or SS3 sequence that a pause cuts off
            Append(steps, std::string(kind == 3 ? "\x1b[" : "\x1bO") + (body.empty() ? "1" : body));
            steps.push_back({true, 0});
            break;
    }
    return steps;
}

}  // namespace
}  // namespace duvo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace duvo;
    using namespace duvo::fuzz;
    ScriptReader script(data, size);
    const std::uint8_t setup = script.Byte();
    const auto mode = (setup & 1) ? KeyDecoder::Mode::Stream : KeyDecoder::Mode::Terminal;
    const std::vector<Step> steps = ReadSteps(script);

    const std::vector<KeyEvent> events = Decode(mode, steps);
    if (IsPlain(steps)) Require(events == PlainKeys(mode, steps), "plain bytes did not give one key each");

    // Answers come from a terminal, so they are tried in Terminal mode, where
    // no key spans a pause.
    const std::size_t split = steps.empty() ? 0 : (setup >> 1) % (steps.size() + 1);
    const int kind = (setup >> 5) % 5;
    std::vector<Step> without(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(split));
    without.push_back({true, 0});
    std::vector<Step> with = without;
    const std::vector<Step> answer = Answer(kind, steps);
    with.insert(with.end(), answer.begin(), answer.end());
    for (std::size_t i = split; i < steps.size(); ++i) {
        without.push_back(steps[i]);
        with.push_back(steps[i]);
    }
    Require(Decode(KeyDecoder::Mode::Terminal, with) == Decode(KeyDecoder::Mode::Terminal, without),
            "a terminal's answer changed the keys");
    return 0;
}
