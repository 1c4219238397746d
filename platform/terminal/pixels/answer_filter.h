#pragma once

// The terminal's answers taken out of its input, for the whole run: the
// probe's (how the terminal can show the graphics screens) and the DA1
// answers that pace the link.
//
// Usage: write Query() to the terminal, then Feed every byte that arrives;
// Answered() tells when the terminal has said all it will about pictures.
// The filter keeps the terminal's answers to itself and hands every other
// byte on, unchanged and in order, for the key decoder, so keys typed while
// the terminal answers are not lost. While Holding(), the start of what may
// be an answer waits for more bytes; Finish hands it on, and feeding may go
// on after it. The answers to later DA1 queries are counted
// (DeviceAnswers), for the link's pacing. A pure state machine: no file
// descriptors, no clocks.
//
// Answers understood:
//   ESC _ G i=31;OK ESC \        the kitty graphics protocol works (any other
//                                text after the ";" is an error message)
//   ESC [ 6 ; height ; width t   the cell size in pixels (CSI 16 t)
//   ESC [ ? attributes c         DA1; attribute 4 is sixel graphics
//   ESC P > | name ESC \         the terminal's name and version (XTVERSION,
//                                CSI > q), such as "XTerm(379)"
// Terminals answer in order and every one answers DA1, which is asked last,
// so the DA1 answer ends the probe. A terminal without the kitty protocol
// says nothing to its query.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace duvo {

enum class GraphicsMethod {
    Mosaic,  // cells of block characters; texts as characters
    Kitty,   // the kitty graphics protocol, a PNG
    Sixel,   // DEC sixel graphics
};

struct CellSize {
    int width_px = 0;
    int height_px = 0;

    friend bool operator==(const CellSize&, const CellSize&) = default;
};

class AnswerFilter {
public:
    // DA1 alone: the question every terminal answers.
    static std::string_view DeviceQuery();

    // The kitty query, CSI 16 t if `askCellSize`, XTVERSION, then DA1.
    static std::string Query(bool askCellSize);

    // Feeds one byte; the bytes that are not part of an answer are appended
    // to `keys`, in order, possibly later than they came in (a lone Esc waits
    // for the next byte to tell whether it starts an answer).
    void Feed(std::uint8_t byte, std::vector<std::uint8_t>& keys);

    // No more answers will be read: hands on whatever is held back.
    void Finish(std::vector<std::uint8_t>& keys);

    // The DA1 answer came.
    bool Answered() const { return answers_ > 0; }
    // How many DA1 answers came, the probe's own among them.
    int DeviceAnswers() const { return answers_; }
    // Bytes are held back until more come (or Finish).
    bool Holding() const { return state_ != State::Ground; }

    // Kitty if it answered OK, else sixel if DA1 says so, else the mosaic.
    GraphicsMethod Method() const;
    std::optional<CellSize> ReportedCellSize() const { return cellSize_; }
    // The terminal's XTVERSION answer (printable ASCII), or empty.
    const std::string& TerminalVersion() const { return version_; }

private:
    // A string (APC or DCS) is read in the ApplicationCommand states; its
    // introducer, held, tells which.
    enum class State { Ground, Escape, ControlSequence, ApplicationCommand, ApplicationCommandEscape };

    void HandOn(std::vector<std::uint8_t>& keys);
    void EndControlSequence(std::vector<std::uint8_t>& keys);
    void EndApplicationCommand(std::vector<std::uint8_t>& keys);

    State state_ = State::Ground;
    // The bytes of the sequence being read, introducer included.
    std::string held_;
    int answers_ = 0;
    bool kittyOk_ = false;
    bool sixel_ = false;
    std::optional<CellSize> cellSize_;
    std::string version_;
};

}  // namespace duvo
