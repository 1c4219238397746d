#pragma once

// The characters a graphics mosaic may be drawn with. The terminal's charset
// and fonts decide it (session/terminal_environment.h), the mosaic draws with
// it (mosaic/mosaic.h), and it sits here with the cells so that deciding it
// needs nothing of the mosaic.

namespace duvo {

enum class MosaicSymbols {
    Blanks,              // one colour per cell: a charset without blocks
    HalfBlocks,          // also the half blocks: CP437
    BlocksAndQuadrants,  // in every common UTF-8 font
    Sextants,            // also U+1FB00 sextants, for terminals that draw them
};

}  // namespace duvo
