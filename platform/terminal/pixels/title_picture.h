#pragma once

// The title screen's kitty PNG, made once at build time (tools/titlepng)
// from the title as the program draws it, with zopfli at an effort no start
// could afford: the title has no data of its own, so its frame is the same
// in every run, and the first picture a kitty terminal gets needs no
// encoding at all.

#include <string_view>

namespace duvo {

struct PrebuiltPicture {
    std::string_view frameRuns;  // FrameRuns (frame_scaling.h) of the frame it shows
    std::string_view png;        // the frame at 640x200
};

PrebuiltPicture TitlePicture();

}  // namespace duvo
