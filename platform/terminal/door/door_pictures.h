#pragma once

// Whether the caller's terminal shows pictures, from its own answers. A BBS
// terminal is asked as little as can be: DA1 (ESC [ c, which every ANSI
// terminal answers or ignores), and only a terminal that has said it is
// CTerm is asked CTerm's own question (ESC [ < c). No other probe goes out.
//
//   ESC [ ? ... c            DA1: attribute 4 is sixel graphics
//   ESC [ = 67;84;101;114;109;... c
//                            CTerm ("CTerm" in character codes, then its
//                            version), which answers DA1 so instead of
//                            listing sixel there: ask ESC [ < c
//   ESC [ < ... c            CTerm's attributes: 4 is pixel operations
//                            (sixel)
//
// Anything else, or no answer, leaves the mosaic. CTerm keeps its last row
// for a status line, which ESC [ 0 $ ~ frees for the picture (and
// ESC [ 1 $ ~ gives back), and draws a sixel image at the size its raster
// attributes say.
//
// A pure state machine: the door sends what it says to send, and feeds it
// the answers the key decoder finds; no answer is ever a key.

#include <string>
#include <string_view>

#include "platform/host/key_decoder.h"

namespace duvo {

enum class DoorPictures {
    Asking,      // no answer yet: the mosaic meanwhile
    Mosaic,      // the terminal shows no pictures
    Sixel,       // DA1 lists sixel
    CtermSixel,  // CTerm, with sixel among its attributes
};

class DoorPictureProbe {
public:
    static constexpr std::string_view kDeviceQuery = "\x1b[c";
    static constexpr std::string_view kCtermQuery = "\x1b[<c";
    static constexpr std::string_view kFreeStatusLine = "\x1b[0$~";
    static constexpr std::string_view kStatusLineBack = "\x1b[1$~";

    // One answer; what to send the terminal next (CTerm's question), or
    // nothing. An answer that is not asked for changes nothing.
    std::string Take(const TerminalAnswer& answer);
    DoorPictures Decision() const { return decision_; }

private:
    DoorPictures decision_ = DoorPictures::Asking;
    bool askedCterm_ = false;
};

}  // namespace duvo
