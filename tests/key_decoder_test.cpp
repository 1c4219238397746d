/*
 * Checks how a key decoder turns terminal bytes into PC key events: characters with their code
 * page 437 code, and extended keys with their scan code. Tables of cases pair a byte string with
 * the exact events expected, and one helper runs each string through a fresh decoder, with a
 * marker byte in the string standing for a pause. The last test drives a decoder by hand instead,
 * to watch when it reports a half-read sequence.
 */
#include "platform/host/key_decoder.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace duvo {
namespace {

// A pause long enough to end an escape sequence.
constexpr char kPause = '\xFF';

KeyEvent Char(std::uint8_t c) { return KeyEvent::Character(c); }
KeyEvent Ext(std::uint8_t scanCode) { return KeyEvent::Extended(scanCode); }

// Feeds the bytes, with kPause standing for a timeout. Byte 0xFF is not
// valid UTF-8 input, so nothing real is lost by that.
std::vector<KeyEvent> Decode(std::string_view bytes, KeyDecoder::Mode mode = KeyDecoder::Mode::Terminal) {
    // A new decoder for each call, so a sequence left half read by one case cannot leak into the
    // next.
    KeyDecoder decoder(mode);
    std::vector<KeyEvent> events;
    for (char c : bytes) {
        if (c == kPause) {
            decoder.Timeout(events);
        } else {
            decoder.Feed(static_cast<std::uint8_t>(c), events);
        }
    }
    // No timeout is added after the last byte. Whatever the decoder still holds then gives no
    // event, which is why the lone Esc case has to end with the pause marker.
    return events;
}

std::string Describe(const std::vector<KeyEvent>& events) {
    std::string text;
    for (const KeyEvent& event : events) {
        // Indexed by the numeric value of the event's kind, so the order here must follow that
        // enumeration, and a new kind needs a name here or the lookup runs past the array.
        const char* kinds[] = {"Char", "Ext", "CtrlBreak", "End"};
        text += std::string(kinds[static_cast<int>(event.kind)]) + "(" + std::to_string(event.code) + ") ";
    }
    return text;
}

struct Case {
    const char* name;
    // A plain literal converts only up to its first NUL, so a case containing a zero byte must
    // give its length, as Ctrl-2 does. A hex escape also takes in every hex digit after it, so
    // literals are split where the next character is one: "\x1b" "1" is Esc and 1.
    std::string_view bytes;
    std::vector<KeyEvent> expected;
};

// In the modified forms the second number is one plus Shift 1, Alt 2 and Ctrl 4. So 15;2 is
// Shift-F5, code 88, and 15;7 holds both Alt and Ctrl, where Alt decides and gives 108. Cases for
// dropped input mostly end in an ordinary letter, which shows that the decoder drops no more than
// the sequence and is ready for the next key.
TEST(KeyDecoder, TerminalBytesBecomePcKeys) {
    const Case cases[] = {
        {"plain characters", "xG", {Char('x'), Char('G')}},
        {"Enter arrives as CR", "\r", {Char(13)}},
        {"LF in a terminal is Ctrl-Enter", "\n", {Char(10)}},
        {"DEL and BS are Backspace", "\x7f\x08", {Char(8), Char(8)}},
        {"Ctrl-C is Ctrl-Break", "\x03", {KeyEvent::CtrlBreak()}},
        {"Ctrl-Z is a key", "\x1a", {Char(26)}},
        {"Ctrl-C cuts a sequence off", "\x1b[1\x03", {KeyEvent::CtrlBreak()}},
        {"lone Esc waits for the pause", std::string_view("\x1b\xff", 2), {Char(27)}},
        {"Esc Esc is one Esc key then a pending one", std::string_view("\x1b\x1b\xff", 3), {Char(27), Char(27)}},
        {"Esc then a sequence", "\x1b\x1b[A", {Char(27), Ext(72)}},
        {"Esc then Enter is two keys", "\x1b\r", {Char(27), Char(13)}},
        {"Alt-x", "\x1bx", {Ext(45)}},
        {"Alt-X ignores Shift", "\x1bX" "\xff", {Ext(45)}},
        {"Alt-1", "\x1b" "1", {Ext(120)}},
        {"Alt-\\ is Esc \\, not the start of a string terminator", "\x1b\\", {Ext(43)}},
        {"Esc [ then a pause is Alt-[", "\x1b[\xff", {Ext(26)}},
        {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {Ext(72), Ext(80), Ext(77), Ext(75)}},
        {"application-mode arrows", "\x1bOA\x1bOD", {Ext(72), Ext(75)}},
        {"Home and End, xterm", "\x1b[H\x1b[F", {Ext(71), Ext(79)}},
        {"keypad centre, xterm and the Linux console", "\x1b[E\x1b[G", {Ext(76), Ext(76)}},
        {"Home and End, VT220", "\x1b[1~\x1b[4~", {Ext(71), Ext(79)}},
        {"Home and End, rxvt", "\x1b[7~\x1b[8~", {Ext(71), Ext(79)}},
        {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {Ext(82), Ext(83), Ext(73), Ext(81)}},
        {"F1-F4, xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS", {Ext(59), Ext(60), Ext(61), Ext(62)}},
        {"F1-F5, Linux console", "\x1b[[A\x1b[[B\x1b[[E", {Ext(59), Ext(60), Ext(63)}},
        {"F5-F12", "\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~", {Ext(63), Ext(64), Ext(68), Ext(133), Ext(134)}},
        {"Shift-F5 is the code of X", "\x1b[15;2~", {Ext(88)}},
        {"Shift-F1, Ctrl-F1, Alt-F1", "\x1b[1;2P\x1b[1;5P\x1b[1;3P", {Ext(84), Ext(94), Ext(104)}},
        {"Shift-F1, old SS3 form", "\x1bO2P", {Ext(84)}},
        {"Shift-F1, SS3 with both numbers", "\x1bO1;2P", {Ext(84)}},
        {"Ctrl-Home in SS3 is not Home", "\x1bO1;5H", {Ext(119)}},
        {"Alt wins over Ctrl", "\x1b[15;7~", {Ext(108)}},
        {"F11/F12 modified", "\x1b[23;2~\x1b[24;5~\x1b[23;3~", {Ext(135), Ext(138), Ext(139)}},
        {"Shift-F3 as F13, rxvt and Linux console", "\x1b[25~\x1b[34~", {Ext(86), Ext(93)}},
        {"rxvt Shift-F5 and Ctrl-F5", "\x1b[15$\x1b[15^", {Ext(88), Ext(98)}},
        {"Ctrl arrows and Ctrl-Home", "\x1b[1;5D\x1b[1;5C\x1b[1;5H", {Ext(115), Ext(116), Ext(119)}},
        {"Ctrl-End, Ctrl-PgDn, Ctrl-PgUp", "\x1b[1;5F\x1b[6;5~\x1b[5;5~", {Ext(117), Ext(118), Ext(132)}},
        {"rxvt Ctrl arrows", "\x1bOd\x1bOc", {Ext(115), Ext(116)}},
        {"Shift does not change Home", "\x1b[1;2H", {Ext(71)}},
        {"Shift-Tab", "\x1b[Z", {Ext(15)}},
        {"keypad Enter in application mode", "\x1bOM", {Char(13)}},
        {"Ctrl-2 is 0 then 3", std::string_view("\0", 1), {Ext(3)}},
        {"unknown CSI dropped whole", "\x1b[99~a", {Char('a')}},
        {"terminal answers dropped whole", "\x1b[?1;2c\x1b[12;40R" "b", {Char('b')}},
        {"long sequence dropped whole", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12~c", {Char('c')}},
        {"sequence with an intermediate dropped", "\x1b[0 qd", {Char('d')}},
        {"OSC answer ended by BEL dropped", "\x1b]11;rgb:0000/0000/0000\x07" "e", {Char('e')}},
        {"OSC answer ended by ST dropped", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\f", {Char('f')}},
        {"DCS answer dropped", "\x1bP1$r0m\x1b\\g", {Char('g')}},
        {"OSC cut off by the pause gives no key", "\x1b]11;rgb:00\xff" "m", {Char('m')}},
        {"DCS cut off by the pause gives no key", "\x1bP1$r0\xff" "n", {Char('n')}},
        {"cut-off sequence dropped at the pause", "\x1b[1;\xff" "h", {Char('h')}},
        {"a sequence broken by a control byte", "\x1b[1\r", {Char(13)}},
        {"a sequence cut short by Esc, then the next one", "\x1b[1\x1b[A", {Ext(72)}},
        {"an SS3 sequence cut short by Esc", "\x1bO1\x1bOB", {Ext(80)}},
        {"UTF-8 with a code page 437 glyph", "\xc3\xa9\xe2\x96\x91", {Char(0x82), Char(0xB0)}},
        {"UTF-8 without one is dropped", "\xe2\x82\xac" "i", {Char('i')}},
        {"broken UTF-8 is dropped", "\xc3" "j\x80k", {Char('j'), Char('k')}},
        {"overlong UTF-8 is dropped", "\xc0\xafl", {Char('l')}},
        {"overlong four-byte UTF-8 is dropped", "\xf0\x82\x95\x90o", {Char('o')}},
    };
    for (const Case& c : cases) {
        const std::vector<KeyEvent> events = Decode(c.bytes);
        // EXPECT rather than ASSERT, so one failing case does not hide the results of those after
        // it.
        EXPECT_EQ(events, c.expected) << c.name << ": got " << Describe(events);
    }
}

// An LF is swallowed only directly after a CR. In CR CR LF the first two bytes each give an Enter
// and the LF belongs to the second, while two bare LFs give two Enters.
TEST(KeyDecoder, StreamModeTakesLineFeedAsEnter) {
    const Case cases[] = {
        {"LF", "a\nb", {Char('a'), Char(13), Char('b')}},
        {"CR LF is one Enter", "\r\n", {Char(13)}},
        {"empty lines", "\n\n", {Char(13), Char(13)}},
        {"CR CR LF", "\r\r\n", {Char(13), Char(13)}},
    };
    for (const Case& c : cases) {
        const std::vector<KeyEvent> events = Decode(c.bytes, KeyDecoder::Mode::Stream);
        EXPECT_EQ(events, c.expected) << c.name << ": got " << Describe(events);
    }
}

TEST(KeyDecoder, PendingOnlyWhileASequenceIsHalfRead) {
    KeyDecoder decoder;
    std::vector<KeyEvent> events;
    EXPECT_FALSE(decoder.Pending());
    // The string_view leaves out the literal's closing NUL, which a loop over the bare literal
    // would feed as one more key.
    for (char c : std::string_view("\x1b[1;")) {
        decoder.Feed(static_cast<std::uint8_t>(c), events);
        EXPECT_TRUE(decoder.Pending());
    }
    // The 5 is the Ctrl modifier and the A ends the sequence, giving Ctrl-Up as the single event
    // 141.
    decoder.Feed('5', events);
    decoder.Feed('A', events);
    EXPECT_FALSE(decoder.Pending());
    // 0xE2 opens a three-byte UTF-8 character, so the decoder has to wait for the rest just as it
    // does inside an escape sequence.
    decoder.Feed(0xE2, events);
    EXPECT_TRUE(decoder.Pending());
    decoder.Timeout(events);
    EXPECT_FALSE(decoder.Pending());
    // Still one event: the timeout dropped the unfinished character without making a key of it.
    EXPECT_EQ(events, std::vector<KeyEvent>{Ext(141)});
}

}  // namespace
}  // namespace duvo
