#pragma once

// What the terminal's answers say, for the whole run: how it can show the
// graphics screens (the probe's answers) and how many DA1 answers came (the
// link's pacing). The key decoder finds the answers among the keys in the
// same pass (TerminalAnswer, platform/host/key_decoder.h); this reads them.
//
// Usage: write Query() to the terminal, then Take every answer the decoder
// finds; Answered() tells when the terminal has said all it will about
// pictures. A pure state machine: no file descriptors, no clocks.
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

#include <optional>
#include <string>
#include <string_view>

#include "platform/host/key_decoder.h"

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

class TerminalAnswers {
public:
    // DA1 alone: the question every terminal answers.
    static std::string_view DeviceQuery();

    // The kitty query, CSI 16 t if `askCellSize`, XTVERSION, then DA1.
    static std::string Query(bool askCellSize);

    // One answer the key decoder found; one it does not understand changes
    // nothing.
    void Take(const TerminalAnswer& answer);

    // The DA1 answer came.
    bool Answered() const { return answers_ > 0; }
    // How many DA1 answers came, the probe's own among them.
    int DeviceAnswers() const { return answers_; }

    // Kitty if it answered OK, else sixel if DA1 says so, else the mosaic.
    GraphicsMethod Method() const;
    std::optional<CellSize> ReportedCellSize() const { return cellSize_; }
    // The terminal's XTVERSION answer (printable ASCII), or empty.
    const std::string& TerminalVersion() const { return version_; }

private:
    void TakeApplicationCommand(std::string_view text);

    int answers_ = 0;
    bool kittyOk_ = false;
    bool sixel_ = false;
    std::optional<CellSize> cellSize_;
    std::string version_;
};

}  // namespace duvo
