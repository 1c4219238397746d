#include "platform/host/key_decoder.h"

#include <algorithm>
#include <optional>

#include "platform/cp437.h"
#include "platform/pc_scan_codes.h"

namespace duvo {
namespace {

constexpr std::uint8_t kCtrlC = 3;
constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kDelete = 127;
// Ctrl-2 (Ctrl-@) on a PC is character 0 with scan code 3; terminals send it
// as byte 0.
constexpr std::uint8_t kCtrlTwoScanCode = 3;
constexpr std::uint8_t kShiftTabScanCode = 15;

bool IsParameterByte(std::uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool IsIntermediateByte(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
bool IsFinalByte(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
bool IsPrintable(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }

struct FinalKey {
    std::uint8_t finalByte;
    PcKey key;
};

// Esc [ letter (xterm, VT220, Linux console) and Esc O letter (the same keys
// in application mode, and F1-F4 on most terminals).
constexpr FinalKey kLetterKeys[] = {
    {'A', PcKey::Up},   {'B', PcKey::Down},   {'C', PcKey::Right}, {'D', PcKey::Left},
    {'H', PcKey::Home}, {'F', PcKey::End},    {'E', PcKey::Center}, {'G', PcKey::Center},
    {'P', PcKey::F1},   {'Q', PcKey::F2},     {'R', PcKey::F3},    {'S', PcKey::F4},
};

// rxvt: Esc [ a-d are the Shift arrows, Esc O a-d the Ctrl arrows.
constexpr FinalKey kRxvtArrowKeys[] = {
    {'a', PcKey::Up}, {'b', PcKey::Down}, {'c', PcKey::Right}, {'d', PcKey::Left},
};

struct NumberKey {
    int number;
    PcKey key;
    bool shifted;  // rxvt and the Linux console send Shift-F3..F10 as F13..F20
};

// Esc [ number ~ (VT220, xterm, rxvt, Linux console).
constexpr NumberKey kTildeKeys[] = {
    {1, PcKey::Home, false},  {2, PcKey::Insert, false},   {3, PcKey::Delete, false}, {4, PcKey::End, false},
    {5, PcKey::PageUp, false}, {6, PcKey::PageDown, false}, {7, PcKey::Home, false},   {8, PcKey::End, false},
    {11, PcKey::F1, false},   {12, PcKey::F2, false},      {13, PcKey::F3, false},    {14, PcKey::F4, false},
    {15, PcKey::F5, false},   {17, PcKey::F6, false},      {18, PcKey::F7, false},    {19, PcKey::F8, false},
    {20, PcKey::F9, false},   {21, PcKey::F10, false},     {23, PcKey::F11, false},   {24, PcKey::F12, false},
    {25, PcKey::F3, true},    {26, PcKey::F4, true},       {28, PcKey::F5, true},     {29, PcKey::F6, true},
    {31, PcKey::F7, true},    {32, PcKey::F8, true},       {33, PcKey::F9, true},     {34, PcKey::F10, true},
};

// Esc O with a keypad key in application keypad mode: the character it types.
constexpr std::string_view kKeypadFinals = "jklmnopqrstuvwxyXM";
constexpr std::string_view kKeypadCharacters = "*+,-./0123456789=\r";

template <typename Table>
std::optional<PcKey> FindFinal(const Table& table, std::uint8_t finalByte) {
    for (const FinalKey& entry : table)
        if (entry.finalByte == finalByte) return entry.key;
    return std::nullopt;
}

// The numbers of a sequence's parameter bytes: "15;2" gives {15, 2}. Empty
// parameters are 0. Nullopt for anything a key never sends: private markers,
// sub-parameters, more than two numbers, intermediate bytes.
struct Parameters {
    int first = 0;
    int second = 0;
    int count = 0;
};

std::optional<Parameters> ParseParameters(const std::uint8_t* bytes, std::size_t length) {
    Parameters parameters;
    int* current = &parameters.first;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t byte = bytes[i];
        if (byte >= '0' && byte <= '9') {
            *current = std::min(*current * 10 + (byte - '0'), 9999);
            parameters.count = std::max(parameters.count, current == &parameters.first ? 1 : 2);
        } else if (byte == ';' && current == &parameters.first) {
            current = &parameters.second;
            parameters.count = 2;
        } else {
            return std::nullopt;
        }
    }
    return parameters;
}

}  // namespace

void KeyDecoder::Feed(std::uint8_t byte, std::vector<KeyEvent>& out) {
    while (!Step(byte, out)) {
    }
}

void KeyDecoder::Feed(std::uint8_t byte, std::vector<KeyEvent>& out, std::vector<TerminalAnswer>& answers) {
    answers_ = &answers;
    Feed(byte, out);
    answers_ = nullptr;
}

void KeyDecoder::Timeout(std::vector<KeyEvent>& out) {
    switch (state_) {
        case State::Escape:
        case State::ControlStringEscape:
            out.push_back(KeyEvent::Character(kEscape));
            break;
        case State::ControlSequence:
        case State::SingleShift:
            // Esc [ or Esc O with nothing after it was Alt-[ or Alt-O.
            if (sequenceLength_ == 0 && !sequenceMalformed_)
                out.push_back(KeyEvent::Extended(AltScanCodeOf(state_ == State::ControlSequence ? '[' : 'O')));
            break;
        case State::ControlString:
            if (!stringHasContent_) out.push_back(KeyEvent::Extended(AltScanCodeOf(stringIntroducer_)));
            break;
        case State::Ground:
        case State::LinuxFunctionKey:
        case State::Utf8:
            break;
    }
    state_ = State::Ground;
}

bool KeyDecoder::Pending() const { return state_ != State::Ground; }

void KeyDecoder::Begin(State state) {
    state_ = state;
    sequenceLength_ = 0;
    sequenceMalformed_ = false;
    stringHasContent_ = false;
}

bool KeyDecoder::Step(std::uint8_t byte, std::vector<KeyEvent>& out) {
    // Ctrl-C always gets through, whatever was half read.
    if (byte == kCtrlC) {
        state_ = State::Ground;
        afterCarriageReturn_ = false;
        out.push_back(KeyEvent::CtrlBreak());
        return true;
    }
    switch (state_) {
        case State::Ground:
            return StepGround(byte, out);
        case State::Escape:
            return StepEscape(byte, out);
        case State::ControlSequence:
        case State::SingleShift:
        case State::LinuxFunctionKey:
            return StepSequence(byte, out);
        case State::ControlString:
        case State::ControlStringEscape:
            return StepControlString(byte, out);
        case State::Utf8:
            return StepUtf8(byte, out);
    }
    return true;
}

bool KeyDecoder::StepGround(std::uint8_t byte, std::vector<KeyEvent>& out) {
    const bool lineFeedOfEnter = afterCarriageReturn_ && byte == kLineFeed;
    afterCarriageReturn_ = mode_ == Mode::Stream && byte == kCarriageReturn;
    if (byte == kEscape) {
        Begin(State::Escape);
    } else if (byte == kDelete || byte == kBackspace) {
        out.push_back(KeyEvent::Character(kBackspace));
    } else if (byte == kLineFeed && mode_ == Mode::Stream) {
        if (!lineFeedOfEnter) out.push_back(KeyEvent::Character(kCarriageReturn));
    } else if (byte == 0) {
        out.push_back(KeyEvent::Extended(kCtrlTwoScanCode));
    } else if (byte < 0x80) {
        // Printable characters and the other control keys (Ctrl-A is 1,
        // Tab 9, Enter 13, Ctrl-Z 26) are what the PC gives for them.
        out.push_back(KeyEvent::Character(byte));
    } else if (byte >= 0xC2 && byte <= 0xF4) {
        state_ = State::Utf8;
        utf8BytesLeft_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
        utf8Minimum_ = byte >= 0xF0 ? 0x10000 : byte >= 0xE0 ? 0x800 : 0x80;
        utf8CodePoint_ = byte & (0x3F >> utf8BytesLeft_);
    }
    // Other bytes from 0x80 up are not UTF-8 here and are dropped.
    return true;
}

bool KeyDecoder::StepEscape(std::uint8_t byte, std::vector<KeyEvent>& out) {
    switch (byte) {
        case '[':
            Begin(State::ControlSequence);
            return true;
        case 'O':
            Begin(State::SingleShift);
            return true;
        case ']':  // OSC
        case 'P':  // DCS
        case '_':  // APC
        case '^':  // PM
        case 'X':  // SOS
            Begin(State::ControlString);
            stringIntroducer_ = byte;
            answerString_.clear();
            answerStringTooLong_ = false;
            return true;
        case kEscape:
            // Esc pressed twice: the first one was a key by itself.
            out.push_back(KeyEvent::Character(kEscape));
            return true;
        default:
            break;
    }
    state_ = State::Ground;
    if (IsPrintable(byte)) {
        // Alt with a printable key; a character that has no Alt code is dropped.
        if (const std::uint8_t code = AltScanCodeOf(byte); code != 0) out.push_back(KeyEvent::Extended(code));
        return true;
    }
    // Esc followed by a control byte: two keys.
    out.push_back(KeyEvent::Character(kEscape));
    return false;
}

bool KeyDecoder::StepSequence(std::uint8_t byte, std::vector<KeyEvent>& out) {
    if (byte == kEscape) {
        // A cut-off sequence is dropped; the Esc starts the next one.
        Begin(State::Escape);
        return true;
    }
    if (state_ == State::LinuxFunctionKey) {
        state_ = State::Ground;
        if (byte >= 'A' && byte <= 'E') {
            out.push_back(KeyEvent::Extended(ScanCodeOf(FunctionKey(byte - 'A'), {})));
            return true;
        }
        return IsPrintable(byte);
    }
    if (state_ == State::ControlSequence && byte == '[' && sequenceLength_ == 0) {
        state_ = State::LinuxFunctionKey;
        return true;
    }
    // rxvt ends its Shift forms with '$', which ECMA-48 counts as an
    // intermediate byte: after a plain number it ends the sequence.
    const bool rxvtShift = state_ == State::ControlSequence && byte == '$' && sequenceLength_ > 0 &&
                           !sequenceMalformed_ &&
                           std::all_of(sequence_.begin(), sequence_.begin() + static_cast<long>(sequenceLength_),
                                       [](std::uint8_t b) { return b >= '0' && b <= '9'; });
    if (IsFinalByte(byte) || rxvtShift) {
        FinishSequence(byte, out);
        state_ = State::Ground;
        return true;
    }
    if (IsParameterByte(byte) || IsIntermediateByte(byte)) {
        if (sequenceLength_ < kMaxSequenceBytes) {
            sequence_[sequenceLength_++] = byte;
        } else {
            sequenceMalformed_ = true;
        }
        return true;
    }
    // Any other byte breaks the sequence off; it is a key of its own.
    state_ = State::Ground;
    return false;
}

bool KeyDecoder::TakeAnswer(std::uint8_t finalByte) {
    if (state_ != State::ControlSequence || sequenceLength_ == 0) return false;
    const std::string text(sequence_.begin(), sequence_.begin() + static_cast<long>(sequenceLength_));
    if (finalByte == 'c' && text.front() == '?') {
        if (answers_) answers_->push_back({TerminalAnswer::Kind::DeviceAttributes, text.substr(1)});
        return true;
    }
    if (finalByte == 'c' && (text.front() == '=' || text.front() == '<')) {
        if (answers_) answers_->push_back({TerminalAnswer::Kind::PrivateAttributes, text});
        return true;
    }
    if (finalByte == 't') {
        if (answers_) answers_->push_back({TerminalAnswer::Kind::WindowReport, text});
        return true;
    }
    return false;
}

void KeyDecoder::FinishSequence(std::uint8_t finalByte, std::vector<KeyEvent>& out) {
    if (sequenceMalformed_ || TakeAnswer(finalByte) || sequenceLength_ > kMaxKeySequenceBytes) return;
    const std::optional<Parameters> parameters = ParseParameters(sequence_.data(), sequenceLength_);
    if (!parameters) return;
    const auto emit = [&out](PcKey key, KeyModifiers modifiers) {
        out.push_back(KeyEvent::Extended(ScanCodeOf(key, modifiers)));
    };

    if (state_ == State::SingleShift) {
        // Esc O 2 P and Esc O 1 ; 2 P both carry the modifier last.
        const int modifier = parameters->count == 2 ? parameters->second : parameters->first;
        if (const auto key = FindFinal(kLetterKeys, finalByte); key && finalByte != 'G') {
            emit(*key, ModifiersFromParameter(modifier));
        } else if (const auto arrow = FindFinal(kRxvtArrowKeys, finalByte)) {
            emit(*arrow, {.ctrl = true});
        } else if (const std::size_t index = kKeypadFinals.find(static_cast<char>(finalByte));
                   index != std::string_view::npos && parameters->count == 0) {
            out.push_back(KeyEvent::Character(static_cast<std::uint8_t>(kKeypadCharacters[index])));
        }
        return;
    }

    if (const auto key = FindFinal(kLetterKeys, finalByte)) {
        if (parameters->first > 1) return;  // Esc [ 1 ; 2 A has the modifier second
        emit(*key, ModifiersFromParameter(parameters->second));
        return;
    }
    if (const auto arrow = FindFinal(kRxvtArrowKeys, finalByte); arrow && parameters->count == 0) {
        emit(*arrow, {.shift = true});
        return;
    }
    if (finalByte == 'Z' && parameters->first <= 1) {
        out.push_back(KeyEvent::Extended(kShiftTabScanCode));
        return;
    }
    if (finalByte == '~' || finalByte == '$' || finalByte == '^' || finalByte == '@') {
        for (const NumberKey& entry : kTildeKeys) {
            if (entry.number != parameters->first) continue;
            KeyModifiers modifiers = ModifiersFromParameter(parameters->second);
            modifiers.shift = modifiers.shift || entry.shifted || finalByte == '$' || finalByte == '@';
            modifiers.ctrl = modifiers.ctrl || finalByte == '^' || finalByte == '@';
            emit(entry.key, modifiers);
            return;
        }
    }
    // Anything else (terminal answers, mouse reports, unknown keys) is dropped.
}

bool KeyDecoder::StepControlString(std::uint8_t byte, std::vector<KeyEvent>&) {
    if (state_ == State::ControlStringEscape) {
        state_ = State::Ground;
        if (byte == '\\') {  // ST ends the string
            EndControlString();
            return true;
        }
        // The string was cut off; this Esc starts something new.
        Begin(State::Escape);
        return false;
    }
    if (byte == kBell) {
        state_ = State::Ground;
        EndControlString();
    } else if (byte == kEscape) {
        state_ = State::ControlStringEscape;
    } else if (MayBeAnswer() && byte < 0x20) {
        // No answer holds a control: a half answer, then a key.
        state_ = State::Ground;
        return false;
    } else {
        stringHasContent_ = true;
        if (MayBeAnswer() && !answerStringTooLong_) {
            if (answerString_.size() < kMaxAnswerStringBytes) {
                answerString_ += static_cast<char>(byte);
            } else {
                answerStringTooLong_ = true;
            }
        }
    }
    return true;
}

bool KeyDecoder::MayBeAnswer() const {
    return answers_ != nullptr && (stringIntroducer_ == '_' || stringIntroducer_ == 'P');
}

void KeyDecoder::EndControlString() {
    if (MayBeAnswer() && !answerStringTooLong_)
        answers_->push_back({stringIntroducer_ == '_' ? TerminalAnswer::Kind::ApplicationCommand
                                                      : TerminalAnswer::Kind::DeviceControl,
                             answerString_});
    answerString_.clear();
}

bool KeyDecoder::StepUtf8(std::uint8_t byte, std::vector<KeyEvent>& out) {
    if ((byte & 0xC0) != 0x80) {
        // A broken character is dropped; this byte starts afresh.
        state_ = State::Ground;
        return false;
    }
    utf8CodePoint_ = (utf8CodePoint_ << 6) | (byte & 0x3F);
    if (--utf8BytesLeft_ > 0) return true;
    state_ = State::Ground;
    const bool valid = utf8CodePoint_ >= utf8Minimum_ && utf8CodePoint_ <= 0x10FFFF &&
                       !(utf8CodePoint_ >= 0xD800 && utf8CodePoint_ <= 0xDFFF);
    if (!valid) return true;
    if (const auto character = Cp437FromUnicode(utf8CodePoint_)) out.push_back(KeyEvent::Character(*character));
    return true;
}

}  // namespace duvo
