/*
 * Checks the filter that stands between the terminal and the key decoder: bytes go in one at a
 * time, answers to the probe are taken out, and the rest must come out as keys in their order.
 * Probe makes one whole run for the tables of cases. Tests that look at the filter between two
 * bytes, or at the version, drive an AnswerFilter themselves and call Finish to get back bytes
 * still held. The last test needs no filter: it checks what the environment alone decides.
 */
#include "platform/terminal/pixels/answer_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/session/terminal_environment.h"

namespace duvo {
namespace {

struct ProbeRun {
    GraphicsMethod method;
    std::optional<CellSize> cellSize;
    bool answered;
    std::string keys;  // what went on to the key decoder
};

// Feeds the bytes as they came from the terminal, then ends the probe.
ProbeRun Probe(std::string_view input) {
    AnswerFilter probe;
    std::vector<std::uint8_t> keys;
    for (char byte : input) probe.Feed(static_cast<std::uint8_t>(byte), keys);
    // Read before Finish, so that it tells whether the fed bytes alone completed the device
    // answer.
    const bool answered = probe.Answered();
    // Hands on what is still held as the start of an answer; without it "q\x1b[?63;1" would not
    // come out whole.
    probe.Finish(keys);
    return {probe.Method(), probe.ReportedCellSize(), answered, std::string(keys.begin(), keys.end())};
}

// The id 31 is the one Query sends; the same OK with i=7 must not count.
constexpr std::string_view kKittyOk = "\x1b_Gi=31;OK\x1b\\";
// The 4 in this list stands for sixel graphics and makes the method Sixel; the plain list below
// has none.
constexpr std::string_view kXtermVt340 = "\x1b[?63;1;2;4;6;9;15;16;22;28c";
constexpr std::string_view kXtermPlain = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";

TEST(AnswerFilter, TerminalAnswersChooseTheOutputAndKeysPassThroughInOrder) {
    struct Case {
        const char* name;
        std::string input;
        GraphicsMethod method;
        bool answered;
        std::string keys;
    };
    const std::string kitty = std::string(kKittyOk) + "\x1b[6;18;9t\x1b[?62;c";
    // In the Ctrl-C case the byte 0x03 breaks off "\x1b[?6", so the "3;4c" after it is typed text
    // and its 4 does not mean sixel. Some literals are split because a hex escape takes every hex
    // digit that follows: "\x1ba" would be read as one escape.
    const Case cases[] = {
        {"kitty: OK, cell size, DA1", kitty, GraphicsMethod::Kitty, true, ""},
        {"xterm -ti vt340: DA1 with 4", std::string(kXtermVt340), GraphicsMethod::Sixel, true, ""},
        {"plain xterm: no 4 (14 and 24 are not 4)", "\x1b[?64;14;24c", GraphicsMethod::Mosaic, true, ""},
        {"4 as the first attribute", "\x1b[?4;1c", GraphicsMethod::Sixel, true, ""},
        {"kitty and sixel both: kitty wins", std::string(kKittyOk) + std::string(kXtermVt340), GraphicsMethod::Kitty,
         true, ""},
        {"kitty error message", std::string("\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\") + std::string(kXtermPlain),
         GraphicsMethod::Mosaic, true, ""},
        {"OK for another image id", std::string("\x1b_Gi=7;OK\x1b\\") + std::string(kXtermPlain),
         GraphicsMethod::Mosaic, true, ""},
        {"kitty answer ended by BEL", std::string("\x1b_Gi=31;OK\x07") + std::string(kXtermPlain),
         GraphicsMethod::Kitty, true, ""},
        {"no answer at all", "", GraphicsMethod::Mosaic, false, ""},
        {"kitty OK but DA1 never came", std::string(kKittyOk), GraphicsMethod::Kitty, false, ""},
        {"keys before, between and after the answers",
         "a" + std::string(kKittyOk) + "b" + std::string(kXtermVt340) + "c", GraphicsMethod::Kitty, true, "abc"},
        {"cursor key and Enter typed between the answers",
         std::string(kKittyOk) + "\x1b[A\r" + std::string(kXtermPlain), GraphicsMethod::Kitty, true, "\x1b[A\r"},
        {"a lone Esc just before DA1", "\x1b" + std::string(kXtermVt340), GraphicsMethod::Sixel, true, "\x1b"},
        {"Alt-x, then F5", "\x1bx\x1b[15~" + std::string(kXtermPlain), GraphicsMethod::Mosaic, true, "\x1bx\x1b[15~"},
        {"another program's APC is not an answer", "\x1b_Xyz\x1b\\" + std::string(kXtermPlain), GraphicsMethod::Mosaic,
         true, "\x1b_Xyz\x1b\\"},
        {"a cursor position report is not an answer", "\x1b[12;5R" + std::string(kXtermPlain), GraphicsMethod::Mosaic,
         true, "\x1b[12;5R"},
        {"an Esc cuts a string short",
         "\x1b_Gi=31;O\x1b"
         "a" +
             std::string(kXtermPlain),
         GraphicsMethod::Mosaic, true,
         "\x1b_Gi=31;O\x1b"
         "a"},
        {"Ctrl-C inside a half-read answer",
         "\x1b[?6\x03"
         "3;4c",
         GraphicsMethod::Mosaic, false,
         "\x1b[?6\x03"
         "3;4c"},
        {"a key typed after DA1 is still a key", std::string(kXtermPlain) + "x", GraphicsMethod::Mosaic, true, "x"},
        {"cut off in the middle of an answer", "q\x1b[?63;1", GraphicsMethod::Mosaic, false, "q\x1b[?63;1"},
    };
    for (const Case& c : cases) {
        const ProbeRun run = Probe(c.input);
        EXPECT_EQ(run.method, c.method) << c.name;
        EXPECT_EQ(run.answered, c.answered) << c.name;
        EXPECT_EQ(run.keys, c.keys) << c.name;
    }
}

TEST(AnswerFilter, CellSizeComesFromTheSizeAnswer) {
    // The answer gives the height first and CellSize the width: 6;19;10 becomes {10, 19}.
    EXPECT_EQ(Probe("\x1b[6;19;10t\x1b[?63;4c").cellSize, (CellSize{10, 19}));
    EXPECT_EQ(Probe("\x1b[6;0;0t\x1b[?63;4c").cellSize, std::nullopt) << "a zero size is no size";
    EXPECT_EQ(Probe("\x1b[4;400;640t\x1b[?63;4c").cellSize, std::nullopt) << "the window's size is another answer";
    EXPECT_EQ(Probe("\x1b[4;400;640t").keys, "\x1b[4;400;640t");
}

// The probe stays in front of the key decoder for the whole run: the answers
// to later DA1 queries (pacing) are counted and kept from the keys, and
// only the first answer says what the terminal shows.
TEST(AnswerFilter, LaterDeviceAnswersAreCountedAndChangeNothing) {
    AnswerFilter probe;
    std::vector<std::uint8_t> keys;
    // Three device answers, without, with and again without a 4, and between them "a", cursor up
    // and "b". The first settles the method, so the 4 in the second must not turn Mosaic into
    // Sixel.
    const std::string input = std::string(kXtermPlain) + "a" + std::string(kXtermVt340) + "\x1b[Ab\x1b[?62;c";
    for (char byte : input) probe.Feed(static_cast<std::uint8_t>(byte), keys);
    EXPECT_EQ(probe.DeviceAnswers(), 3);
    EXPECT_EQ(probe.Method(), GraphicsMethod::Mosaic) << "a later answer's sixel does not count";
    EXPECT_EQ(std::string(keys.begin(), keys.end()), "a\x1b[Ab");
    EXPECT_FALSE(probe.Holding());
    // One byte is enough to make the filter hold back, since the answers begin with Esc. Finish
    // then has to release it, or a typed Esc would be lost.
    probe.Feed(0x1B, keys);
    EXPECT_TRUE(probe.Holding()) << "a lone Esc may start an answer";
    probe.Finish(keys);
    EXPECT_EQ(keys.back(), 0x1B);
    EXPECT_FALSE(probe.Holding());
}

TEST(AnswerFilter, AHalfAnswerCutShortByAKeyGoesOnClosedAndTheKeyStays) {
    // The held text comes first, then an added "\x1b\\" that closes the string, then the Enter, so
    // the reader of the keys sees a complete string and a key after it. An Esc that cuts the
    // string short, as in the table above, gets nothing added.
    EXPECT_EQ(Probe("\x1b_Gi=31;O\r").keys, "\x1b_Gi=31;O\x1b\\\r");
}

TEST(AnswerFilter, QueryAsksKittyThenCellSizeThenVersionThenDa1) {
    // The device query comes last because terminals answer in order and nearly all answer this
    // one: once its answer is in, the others are no longer worth waiting for. Passing true adds
    // only "\x1b[16t", the request for the cell size.
    EXPECT_EQ(AnswerFilter::Query(false), "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[>0q\x1b[c");
    EXPECT_EQ(AnswerFilter::Query(true), "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[>0q\x1b[c");
}

TEST(AnswerFilter, TheVersionAnswerNamesTheTerminalAndOtherStringsAreKeys) {
    struct Case {
        const char* input;
        const char* version;
        const char* keys;
    };
    // The version is the text between "\x1bP>|" and "\x1b\\", less the DEL in the third case. A
    // string that starts with "\x1bP1$r" is not taken and comes out whole among the keys.
    const Case cases[] = {
        {"\x1bP>|XTerm(379)\x1b\\\x1b[?63;4c", "XTerm(379)", ""},  // as xterm -ti vt340 answers
        {"a\x1bP>|kitty(0.26.5)\x1b\\b\x1b[?62;c", "kitty(0.26.5)", "ab"},
        {"\x1bP>|odd\x7fname\x1b\\\x1b[?62;c", "oddname", ""},  // kept printable
        {"\x1bP1$r0m\x1b\\\x1b[?62;c", "", "\x1bP1$r0m\x1b\\"},  // another answer, not ours
        {"\x1b[?62;c", "", ""},  // mlterm does not answer
    };
    for (const Case& c : cases) {
        AnswerFilter probe;
        std::vector<std::uint8_t> keys;
        for (const char byte : std::string_view(c.input)) probe.Feed(static_cast<std::uint8_t>(byte), keys);
        probe.Finish(keys);
        EXPECT_EQ(probe.TerminalVersion(), c.version) << c.input;
        EXPECT_EQ(std::string(keys.begin(), keys.end()), c.keys) << c.input;
    }
}

TEST(TerminalEnvironment, MultiplexersGetTheMosaicAndOnlyKnownTerminalsGetSextants) {
    struct Case {
        TerminalEnvironment environment;
        bool multiplexer;
        bool sextants;
    };
    // A multiplexer outweighs the terminal: "xterm-kitty" gets sextants on its own, but not with a
    // multiplexer flag set. WezTerm is recognised by its program name, as its TERM here is the
    // same as plain xterm's.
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
