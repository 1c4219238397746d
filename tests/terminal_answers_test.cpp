/*
 * Checks how the terminal's answers are read when the key decoder does the splitting: KeyDecoder
 * turns the bytes into key events and TerminalAnswer values in one pass, and TerminalAnswers draws
 * the graphics method, cell size, version and answer count from the latter. Probe joins the two
 * for one input. A complete sequence that is neither a key nor a known answer must vanish and not
 * turn up as typed characters. The last test checks the choices made from the environment alone.
 */
#include "platform/terminal/pixels/terminal_answers.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/host/key_decoder.h"
#include "platform/terminal/session/terminal_environment.h"

namespace duvo {
namespace {

// Keys are compared as decoded events, so "\x1b[A" has to arrive as one cursor key and not as
// three characters.
struct ProbeRun {
    GraphicsMethod method;
    std::optional<CellSize> cellSize;
    bool answered;
    std::vector<KeyEvent> keys;  // what the decoder made of the rest
    int deviceAnswers;
};

// Decodes the bytes as they came from the terminal, the answers read in the
// same pass, then lets the pause that ends a half-read sequence pass.
ProbeRun Probe(std::string_view input) {
    KeyDecoder decoder;
    TerminalAnswers answers;
    std::vector<KeyEvent> keys;
    std::vector<TerminalAnswer> found;
    for (char byte : input) decoder.Feed(static_cast<std::uint8_t>(byte), keys, found);
    // Taken in the order they arrived, as the first device answer is the one that counts. The
    // bytes have all been decoded by then, so a case checks the order of the keys but not where
    // the answers stood between them.
    for (const TerminalAnswer& answer : found) answers.Take(answer);
    const bool answered = answers.Answered();
    // Timeout gets only the key list, so it can add keys but no answers; a half-read "\x1b[?63;1"
    // must add neither.
    decoder.Timeout(keys);
    return {answers.Method(), answers.ReportedCellSize(), answered, keys, answers.DeviceAnswers()};
}

KeyEvent Char(std::uint8_t c) { return KeyEvent::Character(c); }
// The numbers used below are PC keyboard scan codes: 72 is cursor up, 63 F5, 45 Alt-X and 30
// Alt-A.
KeyEvent Ext(std::uint8_t scanCode) { return KeyEvent::Extended(scanCode); }

constexpr std::string_view kKittyOk = "\x1b_Gi=31;OK\x1b\\";
constexpr std::string_view kXtermVt340 = "\x1b[?63;1;2;4;6;9;15;16;22;28c";
// This answer lacks the 4, the attribute for sixel, so it leads to Mosaic unless kitty's OK came
// too.
constexpr std::string_view kXtermPlain = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";

TEST(TerminalAnswers, TerminalAnswersChooseTheOutputAndKeysPassThroughInOrder) {
    struct Case {
        const char* name;
        std::string input;
        GraphicsMethod method;
        bool answered;
        std::vector<KeyEvent> keys;
    };
    const std::string kitty = std::string(kKittyOk) + "\x1b[6;18;9t\x1b[?62;c";
    // In "\x1b_Gi=31;O\x1b" followed by "a", the Esc ends the string and joins the "a" as Alt-A,
    // so one event is left. Ctrl-C drops the begun "\x1b[?6" and comes out as CtrlBreak; the
    // "3;4c" after it is then four typed characters. In the case with 2000 letters the whole
    // string is dropped up to its end, its "OK" included, and only the "z" behind it is a key.
    const Case cases[] = {
        {"kitty: OK, cell size, DA1", kitty, GraphicsMethod::Kitty, true, {}},
        {"xterm -ti vt340: DA1 with 4", std::string(kXtermVt340), GraphicsMethod::Sixel, true, {}},
        {"plain xterm: no 4 (14 and 24 are not 4)", "\x1b[?64;14;24c", GraphicsMethod::Mosaic, true, {}},
        {"4 as the first attribute", "\x1b[?4;1c", GraphicsMethod::Sixel, true, {}},
        {"kitty and sixel both: kitty wins", std::string(kKittyOk) + std::string(kXtermVt340), GraphicsMethod::Kitty,
         true, {}},
        {"kitty error message", std::string("\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\") + std::string(kXtermPlain),
         GraphicsMethod::Mosaic, true, {}},
        {"OK for another image id", std::string("\x1b_Gi=7;OK\x1b\\") + std::string(kXtermPlain),
         GraphicsMethod::Mosaic, true, {}},
        {"kitty answer ended by BEL", std::string("\x1b_Gi=31;OK\x07") + std::string(kXtermPlain),
         GraphicsMethod::Kitty, true, {}},
        {"no answer at all", "", GraphicsMethod::Mosaic, false, {}},
        {"kitty OK but DA1 never came", std::string(kKittyOk), GraphicsMethod::Kitty, false, {}},
        {"keys before, between and after the answers",
         "a" + std::string(kKittyOk) + "b" + std::string(kXtermVt340) + "c", GraphicsMethod::Kitty, true,
         {Char('a'), Char('b'), Char('c')}},
        {"cursor key and Enter typed between the answers",
         std::string(kKittyOk) + "\x1b[A\r" + std::string(kXtermPlain), GraphicsMethod::Kitty, true,
         {Ext(72), Char(13)}},
        {"a lone Esc just before DA1", "\x1b" + std::string(kXtermVt340), GraphicsMethod::Sixel, true, {Char(27)}},
        {"Alt-x, then F5", "\x1bx\x1b[15~" + std::string(kXtermPlain), GraphicsMethod::Mosaic, true,
         {Ext(45), Ext(63)}},
        {"another program's APC is not an answer", "\x1b_Xyz\x1b\\" + std::string(kXtermPlain),
         GraphicsMethod::Mosaic, true, {}},
        {"a cursor position report is not an answer", "\x1b[12;5R" + std::string(kXtermPlain),
         GraphicsMethod::Mosaic, true, {}},
        {"an Esc cuts a string short", "\x1b_Gi=31;O\x1b" "a" + std::string(kXtermPlain), GraphicsMethod::Mosaic,
         true, {Ext(30)}},
        {"Ctrl-C inside a half-read answer", "\x1b[?6\x03" "3;4c", GraphicsMethod::Mosaic, false,
         {KeyEvent::CtrlBreak(), Char('3'), Char(';'), Char('4'), Char('c')}},
        {"a key typed after DA1 is still a key", std::string(kXtermPlain) + "x", GraphicsMethod::Mosaic, true,
         {Char('x')}},
        {"cut off in the middle of an answer", "q\x1b[?63;1", GraphicsMethod::Mosaic, false, {Char('q')}},
        {"a half answer cut short by Enter: the Enter stays", "\x1b_Gi=31;O\r", GraphicsMethod::Mosaic, false,
         {Char(13)}},
        {"an answer too long to be one is dropped whole", "\x1b_Gi=31;" + std::string(2000, 'A') + "OK\x1b\\z",
         GraphicsMethod::Mosaic, false, {Char('z')}},
    };
    for (const Case& c : cases) {
        const ProbeRun run = Probe(c.input);
        EXPECT_EQ(run.method, c.method) << c.name;
        EXPECT_EQ(run.answered, c.answered) << c.name;
        EXPECT_EQ(run.keys, c.keys) << c.name;
    }
}

TEST(TerminalAnswers, CellSizeComesFromTheSizeAnswer) {
    // Height 19 precedes width 10 in the answer, and CellSize takes them the other way round.
    EXPECT_EQ(Probe("\x1b[6;19;10t\x1b[?63;4c").cellSize, (CellSize{10, 19}));
    EXPECT_EQ(Probe("\x1b[6;0;0t\x1b[?63;4c").cellSize, std::nullopt) << "a zero size is no size";
    EXPECT_EQ(Probe("\x1b[4;400;640t\x1b[?63;4c").cellSize, std::nullopt) << "the window's size is another answer";
    // The sequence is read to its final "t" and dropped, so its digits and semicolons do not show
    // up as typed characters.
    EXPECT_TRUE(Probe("\x1b[4;400;640t").keys.empty()) << "and no key";
}

// The answers are read for the whole run: those to later DA1 queries
// (pacing) are counted and kept from the keys, and only the first answer
// says what the terminal shows.
TEST(TerminalAnswers, LaterDeviceAnswersAreCountedAndChangeNothing) {
    // The device answers stand at the start, after the "a" and after the "b", which makes three.
    // The keys left over are "a", cursor up (72) and "b", with nothing of the answers among them.
    const ProbeRun run =
        Probe(std::string(kXtermPlain) + "a" + std::string(kXtermVt340) + "\x1b[Ab\x1b[?62;c");
    EXPECT_EQ(run.deviceAnswers, 3);
    EXPECT_EQ(run.method, GraphicsMethod::Mosaic) << "a later answer's sixel does not count";
    EXPECT_EQ(run.keys, (std::vector<KeyEvent>{Char('a'), Ext(72), Char('b')}));
}

TEST(TerminalAnswers, QueryAsksKittyThenCellSizeThenVersionThenDa1) {
    // The kitty query (a=q) only asks and shows no image. The device query "\x1b[c" serves as an
    // end mark: a terminal without kitty graphics is recognised by its device answer arriving with
    // no OK before it. The cell size request in the second form therefore has to stand before it
    // too.
    EXPECT_EQ(TerminalAnswers::Query(false), "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[>0q\x1b[c");
    EXPECT_EQ(TerminalAnswers::Query(true), "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[>0q\x1b[c");
}

TEST(TerminalAnswers, TheVersionAnswerNamesTheTerminalAndOtherStringsAreDropped) {
    struct Case {
        const char* input;
        const char* version;
        std::vector<KeyEvent> keys;
    };
    // "odd\x7fname" loses its DEL and becomes "oddname". The "\x1bP1$r" string has the same outer
    // form as a version answer but not the ">|", so it leaves the version empty and yields no
    // keys.
    const Case cases[] = {
        {"\x1bP>|XTerm(379)\x1b\\\x1b[?63;4c", "XTerm(379)", {}},  // as xterm -ti vt340 answers
        {"a\x1bP>|kitty(0.26.5)\x1b\\b\x1b[?62;c", "kitty(0.26.5)", {Char('a'), Char('b')}},
        {"\x1bP>|odd\x7fname\x1b\\\x1b[?62;c", "oddname", {}},  // kept printable
        {"\x1bP1$r0m\x1b\\\x1b[?62;c", "", {}},  // another answer, not ours
        {"\x1b[?62;c", "", {}},  // mlterm does not answer
    };
    for (const Case& c : cases) {
        // A fresh decoder and fresh answers for each case keep one version from showing up in the
        // next. No Timeout is needed, since each input ends in a complete device answer.
        KeyDecoder decoder;
        TerminalAnswers answers;
        std::vector<KeyEvent> keys;
        std::vector<TerminalAnswer> found;
        for (const char byte : std::string_view(c.input)) decoder.Feed(static_cast<std::uint8_t>(byte), keys, found);
        for (const TerminalAnswer& answer : found) answers.Take(answer);
        EXPECT_EQ(answers.TerminalVersion(), c.version) << c.input;
        EXPECT_EQ(keys, c.keys) << c.input;
    }
}

TEST(TerminalEnvironment, MultiplexersGetTheMosaicAndOnlyKnownTerminalsGetSextants) {
    struct Case {
        TerminalEnvironment environment;
        bool multiplexer;
        bool sextants;
    };
    // Each case inside a multiplexer expects no sextants, even with "xterm-kitty". TERM alone can
    // give a multiplexer away, as in "screen.xterm-256color" with no flag set, and "foot-extra"
    // shows that a variant of a known name counts as well.
    const Case cases[] = {
        {{false, false, "xterm-256color", ""}, false, false},
        {{true, false, "xterm-256color", ""}, true, false},
        {{false, true, "xterm", ""}, true, false},
        {{false, false, "screen.xterm-256color", ""}, true, false},
        {{false, false, "tmux-256color", ""}, true, false},
        {{false, false, "xterm-kitty", ""}, false, true},
        {{false, false, "foot-extra", ""}, false, true},
        {{false, false, "xterm-256color", "WezTerm"}, false, true},
        {{true, false, "xterm-kitty", ""}, true, false},
        {{false, false, "linux", ""}, false, false},
    };
    for (const Case& c : cases) {
        const std::string name = c.environment.term + (c.environment.tmuxSet ? " TMUX" : "") +
                                 (c.environment.stySet ? " STY" : "") + " " + c.environment.termProgram;
        EXPECT_EQ(InsideMultiplexer(c.environment), c.multiplexer) << name;
        EXPECT_EQ(DrawsSextants(c.environment), c.sextants) << name;
    }
}

}  // namespace
}  // namespace duvo
