#pragma once

// Turns the bytes a terminal sends into PC key events.
//
// A pure state machine: it is fed bytes, and told when a pause long enough to
// end an escape sequence has passed, and it emits KeyEvents. It knows nothing
// of file descriptors or clocks, so tests script it byte by byte.
//
// Cursor and function keys become KeyEvent::Extended with the PC scan code
// (Home 71, Up 72, PgUp 73, Left 75, Right 77, End 79, Down 80, PgDn 81,
// Ins 82, Del 83, F1-F10 59-68, Shift-F1..F10 84-93, Ctrl 94-103,
// Alt 104-113, F11/F12 133/134 with their Shift, Ctrl and Alt forms).
// Byte 3 (Ctrl-C) is Ctrl-Break. A lone Esc is Esc once the pause comes.
// Esc followed by a printable character is that character's key with Alt
// held (Alt-X is scan code 45). DEL and Backspace both give 8. UTF-8 input
// gives the code page 437 character, if it has one.
//
// Sequences it does not know are dropped whole, never handed on as loose
// characters: CSI sequences by their ECMA-48 form (parameter bytes 0x30-0x3F,
// intermediate bytes 0x20-0x2F, a final byte 0x40-0x7E), and OSC, DCS, APC,
// PM and SOS strings up to BEL or ST, since a terminal's answers to other
// programs' queries may arrive on the input.
//
// The terminal's answers to the queries of the terminal front end come in
// among the keys, and are read in the same pass: fed with a list of answers
// as well, the decoder hands on each answer it finds there (the primary
// device attributes, a window report such as the cell size, an APC or DCS
// string) for the front end to make sense of. An answer holds no control:
// read so, a control byte in an APC or DCS string cuts it short (a half
// answer, then Enter) and is a key. (Fed without the list, such strings are
// dropped whole, controls and all, as other programs' strings are.)

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/front_end.h"

namespace duvo {

// A terminal's answer to a query, as it came on the input.
struct TerminalAnswer {
    enum class Kind {
        DeviceAttributes,    // ESC [ ? text c
        WindowReport,        // ESC [ text t
        ApplicationCommand,  // ESC _ text, ended by ST or BEL
        DeviceControl,       // ESC P text, ended by ST or BEL
        // ESC [ = text c and ESC [ < text c: CTerm's identity and its own
        // attributes; the text starts with its '=' or '<'.
        PrivateAttributes,
    };
    Kind kind;
    std::string text;

    friend bool operator==(const TerminalAnswer&, const TerminalAnswer&) = default;
};

class KeyDecoder {
public:
    enum class Mode {
        Terminal,  // bytes from a terminal in raw mode: Enter arrives as CR
        Stream,    // bytes from a pipe or file: LF also counts as Enter
    };

    // How long a pause after Esc (or inside a sequence) must be before the
    // decoder gives up waiting for the rest.
    static constexpr int kEscapeTimeout_ms = 50;

    explicit KeyDecoder(Mode mode = Mode::Terminal) : mode_(mode) {}

    // Feeds one byte; any keys it completes are appended to `out`, and the
    // terminal's answers are dropped.
    void Feed(std::uint8_t byte, std::vector<KeyEvent>& out);
    // The same, with the answers appended to `answers`.
    void Feed(std::uint8_t byte, std::vector<KeyEvent>& out, std::vector<TerminalAnswer>& answers);

    // Tells the decoder that kEscapeTimeout_ms passed with no byte: a pending
    // lone Esc is delivered, a cut-off sequence is dropped.
    void Timeout(std::vector<KeyEvent>& out);

    // True while a sequence is half read, so the caller knows to wait with a
    // timeout rather than for ever.
    bool Pending() const;

private:
    enum class State {
        Ground,
        Escape,               // after Esc
        ControlSequence,      // after Esc [
        LinuxFunctionKey,     // after Esc [ [ (the Linux console's F1-F5)
        SingleShift,          // after Esc O
        ControlString,        // inside OSC, DCS, APC, PM or SOS
        ControlStringEscape,  // after Esc inside a control string
        Utf8,                 // inside a multi-byte UTF-8 character
    };

    // Handles one byte; false if the byte ended a sequence without being
    // part of it and must be handled again in the new state.
    bool Step(std::uint8_t byte, std::vector<KeyEvent>& out);
    bool StepGround(std::uint8_t byte, std::vector<KeyEvent>& out);
    bool StepEscape(std::uint8_t byte, std::vector<KeyEvent>& out);
    bool StepSequence(std::uint8_t byte, std::vector<KeyEvent>& out);
    bool StepControlString(std::uint8_t byte, std::vector<KeyEvent>& out);
    bool StepUtf8(std::uint8_t byte, std::vector<KeyEvent>& out);
    void FinishSequence(std::uint8_t finalByte, std::vector<KeyEvent>& out);
    // Hands on the sequence just ended if it is an answer; true if it was.
    bool TakeAnswer(std::uint8_t finalByte);
    void EndControlString();
    // Answers are wanted, and the string being read is an APC or a DCS, the
    // kinds they come in.
    bool MayBeAnswer() const;
    void Begin(State state);

    Mode mode_;
    State state_ = State::Ground;
    // Stream mode: a CR was the last byte, so an LF right after it belongs
    // to the same Enter.
    bool afterCarriageReturn_ = false;

    // The bytes between the introducer and the final byte of a sequence: a
    // key's are at most kMaxKeySequenceBytes, an answer's kMaxSequenceBytes.
    // Longer sequences are still read to their end, then dropped.
    static constexpr std::size_t kMaxKeySequenceBytes = 16;
    static constexpr std::size_t kMaxSequenceBytes = 64;
    std::array<std::uint8_t, kMaxSequenceBytes> sequence_{};
    std::size_t sequenceLength_ = 0;
    bool sequenceMalformed_ = false;
    // Where answers go while a Feed runs; null: dropped.
    std::vector<TerminalAnswer>* answers_ = nullptr;
    // An APC or DCS string's text, while it may be an answer.
    static constexpr std::size_t kMaxAnswerStringBytes = 1024;
    std::string answerString_;
    bool answerStringTooLong_ = false;

    // The byte after Esc that opened a control string, and whether anything
    // followed it: Esc ] with nothing after it is Alt-].
    std::uint8_t stringIntroducer_ = 0;
    bool stringHasContent_ = false;

    char32_t utf8CodePoint_ = 0;
    int utf8BytesLeft_ = 0;
    char32_t utf8Minimum_ = 0;
};

}  // namespace duvo
